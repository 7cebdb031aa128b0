/*
 * Turns the player's entry into a trigger volume into calls on the scene controller. The list of
 * names is built on first need and then reused, so later edits to `visibleScenes` count only after
 * another PopulateVisibleSceneNames call. One list serves both steps: its names are loaded, then
 * it tells the controller which scenes to keep.
 */
#include "game/world/AdditiveSceneTrigger.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/world/SceneController.h"
#include "game/world/SceneControllerSettings.h"

ENG_COMPONENT(AdditiveSceneTrigger, eng::Behaviour);

void AdditiveSceneTrigger::Describe(eng::TypeBuilder<AdditiveSceneTrigger>& t) {
    t.Field("visibleScenes", &AdditiveSceneTrigger::visibleScenes)
        .Field("visibleSceneNames", &AdditiveSceneTrigger::visibleSceneNames)
        .Field("visibleSceneNamesPopulated", &AdditiveSceneTrigger::visibleSceneNamesPopulated);
    t.Method("PopulateVisibleSceneNames", &AdditiveSceneTrigger::PopulateVisibleSceneNames);
}

void AdditiveSceneTrigger::PopulateVisibleSceneNames() {
    std::vector<std::string> names;
    if (SceneControllerSettingsObject* list = ProjectSceneList::settings())
        for (const auto& wanted : visibleScenes)
            if (std::string listed = list->ListedName(wanted); !listed.empty()) names.push_back(listed);
    // Added even without a settings object or a match, so the list never ends up empty.
    names.push_back(gameObject()->scene().name());
    visibleSceneNames = std::move(names);
    visibleSceneNamesPopulated = true;
}

void AdditiveSceneTrigger::OnTriggerEnter(eng::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("PlayerColl")) return;
    if (!visibleSceneNamesPopulated || visibleSceneNames.empty()) PopulateVisibleSceneNames();
    SceneController* control = SceneController::control();
    if (!control) {
        // The volume can be entered many times; the flag limits this to one warning per instance.
        if (!warnedNoController_)
            eng::Log::WarningF("AdditiveSceneTrigger '{}': no SceneController is loaded; nothing is streamed",
                               gameObject()->name());
        warnedNoController_ = true;
        return;
    }
    for (const auto& name : visibleSceneNames) control->LoadLevel(name);
    control->UnloadLevels(visibleSceneNames);
}
