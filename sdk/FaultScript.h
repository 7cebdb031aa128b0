#pragma once
// Scripted outcomes of every stand-in SDK call, set from tests in code or, in the game, from a
// JSON settings file named by MOTOCITY_SDK_SCRIPT:
//   {"calls": {"consent.update": {"outcome": "failure", "error": "offline"},
//              "remoteconfig.fetch": {"outcome": "slow", "delay": 3}},
//    "consent": {"status": "required", "answer": "obtained"},
//    "reachability": "none", "dependencyStatus": "UnavailableMissing",
//    "remoteConfigServer": "content/remote_config.json"}
// Call names: app.checkDependencies, remoteconfig.setSettings, remoteconfig.ensureInitialized,
// remoteconfig.fetch, consent.update, consent.form, consent.privacyForm, attribution.init,
// revenue.init, analytics.send (the delivery of each event), interstitial.load, interstitial.show.
// A call with no entry succeeds at once.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sdk {

enum class Outcome { Success, Failure, Slow, Never };

struct CallScript {
    Outcome outcome = Outcome::Success;
    float delay = 0;          ///< seconds of unscaled time before the answer (Slow)
    std::string error = "";   ///< error text of a Failure
    bool argumentOutOfRange = false;  ///< the failure is the SDK's date-conversion error
};

class FaultScript {
public:
    static void Set(const std::string& call, CallScript script);
    static CallScript Get(const std::string& call);
    /// Extra scripted facts (consent status and answer, reachability, ...), by dotted path.
    static std::optional<std::string> Fact(const std::string& path);
    static void SetFact(const std::string& path, const std::string& value);
    /// Reads a script file; a missing or malformed file logs an error and changes nothing.
    static bool LoadFile(const std::string& path);
    /// Applies a parsed script. A malformed one (wrong kinds of values) logs one error naming
    /// `source` and the place, and changes nothing; an unknown outcome name or call name warns
    /// (the call is skipped, or kept, respectively).
    static bool Apply(const nlohmann::json& script, const std::string& source = "script");
    static void Clear();

    /// Delivers `answer(true, {})` on success, `answer(false, error)` on failure, after the delay
    /// of a slow call, never for a call that never answers. Answers come through the main thread.
    static void Run(const std::string& call, std::function<void(bool ok, const CallScript& s)> answer);
};

}  // namespace sdk
