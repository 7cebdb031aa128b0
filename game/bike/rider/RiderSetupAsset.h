#pragma once
// The riders the garage offers: five model templates with their humanoid avatars, and the body
// and helmet textures of the male and female racing suits.
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "game/world/ResourcesRef.h"

class RiderSetupAsset : public eng::Asset {
public:
    ResourcesRef prefabMotoGP, prefabStreet, prefabElegant, prefabHarley, prefabFemaleMotoGP;
    /// Resource paths of the avatars (engine avatar files).
    std::string avatarMotoGP, avatarStreet, avatarElegant, avatarHarley, avatarFemaleMotoGP;
    std::vector<ResourcesRef> maleBody, maleHelmet;      ///< 3 each
    std::vector<ResourcesRef> femaleBody, femaleHelmet;  ///< 2 each

    static void Describe(eng::AssetBuilder<RiderSetupAsset>& b);
};
