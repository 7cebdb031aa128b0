// Ten minutes of scripted riding in the city: the riding base scene with "MyCity", the bike
// steered round a circuit of city streets (two blocks, right turns, town speeds with a faster
// avenue) the way a player holds the keys. Prints game seconds per wall second and the share of
// physics steps with both wheels on the ground (flat streets: the target is above 99 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"

using namespace eng;
using Clock = std::chrono::steady_clock;

namespace {

/// Counts physics steps with both wheels grounded, after the bike's own step.
class GroundedCount : public Behaviour {
public:
    static void Describe(TypeBuilder<GroundedCount>& t) { t.ExecutionOrder(10000); }
    void FixedUpdate() override {
        auto* b = GetComponent<BikeControl>();
        if (!b || !b->ruedaDelantera.get() || !b->ruedaTrasera.get()) return;
        ++steps;
        if (b->ruedaDelantera->isGrounded() && b->ruedaTrasera->isGrounded()) ++both;
    }
    static inline long steps = 0, both = 0;
};

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

/// Round two city blocks from the avenue x = 170: north to z = 90, east to x = 450, south to
/// z = -150, back west along the avenue z = -150.
struct Circuit {
    std::vector<std::array<float, 2>> corners{{170, 90}, {450, 90}, {450, -150}, {170, -150}};
    size_t next = 0;
    int laps = 0;
    void Drive(const Transform& t, float speed) {
        Vector3 p = t.position();
        auto c = corners[next];
        float dist = std::hypot(c[0] - p.x, c[1] - p.z);
        if (dist < 14) {
            next = (next + 1) % corners.size();
            if (next == 0) ++laps;
            c = corners[next];
        }
        float heading = std::atan2(c[0] - p.x, c[1] - p.z) * Mathf::Rad2Deg;
        float err = Mathf::DeltaAngle(t.eulerAngles().y, heading);
        float wanted = std::fabs(err) > 25 || dist < 35 ? 7.0f : 18.0f;  // m/s
        Input::SetScriptedAxis("Horizontal", std::clamp(err / 25, -1.0f, 1.0f));
        Input::SetScriptedAxis("Vertical", speed < wanted ? 1.0f : (speed > wanted + 3 ? -0.5f : 0.0f));
    }
};

void BM_CityRide10min(benchmark::State& state) {
    double gamePerWall = 0, groundedShare = 0, km = 0;
    int laps = 0, crashes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StaticReset::ResetAll();
        Log::SetConsole(false);
        Resources::SetRoot(ContentRoot());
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
        auto* control = bike->GetComponent<BikeControl>();
        bike->AddComponent<GroundedCount>();
        GroundedCount::steps = GroundedCount::both = 0;
        Circuit circuit;
        bool wasCrashed = false;
        Vector3 last = bike->transform()->position();
        double metres = 0, t0 = Time::time();
        state.ResumeTiming();

        auto wall0 = Clock::now();
        for (int frame = 0; frame < 10 * 60 * 30; ++frame) {
            circuit.Drive(*bike->transform(), control->myRigidbody->velocity().magnitude());
            Runtime::Tick(1.0f / 30);
            Vector3 p = bike->transform()->position();
            metres += (p - last).magnitude();
            last = p;
            if (control->crash && !wasCrashed) ++crashes;
            wasCrashed = control->crash;
        }
        double wall = std::chrono::duration<double>(Clock::now() - wall0).count();

        state.PauseTiming();
        gamePerWall = (Time::time() - t0) / wall;
        groundedShare = GroundedCount::steps ? double(GroundedCount::both) / GroundedCount::steps : 0;
        km = metres / 1000;
        laps = circuit.laps;
        Input::SetScriptedAxis("Horizontal", 0);
        Input::SetScriptedAxis("Vertical", 0);
        StaticReset::ResetAll();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = gamePerWall;
    state.counters["both_wheels_grounded"] = groundedShare;
    state.counters["laps"] = laps;
    std::printf("city ride, 10 min: %.0f game seconds per wall second, both wheels grounded %.2f %% of steps, "
                "%.1f km, %d laps, %d crashes\n",
                gamePerWall, groundedShare * 100, km, laps, crashes);
}
BENCHMARK(BM_CityRide10min)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

ENG_COMPONENT(GroundedCount, eng::Behaviour);

BENCHMARK_MAIN();
