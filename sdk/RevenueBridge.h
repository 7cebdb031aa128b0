#pragma once
// Ad-revenue bridge stand-in (Mintegral): initialised with an app id (6 digits) and an app key
// (32 lowercase hexadecimal characters). The values are never logged.
#include <string>

namespace sdk {

class RevenueBridge {
public:
    /// Scripted by "revenue.init". Badly formed credentials are refused with a log line.
    static void Initialize(const std::string& appId, const std::string& appKey);
    static bool ValidAppId(const std::string& appId);
    static bool ValidAppKey(const std::string& appKey);
    static int Initializations();
    static bool Initialized();
};

}  // namespace sdk
