#include <gtest/gtest.h>

#include <cmath>

#include "MathTestUtil.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Random.h"

using namespace eng;
using mathtest::Near;
using mathtest::SameRotation;

namespace {

struct TurnCase {
    Quaternion rotation;
    Vector3 input;
    Vector3 expected;
};

// Left-handed, Y up, Z forward; the three last rows tell the Z-X-Y order apart from the others.
TEST(QuaternionConventions, AxesTurnTheLeftHandedWay) {
    const TurnCase cases[] = {
        {Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right},
        {Quaternion::Euler(0, 90, 0), Vector3::right, Vector3::back},
        {Quaternion::Euler(0, 0, 90), Vector3::right, Vector3::up},
        {Quaternion::Euler(90, 0, 0), Vector3::forward, Vector3::down},
        {Quaternion::Euler(-90, 0, 0), Vector3::forward, Vector3::up},
        {Quaternion::AngleAxis(90, Vector3::up), Vector3::forward, Vector3::right},
        {Quaternion::AngleAxis(90, Vector3(0, 5, 0)), Vector3::forward, Vector3::right},
        {Quaternion::Euler(90, 90, 0), Vector3::forward, Vector3::down},     // X before Y
        {Quaternion::Euler(0, 90, 90), Vector3::right, Vector3::up},         // Z before Y
        {Quaternion::Euler(90, 0, 90), Vector3::right, Vector3::forward},    // Z before X
    };
    for (const auto& c : cases) EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << testing::PrintToString(c.rotation);
}

TEST(QuaternionConventions, EulerIsYawTimesPitchTimesRoll) {
    Quaternion composed = Quaternion::AngleAxis(-35, Vector3::up) * Quaternion::AngleAxis(20, Vector3::right) *
                          Quaternion::AngleAxis(75, Vector3::forward);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(20, -35, 75), composed, 1e-4f));
    // Composition applies the right operand first.
    Vector3 v(0.3f, -1.2f, 2.0f);
    Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 5, 60);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
}

struct EulerCase {
    Vector3 in;
    Vector3 expected;  // what eulerAngles reads back, each in 0..360
};

TEST(QuaternionEuler, ReadsBackWrappedIntoZeroTo360) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{10, 370, 725}, {10, 10, 5}},
        {{360, -360, 720}, {0, 0, 0}},
        {{89, 180, 270}, {89, 180, 270}},
        {{-89, 359, 1}, {271, 359, 1}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -180}, {0, 0, 180}},
        {{-0.001f, -0.001f, -0.001f}, {359.999f, 359.999f, 359.999f}},
        // Pitch past the vertical comes back as the same rotation with pitch 180 - x.
        {{120, 0, 0}, {60, 180, 180}},
        {{-100, 30, 10}, {280, 210, 190}},
        {{180, 0, 0}, {0, 180, 180}},
        // Straight up or down yaw and roll share an axis: roll reads 0 and yaw carries both.
        {{90, 30, 45}, {90, 345, 0}},
        {{-90, 30, 45}, {270, 75, 0}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(std::signbit(e[i])) << testing::PrintToString(c.in);
            EXPECT_LT(e[i], 360.0f) << testing::PrintToString(c.in);
            EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0.0f, 2e-3f)
                << "component " << i << " of " << testing::PrintToString(c.in) << " read "
                << testing::PrintToString(e);
        }
    }
}

TEST(QuaternionEuler, RoundTripsEveryRotationIncludingStraightUpAndDown) {
    Random rnd(17);
    for (int i = 0; i < 2000; ++i) {
        Vector3 angles(rnd.Range(-720.0f, 720.0f), rnd.Range(-720.0f, 720.0f), rnd.Range(-720.0f, 720.0f));
        if (i % 4 == 0) angles.x = (i % 8 == 0) ? 90.0f : -90.0f;  // gimbal lock: yaw and roll share an axis
        Quaternion q = Quaternion::Euler(angles);
        Vector3 e = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 0.02f)) << testing::PrintToString(angles);
    }
}

TEST(QuaternionAngleAxis, ToAngleAxisInvertsAngleAxis) {
    float angle;
    Vector3 axis;
    Quaternion::AngleAxis(70, Vector3(1, 1, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 70.0f, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).normalized()));

    Quaternion::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::right);
    // A zero axis cannot describe a rotation.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero), Quaternion::identity);
}

TEST(QuaternionLookRotation, PointsForwardAndKeepsUpright) {
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-4, -1, 0.5f}, {0.001f, -1, 0}};
    for (Vector3 d : dirs) {
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::forward, d.normalized())) << testing::PrintToString(d);
        // The right axis stays horizontal, the up axis on the upper side.
        EXPECT_NEAR((q * Vector3::right).y, 0.0f, 1e-5f);
        EXPECT_GE((q * Vector3::up).y, 0.0f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 0, -90)));
}

TEST(QuaternionLookRotation, DegenerateInputGivesSoundRotation) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    // Looking straight along the up hint still looks that way.
    Quaternion q = Quaternion::LookRotation(Vector3::up, Vector3::up);
    EXPECT_TRUE(Near(q * Vector3::forward, Vector3::up));
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
}

TEST(QuaternionFromTo, TurnsOneDirectionOntoAnother) {
    struct Case { Vector3 from, to; };
    const Case cases[] = {
        {Vector3::forward, Vector3::right},
        {Vector3(1, 2, 3), Vector3(-2, 0.5f, 1)},
        {Vector3::up, Vector3(0, 1, 0.0001f)},
        {Vector3::forward, Vector3::back},  // opposite: any half turn will do
        {Vector3(1, 1, 1), Vector3(-2, -2, -2)},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << testing::PrintToString(c.from) << " -> " << testing::PrintToString(c.to);
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(QuaternionInterpolation, SlerpTakesTheShortWayAtConstantRate) {
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 55, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 32.5f, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));  // clamped
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 190, 0)));
    // 350 -> 30 goes through 10, not back round through 180.
    Quaternion c = Quaternion::Euler(0, 350, 0), d = Quaternion::Euler(0, 30, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(c, d, 0.5f), Quaternion::Euler(0, 10, 0)));
    // The negated quaternion is the same rotation and must not send slerp the long way.
    Quaternion negD(-d.x, -d.y, -d.z, -d.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(c, negD, 0.5f), Quaternion::Euler(0, 10, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(c, negD, 0.5f), Quaternion::Euler(0, 10, 0)));
    // Nearly equal rotations interpolate without blowing up.
    Quaternion e = Quaternion::Euler(0, 30.0001f, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(d, e, 0.5f), d));
}

TEST(QuaternionInterpolation, RotateTowardsStepsByAtMostTheLimit) {
    Quaternion from = Quaternion::Euler(0, 0, 0), to = Quaternion::Euler(0, 90, 0);
    Quaternion step = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 60.0f, 1e-3f);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 500), to);  // arrives, does not pass
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 0), Quaternion::Euler(0, 0.01f, 0)), 0.01f, 1e-3f);
}

TEST(QuaternionInverse, UndoesTheRotation) {
    Quaternion q = Quaternion::Euler(33, -71, 140);
    Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
    // A non-unit quaternion inverts as a quaternion, and normalising a zero one gives the identity.
    Quaternion scaled(q.x * 3, q.y * 3, q.z * 3, q.w * 3);
    Quaternion p = scaled * Quaternion::Inverse(scaled);
    EXPECT_NEAR(p.w, 1.0f, 1e-5f);
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity);
}

}  // namespace
