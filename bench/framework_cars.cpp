// Twenty framework test cars driven for 60 s of game time on a flat ground (throttle, weaving,
// braking): the cost per car per physics step of the whole step (the cars' physics-step callbacks,
// their wheel colliders and the Bullet step) and of the framework's callbacks alone. Checked at the
// end: every car moved, none left the ground or turned over.
// Then the add-ons' share: the same run with the cars' sound, effects and lamps switched off (they
// do not change the motion: the end positions are compared), alternated. The damage controller stays
// on in both: a dent changes how a car drives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/TestCarInput.h"
#include "game/vehicles/framework/VehicleDamageController.h"
#include "game/vehicles/framework/VehicleLights.h"
#include "game/vehicles/framework/VehicleSFX.h"
#include "game/vehicles/framework/VehicleVFX.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

// Run builds a fresh scene, drives every car through a fixed script that depends only on time and
// car index, and returns costs and end positions. The benchmark calls it in pairs, add-ons on and
// then off, and reports medians of the whole-step cost. Two clock components bracket the physics
// callbacks through shared statics, which Run zeroes once the cars have settled. Comparing the end
// positions of a pair shows whether both runs did the same driving, without which their cost
// difference would mean nothing.
constexpr int kCars = 20;

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

// Both values are static because the start and stop components share them; the total is in seconds
// and grows over all steps until Run zeroes it.
struct StepClock {
    static inline Clock::time_point start;
    static inline double total = 0;
};
class FrameworkClockStart : public Behaviour {
public:
    // The extreme orders here and in the stop component put the cars' physics callbacks between
    // the two clock readings.
    static void Describe(TypeBuilder<FrameworkClockStart>& t) { t.ExecutionOrder(-10000); }
    void FixedUpdate() override { StepClock::start = Clock::now(); }
};
class FrameworkClockStop : public Behaviour {
public:
    static void Describe(TypeBuilder<FrameworkClockStop>& t) { t.ExecutionOrder(10000); }
    void FixedUpdate() override { StepClock::total += std::chrono::duration<double>(Clock::now() - StepClock::start).count(); }
};

// Costs are in microseconds. When the car template cannot be loaded, ok stays false and ends stays
// empty, so callers must test ok before indexing ends.
struct RunResult {
    double perCarStep = 0, perCarCallbacks = 0;
    int moved = 0, upright = 0;
    std::vector<Vector3> ends;
    bool ok = false;
};

/// One 60 s run of the twenty cars; `addOns` false switches their sound, effects and lamps off.
RunResult Run(bool addOns) {
    RunResult r;
    StaticReset::ResetAll();
    Log::SetConsole(false);
    Resources::SetRoot(ContentRoot());
    // Equal to the frame time passed to Tick below, so one frame carries one physics step and
    // per-frame and per-step costs can be compared directly.
    Time::SetFixedDeltaTime(0.02f);
    Scenes::Create("Bench");
    auto* ground = GameObject::Create("Ground");
    // The box is 1 m thick, so lowering its centre by half a metre puts its top at y = 0, the
    // level the height check at the end relies on.
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {8000, 1, 8000};
    auto templ = Resources::Load<Template>("vehicles/framework/TestCar");
    if (!templ) return r;
    std::vector<CarController*> cars;
    std::vector<TestCarInput*> drivers;
    std::vector<Vector3> starts;
    for (int i = 0; i < kCars; ++i) {
        // Five columns and four rows, 60 m apart; car 7 gets column 2 and row 1, so x = 0 and z =
        // -30.
        Vector3 p{static_cast<float>(i % 5) * 60.0f - 120, 0.6f, static_cast<float>(i / 5) * 60.0f - 90};
        GameObject* go = Instantiate(*templ, p, Quaternion::identity);
        auto* car = go->GetComponent<CarController>();
        auto* d = go->GetComponent<TestCarInput>();
        // The script below writes the driver's inputs itself.
        d->useAxes = false;
        car->EngineIsOn = true;
        car->EngineRPM = car->MinRPM();
        // The add-ons are disabled after instantiation rather than left out, so both runs start
        // from the same template and the same car objects.
        if (!addOns) {
            for (auto* b : go->GetComponentsInChildren<VehicleSFX>(true)) b->SetEnabled(false);
            for (auto* b : go->GetComponentsInChildren<VehicleVFX>(true)) b->SetEnabled(false);
            for (auto* b : go->GetComponentsInChildren<CarLighting>(true)) b->SetEnabled(false);
        }
        cars.push_back(car);
        drivers.push_back(d);
        starts.push_back(p);
    }
    auto* clock = GameObject::Create("Clock");
    clock->AddComponent<FrameworkClockStart>();
    clock->AddComponent<FrameworkClockStop>();
    Runtime::AdvanceFrames(25, 0.02f);  // settle on the springs
    // Without this the callbacks of the 25 settling frames would be counted, though the division
    // below covers only the driven steps.
    StepClock::total = 0;
    const int steps = 60 * 50;
    auto wall0 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        float t = s * 0.02f;
        for (int i = 0; i < kCars; ++i) {
            // Each car brakes for the last 3 s of a 20 s cycle, shifted by its index: car 0
            // between 17 and 20 s, car 5 between 12 and 15 s. The load is thus spread out instead
            // of all cars braking at once.
            bool braking = std::fmod(t + i, 20.0f) > 17;
            drivers[i]->acceleration = braking ? 0 : 0.7f;
            drivers[i]->brakeReverse = braking ? 1 : 0;
            drivers[i]->horizontal = 0.6f * std::sin(t * 0.4f + i);
        }
        Runtime::Tick(0.02f);
    }
    double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    // Seconds for the whole run become microseconds per car and step: 0.6 s of wall time over
    // 3,000 steps and 20 cars gives 10.
    r.perCarStep = wall / steps / kCars * 1e6;
    r.perCarCallbacks = StepClock::total / steps / kCars * 1e6;
    for (int i = 0; i < kCars; ++i) {
        Vector3 e = cars[i]->transform()->position();
        r.ends.push_back(e);
        // This is the straight line from start to end, not the path driven, so a car that circled
        // back near its start does not count.
        if (Vector3::Distance(e, starts[i]) > 50) ++r.moved;
        // An up component above 0.8 allows a tilt of about 37 degrees.
        if (cars[i]->transform()->up().y > 0.8f && e.y < 2) ++r.upright;
        else if (std::getenv("BENCH_VERBOSE"))
            std::printf("car %d at %.1f %.1f %.1f up %.2f speed %.1f\n", i, e.x, e.y, e.z, cars[i]->transform()->up().y,
                        cars[i]->CurrentSpeed);
    }
    r.ok = true;
    // The cars are held by raw pointers, so everything needed from them is read before this reset.
    StaticReset::ResetAll();
    return r;
}

