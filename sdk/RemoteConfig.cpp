/*
 * Serves configuration values as text, from activated server values first and the caller's
 * defaults second. Initialization loads what the last successful fetch left in the preferences; a
 * fetch reuses that within the minimum interval, or else reads the server file, activates it and
 * stores it. Settings, initialization and fetch do their work only when their scripted answer
 * arrives on the main thread, so a caller should wait for one future before relying on its effect.
 * The instance, server path and clock share a static state that a static reset clears.
 */
#include "sdk/RemoteConfig.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"
#include "engine/prefs/Prefs.h"

namespace sdk {
namespace {

struct State {
    std::unique_ptr<RemoteConfig> instance;
    std::string serverFile;
    std::function<double()> clock;
};

State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}

// Seconds since the epoch, from the injected clock when there is one, so that the fetch interval
// can be tested without waiting.
double Now() {
    auto& s = S();
    if (s.clock) return s.clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string ServerFile() {
    auto& s = S();
    // The first source that is set wins: the path given in code, the scripted fact, the
    // environment variable, then the shipped file. Only the shipped file is checked for existence
    // here.
    if (!s.serverFile.empty()) return s.serverFile;
    if (auto f = FaultScript::Fact("remoteConfigServer")) return *f;
    if (const char* e = std::getenv("MOTOCITY_REMOTE_CONFIG_SERVER"); e && *e) return e;
    // The server's answer as shipped with the game, so a normal start fetches without a fault.
    std::error_code ec;
    auto shipped = std::filesystem::path(eng::Resources::Root()) / RemoteConfig::kShippedServerFile;
    // The error_code overload returns false on a file system error instead of throwing.
    if (std::filesystem::is_regular_file(shipped, ec)) return shipped.string();
    return {};
}

std::string AsText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// Server values as text, the way the service hands them out; false with a reason when unusable.
bool ReadServer(std::map<std::string, std::string>& out, std::string& why) {
    std::string path = ServerFile();
    if (path.empty()) {
        why = "no remote configuration server file is set";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        why = "remote configuration server file not found: " + path;
        return false;
    }
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
    // turns into a reason.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "remote configuration server file is not a JSON object: " + path;
        return false;
    }
    for (auto& [k, v] : j.items())
        if (!v.is_null() && !v.is_object() && !v.is_array()) out[k] = AsText(v);
    return true;
}

std::map<std::string, std::string> LoadStored() {
    std::map<std::string, std::string> out;
    // Missing or damaged stored text gives an empty map, and entries that are not strings are
    // passed over.
    auto j = nlohmann::json::parse(eng::Prefs::GetString(RemoteConfig::kActiveKey, "{}"), nullptr, false);
    if (j.is_object())
        for (auto& [k, v] : j.items())
            if (v.is_string()) out[k] = v.get<std::string>();
    return out;
}

void Store(const std::map<std::string, std::string>& values) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values) j[k] = v;
    eng::Prefs::SetString(RemoteConfig::kActiveKey, j.dump());
    eng::Prefs::Save();
}

template <typename T>
void Answer(const std::string& call, Future<T> f, std::function<T()> onSuccess) {
    // Copies of a Future share one state, so completing the captured copy completes the one the
    // caller holds. onSuccess runs at delivery, not when the call is made.
    FaultScript::Run(call, [f, onSuccess](bool ok, const CallScript& cs) mutable {
        if (ok) f.SetResult(onSuccess());
        else f.SetError({cs.error, cs.argumentOutOfRange});
    });
}

}  // namespace

const char* ToString(ValueSource s) {
    switch (s) {
        case ValueSource::Static: return "Static";
        case ValueSource::Default: return "Default";
        case ValueSource::Remote: return "Remote";
    }
    return "Static";
}

RemoteConfig& RemoteConfig::DefaultInstance() {
    auto& s = S();
    if (!s.instance) s.instance = std::make_unique<RemoteConfig>();
    return *s.instance;
}

void RemoteConfig::SetServerFile(const std::string& path) { S().serverFile = path; }
void RemoteConfig::SetClock(std::function<double()> epochSeconds) { S().clock = std::move(epochSeconds); }

Future<bool> RemoteConfig::SetDefaultsAsync(std::map<std::string, std::string> defaults) {
    defaults_ = std::move(defaults);
    Future<bool> f;
    // Not scripted, so the defaults are readable as soon as the call returns; a continuation is
    // still posted for a later drain.
    f.SetResult(true);
    return f;
}

Future<bool> RemoteConfig::SetConfigSettingsAsync(ConfigSettings settings) {
    Future<bool> f;
    Answer<bool>("remoteconfig.setSettings", f, [this, settings] {
        settings_ = settings;
        return true;
    });
    return f;
}

Future<bool> RemoteConfig::EnsureInitializedAsync() {
    Future<bool> f;
    Answer<bool>("remoteconfig.ensureInitialized", f, [this] {
        // Replaces the active values as a whole, so until this answer arrives lookups see just the
        // defaults unless a fetch has activated something.
        active_ = LoadStored();
        return true;
    });
    return f;
}

Future<bool> RemoteConfig::FetchAndActivateAsync() {
    Future<bool> f;
    FaultScript::Run("remoteconfig.fetch", [this, f](bool ok, const CallScript& cs) mutable {
        if (!ok) {
            f.SetError({cs.error, cs.argumentOutOfRange});
            return;
        }
        double now = Now();
        // Settings are read at delivery, so an interval whose own answer came earlier already
        // applies.
        double interval = static_cast<double>(settings_.minimumFetchIntervalMs) / 1000.0;
        std::string last = eng::Prefs::GetString(kLastFetchKey, "");
        char* end = nullptr;
        // `end` stays null when no time is stored, which is why the test below checks it before
        // looking at what it points to.
        double lastAt = last.empty() ? 0 : std::strtod(last.c_str(), &end);
        // The stored time must be a complete number and not lie in the future. With an interval of
        // 3600 seconds and a last fetch at 1000, a call at 2000 is cached, one at 5000 reads the
        // server, and so does one at 900 after the clock went back. An interval of 0 never caches.
        bool cached = !last.empty() && end && *end == 0 && now >= lastAt && now - lastAt < interval;
        auto stored = LoadStored();
        if (cached) {
            // Served from the device's cache: nothing new to activate unless the cache is ahead.
            bool changed = stored != active_;
            active_ = stored;
            f.SetResult(changed);
            return;
        }
        ++serverReads_;
        std::map<std::string, std::string> fetched;
        std::string why;
        if (!ReadServer(fetched, why)) {
            // Returns before the fetch time is saved, so the next call tries the server again at
            // once, and the active values stay as they were.
            f.SetError({why, false});
            return;
        }
        eng::Prefs::SetString(kLastFetchKey, fmt::format("{:.3f}", now));
        // Compared before the active values are overwritten; a result of false means the fetch
        // worked but brought nothing different.
        bool changed = fetched != active_;
        active_ = fetched;
        Store(active_);
        f.SetResult(changed);
    });
    return f;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    // The key decides and not the text, so an empty server value still hides the default.
    if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::Remote};
    if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
    return {"", ValueSource::Static};
}

}  // namespace sdk
