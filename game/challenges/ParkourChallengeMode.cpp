/*
 * Runs a course of checkpoints without a time limit. PrepareChallenge or RestartChallenge resets
 * the progress, OnCheckpointReached then advances it and refreshes the label, and the last
 * checkpoint leads to Finish, which stops the mode and reports the end.
 */
#include "game/challenges/ParkourChallengeMode.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/challenges/ChallengeController.h"

ENG_COMPONENT(ParkourChallengeMode, BaseChallengeMode);

void ParkourChallengeMode::Describe(eng::TypeBuilder<ParkourChallengeMode>& t) {
    t.Field("challengeUI", &ParkourChallengeMode::challengeUI)
        .Field("checkpointText", &ParkourChallengeMode::checkpointText)
        .Field("nextRequiredCheckpoint", &ParkourChallengeMode::nextRequiredCheckpoint)
        .Field("lastCheckpoint", &ParkourChallengeMode::lastCheckpoint);
}

void ParkourChallengeMode::Initialize(ChallengeController* c, BikeControl* bike, eng::Rigidbody* body,
                                      const std::vector<eng::Handle<eng::Transform>>& cps, eng::Transform* start) {
    BaseChallengeMode::Initialize(c, bike, body, cps, start);
    // The respawn point is the first checkpoint, or the start when the course has none.
    lastCheckpoint = cps.empty() ? start : cps.front().get();
}

void ParkourChallengeMode::RefreshLabel() {
    // Shows the checkpoint being headed for, counted from 1: with 5 checkpoints and next index 0
    // it reads "Checkpoint 1/5".
    if (eng::ui::Text* label = checkpointText.get())
        label->text = fmt::format("Checkpoint {}/{}", nextRequiredCheckpoint + 1, checkpoints.size());
}

void ParkourChallengeMode::PrepareChallenge() {
    nextRequiredCheckpoint = 0;
    isActive = true;
    RefreshLabel();
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(true);
}

void ParkourChallengeMode::RestartChallenge() {
    isActive = true;
    isStarted = false;
    nextRequiredCheckpoint = 0;
    // A retry starts the course afresh: the distance respawn goes back to checkpoint 0.
    lastCheckpoint = checkpoints.empty() ? startingPosition.get() : checkpoints.front().get();
    RefreshLabel();
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(true);
}

void ParkourChallengeMode::OnCheckpointReached(int i) {
    // Guards the array access below; the order is not tested here but in CanActivateCheckpoint.
    if (i < 0 || i >= static_cast<int>(checkpoints.size())) return;
    lastCheckpoint = checkpoints[i].get();
    nextRequiredCheckpoint = i + 1;
    // The last checkpoint finishes without a label refresh, which would otherwise read "Checkpoint
    // 6/5" on a course of 5.
    if (nextRequiredCheckpoint == static_cast<int>(checkpoints.size())) Finish();
    else RefreshLabel();
}

void ParkourChallengeMode::Finish() {
    // The flags are cleared and the stars set before the finish is announced, so whoever handles
    // it sees a stopped mode and the final rating. A rating of 3 stays 3, while 0 becomes 1.
    isActive = false;
    isStarted = false;
    HoldBike();
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(false);
    // A finished course is a success: at least one star, so the panel, the saved progress and
    // the next level see it as won.
    if (ChallengeController* c = controller.get()) c->earnedStars = std::max(c->earnedStars, 1);
    TriggerChallengeFinished();
}
