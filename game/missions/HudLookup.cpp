/*
 * Searches depth first, testing a parent before its children, so the first match in scene and root
 * order wins. Only when the whole text matches nothing is it split at its first slash.
 */
#include "game/missions/HudLookup.h"

#include <functional>

#include "engine/core/Transform.h"
#include "engine/scene/SceneManager.h"

namespace missionhud {

using eng::GameObject;

GameObject* FindNamed(const std::string& name) {
    std::function<GameObject*(GameObject*)> walk = [&](GameObject* g) -> GameObject* {
        if (g->name() == name) return g;
        for (auto* c : g->transform()->children())
            if (auto* hit = walk(c->gameObject())) return hit;
        return nullptr;
    };
    // The whole name goes first because it may itself hold a slash: an object named "TextLaps /3"
    // is found here, before any split.
    for (int i = 0; i < eng::SceneManager::sceneCount(); ++i)
        for (auto* root : eng::SceneManager::GetSceneAt(i).GetRootGameObjects())
            if (auto* hit = walk(root)) return hit;
    // "Parent/Child": the child of the object found by the first name.
    if (auto slash = name.find('/'); slash != std::string::npos)
        if (auto* parent = FindNamed(name.substr(0, slash)))
            for (auto* c : parent->transform()->children())
                if (c->gameObject()->name() == name.substr(slash + 1)) return c->gameObject();
    return nullptr;
}

}  // namespace missionhud
