#pragma once
// Platform settings of the online services (ids and keys). They come from the environment
// (MOTOCITY_<NAME>, upper case) or from the JSON file named by MOTOCITY_SDK_SETTINGS; never from
// code. Values are secrets as far as the log is concerned: nothing here prints them.
#include <string>

namespace sdk {

class ServiceSettings {
public:
    /// The setting, or empty when it is not configured. `name` like "mtgAppId".
    static std::string Get(const std::string& name);
    /// Overrides for tests and tools.
    static void Set(const std::string& name, const std::string& value);
};

}  // namespace sdk
