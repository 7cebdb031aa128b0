#pragma once
// Switches which world scene is loaded beside the riding base scene, without touching the riding
// scene itself: the wanted world scene is loaded additively (unless it already is), every other
// loaded world scene is unloaded one after the other in list order, unused assets are released,
// and the caller is called back. One instance, "SceneReloader", created on first use and kept.
//
// Callers start a switch only after the previous one has called back: two switches at once run
// side by side and may unload each other's scene.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

class SceneReloader : public eng::Behaviour {
public:
    /// Called exactly once per switch, on the main thread, in a later frame than the call that
    /// started it. `success` is true when the wanted scene is loaded and every other world scene
    /// was unloaded; false when the switch could not start (unknown name or build index) or its
    /// load failed, and the current world scene then stays loaded; false too when the engine
    /// refused an unload (the release still runs).
    using SceneReloadComplete = std::function<void(bool success)>;

    /// The world scenes, in the order their unloads run.
    std::vector<std::string> worldScenes{"MyCity", "Port-New-V2", "Industry", "OffRoad"};

    static void Describe(eng::TypeBuilder<SceneReloader>& t) {}

    /// The instance; the first call creates the kept object "SceneReloader".
    static SceneReloader* Shared();

    /// Starts the switch to the world scene `sceneName`; `onComplete` may be empty. A name outside
    /// `worldScenes` is loaded all the same, and every loaded world scene goes. When the scene is
    /// already the one loaded, nothing loads or unloads and the callback comes in the next frame.
    void ReloadScene(const std::string& sceneName, SceneReloadComplete onComplete = {});
    /// The same by build-list index; an index outside the build list logs
    /// "Scene with build index <i> is not valid!" and calls back with false.
    void ReloadSceneByIndex(int buildIndex, SceneReloadComplete onComplete = {});
    /// Names of `worldScenes`, in list order, other than `targetSceneName`, that are valid and loaded.
    std::vector<std::string> GetLoadedWorldScenesExcept(const std::string& targetSceneName) const;

    /// Start-of-process state: the instance is forgotten.
    static void ResetStaticState();

private:
    eng::Routine Switch(std::string sceneName, SceneReloadComplete onComplete);
    eng::Routine FailNextFrame(SceneReloadComplete onComplete);
    static inline eng::Handle<SceneReloader> shared_;
};
