#pragma once
// A trigger volume naming the props sub-scenes that must be loaded while the player is inside it.
// Only the data for now: the streaming controller that acts on entry comes later.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdditiveSceneTrigger : public eng::Behaviour {
public:
    std::vector<std::string> visibleScenes;      ///< set in the scene file
    std::vector<std::string> visibleSceneNames;  ///< filtered names plus the holding scene, built on first entry
    bool visibleSceneNamesPopulated = false;

    static void Describe(eng::TypeBuilder<AdditiveSceneTrigger>& t);
};
