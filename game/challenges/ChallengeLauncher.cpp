#include "game/challenges/ChallengeLauncher.h"

#include "engine/core/StaticReset.h"

ENG_COMPONENT(ChallengeLauncher, eng::Behaviour);

namespace {
struct Statics {
    bool transitioning = false;
};
Statics& S() {
    static Statics s;
    static bool reset = eng::StaticReset::Register([] { S().transitioning = false; });
    (void)reset;
    return s;
}
}  // namespace

bool ChallengeLauncher::IsTransitioningToNextChallenge() { return S().transitioning; }

void ChallengeLauncher::Describe(eng::TypeBuilder<ChallengeLauncher>&) {}
