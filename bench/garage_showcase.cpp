// The garage stand while browsing: the cost of the frame that shows the next bike once its
// neighbours are preloaded (target: no showcase frame over 16 ms headless), and the release of the
// forgotten bikes after two seconds of quiet. Uses the committed garage models.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "game/garage/GarageShowcase.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : CONTENT_SOURCE_DIR) + "/content";
}

GarageShowcase* MakeStand() {
    auto* go = eng::GameObject::Create("BikeShowcase");
    go->SetActive(false);
    auto* stand = go->AddComponent<GarageShowcase>();
    for (int i = 0; i < 18; ++i) stand->models.push_back({"", fmt::format("garage/GarageBike{}", i)});
    go->SetActive(true);
    return stand;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One round: bike 0 on the stand, then 17 steps forward, each once the neighbours are preloaded.
void BM_ShowNextBikeWithNeighboursPreloaded(benchmark::State& state) {
    std::vector<double> frames;
    int misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        eng::Resources::SetRoot(ContentRoot());
        eng::Scenes::Create("Garage");
        auto* stand = MakeStand();
        stand->Show(0);
        state.ResumeTiming();
        for (int bike = 1; bike < 18; ++bike) {
            state.PauseTiming();
            for (int i = 0; i < 30 && stand->loadingCount() > 0; ++i) eng::Runtime::Tick(1.0f / 30);
            if (!stand->IsLoaded(bike)) ++misses;
            state.ResumeTiming();
            auto t0 = Clock::now();
            stand->Show(bike);
            eng::Runtime::Tick(1.0f / 30);
            frames.push_back(Ms(Clock::now() - t0));
        }
        if (stand->shownIndex != 17) return state.SkipWithError("the stand did not reach bike 17");
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["worst_frame_ms"] = frames.back();
    state.counters["steps_not_preloaded"] = misses;
}
BENCHMARK(BM_ShowNextBikeWithNeighboursPreloaded)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline of the same steps with nothing preloaded: every step loads its template at once.
void BM_ShowNextBikeLoadedOnTheSpot(benchmark::State& state) {
    std::vector<double> frames;
    for (auto _ : state) {
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        eng::Resources::SetRoot(ContentRoot());
        eng::Scenes::Create("Garage");
        auto* stand = MakeStand();
        state.ResumeTiming();
        for (int bike = 0; bike < 18; ++bike) {
            state.PauseTiming();
            eng::Resources::UnloadUnusedAssets();
            for (int i = 0; i < 3; ++i) eng::Runtime::Tick(1.0f / 30);
            eng::GameObject* old = stand->shown();
            state.ResumeTiming();
            auto t0 = Clock::now();
            // A fresh stand per step has no neighbours in memory: the template is read on the spot.
            auto templ = stand->models[bike].Load<eng::Template>();
            if (old) eng::Destroy(old);
            eng::Instantiate(*templ, stand->transform());
            eng::Runtime::Tick(1.0f / 30);
            frames.push_back(Ms(Clock::now() - t0));
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
    state.counters["worst_frame_ms"] = frames.back();
}
BENCHMARK(BM_ShowNextBikeLoadedOnTheSpot)->Unit(benchmark::kMillisecond)->Iterations(5);

// After a step, how long (game time at 30 fps) until the release runs, and how long the release takes.
void BM_ReleaseAfterTwoSecondsOfQuiet(benchmark::State& state) {
    double waited = 0, release = 0;
    for (auto _ : state) {
        state.PauseTiming();
        eng::StaticReset::ResetAll();
        eng::Resources::SetRoot(ContentRoot());
        eng::Scenes::Create("Garage");
        auto* stand = MakeStand();
        stand->Show(3);
        for (int i = 0; i < 30; ++i) eng::Runtime::Tick(1.0f / 30);
        stand->Show(5);  // forgets 3
        state.ResumeTiming();
        int frames = 0;
        Clock::duration worst{};
        while (stand->releasePending && frames < 300) {
            auto t0 = Clock::now();
            eng::Runtime::Tick(1.0f / 30);
            worst = std::max(worst, Clock::now() - t0);
            ++frames;
        }
        if (stand->releasePending) return state.SkipWithError("no release");
        eng::Runtime::Tick(1.0f / 30);  // the release runs at the next frame
        waited = frames / 30.0;
        release = Ms(worst);
    }
    state.counters["seconds_to_release"] = waited;
    state.counters["worst_wait_frame_ms"] = release;
}
BENCHMARK(BM_ReleaseAfterTwoSecondsOfQuiet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
