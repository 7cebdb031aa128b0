#pragma once
// The project's lists of streamed sub-scenes: which names a trigger may ask for, which load when the
// streaming controller starts, and which scenes a zone change never unloads. One settings asset,
// read once from the packaged resources.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"

class SceneControllerSettingsObject : public eng::Asset {
public:
    std::vector<std::string> scenes;             ///< every sub-scene name a trigger may ask for
    std::vector<std::string> loadAtStartScenes;  ///< loaded, in order, when the controller starts
    std::vector<std::string> persistentScenes;   ///< never unloaded by a zone change (compared exactly)

    static void Describe(eng::AssetBuilder<SceneControllerSettingsObject>& b);

    /// The name as `scenes` holds it, compared without regard to case; empty when it is not there.
    /// The spelling comes from the build list when the build list has the scene, so that loads by
    /// name and the unload's exact comparisons see the same text.
    std::string ListedName(const std::string& sceneName) const;
    bool SceneExists(const std::string& sceneName) const { return !ListedName(sceneName).empty(); }
};

/// The settings asset every trigger filters its names with.
class ProjectSceneList {
public:
    /// Resource path of the asset "SceneControllerSettings".
    static constexpr const char* kResourcePath = "settings/SceneControllerSettings";

    /// Read on first use; null (with one error line) when the asset is missing or not of its type.
    static SceneControllerSettingsObject* settings();
    static bool SceneExists(const std::string& sceneName);
};
