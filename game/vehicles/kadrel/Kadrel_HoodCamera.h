#pragma once
// The hood camera mount on a vehicle; the rig's FPS mode sits here.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_HoodCamera : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<Kadrel_HoodCamera>& t);
    /// Settles the mount's own rigid body (when it has one) over the next physics steps.
    void FixShake();

private:
    eng::Routine Settle();
};
