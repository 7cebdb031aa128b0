/*
 * Runs a time trial against a falling clock. PrepareChallenge and RestartChallenge set up a run
 * through ResetRun, UpdateChallenge drains the clock and OnCheckpointReached refills it. Crossing
 * the last checkpoint on the final lap wins, an empty clock loses, and both go through Finish,
 * which stores the result before it raises the finished event.
 */
#include "game/challenges/ContrarelojChallengeMode.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/core/math/Color.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeHUDEvents.h"
#include "game/challenges/TimeBonusSpawner.h"

ENG_COMPONENT(ContrarelojChallengeMode, BaseChallengeMode);

void ContrarelojChallengeMode::Describe(eng::TypeBuilder<ContrarelojChallengeMode>& t) {
    t.Field("startTime", &ContrarelojChallengeMode::startTime)
        .Field("checkpointTimeBonus", &ContrarelojChallengeMode::checkpointTimeBonus)
        .Field("totalLaps", &ContrarelojChallengeMode::totalLaps)
        .Field("timeLeft", &ContrarelojChallengeMode::timeLeft)
        .Field("elapsedTime", &ContrarelojChallengeMode::elapsedTime)
        .Field("nextRequiredCheckpoint", &ContrarelojChallengeMode::nextRequiredCheckpoint)
        .Field("currentLap", &ContrarelojChallengeMode::currentLap)
        .Field("lastCheckpoint", &ContrarelojChallengeMode::lastCheckpoint)
        .Field("wasWon", &ContrarelojChallengeMode::wasWon);
}

void ContrarelojChallengeMode::Initialize(ChallengeController* c, BikeControl* bike, eng::Rigidbody* body,
                                          const std::vector<eng::Handle<eng::Transform>>& cps,
                                          eng::Transform* start) {
    BaseChallengeMode::Initialize(c, bike, body, cps, start);
    // Until a checkpoint is reached, the respawn place is the first checkpoint, or the start when
    // the course has none.
    lastCheckpoint = cps.empty() ? start : cps.front().get();
}

void ContrarelojChallengeMode::ResetRun() {
    elapsedTime = 0;
    timeLeft = startTime;
    nextRequiredCheckpoint = 0;
    currentLap = 1;
    ChallengeHUDEvents::SetLapsActive(true);
    ChallengeHUDEvents::SetPositionsActive(false);
    ChallengeHUDEvents::UpdateLap(currentLap, totalLaps);
    ChallengeHUDEvents::UpdateTime(timeLeft);
}

void ContrarelojChallengeMode::PrepareChallenge() {
    isActive = true;
    ResetRun();
}

void ContrarelojChallengeMode::RestartChallenge() {
    isActive = true;
    // Checkpoints are ignored until the run is started again.
    isStarted = false;
    wasWon = false;
    // A retry starts the course afresh: the distance respawn goes back to checkpoint 0.
    lastCheckpoint = checkpoints.empty() ? startingPosition.get() : checkpoints.front().get();
    ResetRun();
}

void ContrarelojChallengeMode::OnCheckpointReached(int i) {
    const int count = static_cast<int>(checkpoints.size());
    // An empty course refuses any index here, so the modulo below cannot divide by zero.
    if (!isActive || !isStarted || i < 0 || i >= count) return;
    lastCheckpoint = checkpoints[i].get();
    const bool last = i == count - 1;
    // A totalLaps of 0 or less counts as one lap. With 5 checkpoints and 2 laps, index 4 on lap 1
    // adds time and opens lap 2, and on lap 2 it wins without a bonus.
    if (last && currentLap >= std::max(totalLaps, 1)) {
        Finish(true);
        return;
    }
    timeLeft += checkpointTimeBonus;
    if (TimeBonusSpawner* spawner = TimeBonusSpawner::Instance.get())
        spawner->Spawn(fmt::format("+{}s", std::lround(checkpointTimeBonus)), eng::Color(1, 1, 1, 1));
    if (last) {
        currentLap += 1;
        ChallengeHUDEvents::UpdateLap(currentLap, totalLaps);
    }
    // Wraps at the end of a lap: with 5 checkpoints, 0 follows 4.
    nextRequiredCheckpoint = (i + 1) % count;
}

void ContrarelojChallengeMode::UpdateChallenge() {
    const float dt = eng::Time::deltaTime();
    timeLeft -= dt;
    elapsedTime += dt;
    // The last frame can take the clock below zero, so the display is held at 0.
    ChallengeHUDEvents::UpdateTime(std::max(timeLeft, 0.0f));
    if (timeLeft <= 0) Finish(false);
}

void ContrarelojChallengeMode::Finish(bool won) {
    wasWon = won;
    // Cleared first, so a checkpoint touched after the end no longer counts.
    isActive = false;
    isStarted = false;
    HoldBike();
    // The stars must be on the controller before the finished event, since the finish sequence
    // takes its result from there.
    if (ChallengeController* c = controller.get()) c->earnedStars = won ? 1 : 0;
    ChallengeHUDEvents::SetFinalTime(elapsedTime);
    ChallengeHUDEvents::SetLapsActive(false);
    ChallengeHUDEvents::SetPositionsActive(false);
    TriggerChallengeFinished();
}

void ContrarelojChallengeMode::Cleanup() {
    BaseChallengeMode::Cleanup();
    // Also clears the lap display when a challenge ends without passing through Finish.
    ChallengeHUDEvents::SetLapsActive(false);
    ChallengeHUDEvents::SetPositionsActive(false);
}
