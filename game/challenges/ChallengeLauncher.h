#pragma once
// Starts challenge maps and chains one into the next.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class ChallengeLauncher : public eng::Behaviour {
public:
    /// Set while one challenge hands over to the next.
    static bool IsTransitioningToNextChallenge();

    static void Describe(eng::TypeBuilder<ChallengeLauncher>& t) {}
};
