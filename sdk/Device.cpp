/*
 * Translates the scripted "reachability" fact to the enum and back, keeping no state of its own.
 */
#include "sdk/Device.h"

#include "sdk/FaultScript.h"

namespace sdk {

Reachability Device::InternetReachability() {
    auto r = FaultScript::Fact("reachability");
    if (!r || *r == "local") return Reachability::ViaLocalAreaNetwork;
    if (*r == "carrier") return Reachability::ViaCarrierDataNetwork;
    // Another text, "none" or a misspelling, means not reachable, while a missing fact counts as
    // the local network.
    return Reachability::NotReachable;
}

void Device::SetInternetReachability(Reachability r) {
    FaultScript::SetFact("reachability", r == Reachability::NotReachable        ? "none"
                                         : r == Reachability::ViaCarrierDataNetwork ? "carrier"
                                                                                    : "local");
}

}  // namespace sdk
