// Twenty AI cars of the car-controller package lapping the city route for 60 s of game time, in
// the riding base scene with the city. The cost per car per physics step is the difference to
// the same scene and the same 60 s without the cars (the baseline does everything else the same:
// scene, bike, frames), divided by cars and steps; the two are run in alternation and the median
// of the rounds is kept. Checked at the end: every car moved and is finite; cars that left the
// city are counted (more than two fail the run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/vehicles/kadrel/Kadrel_AICarController.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"

using namespace eng;

namespace {

constexpr int kCars = 20;
constexpr float kGameSeconds = 60;

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

/// The route of tools/map/cars.json: corners, lane offset 3.5 m, a waypoint every 20 m.
struct Edge {
    float x0, z0, dx, dz, len, yaw;
    int firstWaypoint;
};
const Edge kEdges[4] = {{33.5f, -270, 0, 1, 360, 0, 0},
                        {30, 86.5f, 1, 0, 420, 90, 18},
                        {446.5f, 90, 0, -1, 360, 180, 39},
                        {450, -266.5f, -1, 0, 420, 270, 57}};
constexpr int kWaypoints = 78;

struct Result {
    double cpuPerStep = 0;  // s of this thread's CPU per physics step
    int steps = 0;
    bool ok = true;
    double moved = 0;  // least distance a car covered, m
    int offRoute = 0;  // cars that left the city plateau
};

Result Run(bool withCars) {
    Result r;
    StaticReset::ResetAll();
    Log::SetConsole(false);
    Resources::SetRoot(ContentRoot());
    SceneManager::LoadScene(2);
    SceneManager::LoadScene(3, LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    Runtime::AdvanceFrames(2, 1.0f / 30);
    std::vector<Handle<Kadrel_CarControllerV3>> cars;
    std::vector<Vector3> start;
    if (withCars) {
        auto t = Resources::Load<Template>("AI_Cars/C/CarAI1");
        if (!t) {
            r.ok = false;
            return r;
        }
        for (int i = 0; i < kCars; ++i) {
            const Edge& e = kEdges[i % 4];
            float d = 20 + 60 * static_cast<float>(i / 4);
            Vector3 at{e.x0 + e.dx * d, 4.1f, e.z0 + e.dz * d};
            auto* go = Instantiate(*t, at, Quaternion::Euler(0, e.yaw, 0));
            auto* ai = go->GetComponent<Kadrel_AICarController>();
            int ahead = (e.firstWaypoint + static_cast<int>(std::ceil(d / 20 + 0.01))) % kWaypoints;
            ai->currentWaypoint = ai->TheWaypointAI = ahead;
            cars.emplace_back(go->GetComponent<Kadrel_CarControllerV3>());
            start.push_back(at);
        }
    }
    Runtime::AdvanceFrames(1, 1.0f / 30);
    const double fixed0 = Time::fixedTime();
    const double cpu0 = ThreadCpuSeconds();
    for (int frame = 0; frame < static_cast<int>(kGameSeconds * 30); ++frame) Runtime::Tick(1.0f / 30);
    const double cpu = ThreadCpuSeconds() - cpu0;
    r.steps = static_cast<int>(std::lround((Time::fixedTime() - fixed0) / Time::fixedDeltaTime()));
    r.cpuPerStep = r.steps ? cpu / r.steps : 0;
    r.moved = withCars ? 1e9 : 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        auto* c = cars[i].get();
        if (!c) {
            r.ok = false;
            continue;
        }
        Vector3 p = c->transform()->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) r.ok = false;
        // A car pushed wide at a corner (the drivers steer round each other but do not brake for
        // one ahead) may miss its waypoint and drive on; counted, not hidden.
        else if (p.y < 2.5f) ++r.offRoute;
        r.moved = std::min(r.moved, static_cast<double>((p - start[i]).magnitude()));
    }
    StaticReset::ResetAll();
    return r;
}

void BM_TwentyAICars60s(benchmark::State& state) {
    std::vector<double> perCar;
    double moved = 0, withUs = 0, withoutUs = 0;
    int offRoute = 0;
    for (auto _ : state) {
        // Alternate: baseline, cars.
        Result base = Run(false);
        Result cars = Run(true);
        offRoute = std::max(offRoute, cars.offRoute);
        if (!cars.ok || cars.moved < 100 || cars.offRoute > 2) {
            state.SkipWithError("a car was lost, went non-finite or did not drive");
            return;
        }
        perCar.push_back((cars.cpuPerStep - base.cpuPerStep) / kCars * 1e6);
        moved = cars.moved;
        withUs = cars.cpuPerStep * 1e6;
        withoutUs = base.cpuPerStep * 1e6;
    }
    std::sort(perCar.begin(), perCar.end());
    double median = perCar.empty() ? 0 : perCar[perCar.size() / 2];
    state.counters["us_per_car_per_step"] = median;
    state.counters["scene_us_per_step_with_cars"] = withUs;
    state.counters["scene_us_per_step_without"] = withoutUs;
    state.counters["least_distance_m"] = moved;
    state.counters["cars_off_route"] = offRoute;
    std::printf("car step: %.2f us of CPU per car per physics step (median of %zu rounds, spread %.2f..%.2f; target 15); "
                "scene %.0f us per step with %d cars, %.0f without; every car drove at least %.0f m; at most %d of %d left the city\n",
                median, perCar.size(), perCar.empty() ? 0 : perCar.front(), perCar.empty() ? 0 : perCar.back(), withUs,
                kCars, withoutUs, moved, offRoute, kCars);
}
BENCHMARK(BM_TwentyAICars60s)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
