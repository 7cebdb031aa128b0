// The riding scene with the city, the bike put into another zone: the worst frame while that zone's
// props stream in (and the old ones out, with the release of unused assets), next to the same ride
// with the bike put elsewhere in the city, where nothing streams. Then the world switch
// MyCity -> Port-New-V2: frames and wall time to the callback, and its worst frame.
// Targets: no frame over 50 ms headless; a switch under 1 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/world/SceneFlow.h"
#include "game/world/SceneReloader.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 1.0f / 30;

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

/// Riding with the city, as the drive button leaves it, settled.
bool StartRide() {
    StaticReset::ResetAll();
    Log::SetConsole(false);
    Resources::SetRoot(ContentRoot());
    SceneFlow::StartProcess();
    SceneManager::LoadScene(2);
    SceneManager::LoadScene("MyCity", LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    Runtime::AdvanceFrames(30, kDt);
    return GameObject::Find("Player(Clone)") != nullptr;
}

void PutBike(const Vector3& at) {
    auto* body = GameObject::Find("Player(Clone)")->GetComponent<Rigidbody>();
    body->SetVelocity({});
    body->SetPosition(at);
}

/// Wall milliseconds of one frame.
double TimedTick() {
    auto t0 = Clock::now();
    Runtime::Tick(kDt);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool Loaded(const char* name) {
    Scene s = SceneManager::GetSceneByName(name);
    return s.IsValid() && s.isLoaded();
}

/// The bike put at `at`, then 60 frames: the worst frame in ms. `expect` must be loaded at the end.
/// `from`, when given, is where the bike stands (60 frames, not timed) before it is put at `at`.
void StreamRide(benchmark::State& state, const char* what, Vector3 at, const char* expect, bool expectLoaded,
                const Vector3* from = nullptr) {
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartRide()) {
            state.SkipWithError("no Player(Clone): is the content generated?");
            return;
        }
        if (from) {
            PutBike(*from);
            Runtime::AdvanceFrames(60, kDt);
        }
        state.ResumeTiming();
        PutBike(at);
        for (int i = 0; i < 60; ++i) worst = std::max(worst, TimedTick());
        state.PauseTiming();
        if (Loaded(expect) != expectLoaded) {
            state.SkipWithError("the streaming did not end as expected");
            return;
        }
        StaticReset::ResetAll();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
    std::printf("%s: worst frame %.1f ms (target 50 ms)\n", what, worst);
}

// Into the port's area: PortProps streams in.
void BM_StreamInPort(benchmark::State& s) { StreamRide(s, "stream-in PortProps", {1750, 5, 470}, "PortProps", true); }
// From the port's area into the industry's: the biggest props sub-scene in, the port's out, and the
// release of unused assets.
void BM_StreamPortToIndustry(benchmark::State& s) {
    const Vector3 port{1750, 5, 470};
    StreamRide(s, "stream-in IndustryProps, PortProps out, release", {-1100, 1.5f, -900}, "IndustryProps", true, &port);
}
// Baseline: the same put and frames inside the city, where nothing streams.
void BM_StayInCity(benchmark::State& s) { StreamRide(s, "baseline, put inside the city", {300, 5, 100}, "PortProps", false); }

void BM_WorldSwitchCityToPort(benchmark::State& state) {
    double wall = 0, worst = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!StartRide()) {
            state.SkipWithError("no Player(Clone): is the content generated?");
            return;
        }
        state.ResumeTiming();
        bool done = false, ok = false;
        frames = 0;
        worst = 0;
        auto t0 = Clock::now();
        SceneReloader::Shared()->ReloadScene("Port-New-V2", [&](bool success) { done = true, ok = success; });
        while (!done && frames < 300) worst = std::max(worst, TimedTick()), ++frames;
        wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.PauseTiming();
        if (!ok || !Loaded("Port-New-V2") || Loaded("MyCity")) {
            state.SkipWithError("the switch did not complete");
            return;
        }
        StaticReset::ResetAll();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["wall_ms"] = wall;
    state.counters["worst_frame_ms"] = worst;
    std::printf("world switch MyCity -> Port-New-V2: %d frames (%.2f s at 30 fps), %.0f ms of wall time, worst frame "
                "%.1f ms (target under 1 s)\n",
                frames, frames * kDt, wall, worst);
}

BENCHMARK(BM_StayInCity)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamInPort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamPortToIndustry)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorldSwitchCityToPort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