void BM_FrameworkCars60s(benchmark::State& state) {
    std::vector<double> with, without;
    RunResult last, bare;
    double maxEndGap = 0;
    for (auto _ : state) {
        // Running the pair back to back in every round lets a slow change in machine speed affect
        // both sides alike.
        last = Run(true);
        bare = Run(false);
        if (!last.ok || !bare.ok) {
            state.SkipWithError("no vehicles/framework/TestCar template: is the content generated?");
            return;
        }
        with.push_back(last.perCarStep);
        without.push_back(bare.perCarStep);
        for (int i = 0; i < kCars; ++i) maxEndGap = std::max(maxEndGap, static_cast<double>(Vector3::Distance(last.ends[i], bare.ends[i])));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    // With three rounds index 1 is the true median; an even number of rounds would pick the upper
    // of the two middle values.
    double w = with[with.size() / 2], b = without[without.size() / 2];
    state.counters["us_per_car_step"] = w;
    // Taken from the last round with add-ons on, while the whole-step figure is a median, so the
    // two may come from different rounds.
    state.counters["framework_us_per_car_step"] = last.perCarCallbacks;
    // A difference of two separate medians, so timing noise can make it negative when the add-ons
    // cost little.
    state.counters["addons_us_per_car_frame"] = w - b;
    state.counters["cars_moved"] = last.moved;
    state.counters["cars_upright"] = last.upright;
    std::printf("framework cars: %.2f us per car per physics step in all (target under 15), of which the framework's "
                "callbacks %.2f us; %d of %d cars moved, %d upright on the ground\n",
                w, last.perCarCallbacks, last.moved, kCars, last.upright);
    std::printf("framework cars: sound, effects and lamps add %.2f us per car per frame (%.2f with, %.2f without; "
                "medians of %zu alternated runs; end positions apart by at most %.4f m)\n",
                w - b, w, b, with.size(), maxEndGap);
    // Checked after the printing, so the figures that explain a failed run are still shown.
    if (last.moved != kCars || last.upright != kCars) state.SkipWithError("a car did not drive or did not stay on its wheels");
    if (maxEndGap > 0.01) state.SkipWithError("the add-ons changed the motion: the baseline is not the same run");
}
BENCHMARK(BM_FrameworkCars60s)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

ENG_COMPONENT(FrameworkClockStart, eng::Behaviour);
ENG_COMPONENT(FrameworkClockStop, eng::Behaviour);

BENCHMARK_MAIN();
