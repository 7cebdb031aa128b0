#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/math/AnimationCurve.h"

using namespace eng;

namespace {

struct Sample {
    float time, expected;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples, float tol = 1e-5f) {
    for (const auto& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.expected, tol) << "at t = " << s.time;
}

// Values worked out by hand from h00 = 2s^3 - 3s^2 + 1, h10 = s^3 - 2s^2 + s, h01 = -2s^3 + 3s^2,
// h11 = s^3 - s^2, with tangents scaled by the segment length.
TEST(AnimationCurveHermite, MatchesHandComputedValuesAndClamps) {
    AnimationCurve curve({Keyframe(0, 0, 0, 1), Keyframe(2, 4, 0, 0), Keyframe(3, 1, -2, 0)});
    ExpectSamples(curve, {
        {-1, 0},         // before the first key: its value
        {0, 0},
        {0.5f, 0.90625f},  // s = 0.25: 0.140625 * 2 + 0.15625 * 4
        {1, 2.25f},        // s = 0.5: 0.125 * 2 + 0.5 * 4
        {1.5f, 3.46875f},  // s = 0.75: 0.046875 * 2 + 0.84375 * 4
        {2, 4},
        {2.5f, 2.75f},     // second segment, s = 0.5: 0.5 * 4 + 0.5 * 1 + (-0.125) * (-2)
        {3, 1},
        {10, 1},           // after the last key: its value
    });
}

// With weights the segment is a Bezier whose time handles sit at w0 and 1 - w1 of the segment:
// w0 = 0.1, w1 = 0.9 put normalised time 0.2 at parameter u = 0.5 (3/8 * 0.1 + 3/8 * 0.1 + 1/8),
// where the value is 3/8 * (0 + 0.1 * 2) + 3/8 * 1 + 1/8 * 1 = 0.575.
TEST(AnimationCurveWeighted, SolvesTheWeightsForTime) {
    Keyframe a(0, 0, 0, 2), b(1, 1, 0, 0);
    a.outWeight = 0.1f;
    a.weightedMode = WeightedMode::Out;
    b.inWeight = 0.9f;
    b.weightedMode = WeightedMode::In;
    EXPECT_NEAR(AnimationCurve({a, b}).Evaluate(0.2f), 0.575f, 1e-5f);

    // The same shape stretched over two seconds, starting at 1 (the slope halves as time doubles).
    Keyframe c = a, d = b;
    c.time = 1;
    c.outTangent = 1;
    d.time = 3;
    EXPECT_NEAR(AnimationCurve({c, d}).Evaluate(1.4f), 0.575f, 1e-5f);

    // Unweighted, the same keys follow the Hermite: 0.128 * 2 + 0.104 * 1.
    a.weightedMode = b.weightedMode = WeightedMode::None;
    EXPECT_NEAR(AnimationCurve({a, b}).Evaluate(0.2f), 0.36f, 1e-5f);
}

TEST(AnimationCurveWeighted, DefaultWeightsGiveTheHermiteShape) {
    Keyframe a(0, 1, 0, 3), b(2, -1, -1, 0);
    AnimationCurve plain({a, b});
    a.weightedMode = WeightedMode::Both;
    b.weightedMode = WeightedMode::Both;
    AnimationCurve weighted({a, b});
    for (float t = 0; t <= 2.0f; t += 0.05f) EXPECT_NEAR(weighted.Evaluate(t), plain.Evaluate(t), 1e-5f) << t;
    // A weight of zero (a flat time handle) still solves without a NaN.
    a.outWeight = 0;
    b.inWeight = 0;
    AnimationCurve flat({a, b});
    for (float t = 0; t <= 2.0f; t += 0.05f) EXPECT_FALSE(std::isnan(flat.Evaluate(t))) << t;
}

TEST(AnimationCurveKeys, StepsPresetsAndKeyOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)});
    ExpectSamples(step, {{0.99f, 1}, {1, 5}});

    ExpectSamples(AnimationCurve::Linear(0, 0, 2, 10), {{0.5f, 2.5f}, {1.5f, 7.5f}, {3, 10}});
    ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 1), {{0.25f, 0.15625f}, {0.5f, 0.5f}});
    ExpectSamples(AnimationCurve::Constant(0, 1, 7), {{-1, 7}, {0.3f, 7}, {2, 7}});

    AnimationCurve curve;
    EXPECT_EQ(curve.Evaluate(1), 0.0f);  // no keys
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.Evaluate(-5), 20.0f);  // one key: constant
    EXPECT_EQ(curve.AddKey(1, 10), 0);     // inserted before
    EXPECT_EQ(curve.AddKey(3, 30), 2);
    EXPECT_EQ(curve.AddKey(2, 99), -1);    // a key already sits there
    EXPECT_EQ(curve.length(), 3);
    EXPECT_EQ(curve.keys[1].value, 20.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);

    // Keys given out of order are sorted on construction.
    AnimationCurve unsorted({Keyframe(1, 1), Keyframe(0, 0)});
    EXPECT_EQ(unsorted.keys.front().time, 0.0f);
}

}  // namespace
