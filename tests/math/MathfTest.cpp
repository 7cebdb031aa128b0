/*
 * Checks the scalar math helpers, mainly through small tables of inputs and expected results that
 * are looped over with the input printed on failure. The SmoothDamp tests instead simulate many
 * frames, feeding each result and the velocity back into the next call. The noise test samples a
 * long diagonal path and checks range, repeatability and continuity at each point.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "MathTestUtil.h"
#include "engine/core/math/Mathf.h"

using eng::Mathf;

namespace {

TEST(MathfRounding, HalvesGoToTheEvenNeighbour) {
    struct Case { float in; float expected; };
    // Two entries catch rounding done as floor(x + 0.5): 0.49999997f + 0.5f rounds up to 1 in
    // float, and at 1e7f + 1.0f the added half cannot be represented, so the sum would move to the
    // next even integer.
    const Case cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}, {0.49999997f, 0}, {1e7f + 1.0f, 1e7f + 1.0f}, {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.expected) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int>(c.expected)) << c.in;
    }
}

TEST(MathfRounding, IntegerConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(2.0001f), 3);
    // Casting a float outside the range of int is undefined behaviour in C++, so the helpers must
    // clamp before they convert. NaN has no nearest integer and maps to 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), INT_MAX);
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
}

TEST(MathfAngles, DeltaAngleAndLerpAngleTakeTheShortWayRound) {
    struct Delta { float current, target, expected; };
    // Results lie above -180 and up to 180, so a half turn reads as +180. For 1000 to -1000 the
    // difference is -2000, and adding six full turns (2160) gives 160.
    const Delta deltas[] = {
        {0, 90, 90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 540, 180},
        {720, 30, 30}, {-170, 170, -20}, {45, 45, 0}, {0, -90, -90}, {1000, -1000, 160},
    };
    for (const auto& d : deltas)
        EXPECT_NEAR(Mathf::DeltaAngle(d.current, d.target), d.expected, 1e-3f) << d.current << " -> " << d.target;

    struct Lerp { float a, b, t, expected; };
    // The result is a plus a share of the short delta and is not wrapped: 350 to 10 halfway is 350
    // + 10 = 360, and 0 to 270 halfway is -45. The entries with t = 2 and t = -1 show that t is
    // clamped to 0..1.
    const Lerp lerps[] = {
        {350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45}, {0, 90, 2, 90},
        {0, 90, -1, 0}, {170, -170, 0.25f, 175}, {-720, 30, 1, -690},
    };
    for (const auto& l : lerps)
        EXPECT_NEAR(Mathf::LerpAngle(l.a, l.b, l.t), l.expected, 1e-3f) << l.a << " -> " << l.b << " at " << l.t;

    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // The step of 30 exceeds the gap of 20, so the target comes back as given, 10 and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathfWrapping, RepeatAndPingPong) {
    struct Case { float t, length, repeat, pingPong; };
    // Repeat has a period of length, PingPong of twice that. For 2.5 with length 2, Repeat gives
    // 2.5 - 2 = 0.5, while PingPong is on its way back at 4 - 2.5 = 1.5. Negative t still gives a
    // result from 0 up.
    const Case cases[] = {
        {0, 2, 0, 0}, {1, 2, 1, 1}, {3, 2, 1, 1}, {5, 2, 1, 1}, {-1, 2, 1, 1},
        {2.5f, 2, 0.5f, 1.5f}, {725, 360, 5, 5}, {-1, 360, 359, 1},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-4f) << c.t << " / " << c.length;
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-4f) << c.t << " / " << c.length;
    }
}

TEST(MathfBasics, EdgeValuesGamesRelyOn) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    // Equal ends would divide by zero; the answer is defined as 0.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 1, 0.25f), 0.15625f);
    EXPECT_EQ(Mathf::MoveTowards(1, 2, 5), 2.0f);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    // 2 * atan(tan(45 degrees) * 9 / 16) = 58.7155 degrees; the next check goes back the other
    // way.
    EXPECT_NEAR(Mathf::HorizontalToVerticalFieldOfView(90, 16.0f / 9.0f), 58.7155f, 1e-3f);
    EXPECT_NEAR(Mathf::VerticalToHorizontalFieldOfView(58.7155f, 16.0f / 9.0f), 90.0f, 1e-3f);
}

// Frame by frame toward a target, as a camera or a needle does.
struct SmoothDampRun {
    float value;
    // SmoothDamp updates this by reference, so it must be kept between frames and belongs to one
    // run.
    float velocity = 0.0f;
};

TEST(MathfSmoothDamp, CriticallyDampedApproachReachesTargetWithoutOvershoot) {
    struct Case { float start, target, smoothTime, dt; };
    const Case cases[] = {
        {0, 10, 0.3f, 1.0f / 60}, {0, 10, 0.3f, 1.0f / 240}, {5, -3, 0.1f, 1.0f / 30},
        {0, 1, 0.05f, 0.5f}, {100, 0, 1.0f, 0.02f}, {0, 10, 0.3f, 2.0f},
    };
    for (const auto& c : cases) {
        SmoothDampRun run{c.start};
        float previous = c.start;
        // Multiplying by this sign lets the same two checks serve rising and falling runs.
        float direction = c.target > c.start ? 1.0f : -1.0f;
        // Covers ten smooth times and one more frame. With smoothTime 0.3 and dt 2 that is
        // ceil(1.5) + 1 = 3 steps.
        int steps = static_cast<int>(std::ceil(10.0f * c.smoothTime / c.dt)) + 1;
        for (int i = 0; i < steps; ++i) {
            run.value = Mathf::SmoothDamp(run.value, c.target, run.velocity, c.smoothTime, c.dt);
            // Monotonic toward the target and never past it.
            ASSERT_GE((run.value - previous) * direction, 0.0f) << "step " << i;
            ASSERT_LE((run.value - c.target) * direction, 0.0f) << "step " << i;
            previous = run.value;
        }
        EXPECT_NEAR(run.value, c.target, 1e-3f * std::fabs(c.target - c.start));
    }
}

TEST(MathfSmoothDamp, FastStartStopsAtTheTargetInsteadOfPassingIt) {
    float velocity = 100.0f;
    float v = Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, 0.1f);
    EXPECT_EQ(v, 1.0f);
    // The velocity must be cleared as well, or the next frame would set off past the target.
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfSmoothDamp, SpeedCapAndPausedTime) {
    float velocity = 0.0f, v = 0.0f;
    // This overload takes the speed cap, 5, before dt.
    for (int i = 0; i < 60; ++i) v = Mathf::SmoothDamp(v, 100.0f, velocity, 0.2f, 5.0f, 1.0f / 60);
    EXPECT_GT(v, 3.0f);
    EXPECT_LT(v, 5.0f);  // a second at no more than 5 units per second
    // A paused frame (dt 0) changes nothing, and never produces NaN even at the target.
    float before = velocity;
    EXPECT_EQ(Mathf::SmoothDamp(v, 100.0f, velocity, 0.2f, 0.0f), v);
    EXPECT_EQ(velocity, before);
    float still = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 2.0f, still, 0.2f, 0.0f), 2.0f);
    EXPECT_EQ(still, 0.0f);
}

TEST(MathfSmoothDamp, AngleVariantCrossesZeroTheShortWay) {
    float velocity = 0.0f, a = 350.0f;
    for (int i = 0; i < 300; ++i) {
        float next = Mathf::SmoothDampAngle(a, 10.0f, velocity, 0.2f, 1.0f / 60);
        ASSERT_GE(next, a);  // climbs through 360 rather than falling through 180
        a = next;
    }
    // The angle is not wrapped and ends near 370, so it is compared through DeltaAngle.
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10.0f), 0.0f, 1e-2f);
}

TEST(MathfPerlinNoise, StaysInRangeRepeatsAndVariesSmoothly) {
    // The bounds start the wrong way round so that the first samples replace them.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        float x = -300.0f + i * 0.173f, y = 50.0f - i * 0.311f;
        float n = Mathf::PerlinNoise(x, y);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
        // Continuous: a tiny step moves the value a little.
        ASSERT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 5e-3f);
        lo = std::fmin(lo, n);
        hi = std::fmax(hi, n);
    }
    EXPECT_LT(lo, 0.25f);  // it really is noise, not a constant
    EXPECT_GT(hi, 0.75f);
    EXPECT_FLOAT_EQ(Mathf::PerlinNoise(3, -7), 0.5f);  // zero crossing on lattice points
    // Coordinates too large for an integer cell index must still give a repeatable result.
    EXPECT_EQ(Mathf::PerlinNoise(1e30f, 2.5f), Mathf::PerlinNoise(1e30f, 2.5f));
    float bad = Mathf::PerlinNoise(std::nanf(""), 1.0f);
    // Both comparisons are false for NaN, so this also rules out a NaN result.
    EXPECT_TRUE(bad >= 0.0f && bad <= 1.0f);
}

}  // namespace
