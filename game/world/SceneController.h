#pragma once
// Streams the open world's sub-scenes: loads them additively beside the loaded scenes, unloads every
// other scene that the settings do not mark persistent, and then releases unused assets once per
// zone change ("cambio de zona"), with the release registered at the scene-load gate. Triggers
// (AdditiveSceneTrigger) ask for it; the first controller is kept across scene loads, later ones
// remove their own object.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/world/SceneControllerSettings.h"

class SceneController : public eng::Behaviour {
public:
    /// Reason text of the release after a zone change.
    static constexpr const char* kReleaseReason = "cambio de zona";

    /// The one controller (the first created); none before any, or once its object is gone.
    static SceneController* control() { return control_.get(); }

    /// Its lists; when unset in the scene the project's asset "SceneControllerSettings" is used.
    eng::AssetRef<SceneControllerSettingsObject> settings;
    /// Additive loads started and not yet finished, by scene name; an entry stays until the end of
    /// the frame in which its load completed.
    std::map<std::string, std::shared_ptr<eng::SceneOperation>> asyncOperations;

    static void Describe(eng::TypeBuilder<SceneController>& t);
    /// Becomes the controller and is kept across loads, or removes its object when one exists.
    void Awake() override;
    /// Background loading at low priority, then the settings' start scenes, in list order.
    void Start() override;

    // All return at once; the work runs as routines on this object at frame ends.
    void LoadLevel(const std::string& sceneName) { LoadLevel(sceneName, true); }
    /// A scene already in the engine's scene list, or whose load is under way, is not loaded again.
    void LoadLevel(const std::string& sceneName, bool allowSceneActivation);
    /// Unloads every loaded scene that is not persistent, then releases unused assets.
    void UnloadLevels() { UnloadLevels(std::vector<std::string>{}); }
    /// Spares the persistent scenes and `exceptions` (both compared exactly). Without settings
    /// nothing is unloaded: the persistent scenes would not be known.
    void UnloadLevels(const std::vector<std::string>& exceptions);
    /// `settings.scenes` holds the name, in any letter case.
    bool SceneExists(const std::string& name) const;

    /// The lists in use: the scene's own, else the project's; null when neither exists.
    SceneControllerSettingsObject* Settings() const;

private:
    eng::Routine ILoadLevel(std::string sceneName, bool allowSceneActivation);
    eng::Routine SetLoadedScene(std::string sceneName);
    eng::Routine IUnloadLevels(std::vector<std::string> exceptions);
    eng::Routine IUnloadScenesAndFreeAssets(std::vector<std::string> scenesToUnload);

    static inline eng::Handle<SceneController> control_;
    friend struct SceneControllerReset;
};
