#include "game/challenges/ChallengeController.h"

#include "engine/core/StaticReset.h"

ENG_COMPONENT(ChallengeController, eng::Behaviour);

namespace {
bool g_inChallenge = false;
const bool g_reset = eng::StaticReset::Register([] { g_inChallenge = false; });
}  // namespace

eng::Event<bool> ChallengeController::OnAnyChallengeStarted;
eng::Event<> ChallengeController::OnAnyChallengeFinished;

bool ChallengeController::IsInChallenge() { return g_inChallenge; }
void ChallengeController::SetIsInChallengeForTests(bool on) { g_inChallenge = on; }
