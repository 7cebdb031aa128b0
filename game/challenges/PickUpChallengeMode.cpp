/*
 * Runs a timed hunt for targets taken in index order. ResetRun fills the clock and clears the
 * progress, and StartChallenge then opens the checkpoints. From there OnCheckpointReached counts
 * targets while UpdateChallenge drains the clock, and whichever reaches its limit first calls
 * Finish with a win or a loss.
 */
#include "game/challenges/PickUpChallengeMode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/challenges/ChallengeController.h"

ENG_COMPONENT(PickUpChallengeMode, BaseChallengeMode);

void PickUpChallengeMode::Describe(eng::TypeBuilder<PickUpChallengeMode>& t) {
    t.Field("targetsToComplete", &PickUpChallengeMode::targetsToComplete)
        .Field("timePerTarget", &PickUpChallengeMode::timePerTarget)
        .Field("resetTimerOnEachTarget", &PickUpChallengeMode::resetTimerOnEachTarget)
        .Field("challengeUI", &PickUpChallengeMode::challengeUI)
        .Field("timerText", &PickUpChallengeMode::timerText)
        .Field("targetProgressText", &PickUpChallengeMode::targetProgressText)
        .Field("timeLeft", &PickUpChallengeMode::timeLeft)
        .Field("nextRequiredCheckpoint", &PickUpChallengeMode::nextRequiredCheckpoint)
        .Field("completedTargets", &PickUpChallengeMode::completedTargets)
        .Field("lastCheckpoint", &PickUpChallengeMode::lastCheckpoint);
}

int PickUpChallengeMode::Goal() const {
    // With 3 checkpoints, a setting of 5 gives 3 and a setting of 0 gives 1, so the goal cannot
    // exceed the targets that exist.
    return std::min(std::max(targetsToComplete, 1), static_cast<int>(checkpoints.size()));
}

// The floor keeps a fresh clock above zero even for a zero or negative setting, as UpdateChallenge
// ends the run at zero.
float PickUpChallengeMode::Allowance() const { return std::max(timePerTarget, 0.1f); }

void PickUpChallengeMode::Initialize(ChallengeController* c, BikeControl* bike, eng::Rigidbody* body,
                                     const std::vector<eng::Handle<eng::Transform>>& cps, eng::Transform* start) {
    BaseChallengeMode::Initialize(c, bike, body, cps, start);
    lastCheckpoint = cps.empty() ? start : cps.front().get();
}

void PickUpChallengeMode::ResetRun() {
    nextRequiredCheckpoint = 0;
    completedTargets = 0;
    isActive = true;
    // CanActivateCheckpoint refuses every target until StartChallenge sets this again.
    isStarted = false;
    timeLeft = Allowance();
    lastCheckpoint = checkpoints.empty() ? startingPosition.get() : checkpoints.front().get();
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(true);
    RefreshLabels();
}

void PickUpChallengeMode::PrepareChallenge() { ResetRun(); }
void PickUpChallengeMode::RestartChallenge() { ResetRun(); }

void PickUpChallengeMode::RefreshLabels() {
    // Rounds up, so 19.2 s reads 20 and the label reaches 0 only when the time is gone; the max
    // hides a negative overshoot.
    if (eng::ui::Text* t = timerText.get())
        t->text = std::to_string(std::max(0, static_cast<int>(std::ceil(timeLeft))));
    // Shows the target being pursued, not those done: 0 completed of 2 reads "1/2".
    if (eng::ui::Text* t = targetProgressText.get())
        t->text = std::to_string(completedTargets + 1) + "/" + std::to_string(Goal());
}

bool PickUpChallengeMode::CanActivateCheckpoint(int i) {
    return isActive && isStarted && i == nextRequiredCheckpoint;
}

void PickUpChallengeMode::OnCheckpointReached(int i) {
    if (i < 0 || !isActive || i >= static_cast<int>(checkpoints.size())) return;
    lastCheckpoint = checkpoints[i].get();
    completedTargets += 1;
    // Tested before the labels refresh, so the progress never reads "3/2". With a goal of 2,
    // target 0 brings the count to 1 and target 1 brings it to 2, which wins.
    if (completedTargets >= Goal()) {
        Finish(true);
        return;
    }
    nextRequiredCheckpoint = i + 1;
    if (resetTimerOnEachTarget) timeLeft = Allowance();
    // Raised only when a further target exists, so listeners are not sent past the end of the
    // list.
    if (i + 1 < static_cast<int>(checkpoints.size())) OnTargetChanged.Invoke(checkpoints[i + 1].get());
    RefreshLabels();
}

void PickUpChallengeMode::UpdateChallenge() {
    // The clock drops on every call, without a look at isActive or isStarted.
    timeLeft -= eng::Time::deltaTime();
    RefreshLabels();
    if (timeLeft <= 0) Finish(false);
}

void PickUpChallengeMode::Finish(bool completed) {
    isActive = false;
    isStarted = false;
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(false);
    // Every target taken is a win of one star; a run that ran out of time earns none.
    if (ChallengeController* c = controller.get()) c->earnedStars = completed ? 1 : 0;
    TriggerChallengeFinished();
}

void PickUpChallengeMode::Cleanup() {
    BaseChallengeMode::Cleanup();
    // Covers a run that is abandoned and so never went through Finish, which also hides the UI.
    if (eng::GameObject* ui = challengeUI.get()) ui->SetActive(false);
}
