#include "game/challenges/ChallengeLauncher.h"

ENG_COMPONENT(ChallengeLauncher, eng::Behaviour);

bool ChallengeLauncher::IsTransitioningToNextChallenge() { return false; }
