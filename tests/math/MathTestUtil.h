/*
 * Gives gtest a way to print the engine's vectors and quaternions, and supplies two comparisons
 * that return an AssertionResult. Wrapped in EXPECT_TRUE, these report the failure at the caller's
 * line with both values shown.
 */
#pragma once
// Readable gtest output and tolerant comparisons for the math types.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/math/Math.h"

namespace eng {
// These overloads must live in the same namespace as the types, because gtest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace eng

namespace mathtest {

inline testing::AssertionResult Near(const eng::Vector3& actual, const eng::Vector3& expected, float tol = 1e-4f) {
    // Measures the length of the difference, not each component. A NaN makes the comparison false
    // and so counts as a failure.
    if ((actual - expected).magnitude() <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within " << tol << " of "
                                       << testing::PrintToString(expected);
}

inline testing::AssertionResult SameRotation(const eng::Quaternion& actual, const eng::Quaternion& expected,
                                             float maxDegrees = 1e-2f) {
    // Comparing by angle gives a tolerance in degrees, whatever the axis.
    float angle = eng::Quaternion::Angle(actual, expected);
    if (angle <= maxDegrees) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(actual) << " differs from "
                                       << testing::PrintToString(expected) << " by " << angle << " degrees";
}

}  // namespace mathtest
