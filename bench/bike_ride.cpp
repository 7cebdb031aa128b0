// The riding base scene with the city, the bike ridden by a script for 60 s of game time
// (throttle, curves, a wheelie, braking, the hand brake and reverse) round the streets of two city
// blocks; the second variant holds the old route's long right bend at full speed from the spawn,
// which runs into the corner block at 6.7 s and leaves the rider lying there (the reset waits for
// the player): the cost of a ragdoll on the road. Game seconds per wall second
// of the whole scene, the cost of the physics-step callbacks of the scene's behaviours, and the
// cost of the physics step itself (wheels, the Bullet step, contact and trigger callbacks). Each
// figure is the median of five rides, with the range: one ride on a busy machine can lose a third.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

/// Wall time spent in the physics-step callbacks of every behaviour, between the two markers.
struct StepClock {
    static inline Clock::time_point start;
    static inline double total = 0;
    static inline long steps = 0;
};

class StepClockStart : public Behaviour {
public:
    static void Describe(TypeBuilder<StepClockStart>& t) { t.ExecutionOrder(-10000); }
    void FixedUpdate() override { StepClock::start = Clock::now(); }
};
class StepClockStop : public Behaviour {
public:
    static void Describe(TypeBuilder<StepClockStop>& t) { t.ExecutionOrder(10000); }
    void FixedUpdate() override {
        StepClock::total += std::chrono::duration<double>(Clock::now() - StepClock::start).count();
        ++StepClock::steps;
    }
};

/// Wall time of the physics world's step: two engine systems ordered either side of it.
struct PhysicsClock {
    static inline Clock::time_point start;
    static inline double total = 0;
    static inline long steps = 0;
};
struct PhysicsClockStart : EngineSystem {
    PhysicsClockStart() { order = -1000; }
    void OnFixedStep(float) override { PhysicsClock::start = Clock::now(); }
};
struct PhysicsClockStop : EngineSystem {
    PhysicsClockStop() { order = 1000; }
    void OnFixedStep(float) override {
        PhysicsClock::total += std::chrono::duration<double>(Clock::now() - PhysicsClock::start).count();
        ++PhysicsClock::steps;
    }
};

/// Wall time of the rider's frame: its frame update, IK callback and late update (it runs at order
/// 10, these markers at 9 and 11), and the animation and after-IK phases (the rider's animator, its
/// pose reset and its IK solve).
struct RiderClock {
    static inline Clock::time_point start;
    static inline double total = 0;
    static inline long frames = 0;
};
class RiderClockStart : public Behaviour {
public:
    static void Describe(TypeBuilder<RiderClockStart>& t) { t.ExecutionOrder(9); }
    void Update() override { RiderClock::start = Clock::now(); }
    void OnAnimatorIK(int) override { RiderClock::start = Clock::now(); }
    void LateUpdate() override { RiderClock::start = Clock::now(); }
};
class RiderClockStop : public Behaviour {
public:
    static void Describe(TypeBuilder<RiderClockStop>& t) { t.ExecutionOrder(11); }
    void Update() override { Add(); }
    void OnAnimatorIK(int) override { Add(); }
    void LateUpdate() override {
        Add();
        ++RiderClock::frames;
    }
    static void Add() { RiderClock::total += std::chrono::duration<double>(Clock::now() - RiderClock::start).count(); }
};
struct RiderPhaseStart : EngineSystem {
    RiderPhaseStart() { order = -1000; }
    void OnAnimate(float) override { RiderClock::start = Clock::now(); }
    void OnAfterIK() override { RiderClock::start = Clock::now(); }
};
struct RiderPhaseStop : EngineSystem {
    RiderPhaseStop() { order = 1000; }
    void OnAnimate(float) override { RiderClockStop::Add(); }
    void OnAfterIK() override { RiderClockStop::Add(); }
};

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

/// Round two city blocks from the avenue x = 170 the way a player steers: at each corner in town
/// speed, on the straights up to `fast`.
struct Circuit {
    std::vector<std::array<float, 2>> corners{{170, 90}, {450, 90}, {450, -150}, {170, -150}};
    size_t next = 0;
    /// Steering toward the next corner, and the speed (m/s) to keep there.
    std::array<float, 2> Drive(const Transform& t, float fast) {
        Vector3 p = t.position();
        auto c = corners[next];
        float dist = std::hypot(c[0] - p.x, c[1] - p.z);
        if (dist < 14) {
            next = (next + 1) % corners.size();
            c = corners[next];
            dist = std::hypot(c[0] - p.x, c[1] - p.z);
        }
        float heading = std::atan2(c[0] - p.x, c[1] - p.z) * Mathf::Rad2Deg;
        float err = Mathf::DeltaAngle(t.eulerAngles().y, heading);
        float wanted = std::fabs(err) > 25 || dist < 45 ? 8.0f : fast;
        return {std::clamp(err / 25, -1.0f, 1.0f), wanted};
    }
};

/// What the rider does at game time t: on `circuit` the steering follows the streets and the
/// throttle eases off for the corners; without it, the old route's fixed inputs.
void Script(float t, Circuit* circuit, const Transform& bike, float speed) {
    float vertical = 1, horizontal = 0;
    bool wheelie = false, handBrake = false;
    if (t > 5 && t < 8) horizontal = 0.3f;
    if (t >= 15 && t < 18) wheelie = true;
    if (t >= 18 && t < 22) vertical = -1;
    if (t >= 22 && t < 40) horizontal = 0.4f * std::sin(t);
    if (t >= 40 && t < 45) handBrake = true, vertical = 0;
    if (t >= 52) vertical = -1;  // stop, then back up
    if (circuit) {
        auto [steer, wanted] = circuit->Drive(bike, 30);
        // The weave and the bend ride on top of the street's line; reversing steers nothing.
        horizontal = t >= 52 ? 0 : std::clamp(steer + 0.5f * horizontal, -1.0f, 1.0f);
        if (vertical > 0 && speed > wanted) vertical = speed > wanted + 3 ? -0.5f : 0;
    }
    Input::SetScriptedAxis("Vertical", vertical);
    Input::SetScriptedAxis("Horizontal", horizontal);
    Input::SetScriptedKey(KeyCode::X, wheelie);
    Input::SetScriptedButton("Jump", handBrake);
}

