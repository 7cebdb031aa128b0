/*
 * Reads the project's scene lists on first use, keeps them in a static state and looks names up in
 * them. ListedName does the matching, and the asset's SceneExists rests on it. A static reset
 * empties the state, so the next use reads the asset again.
 */
#include "game/world/SceneControllerSettings.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/scene/SceneManager.h"

ENG_ASSET(SceneControllerSettingsObject);

namespace {
struct State {
    std::shared_ptr<SceneControllerSettingsObject> settings;
    bool read = false;
};
State& S() {
    static State s;
    return s;
}
const bool g_reset = eng::StaticReset::Register([] { S() = State{}; });

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first because std::equal would otherwise read past a shorter b. The
    // unsigned parameters matter too: std::tolower is undefined for the negative values a plain
    // char may hold.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

void SceneControllerSettingsObject::Describe(eng::AssetBuilder<SceneControllerSettingsObject>& b) {
    b.Field("scenes", &SceneControllerSettingsObject::scenes)
        .Field("loadAtStartScenes", &SceneControllerSettingsObject::loadAtStartScenes)
        .Field("persistentScenes", &SceneControllerSettingsObject::persistentScenes);
}

std::string SceneControllerSettingsObject::ListedName(const std::string& sceneName) const {
    auto listed = std::find_if(scenes.begin(), scenes.end(), [&](const std::string& s) { return SameIgnoringCase(s, sceneName); });
    if (listed == scenes.end()) return {};
    // Asked for "city", with "City" in `scenes` and "CITY" in the build list, this gives "CITY";
    // without a build entry it gives "City".
    for (const auto& e : eng::SceneManager::BuildList())
        if (SameIgnoringCase(e.name, *listed)) return e.name;
    return *listed;
}

SceneControllerSettingsObject* ProjectSceneList::settings() {
    State& s = S();
    if (!s.read) {
        // Set before the load, so a missing asset is tried and reported once, not on every call.
        s.read = true;
        s.settings = eng::Resources::Load<SceneControllerSettingsObject>(kResourcePath);
        if (!s.settings)
            eng::Log::ErrorF("ProjectSceneList: no settings asset \"{}\"; sub-scenes are not streamed and nothing is "
                             "unloaded on a zone change",
                             kResourcePath);
    }
    return s.settings.get();
}

bool ProjectSceneList::SceneExists(const std::string& sceneName) {
    auto* s = settings();
    return s && s->SceneExists(sceneName);
}
