#pragma once
// The device facts the services read: internet reachability, scripted by the fact
// "reachability" ("none", "carrier" or "local"; local network when not scripted).
namespace sdk {

enum class Reachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
public:
    static Reachability InternetReachability();
    static void SetInternetReachability(Reachability r);
};

}  // namespace sdk
