#pragma once
// How the rest of the game learns that the consent flow reached a result (a dismissed or unneeded
// form, or a failure), with timed waits on it.
#include "engine/core/Routine.h"

class AdsConsent {
public:
    static inline int ResolutionCount = 0;
    static bool IsResolved() { return ResolutionCount > 0; }
    static void MarkResolved() { ++ResolutionCount; }
    /// Ends at the first frame check with a result, or once `timeoutSeconds` of unscaled time passed.
    static eng::WaitUntil WaitUntilResolved(float timeoutSeconds);
    /// WaitUntilResolved(timeout) while the status is unknown or required; else ends at once.
    static eng::WaitUntil WaitForFormIfNeeded(float timeoutSeconds);
    static void ResetStaticState() { ResolutionCount = 0; }
};
