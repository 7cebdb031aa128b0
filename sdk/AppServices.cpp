/*
 * Answers a scripted dependency check with a status and records whether the default app was
 * requested. Both the check counter and the created flag live in one state that a static reset
 * clears.
 */
#include "sdk/AppServices.h"

#include <array>

#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"

namespace sdk {
namespace {
constexpr auto& kNames = eng::EnumNames<DependencyStatus>::names;
struct State {
    bool created = false;
    int checks = 0;
};
State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}
}  // namespace

const char* ToString(DependencyStatus s) {
    auto i = static_cast<size_t>(s);
    // A value outside the enum's range reads as the last status instead of indexing past the
    // table.
    return i < kNames.size() ? kNames[i] : "UnavailableOther";
}

Future<DependencyStatus> AppServices::CheckAndFixDependenciesAsync() {
    ++S().checks;
    Future<DependencyStatus> f;
    FaultScript::Run("app.checkDependencies", [f](bool ok, const CallScript&) mutable {
        if (ok) {
            f.SetResult(DependencyStatus::Available);
            return;
        }
        auto status = DependencyStatus::UnavailableOther;
        // The search starts at 1 so a failure cannot report Available. "UnavailableMissing"
        // matches index 3; an unknown name keeps UnavailableOther.
        if (auto name = FaultScript::Fact("dependencyStatus"))
            for (size_t i = 1; i < kNames.size(); ++i)
                if (*name == kNames[i]) status = static_cast<DependencyStatus>(i);
        f.SetResult(status);
    });
    return f;
}

void AppServices::DefaultInstance() { S().created = true; }
bool AppServices::AppCreated() { return S().created; }
int AppServices::DependencyChecks() { return S().checks; }

}  // namespace sdk
