/*
 * These tests fix the conventions of the vector types: left-handed axes, angles in degrees, exact
 * equality beside an approximate helper, and defined results for zero-length input. Interpolation
 * is checked at its middle, beyond its ends and between opposite directions. The damping test
 * feeds position and velocity from one step into the next, so it covers the whole approach as well
 * as single steps. Exact comparison is kept for results expected to be exact, and the others go
 * through a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

using namespace eng;
using mathtest::Near;

namespace {

TEST(Vector3Basics, LeftHandedCrossAndConstants) {
    EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    EXPECT_EQ(Vector3::up(), Vector3::up);  // constants read as values or calls
    EXPECT_EQ(Vector3(1, 2, 3)[2], 3.0f);
    EXPECT_EQ(Vector3(1, 2, 3)[7], 3.0f);  // past the end reads the last component
    // Exact equality, approximate helper.
    Vector3 a(1, 2, 3), b(1, 2, 3.000001f);
    // The two z values differ by about 1e-6: enough for exact inequality, yet within the helper's
    // tolerance. The 1e-4 difference below is outside it.
    EXPECT_NE(a, b);
    EXPECT_TRUE(Vector3::Approximately(a, b));
    EXPECT_FALSE(Vector3::Approximately(a, Vector3(1, 2, 3.0001f)));
    EXPECT_EQ(Vector3(0, 0, 1e-6f).normalized(), Vector3::zero);  // too short to have a direction
    EXPECT_EQ(ToVector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(ToVector3(Vector2(1, 2), 5), Vector3(1, 2, 5));
}

TEST(Vector3Angles, UnsignedAndSignedAboutAnAxis) {
    struct Case { Vector3 from, to, axis; float unsignedDeg, signedDeg; };
    // The sign is positive when Cross(from, to) points along the axis: forward to right gives up,
    // so +90 about up and, for a 45 degree turn, -45 about down. Opposite directions have a zero
    // cross product and read as +180. The tiny case is 0.0002 / 2 = 0.0001 radians, or 0.0057296
    // degrees; its cosine rounds to 1 in float, so an angle taken from the dot product alone would
    // come out as 0.
    const Case cases[] = {
        {Vector3::forward, Vector3::right, Vector3::up, 90, 90},
        {Vector3::forward, Vector3::left, Vector3::up, 90, -90},
        {Vector3::forward, Vector3(1, 0, 1), Vector3::down, 45, -45},
        {Vector3::forward, Vector3::back, Vector3::up, 180, 180},
        {Vector3(2, 0, 0), Vector3(2, 0.0002f, 0), Vector3::forward, 0.0057296f, 0.0057296f},
        {Vector3::zero, Vector3::up, Vector3::up, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.unsignedDeg, 1e-4f) << testing::PrintToString(c.to);
        EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, c.axis), c.signedDeg, 1e-4f) << testing::PrintToString(c.to);
    }
    // In 2D a counterclockwise turn is positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2::right), -90.0f, 1e-4f);
}

TEST(Vector3Slerp, TurnsDirectionAndBlendsLength) {
    // Quarter turn from length 2 to length 4: halfway is 45 degrees at length 3.
    Vector3 mid = Vector3::Slerp(Vector3(0, 0, 2), Vector3(4, 0, 0), 0.5f);
    EXPECT_TRUE(Near(mid, Vector3(1, 0, 1).normalized() * 3.0f));
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::forward, Vector3::right, 2.0f), Vector3::right));  // clamped
    // Opposite directions still turn (through some perpendicular) instead of shrinking through zero.
    Vector3 across = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
    EXPECT_NEAR(across.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(across, Vector3::forward), 0.0f, 1e-5f);
    // A zero vector has no direction to turn from, so the blend is a straight line and halfway to
    // length 2 is length 1.
    EXPECT_TRUE(Near(Vector3::Slerp(Vector3::zero, Vector3(0, 2, 0), 0.5f), Vector3(0, 1, 0)));
}

TEST(Vector3Helpers, ProjectionReflectionAndSteps) {
    Vector3 v(3, 4, 5);
    // The axis has length 10 on purpose: its length must divide out, leaving just the y part of v.
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3(0, 10, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3(0, 10, 0)), Vector3(3, 0, 5)));
    // Projecting onto a zero vector would divide by a zero squared length, so it has to give zero.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up), Vector3(1, 1, 0)));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 0, 10), 2), Vector3(0, 0, 2)));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 1, 0), 2), Vector3(0, 1, 0));
    EXPECT_TRUE(Near(Vector3::MoveTowards(Vector3::zero, Vector3(10, 0, 0), 3), Vector3(3, 0, 0)));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, Vector3(1, 0, 0), 3), Vector3(1, 0, 0));  // no overshoot
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    EXPECT_EQ(Vector3::Lerp(Vector3::zero, Vector3::one, 3), Vector3::one);
    EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, Vector3::one, 3), Vector3(3, 3, 3));
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6));
    EXPECT_NEAR(Vector4(1, 2, 2, 4).magnitude(), 5.0f, 1e-6f);
}

TEST(Vector3SmoothDamp, ArrivesWithoutPassingTheTarget) {
    // The velocity belongs to the caller and is updated by each SmoothDamp call, so the same
    // variable must be passed for the whole motion.
    Vector3 pos(0, 0, 0), vel(0, 5, 0);  // starts moving sideways
    const Vector3 target(10, 0, -4);
    // 600 steps of 1/60 s make ten seconds, many times the smoothing time of 0.25 s.
    for (int i = 0; i < 600; ++i) {
        Vector3 next = Vector3::SmoothDamp(pos, target, vel, 0.25f, 1.0f / 60);
        // Never beyond the target along the remaining approach direction.
        ASSERT_LE(Vector3::Dot(next - target, target - pos), 1e-4f) << "step " << i;
        pos = next;
    }
    EXPECT_TRUE(Near(pos, target, 1e-3f));
    // A fast start toward the target stops on it.
    Vector3 v(0, 0, 200);
    // At 200 units per second a step of 0.1 s would carry about 20 units, with the target 1 unit
    // away. The result snaps to the target and the velocity is cleared, so the next step does not
    // carry on past it.
    EXPECT_EQ(Vector3::SmoothDamp(Vector3::zero, Vector3::forward, v, 0.3f, 0.1f), Vector3::forward);
    EXPECT_EQ(v, Vector3::zero);
    // Speed cap.
    Vector3 p2, v2;
    // Sixty steps of 1/60 s are one second, so with a cap of 5 units per second the distance
    // covered stays below 5.
    for (int i = 0; i < 60; ++i) p2 = Vector3::SmoothDamp(p2, Vector3(100, 0, 0), v2, 0.2f, 5.0f, 1.0f / 60);
    EXPECT_LT(p2.magnitude(), 5.0f);
}

}  // namespace
