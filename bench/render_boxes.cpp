// 5,000 boxes at 1280x720: frame time and draw calls, drawn in a window (software GL under Xvfb on
// this machine) and headless: a frame nobody reads (nothing is culled), and for the culling and
// batching cost alone, a frame whose draw-call count is read.
//   Xvfb :99 -screen 0 1280x720x24 & DISPLAY=:99 ./build/bench/bench_render_boxes
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace eng;

namespace {

void BuildScene(int boxes, int materials, bool shadowsAndFog = false) {
    StaticReset::ResetAll();
    Scenes::Create("Bench");
    auto* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 40, -60});
    camGo->transform()->LookAt(Vector3{0, 0, 20});
    camGo->AddComponent<Camera>()->farClipPlane = 500;
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    if (shadowsAndFog) {
        // The riding scene's look at the default quality level: a soft-shadowed sun, sky light and fog.
        light->shadows = LightShadows::Soft;
        GameObject::Create("Lighting")->AddComponent<SceneLighting>();
    }
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < materials; ++i) {
        auto m = std::make_shared<Material>("Standard");
        m->SetColor(Color(0.3f + 0.7f * i / materials, 0.5f, 1.0f - 0.7f * i / materials));
        mats.push_back(m);
    }
    auto cube = Mesh::Primitive("Cube");
    int side = 100;
    for (int i = 0; i < boxes; ++i) {
        auto* go = GameObject::Create("Box");
        go->transform()->SetPosition({(i % side - side / 2) * 1.5f, 0, (i / side) * 1.5f});
        go->AddComponent<MeshFilter>()->SetMesh(cube);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[i % materials]);
    }
}

void Report(benchmark::State& state) {
    const RenderStats& s = Renderer::stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["visible"] = s.visibleRenderers;
    state.counters["triangles"] = static_cast<double>(s.triangles);
}

void BM_RenderBoxesHeadless(benchmark::State& state) {
    BuildScene(5000, 4);
    for (auto _ : state) Runtime::Tick(1.0f / 60);
    Report(state);
    StaticReset::ResetAll();
}

void BM_RenderBoxesHeadlessCulled(benchmark::State& state) {
    BuildScene(5000, 4);
    for (auto _ : state) {
        Runtime::Tick(1.0f / 60);
        benchmark::DoNotOptimize(Renderer::stats().drawCalls);
    }
    Report(state);
    StaticReset::ResetAll();
}

// Runs after the headless case, so that one never draws.
void BM_RenderBoxesWindow(benchmark::State& state) {
    if (!Window::isOpen() && Window::DisplayAvailable()) {
        Window::Options o;
        o.width = 1280;
        o.height = 720;
        o.hidden = true;
        o.vsync = false;
        Window::Open(o);
    }
    if (!Window::isOpen()) {
        state.SkipWithError("no window (no display): run under Xvfb");
        return;
    }
    BuildScene(5000, 4);
    for (auto _ : state) Runtime::Tick(1.0f / 60);
    Report(state);
    StaticReset::ResetAll();
}

// The same boxes and camera with the sun's shadow map (the default level's shadow distance), sky light,
// the sky gradient and fog; the plain case above is its baseline.
void BM_RenderBoxesWindowShadowsFog(benchmark::State& state) {
    if (!Window::isOpen()) {
        state.SkipWithError("no window (no display): run under Xvfb");
        return;
    }
    BuildScene(5000, 4, true);
    for (auto _ : state) Runtime::Tick(1.0f / 60);
    Report(state);
    state.counters["shadow_distance"] = QualitySettings::shadowDistance();
    if (!RenderSettings::fog) state.SkipWithError("fog is off");
    StaticReset::ResetAll();
}

BENCHMARK(BM_RenderBoxesHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoxesHeadlessCulled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderBoxesWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBoxesWindowShadowsFog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderBoxesWindow)->Name("BM_RenderBoxesWindow/again")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!Window::DisplayAvailable()) std::printf("bench_render_boxes: no display; only the headless case runs (see the header for Xvfb)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::Close();
    return 0;
}
