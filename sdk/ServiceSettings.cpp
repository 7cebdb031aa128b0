/*
 * Looks a setting up in three places and returns the first hit: overrides from Set, then the
 * environment, then a JSON file that is read once, when first needed. An override wins even when
 * it is empty.
 */
#include "sdk/ServiceSettings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace sdk {
namespace {
struct State {
    std::map<std::string, std::string> overrides;
    std::map<std::string, std::string> file;
    bool fileRead = false;
};
State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}
void ReadFile(State& s) {
    if (s.fileRead) return;
    // Set before the attempt, so a failed read is neither repeated nor logged again.
    s.fileRead = true;
    const char* path = std::getenv("MOTOCITY_SDK_SETTINGS");
    if (!path || !*path) return;
    std::ifstream in(path);
    // Parsing without exceptions: bad JSON comes back as a discarded value.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!in || j.is_discarded() || !j.is_object()) {
        eng::Log::Error(std::string("ServiceSettings: cannot read ") + path);
        return;
    }
    for (auto& [k, v] : j.items())
        if (v.is_string()) s.file[k] = v.get<std::string>();
}
}  // namespace

std::string ServiceSettings::Get(const std::string& name) {
    auto& s = S();
    if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
    // "mtgAppId" becomes MOTOCITY_MTGAPPID; an empty variable counts as unset and falls through to
    // the file.
    std::string env = "MOTOCITY_";
    for (char c : name) env += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (const char* v = std::getenv(env.c_str()); v && *v) return v;
    ReadFile(s);
    if (auto it = s.file.find(name); it != s.file.end()) return it->second;
    return {};
}

void ServiceSettings::Set(const std::string& name, const std::string& value) { S().overrides[name] = value; }

}  // namespace sdk
