#pragma once
// The component on the root of a challenge map. Its statics are what the rest of the game reads
// of challenges: whether one runs, and the events at its start and end.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"

class ChallengeController : public eng::Behaviour {
public:
    /// Raised when a challenge starts; true when the running mode is the pick-up challenge.
    static eng::Event<bool> OnAnyChallengeStarted;
    /// Raised when a challenge ends, right after IsInChallenge turns false.
    static eng::Event<> OnAnyChallengeFinished;
    /// True while a challenge runs.
    static bool IsInChallenge();
    /// Stands for a running challenge in other subsystems' tests.
    static void SetIsInChallengeForTests(bool on);

    static void Describe(eng::TypeBuilder<ChallengeController>& t) {}
};
