#include "game/challenges/RaceSequenceController.h"

#include "engine/core/Routine.h"

ENG_COMPONENT(RaceSequenceController, eng::Behaviour);

void RaceSequenceController::Describe(eng::TypeBuilder<RaceSequenceController>& t) {
    t.Field("missionCode", &RaceSequenceController::missionCode)
        .Field("countdownSeconds", &RaceSequenceController::countdownSeconds);
    t.Method("PlayRaceIntro", &RaceSequenceController::PlayRaceIntro).Method("StopSequence", &RaceSequenceController::StopSequence);
}

void RaceSequenceController::PlayRaceIntro() {
    StopSequence();
    running_ = StartRoutine(Intro());
}

void RaceSequenceController::StopSequence() {
    if (running_) StopRoutine(running_);
    running_ = {};
}

eng::Routine RaceSequenceController::Intro() {
    co_await eng::WaitForSeconds{countdownSeconds};
    running_ = {};
    OnIntroCompleted.Invoke();
}
