/*
 * Tracks a parkour run with a single index: nextRequiredCheckpoint decides which checkpoint may
 * activate, moves past each one reached and ends the run once it equals the number of checkpoints.
 */
#pragma once
// Parkour: reach the checkpoints in order; no clock. A checkpoint reached before the countdown
// ends counts too.
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/challenges/BaseChallengeMode.h"

class ParkourChallengeMode : public BaseChallengeMode {
public:
    eng::Handle<eng::GameObject> challengeUI;     ///< shown while the mode runs
    eng::Handle<eng::ui::Text> checkpointText;    ///< "Checkpoint n/N"
    int nextRequiredCheckpoint = 0;
    // Checkpoint 0 at first, or the starting position when there are no checkpoints; afterwards
    // the last one reached.
    eng::Handle<eng::Transform> lastCheckpoint;

    eng::Transform* GetLastCheckpoint() const { return lastCheckpoint.get(); }

    static void Describe(eng::TypeBuilder<ParkourChallengeMode>& t);
    void Initialize(ChallengeController* controller, BikeControl* playerBike, eng::Rigidbody* playerRigidbody,
                    const std::vector<eng::Handle<eng::Transform>>& checkpoints,
                    eng::Transform* startingPosition) override;
    void PrepareChallenge() override;
    void StartChallenge() override { isStarted = true; }
    void OnCheckpointReached(int checkpointIndex) override;
    // Compares the index alone and ignores isStarted, which is what lets a checkpoint count during
    // the countdown.
    bool CanActivateCheckpoint(int checkpointIndex) override { return checkpointIndex == nextRequiredCheckpoint; }
    void UpdateChallenge() override {}
    void RestartChallenge() override;

private:
    void RefreshLabel();
    void Finish();
};
