#pragma once
// What the garage's display models carry: a bike names its customisable materials, a rider applies
// one of its suit and helmet texture variants.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Material.h"
#include "game/world/ResourcesRef.h"

/// On each garage bike model; data only.
class GarageBike : public eng::Behaviour {
public:
    std::shared_ptr<eng::Material> paint;         ///< body paint material, shared with the riding bike
    std::shared_ptr<eng::Material> wheelPaint;    ///< rim material
    eng::Handle<eng::GameObject> neon;            ///< the neon glow under the bike
    std::shared_ptr<eng::Material> neonMaterial;  ///< the neon's material
    ResourcesRef standardLivery;                  ///< the bike's own livery texture

    static void Describe(eng::TypeBuilder<GarageBike>& t);
};

/// On each garage rider model.
class GarageRider : public eng::Behaviour {
public:
    std::shared_ptr<eng::Material> suit;     ///< suit material
    std::shared_ptr<eng::Material> helmet;   ///< helmet material
    std::vector<ResourcesRef> suitColors;    ///< suit texture per colour variant
    std::vector<ResourcesRef> helmetColors;  ///< helmet texture per colour variant

    static void Describe(eng::TypeBuilder<GarageRider>& t);
    /// Puts variant `color` on the suit and on the helmet, each only when its list has it.
    void ApplyColor(int color);
};