struct Spread {
    std::vector<double> v;
    double Median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

void BM_BikeRide60s(benchmark::State& state) {
    Spread gamePerWall, gamePerCpu, stepMicros, physicsMicros, riderMicros;
    double topKmh = 0;
    PhysicsClockStart physicsStart;
    PhysicsClockStop physicsStop;
    long crashFrames = 0;
    RiderPhaseStart riderStart;
    RiderPhaseStop riderStop;
    for (auto _ : state) {
        state.PauseTiming();
        StaticReset::ResetAll();
        Log::SetConsole(false);
        Resources::SetRoot(ContentRoot());
        Prefs::SetInt("CarSelected", 9);
        SceneManager::LoadScene(2);
        SceneManager::LoadScene(3, LoadSceneMode::Additive);
        SceneManager::FlushPendingLoads();
        Runtime::AdvanceFrames(2, 1.0f / 30);
        auto* bike = GameObject::Find("Player(Clone)");
        if (!bike) {
            state.SkipWithError("no Player(Clone): is the content generated?");
            return;
        }
        auto* control = bike->GetComponent<BikeControl>();
        bike->AddComponent<StepClockStart>();
        bike->AddComponent<StepClockStop>();
        bike->AddComponent<RiderClockStart>();
        bike->AddComponent<RiderClockStop>();
        RiderClock::total = 0;
        RiderClock::frames = 0;
        Runtime::AddSystem(&riderStart);
        Runtime::AddSystem(&riderStop);
        StepClock::total = 0;
        StepClock::steps = 0;
        Runtime::AddSystem(&physicsStart);
        Runtime::AddSystem(&physicsStop);
        PhysicsClock::total = 0;
        PhysicsClock::steps = 0;
        double t0 = Time::time();
        crashFrames = 0;
        Circuit circuit;
        Circuit* route = state.range(0) == 0 ? &circuit : nullptr;
        state.ResumeTiming();

        auto wall0 = Clock::now();
        double cpu0 = ThreadCpuSeconds();
        for (int frame = 0; frame < 60 * 30; ++frame) {
            Script(static_cast<float>(Time::time() - t0), route, *bike->transform(), control->myRigidbody->velocity().magnitude());
            Runtime::Tick(1.0f / 30);
            topKmh = std::max(topKmh, static_cast<double>(control->kmHora));
            if (control->crash && crashFrames++ == 0)
                std::printf("bike ride: down at %.1f s, %.0f km/h, tilt %.0f\n", Time::time() - t0, control->kmHora, control->Tilt());
        }
        double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        double cpu = ThreadCpuSeconds() - cpu0;

        state.PauseTiming();
        gamePerWall.v.push_back((Time::time() - t0) / wall);
        gamePerCpu.v.push_back((Time::time() - t0) / cpu);
        stepMicros.v.push_back(StepClock::steps ? StepClock::total / StepClock::steps * 1e6 : 0);
        physicsMicros.v.push_back(PhysicsClock::steps ? PhysicsClock::total / PhysicsClock::steps * 1e6 : 0);
        riderMicros.v.push_back(RiderClock::frames ? RiderClock::total / RiderClock::frames * 1e6 : 0);
        Runtime::RemoveSystem(&physicsStart);
        Runtime::RemoveSystem(&physicsStop);
        Runtime::RemoveSystem(&riderStart);
        Runtime::RemoveSystem(&riderStop);
        StaticReset::ResetAll();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = gamePerWall.Median();
    state.counters["game_s_per_cpu_s"] = gamePerCpu.Median();
    state.counters["step_callbacks_us"] = stepMicros.Median();
    state.counters["physics_step_us"] = physicsMicros.Median();
    state.counters["top_kmh"] = topKmh;
    state.counters["rider_us_per_frame"] = riderMicros.Median();
    std::printf("bike ride (%s):\n", state.range(0) == 0 ? "round the blocks" : "into the corner block, the rider left lying");
    std::printf("bike ride: %.0f game seconds per wall second (%.0f..%.0f over %zu rides; %.0f per second of this "
                "thread's CPU time: the figure to trust on a busy machine)\n",
                gamePerWall.Median(), gamePerWall.Min(), gamePerWall.Max(), gamePerWall.v.size(), gamePerCpu.Median());
    std::printf("bike ride: physics-step callbacks %.2f us, physics step (wheels, "
                "Bullet, contact callbacks) %.2f us, top %.0f km/h (medians)\n",
                stepMicros.Median(), physicsMicros.Median(), topKmh);
    std::printf("bike ride: %ld of 1800 frames down (last ride)\n", crashFrames);
    std::printf("bike ride: the rider (frame update, animator, IK pass and solve, late update) %.2f us a frame (median)\n",
                riderMicros.Median());
}
BENCHMARK(BM_BikeRide60s)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

ENG_COMPONENT(StepClockStart, eng::Behaviour);
ENG_COMPONENT(StepClockStop, eng::Behaviour);
ENG_COMPONENT(RiderClockStart, eng::Behaviour);
ENG_COMPONENT(RiderClockStop, eng::Behaviour);

BENCHMARK_MAIN();
