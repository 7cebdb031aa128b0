#pragma once
// Remote-configuration stand-in. The "server" is a local JSON file of key/value pairs (path from
// SetServerFile, the fact "remoteConfigServer" or MOTOCITY_REMOTE_CONFIG_SERVER). Fetched values
// are activated and kept on the device through the preferences, with the time of the last server
// fetch, so that the minimum fetch interval holds across runs.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "sdk/Future.h"

namespace sdk {

enum class ValueSource { Static, Default, Remote };

const char* ToString(ValueSource s);

struct ConfigValue {
    std::string text;                       ///< the value as text; empty for a static value
    ValueSource source = ValueSource::Static;
};

struct ConfigSettings {
    uint64_t fetchTimeoutMs = 60000;             ///< 0: no timeout
    uint64_t minimumFetchIntervalMs = 43200000;  ///< server fetches closer than this use the cache
};

class RemoteConfig {
public:
    static RemoteConfig& DefaultInstance();

    /// In-app defaults, read with the source Default.
    Future<bool> SetDefaultsAsync(std::map<std::string, std::string> defaults);
    /// Scripted by "remoteconfig.setSettings".
    Future<bool> SetConfigSettingsAsync(ConfigSettings settings);
    /// Loads the values activated on this device earlier. Scripted by "remoteconfig.ensureInitialized".
    Future<bool> EnsureInitializedAsync();
    /// Fetches from the server unless the last fetch is younger than the minimum interval, then
    /// activates; the result is true when newly fetched values were activated. A missing or corrupt
    /// server file fails the fetch. Scripted by "remoteconfig.fetch".
    Future<bool> FetchAndActivateAsync();
    ConfigValue GetValue(const std::string& key) const;
    ConfigSettings Settings() const { return settings_; }
    int ServerReads() const { return serverReads_; }

    static void SetServerFile(const std::string& path);
    /// Wall clock in seconds used for the fetch interval (tests move it).
    static void SetClock(std::function<double()> epochSeconds);

    // Keys of the device storage.
    static constexpr const char* kActiveKey = "sdk.remoteconfig.active";
    /// The server file shipped under the content root, used when no other is set.
    static constexpr const char* kShippedServerFile = "remote_config.json";
    static constexpr const char* kLastFetchKey = "sdk.remoteconfig.lastFetch";

private:
    std::map<std::string, std::string> defaults_, active_;
    ConfigSettings settings_;
    int serverReads_ = 0;
};

}  // namespace sdk
