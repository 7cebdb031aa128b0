/*
 * Keeps a table of scripted call outcomes and a table of text facts, and turns an outcome into a
 * posted, delayed or withheld answer. Lookups and setters first pull in the script file named by
 * the environment, then work on the shared static state. A JSON script is merged into a copy of
 * that state, which replaces the original only when the whole script was readable. Run takes its
 * entry from the same table and hands the answer to the main thread queue.
 */
#include "sdk/FaultScript.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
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
    // The reset also lowers environmentRead, so the first lookup after it reads the environment's
    // file again.
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}

// The game's script file is read on first use, so that the start-up code needs no extra call.
State& Loaded() {
    auto& s = S();
    if (!s.environmentRead) {
        // Raised before loading, so the copy of the state that Apply makes carries it, and a file
        // that fails to load is not tried again on each lookup.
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

}  // namespace

// Going through Loaded() applies the environment's file first, so a script set in code overrides
// the file and not the other way round.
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
    // Uses S() and not Loaded(), since a file read here would be thrown away at once.
    auto& s = S();
    s.calls.clear();
    s.facts.clear();
    // Counts the environment's file as read, or the next lookup would fill the cleared tables from
    // it again.
    s.environmentRead = true;
}

bool FaultScript::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        eng::Log::Error("FaultScript: cannot open " + path);
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto j = eng::ParseJson(text, why);
    if (!j) {
        eng::Log::ErrorF("FaultScript: {}: {}; script not applied", path, why);
        return false;
    }
    return Apply(*j, path);
}

namespace {
// The calls the stand-ins make; a script naming another call is probably mistyped.
constexpr std::string_view kKnownCalls[] = {
    "app.checkDependencies", "remoteconfig.setSettings", "remoteconfig.ensureInitialized", "remoteconfig.fetch",
    "consent.update",        "consent.form",             "consent.privacyForm",            "attribution.init",
    "revenue.init",          "analytics.send",           "interstitial.load",              "interstitial.show",
};

// A top-level value has depth 1, so a fact may lie under at most 16 nested keys; the 17th level is
// refused.
constexpr int kMaxFactDepth = 16;

// Thrown by the parsing helpers below and caught in Apply; `where` is a slash-separated place in
// the script, such as "/calls/consent.form/delay".
struct Malformed {
    std::string where, what;
};

// Facts are flat text by dotted path; nested objects give longer paths.
void Flatten(const std::string& prefix, const nlohmann::json& j, std::map<std::string, std::string>& out,
             const std::string& where, int depth) {
    if (depth > kMaxFactDepth) throw Malformed{where, "nested too deeply"};
    if (j.is_object()) {
        // The key path grows with dots and the place for messages with slashes: {"consent":
        // {"status": "required"}} ends as the fact "consent.status" with the text "required".
        for (auto& [k, v] : j.items()) Flatten(prefix.empty() ? k : prefix + "." + k, v, out, where + "/" + k, depth + 1);
    } else if (j.is_string()) {
        out[prefix] = j.get<std::string>();
    } else if (j.is_array()) {
        for (auto& e : j)
            if (e.is_structured()) throw Malformed{where, "a fact list holds only plain values"};
        // A list is kept as its JSON text, so [1, 2] becomes "[1,2]" and the reader of the fact
        // has to parse it.
        out[prefix] = j.dump();
    } else if (!j.is_null()) {
        // Numbers and booleans become their JSON text, true giving "true". A null sets nothing, so
        // a fact already there under that path stays.
        out[prefix] = j.dump();
    }
}

// Takes the short form, a bare outcome name, or an object with details. A wrong kind of value
// throws and sinks the whole script, while an unknown outcome name only sets `skip`.
CallScript ParseCall(const std::string& call, const nlohmann::json& entry, const std::string& where, bool& skip) {
    CallScript cs;
    std::string name;
    if (entry.is_string()) {
        name = entry.get<std::string>();
    } else if (entry.is_object()) {
        // An object without "outcome" is a success, and Run ignores the delay of a success:
        // {"delay": 3} alone still answers at the next drain.
        name = "success";
        if (auto it = entry.find("outcome"); it != entry.end()) {
            if (!it->is_string()) throw Malformed{where + "/outcome", "expected an outcome name"};
            name = it->get<std::string>();
        }
        if (auto it = entry.find("delay"); it != entry.end()) {
            // Written as a negated range test so that a NaN, which fails both comparisons, is
            // refused as well.
            if (!it->is_number() || !(it->get<double>() >= 0 && it->get<double>() <= 86400))
                throw Malformed{where + "/delay", "expected seconds from 0 to 86400"};
            cs.delay = static_cast<float>(it->get<double>());
        }
        if (auto it = entry.find("error"); it != entry.end()) {
            if (!it->is_string()) throw Malformed{where + "/error", "expected an error text"};
            cs.error = it->get<std::string>();
        }
        if (auto it = entry.find("argumentOutOfRange"); it != entry.end()) {
            if (!it->is_boolean()) throw Malformed{where + "/argumentOutOfRange", "expected true or false"};
            cs.argumentOutOfRange = it->get<bool>();
        }
    } else {
        throw Malformed{where, "expected an outcome name or {\"outcome\", \"delay\", \"error\"}"};
    }
    auto outcome = ParseOutcome(name);
    if (!outcome) {
        eng::Log::WarningF("FaultScript: unknown outcome for {}", call);
        skip = true;
        return cs;
    }
    cs.outcome = *outcome;
    return cs;
}
}  // namespace

