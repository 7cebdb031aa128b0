#pragma once
// Static events of the package's cars that other parts listen to. The car itself comes with the
// car-controller work; the camera rig already listens here.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/physics/PhysicsTypes.h"

struct Kadrel_CarEvents {
    /// A contact of the active player car hard enough to count (car, collision).
    static inline eng::Event<eng::Behaviour*, const eng::Collision&> OnKadrelPlayerCollision;
};
