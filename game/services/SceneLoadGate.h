#pragma once
// Process-wide busy signal of scene loads: while tracked operations are pending, and for 2 s of
// unscaled time after any scene finished loading, the ad managers load, retry and show nothing.
#include <memory>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Routine.h"

class SceneLoadGate {
public:
    static constexpr double QuietWindowSeconds = 2.0;

    /// Start-of-process state: no pending loads, no scene loaded yet.
    static void Initialize();
    /// The scene manager calls this for every scene it finishes loading, single or additive.
    static void NotifySceneLoaded();
    /// Keeps the gate busy until the operation completes; none or done operations are ignored.
    static void Track(const std::shared_ptr<eng::AsyncOperation>& operation);
    static bool IsBusy();
    /// A routine wait that ends on the first frame check at which the gate is not busy.
    static eng::WaitWhile WaitUntilIdle();

    static double lastSceneLoadedAt();
    static int pendingAsyncLoads();
};
