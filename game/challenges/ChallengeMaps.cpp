/*
 * Loads a challenge's map in one blocking call and builds it in the scene, as two separate steps:
 * the template from LoadMap is passed to Instantiate. Each gives null on failure, so a caller must
 * check both results.
 */
#include "game/challenges/ChallengeMaps.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"

std::shared_ptr<eng::Template> ChallengeMaps::LoadMap(const ChallengeData& data) {
    if (!data.HasMap()) {
        eng::Log::ErrorF("ChallengeData '{}': no challenge map is set; the challenge does not start", data.path);
        return nullptr;
    }
    auto map = data.challengeMap.Load<eng::Template>();
    if (!map)
        eng::Log::ErrorF("ChallengeData '{}': challenge map '{}' is missing or not a template; the challenge does not start",
                         data.path, data.challengeMap.path);
    return map;
}

// The controller must sit on the map's root object; children are not searched.
ChallengeController* ChallengeMaps::Instantiate(const eng::Template& map, eng::Transform* parent) {
    eng::GameObject* root = eng::Instantiate(map, parent);
    if (!root) return nullptr;
    auto* controller = root->GetComponent<ChallengeController>();
    if (!controller) {
        eng::Log::ErrorF("Challenge map '{}' has no ChallengeController on its root; it is removed", map.path);
        // The root is removed so that a map that cannot run does not stay in the scene; controller
        // is null here, and so is the result.
        eng::Destroy(root);
    }
    return controller;
}
