#pragma once
// Starts challenge maps and chains one into the next.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class ChallengeLauncher : public eng::Behaviour {
public:
    /// Set from the moment a challenge is ended for the next one until the next one raises
    /// ChallengeController::IsInChallenge or 10 s of real time pass; while set, ending a
    /// challenge keeps the shared course props and releases no assets.
    static bool IsTransitioningToNextChallenge();

    static void Describe(eng::TypeBuilder<ChallengeLauncher>& t);
};
