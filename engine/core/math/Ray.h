#pragma once
// A half-line: origin and unit direction.
#include "engine/core/math/Vector3.h"

namespace eng {

struct Ray {
    Vector3 origin;
    Vector3 direction = Vector3::forward;  ///< unit length when set through the constructor

    constexpr Ray() = default;
    /// The direction is normalised (a zero direction stays zero).
    Ray(const Vector3& origin_, const Vector3& direction_) : origin(origin_), direction(direction_.normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
