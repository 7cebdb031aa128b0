#pragma once
// The app-services core (the Firebase app): dependency check-and-fix and the default app.
#include <array>
#include <string>

#include "engine/core/FieldCodec.h"

#include "sdk/Future.h"

namespace sdk {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

const char* ToString(DependencyStatus s);

}  // namespace sdk

template <> struct eng::EnumNames<sdk::DependencyStatus> {
    static constexpr std::array names{"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing",
                                      "UnavailablePermission", "UnavailableUpdating", "UnavailableUpdaterequired",
                                      "UnavailableOther"};
};

namespace sdk {

class AppServices {
public:
    /// Scripted by "app.checkDependencies"; a failure answers the status named by the fact
    /// "dependencyStatus" (UnavailableOther when none), never an error.
    static Future<DependencyStatus> CheckAndFixDependenciesAsync();
    /// The default app, created on first use.
    static void DefaultInstance();
    static bool AppCreated();
    static int DependencyChecks();
};

}  // namespace sdk
