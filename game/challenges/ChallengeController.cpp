#include "game/challenges/ChallengeController.h"

#include "engine/core/StaticReset.h"

ENG_COMPONENT(ChallengeController, eng::Behaviour);

eng::Event<bool> ChallengeController::OnAnyChallengeStarted;
eng::Event<> ChallengeController::OnAnyChallengeFinished;

namespace {
struct Statics {
    bool isInChallenge = false;
};
Statics& S() {
    static Statics s;
    static bool reset = eng::StaticReset::Register([] { ChallengeController::ResetStaticState(); });
    (void)reset;
    return s;
}
}  // namespace

bool ChallengeController::IsInChallenge() { return S().isInChallenge; }

void ChallengeController::ResetStaticState() {
    S().isInChallenge = false;
    OnAnyChallengeStarted.Clear();
    OnAnyChallengeFinished.Clear();
}

void ChallengeController::SetIsInChallengeForTests(bool on) { S().isInChallenge = on; }

void ChallengeController::RespawnPlayerAfterFallReset() {
    // No mode is attached yet; the rider reset's pose stands.
}

void ChallengeController::Describe(eng::TypeBuilder<ChallengeController>& t) {
    t.Method("RespawnPlayerAfterFallReset", &ChallengeController::RespawnPlayerAfterFallReset);
}
