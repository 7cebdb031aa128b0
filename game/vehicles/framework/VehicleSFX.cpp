#include "game/vehicles/framework/VehicleSFX.h"

ENG_COMPONENT(VehicleSFX, eng::Behaviour);

void VehicleSFX::Describe(eng::TypeBuilder<VehicleSFX>&) {}

void VehicleSFX::PlayGlassShards(GlassShardsType, const eng::Vector3&) {}
