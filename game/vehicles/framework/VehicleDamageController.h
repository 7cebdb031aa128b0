#pragma once
// Collision damage of a framework vehicle: records hits, deals them to the parts and restores them.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"

class VehicleDamageController : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<VehicleDamageController>& t);
    /// Records a collision (entering: false; staying: true).
    void OnCollision(const eng::Collision& c, bool fromStayCollistion);
    /// Restores the vehicle's parts.
    void RestoreCar();
};
