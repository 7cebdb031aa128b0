#pragma once
// A trigger volume naming the props sub-scenes that must be loaded while the player is inside it.
// When the player's collider (tag "PlayerColl") enters, the streaming controller loads them and
// unloads every other scene that is neither persistent nor named here; the scene holding the
// trigger is always among the names.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdditiveSceneTrigger : public eng::Behaviour {
public:
    std::vector<std::string> visibleScenes;      ///< set in the scene file
    /// The names used: those of `visibleScenes` that the project list holds (in any letter case,
    /// written as the build list spells them), then the name of the scene holding the trigger.
    std::vector<std::string> visibleSceneNames;
    bool visibleSceneNamesPopulated = false;     ///< `visibleSceneNames` has been built

    static void Describe(eng::TypeBuilder<AdditiveSceneTrigger>& t);
    void OnTriggerEnter(eng::Collider* other) override;

    void PopulateVisibleSceneNames();

private:
    bool warnedNoController_ = false;
};
