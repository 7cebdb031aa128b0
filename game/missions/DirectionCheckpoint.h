#pragma once
// On spawn and checkpoint markers: the yaw given to a bike placed on the marker.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"

class DirectionCheckpoint : public eng::Behaviour {
public:
    float rotationDir = 0;  ///< yaw in degrees, clockwise seen from above

    static void Describe(eng::TypeBuilder<DirectionCheckpoint>& t) { t.Field("rotationDir", &DirectionCheckpoint::rotationDir); }

    /// The rotation of a bike placed on the marker.
    eng::Quaternion BikeRotation() const { return eng::Quaternion::Euler(0, rotationDir, 0); }
};