// Merges into what is already set: keys named in the script are replaced and the others stay.
bool FaultScript::Apply(const nlohmann::json& script, const std::string& source) {
    // Read the whole script first: a broken one changes nothing.
    State next = S();
    try {
        if (!script.is_object()) throw Malformed{"/", "expected an object"};
        for (auto& [key, value] : script.items()) {
            if (key != "calls") {
                // Keys other than "calls" are facts, and the key itself starts the dotted path.
                Flatten(key, value, next.facts, "/" + key, 1);
                continue;
            }
            if (!value.is_object()) throw Malformed{"/calls", "expected an object of calls"};
            for (auto& [call, entry] : value.items()) {
                // An unlisted name only warns and is still stored below.
                if (std::find(std::begin(kKnownCalls), std::end(kKnownCalls), call) == std::end(kKnownCalls))
                    eng::Log::WarningF("FaultScript: {}: /calls/{}: no stand-in makes the call \"{}\"", source, call, call);
                bool skip = false;
                CallScript cs = ParseCall(call, entry, "/calls/" + call, skip);
                // A skipped entry leaves the call's earlier script, if it had one, in force.
                if (!skip) next.calls[call] = cs;
            }
        }
    } catch (const Malformed& m) {
        eng::Log::ErrorF("FaultScript: {}: {}: {}; script not applied", source, m.where, m.what);
        return false;
    }
    S() = std::move(next);
    return true;
}

// The script is copied when the call is made, so changing it afterwards does not affect an answer
// already queued.
void FaultScript::Run(const std::string& call, std::function<void(bool, const CallScript&)> answer) {
    CallScript cs = Get(call);
    // Gives a failure a text to show, for example "consent.update failed", when the script names
    // none.
    if (cs.error.empty()) cs.error = call + " failed";
    switch (cs.outcome) {
        case Outcome::Never:
            // The answer is dropped here, so a callback or future that waits on it is never
            // completed.
            return;
        case Outcome::Success:
            MainThread::Post([answer, cs] { answer(true, cs); });
            return;
        case Outcome::Slow:
            MainThread::PostAfter(cs.delay, [answer, cs] { answer(true, cs); });
            return;
        case Outcome::Failure:
            // A failure honours the delay too; with the default of 0 it is due at the next drain.
            MainThread::PostAfter(cs.delay, [answer, cs] { answer(false, cs); });
            return;
    }
}

}  // namespace sdk
