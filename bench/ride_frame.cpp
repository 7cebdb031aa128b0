// The riding scene with the city in a 1280 x 720 window at the default quality level, shadows and
// fog on, the bike ridden straight ahead: the frame time the player gets on this machine (software GL
// under Xvfb here). 30 frames per second is 33.3 ms.
//   xvfb-run -a -s "-screen 0 1280x720x24" ./build/bench/bench_ride_frame
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/input/Input.h"
#include "engine/platform/UiBridge.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"

using namespace eng;

namespace {

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

void BM_RidingSceneFrame(benchmark::State& state) {
    if (!Window::isOpen()) {
        state.SkipWithError("no window (no display): run under Xvfb");
        return;
    }
    StaticReset::ResetAll();
    Resources::SetRoot(ContentRoot());
    UiBridge::Ensure();
    Prefs::SetInt("CarSelected", 0);
    SceneManager::LoadScene(2);
    SceneManager::LoadScene(3, LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    Runtime::AdvanceFrames(30, 1.0f / 30);
    auto* bike = GameObject::Find("Player(Clone)");
    if (!bike) {
        state.SkipWithError("no Player(Clone): is the content generated?");
        return;
    }
    Input::SetScriptedAxis("Vertical", 1);
    // Variants that show where the time goes: 1 without the shadow map, 2 also without fog and sky.
    Light* sunLight = GameObject::Find("Sun") ? GameObject::Find("Sun")->GetComponent<Light>() : nullptr;
    if (state.range(0) == 1 || state.range(0) == 2) {
        if (sunLight) sunLight->shadows = LightShadows::None;
        if (state.range(0) == 2) RenderSettings::fog = RenderSettings::skyGradient = false;
    }
    // 3: everything on, the 3D scene drawn at half the window's resolution.
    Renderer::SetRenderScale(state.range(0) == 3 ? 0.5f : 1.0f);
    for (auto _ : state) Runtime::Tick(1.0f / 30);
    bool shadows = sunLight && sunLight->shadows != LightShadows::None;
    const RenderStats& s = Renderer::stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["visible"] = s.visibleRenderers;
    state.counters["kmh"] = bike->GetComponent<BikeControl>()->kmHora;
    if (state.range(0) == 0 && (!shadows || !RenderSettings::fog)) state.SkipWithError("the riding scene should have shadows and fog on");
    std::printf("riding scene: quality \"%s\", shadow distance %.0f m, fog %.0f..%.0f m\n",
                QualitySettings::names()[QualitySettings::GetQualityLevel()].c_str(), QualitySettings::shadowDistance(),
                RenderSettings::fogStartDistance, RenderSettings::fogEndDistance);
    StaticReset::ResetAll();
}
BENCHMARK(BM_RidingSceneFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(150);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (Window::DisplayAvailable()) {
        Window::Options o;
        o.width = 1280;
        o.height = 720;
        o.hidden = true;
        o.vsync = false;
        Window::Open(o);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::Close();
    return 0;
}
