#include "game/challenges/ChallengeSequencer.h"

ENG_COMPONENT(ChallengeSequencer, eng::Behaviour);

void ChallengeSequencer::Describe(eng::TypeBuilder<ChallengeSequencer>& t) {
    t.Method("HideAllUI", &ChallengeSequencer::HideAllUI);
}

void ChallengeSequencer::StartChallengeSequence(const std::string&) {}

void ChallengeSequencer::HideAllUI() {}
