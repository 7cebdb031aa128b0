#include "sdk/FaultScript.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "sdk/MainThread.h"

namespace sdk {
namespace {

struct State {
    std::map<std::string, CallScript> calls;
    std::map<std::string, std::string> facts;
    bool environmentRead = false;
};

State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}

// The game's script file is read on first use, so that the start-up code needs no extra call.
State& Loaded() {
    auto& s = S();
    if (!s.environmentRead) {
        s.environmentRead = true;
        if (const char* path = std::getenv("MOTOCITY_SDK_SCRIPT"); path && *path) FaultScript::LoadFile(path);
    }
    return s;
}

std::optional<Outcome> ParseOutcome(const std::string& name) {
    if (name == "success") return Outcome::Success;
    if (name == "failure") return Outcome::Failure;
    if (name == "slow") return Outcome::Slow;
    if (name == "never") return Outcome::Never;
    return std::nullopt;
}

void Flatten(const std::string& prefix, const nlohmann::json& j, std::map<std::string, std::string>& out) {
    if (j.is_object()) {
        for (auto& [k, v] : j.items()) Flatten(prefix.empty() ? k : prefix + "." + k, v, out);
    } else if (j.is_string()) {
        out[prefix] = j.get<std::string>();
    } else if (!j.is_null()) {
        out[prefix] = j.dump();
    }
}

}  // namespace

void FaultScript::Set(const std::string& call, CallScript script) { Loaded().calls[call] = std::move(script); }

CallScript FaultScript::Get(const std::string& call) {
    auto& s = Loaded();
    auto it = s.calls.find(call);
    return it == s.calls.end() ? CallScript{} : it->second;
}

std::optional<std::string> FaultScript::Fact(const std::string& path) {
    auto& s = Loaded();
    auto it = s.facts.find(path);
    if (it == s.facts.end()) return std::nullopt;
    return it->second;
}

void FaultScript::SetFact(const std::string& path, const std::string& value) { Loaded().facts[path] = value; }

void FaultScript::Clear() {
    auto& s = S();
    s.calls.clear();
    s.facts.clear();
    s.environmentRead = true;
}

bool FaultScript::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        eng::Log::Error("FaultScript: cannot open " + path);
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        eng::Log::Error("FaultScript: " + path + " is not a JSON object");
        return false;
    }
    Apply(j);
    return true;
}

void FaultScript::Apply(const nlohmann::json& script) {
    auto& s = S();
    if (!script.is_object()) return;
    for (auto& [key, value] : script.items()) {
        if (key != "calls") {
            Flatten(key, value, s.facts);
            continue;
        }
        if (!value.is_object()) {
            eng::Log::Warning("FaultScript: \"calls\" must be an object");
            continue;
        }
        for (auto& [call, entry] : value.items()) {
            CallScript cs;
            std::string name = entry.is_string() ? entry.get<std::string>()
                               : entry.is_object() ? entry.value("outcome", std::string("success"))
                                                   : std::string();
            auto outcome = ParseOutcome(name);
            if (!outcome) {
                eng::Log::Warning("FaultScript: unknown outcome for " + call);
                continue;
            }
            cs.outcome = *outcome;
            if (entry.is_object()) {
                auto delay = entry.value("delay", 0.0);
                cs.delay = delay > 0 ? static_cast<float>(delay) : 0.0f;
                cs.error = entry.value("error", std::string());
                cs.argumentOutOfRange = entry.value("argumentOutOfRange", false);
            }
            s.calls[call] = cs;
        }
    }
}

void FaultScript::Run(const std::string& call, std::function<void(bool, const CallScript&)> answer) {
    CallScript cs = Get(call);
    if (cs.error.empty()) cs.error = call + " failed";
    switch (cs.outcome) {
        case Outcome::Never:
            return;
        case Outcome::Success:
            MainThread::Post([answer, cs] { answer(true, cs); });
            return;
        case Outcome::Slow:
            MainThread::PostAfter(cs.delay, [answer, cs] { answer(true, cs); });
            return;
        case Outcome::Failure:
            MainThread::PostAfter(cs.delay, [answer, cs] { answer(false, cs); });
            return;
    }
}

}  // namespace sdk
