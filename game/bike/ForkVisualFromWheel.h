#pragma once
// The front end of a bike: slides the lower fork along its travel axis with the front wheel's
// suspension and, when given a wheel mesh, spins it with the wheel's rpm.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {
class Transform;
class WheelCollider;
}  // namespace eng

enum class SpinAxis { X = 0, Y = 1, Z = 2 };
template <> struct eng::EnumNames<SpinAxis> { static constexpr std::array names{"X", "Y", "Z"}; };

class ForkVisualFromWheel : public eng::Behaviour {
public:
    eng::Handle<eng::WheelCollider> wheel;    ///< the front wheel; nothing happens without it
    eng::Handle<eng::Transform> forkLower;    ///< the sliding lower fork
    eng::Handle<eng::Transform> travelAxis;   ///< its up axis is the travel direction
    float maxVisualTravel = 0.6f;             ///< travel at compression 1 (fully compressed), m
    float manualTravelOffset = 0;             ///< constant offset along the travel direction, m
    bool invertTravel = true;                 ///< compression moves along +up of the travel axis
    float travelSmooth = 12;                  ///< follow rate, 1/s; 0 or less sets at once
    eng::Handle<eng::Transform> wheelVisual;  ///< wheel mesh to spin; none leaves the spin alone
    SpinAxis spinAxis = SpinAxis::X;
    bool invertSpin = false;
    float spinSmooth = 0;                     ///< 1/s; 0 or less sets at once
    eng::Vector3 _forkLowerStartLocalPos;
    float _spinAngle = 0;                     ///< degrees, 0..360
    eng::Quaternion _wheelBaseLocalRot = eng::Quaternion::identity;

    static void Describe(eng::TypeBuilder<ForkVisualFromWheel>& t);

    /// Remembers the rest pose of the lower fork and of the wheel mesh.
    void Awake() override;
    void LateUpdate() override;
};
