#pragma once
// The app-services core (the Firebase app): dependency check-and-fix and the default app.
#include <string>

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
