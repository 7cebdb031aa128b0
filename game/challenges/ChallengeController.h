#pragma once
// The component on the root of a challenge map: it owns one running challenge from preparation
// to end. Its statics are what the rest of the game reads of challenges: whether one runs, and
// the events at its start and end.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"

class ChallengeController : public eng::Behaviour {
public:
    // --- process-wide state

    /// Raised once per challenge map when it is first prepared, right after IsInChallenge turns
    /// true; the argument is true when the running mode is the pick-up challenge.
    static eng::Event<bool> OnAnyChallengeStarted;
    /// Raised when a challenge ends, right after IsInChallenge turns false.
    static eng::Event<> OnAnyChallengeFinished;
    /// True from the first preparation of a challenge until it ends; false at start.
    static bool IsInChallenge();
    /// Clears the flag, both events and the shared course props; runs before the first scene loads.
    static void ResetStaticState();
    /// Stands for a running challenge in other subsystems' tests; the game writes the flag only
    /// through the controller.
    static void SetIsInChallengeForTests(bool on);

    // --- called by the crash-restart flow

    /// After the rider was reset: puts the bike on the route's respawn pose when the running mode
    /// can give one; otherwise leaves the bike where the reset put it.
    void RespawnPlayerAfterFallReset();

    static void Describe(eng::TypeBuilder<ChallengeController>& t);
};
