/*
 * Runs the scripted start-up of two services, attribution and the revenue bridge, and keeps an
 * attempt count and a success flag for each in one shared state. The flags turn true only when the
 * script answers ok, and a later failed attempt does not clear them; a static reset does.
 */
#include "sdk/Attribution.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"
#include "sdk/RevenueBridge.h"

namespace sdk {
namespace {
struct State {
    int attribution = 0;
    bool attributionOk = false;
    int revenue = 0;
    bool revenueOk = false;
};
State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}
}  // namespace

void Attribution::Initialize() {
    ++S().attribution;
    FaultScript::Run("attribution.init", [](bool ok, const CallScript& cs) {
        if (ok) S().attributionOk = true;
        else eng::Log::Warning("Singular: initialisation failed: " + cs.error);
    });
}
int Attribution::Initializations() { return S().attribution; }
bool Attribution::Initialized() { return S().attributionOk; }

bool RevenueBridge::ValidAppId(const std::string& id) {
    // Exactly six ASCII digits: "012345" passes, "12345" does not.
    return id.size() == 6 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool RevenueBridge::ValidAppKey(const std::string& key) {
    // Exactly 32 hex digits in lower case; one "A" fails the key.
    return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

void RevenueBridge::Initialize(const std::string& appId, const std::string& appKey) {
    // Counted before the checks, so attempts that are turned down below count too.
    ++S().revenue;
    if (appId.empty() && appKey.empty()) {
        // A build without the bridge's credentials is a normal set-up, not a fault.
        eng::Log::Info("Mintegral: no app id and key configured; the revenue bridge stays off");
        return;
    }
    // Having only one of the two credentials ends here as an error, since an empty string fails
    // its length check.
    if (!ValidAppId(appId) || !ValidAppKey(appKey)) {
        eng::Log::Error("Mintegral: app id or app key missing or malformed; the revenue bridge stays off");
        return;
    }
    FaultScript::Run("revenue.init", [](bool ok, const CallScript& cs) {
        if (ok) S().revenueOk = true;
        else eng::Log::Warning("Mintegral: initialisation failed: " + cs.error);
    });
}
int RevenueBridge::Initializations() { return S().revenue; }
bool RevenueBridge::Initialized() { return S().revenueOk; }

}  // namespace sdk
