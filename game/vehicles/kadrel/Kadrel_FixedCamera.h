#pragma once
// A roadside camera for the rig's FIXED mode: it stands still and turns to the player vehicle
// while tracking.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_FixedCamera : public eng::Behaviour {
public:
    bool canTrackNow = false;  ///< set by the rig while it sits here
    float distance = 20;       ///< how far ahead of the vehicle a new spot is taken
    float height = 2;          ///< height of a new spot above the vehicle

    static void Describe(eng::TypeBuilder<Kadrel_FixedCamera>& t);
    void LateUpdate() override;
    /// Moves to a new spot ahead of the player vehicle.
    void ChangePosition();
};
