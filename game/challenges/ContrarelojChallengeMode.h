#pragma once
// The time trial: reach the checkpoints in order before the clock runs out; every accepted
// checkpoint but the finishing one adds time. Optional laps.
#include "engine/core/TypeRegistry.h"
#include "game/challenges/BaseChallengeMode.h"

class ContrarelojChallengeMode : public BaseChallengeMode {
public:
    float startTime = 30;             ///< seconds on the clock at the start
    float checkpointTimeBonus = 15;   ///< seconds added per accepted checkpoint
    int totalLaps = 1;
    float timeLeft = 0;               ///< seconds
    float elapsedTime = 0;            ///< seconds since the start
    int nextRequiredCheckpoint = 0;
    int currentLap = 1;
    eng::Handle<eng::Transform> lastCheckpoint;  ///< the last accepted checkpoint (checkpoint 0 at first)
    bool wasWon = false;

    bool WasWon() const { return wasWon; }
    eng::Transform* GetLastCheckpoint() const { return lastCheckpoint.get(); }

    static void Describe(eng::TypeBuilder<ContrarelojChallengeMode>& t);
    void Initialize(ChallengeController* controller, BikeControl* playerBike, eng::Rigidbody* playerRigidbody,
                    const std::vector<eng::Handle<eng::Transform>>& checkpoints,
                    eng::Transform* startingPosition) override;
    void PrepareChallenge() override;
    void StartChallenge() override { isStarted = true; }
    void OnCheckpointReached(int checkpointIndex) override;
    bool CanActivateCheckpoint(int checkpointIndex) override { return checkpointIndex == nextRequiredCheckpoint; }
    void UpdateChallenge() override;
    void RestartChallenge() override;
    void Cleanup() override;

private:
    void ResetRun();
    void Finish(bool won);
};
