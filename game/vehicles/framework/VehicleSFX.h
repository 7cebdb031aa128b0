#pragma once
// The sound of a framework vehicle: tyres per ground type, knocks, hits, scrapes and glass shards.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"
#include "game/vehicles/framework/DamageableObject.h"

class VehicleSFX : public eng::Behaviour {
public:
    using GlassShardsType = ::GlassShardsType;
    static void Describe(eng::TypeBuilder<VehicleSFX>& t);
    /// Called by glass parts when they break.
    void PlayGlassShards(GlassShardsType type, const eng::Vector3& position);
};
