/*
 * Builds timed waits on the shared result counter; they run on unscaled time, so a slowed or
 * paused game still gets past them.
 */
#include "game/services/AdsConsent.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "sdk/Consent.h"

namespace {
const bool g_reset = eng::StaticReset::Register([] { AdsConsent::ResetStaticState(); });
}

eng::WaitUntil AdsConsent::WaitUntilResolved(float timeoutSeconds) {
    double deadline = eng::Time::unscaledTime() + timeoutSeconds;
    return eng::WaitUntil{[deadline, timeoutSeconds, told = false]() mutable {
        if (ResolutionCount > 0) return true;
        if (eng::Time::unscaledTime() < deadline) return false;
        if (!told && timeoutSeconds > 0)
            eng::Log::WarningF("[Consent] no answer after {:.1f} s; the game goes on without the consent form", timeoutSeconds);
        told = true;
        return true;
    }};
}

eng::WaitUntil AdsConsent::WaitForFormIfNeeded(float timeoutSeconds) {
    int status = static_cast<int>(sdk::ConsentInformation::Status());
    // Clearing the bit of value 2 leaves 0 only for the statuses 0 and 2, which wait the full
    // timeout. 1 and 3 get a zero timeout and end at the first check, without a warning.
    return WaitUntilResolved((status & ~2) == 0 ? timeoutSeconds : 0.0f);
}
