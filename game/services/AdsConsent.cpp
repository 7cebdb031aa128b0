#include "game/services/AdsConsent.h"

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "sdk/Consent.h"

namespace {
const bool g_reset = eng::StaticReset::Register([] { AdsConsent::ResetStaticState(); });
}

eng::WaitUntil AdsConsent::WaitUntilResolved(float timeoutSeconds) {
    double deadline = eng::Time::unscaledTime() + timeoutSeconds;
    return eng::WaitUntil{[deadline] { return ResolutionCount > 0 || eng::Time::unscaledTime() >= deadline; }};
}

eng::WaitUntil AdsConsent::WaitForFormIfNeeded(float timeoutSeconds) {
    int status = static_cast<int>(sdk::ConsentInformation::Status());
    return WaitUntilResolved((status & ~2) == 0 ? timeoutSeconds : 0.0f);
}
