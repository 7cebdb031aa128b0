#pragma once
// Marks the wheel-side camera mount on a vehicle; the rig parents itself here in its final view
// and plays the mount's animator state "AnimationRound".
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_WheelCamera : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<Kadrel_WheelCamera>&) {}
};
