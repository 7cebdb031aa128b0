// The per-frame work of a running challenge: the generated time trial's map (three checkpoints, a
// route of 26 waypoints) with a bike on the course, timed as the controller's frame (the distance
// check, the wrong-way test with its route search, the mode's clock). Target: under 20 us.
//   0: the bike rides along the route at 14 m/s (the wrong-way test searches the route every frame)
//   1: the bike stands (below 2 m/s the search is skipped)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/bike/BikeControl.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeMaps.h"
#include "game/challenges/ContrarelojChallengeMode.h"

using namespace eng;

namespace {

std::string ContentRoot() {
    if (const char* c = std::getenv("MOTOCITY_CONTENT")) return c;
    for (const char* p : {"content", "../content", "../../content"})
        if (std::filesystem::exists(std::string(p) + "/build_list.json")) return p;
    return "content";
}

void BM_ChallengeFrame(benchmark::State& state) {
    StaticReset::ResetAll();
    Resources::SetRoot(ContentRoot());
    Scenes::Create("Bench");
    // A floating bike that keeps the velocity it is given.
    auto* go = GameObject::Create("Player(Clone)");
    go->SetActive(false);
    go->transform()->SetPosition({170, 3.8f, -60});
    auto* body = go->AddComponent<Rigidbody>();
    body->useGravity = false;
    go->AddComponent<BikeControl>()->SetEnabled(false);
    go->SetActive(true);

    auto data = Resources::Load<ChallengeData>("challenges/data/TimeTrial1");
    auto map = data ? ChallengeMaps::LoadMap(*data) : nullptr;
    ChallengeController* controller = map ? ChallengeMaps::Instantiate(*map) : nullptr;
    if (!controller) {
        state.SkipWithError("no time-trial map: is the content generated?");
        return;
    }
    controller->SetChallengeData(data);
    Runtime::AdvanceFrames(2, 1.0f / 30);  // its first frame starts it
    auto* mode = dynamic_cast<ContrarelojChallengeMode*>(controller->challengeMode.get());
    mode->startTime = 1e6f;  // the clock never ends the run while we measure
    mode->timeLeft = 1e6f;
    // Riding north on the avenue, along the route (yaw 0), or standing there.
    go->transform()->SetPositionAndRotation({170, 3.8f, -60}, Quaternion::identity);
    body->SetPosition({170, 3.8f, -60});
    body->SetRotation(Quaternion::identity);
    body->SetVelocity(state.range(0) == 0 ? Vector3{0, 0, 14} : Vector3{});
    Runtime::AdvanceFrames(1, 1.0f / 30);

    for (auto _ : state) controller->Update();

    const bool running = mode->IsActive() && mode->IsStarted() && !mode->wasGoingWrongWay;
    if (!running) state.SkipWithError("the run should still be going, the right way");
    state.counters["route_m"] = mode->aiPath->Length;
    StaticReset::ResetAll();
    Runtime::Reset();
}
BENCHMARK(BM_ChallengeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
