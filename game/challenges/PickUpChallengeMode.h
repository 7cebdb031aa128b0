#pragma once
// Pick-up: reach a number of targets (the controller's checkpoints, in index order), each within
// a time allowance. Starts where the player stands; traffic is left alone.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/challenges/BaseChallengeMode.h"

class PickUpChallengeMode : public BaseChallengeMode {
public:
    /// The next target once one is taken; the pick-up offer steers the road route to it.
    eng::Event<eng::Transform*> OnTargetChanged;
    int targetsToComplete = 2;
    float timePerTarget = 20;          ///< seconds per target (at least 0.1)
    bool resetTimerOnEachTarget = true;///< false: the remaining time carries over
    eng::Handle<eng::GameObject> challengeUI;
    eng::Handle<eng::ui::Text> timerText, targetProgressText;
    float timeLeft = 0;                ///< seconds
    int nextRequiredCheckpoint = 0;
    int completedTargets = 0;
    eng::Handle<eng::Transform> lastCheckpoint;

    eng::Transform* GetLastCheckpoint() const { return lastCheckpoint.get(); }
    /// min(max(targetsToComplete, 1), number of checkpoints).
    int Goal() const;
    /// max(timePerTarget, 0.1) seconds.
    float Allowance() const;

    static void Describe(eng::TypeBuilder<PickUpChallengeMode>& t);
    void Initialize(ChallengeController* controller, BikeControl* playerBike, eng::Rigidbody* playerRigidbody,
                    const std::vector<eng::Handle<eng::Transform>>& checkpoints,
                    eng::Transform* startingPosition) override;
    void PrepareChallenge() override;
    void StartChallenge() override { isStarted = true; }
    void OnCheckpointReached(int checkpointIndex) override;
    bool CanActivateCheckpoint(int checkpointIndex) override;
    void UpdateChallenge() override;
    void RestartChallenge() override;
    void Cleanup() override;

private:
    void ResetRun();
    void RefreshLabels();
    void Finish(bool completed);
};
