#pragma once
// Challenge maps from their data: the template by the data's resource reference, and the map
// built from it. A map that cannot run is refused with one error line and the ride goes on.
#include <memory>

#include "engine/content/Asset.h"
#include "engine/core/Transform.h"

class ChallengeController;
class ChallengeData;

class ChallengeMaps {
public:
    /// The data's map template, loaded now; none, with one error line naming the data, when the
    /// data has no map or the template is missing.
    static std::shared_ptr<eng::Template> LoadMap(const ChallengeData& data);
    /// Builds the map and returns the controller on its root; none, with one error line naming the
    /// template, when the root has no controller (the built objects are removed again).
    static ChallengeController* Instantiate(const eng::Template& map, eng::Transform* parent = nullptr);
};
