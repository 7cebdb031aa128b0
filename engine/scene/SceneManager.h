#pragma once
// Loading scenes by build-list index or name, single or additive, now or over frames.
//
// Synchronous loads are queued and applied at the start of the next frame, as the game expects
// of its engine (code after LoadScene still runs in the old scene); `FlushPendingLoads` applies
// them at once for the headless runner and tests. Asynchronous loads read the file over a few
// frames, hold at 0.9 while `allowSceneActivation` is false, and activate in request order.
// A single load unloads every other loaded scene (never the keep-across-loads one, never one
// still loading) and restarts time since level load.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace eng {

class GameObject;

enum class LoadSceneMode { Single, Additive };

struct BuildListEntry {
    int index = 0;
    std::string name;   ///< scene name, also used to load by name
    std::string file;   ///< resource path of the scene file
};

/// An asynchronous scene load or unload; `scene` is the scene it is about.
class SceneOperation : public AsyncOperation {
public:
    Scene scene;
};

class SceneManager {
public:
    /// The build list; read from "build_list.json" under the content root on first use:
    /// {"scenes": [{"name": "Menu", "file": "scenes/Menu.json"}, ...]} (index = position).
    static const std::vector<BuildListEntry>& BuildList();
    static void SetBuildList(std::vector<BuildListEntry> list);
    static int sceneCountInBuildSettings() { return static_cast<int>(BuildList().size()); }

    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Null (with a log line) when the scene is not in the build list.
    static std::shared_ptr<SceneOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads at the next frame; null (with a log line) when the scene is not loaded or its unload
    /// has already been asked for.
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene scene);
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);
    static std::shared_ptr<SceneOperation> UnloadSceneAsync(int buildIndex);
    /// Applies queued synchronous loads now (outside a frame: the runner and tests).
    static void FlushPendingLoads();

    static Scene GetActiveScene() { return Scenes::Active(); }
    static bool SetActiveScene(Scene s);
    /// Scenes in load order, including ones still loading (listed as not loaded).
    /// Moves a root object (with its hierarchy) into a loaded scene, also out of the
    /// keep-across-loads scene; false (with a warning) for a child object or a scene not loaded.
    static bool MoveGameObjectToScene(GameObject* go, Scene scene);

    static int sceneCount();
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(const std::string& name) { return Scenes::FindByName(name); }
    static Scene GetSceneByBuildIndex(int index) { return Scenes::FindByBuildIndex(index); }

    static inline Event<Scene, LoadSceneMode> sceneLoaded;
    static inline Event<Scene> sceneUnloaded;
};

}  // namespace eng
