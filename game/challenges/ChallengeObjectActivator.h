#pragma once
// The in-challenge HUD group with the restart and exit buttons; the running controller listens to
// its requests through these static events.
#include "engine/core/Event.h"

class ChallengeObjectActivator {
public:
    static inline eng::Event<> OnRestartRequested;
    static inline eng::Event<> OnExitRequested;
    static inline eng::Event<> OnFadeStarted;
};
