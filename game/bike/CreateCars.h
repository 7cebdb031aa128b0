#pragma once
// The bike spawner of the riding base scene: creates the saved bike as "Player(Clone)" and then
// enables the mission creator.
#include <memory>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/world/ResourcesRef.h"

class CreateRaces;

class CreateCars : public eng::Behaviour {
public:
    static constexpr int FallbackBike = 0;

    int CarSelected = 0;
    std::vector<ResourcesRef> motos;  ///< bike templates by bike index
    eng::Handle<CreateRaces> racesScript;

    static void Describe(eng::TypeBuilder<CreateCars>& t);
    void Awake() override;

    /// The template of motos[index]; none when the index is outside the list or the asset is missing.
    std::shared_ptr<eng::Template> LoadBike(int index) const;
};
