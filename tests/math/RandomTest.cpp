/*
 * These tests pin down the random number generator: range limits, repeatable seeding, the shared
 * global instance and the points and rotations it produces. Draws advance the generator they are
 * made on, so tests that compare sequences use separate instances with equal seeds. The range and
 * geometry tests use fixed seeds, which makes their statistical tolerances repeatable from run to
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "MathTestUtil.h"
#include "engine/core/StaticReset.h"
#include "engine/core/math/Random.h"

using namespace eng;

namespace {

// Takes the generator by reference, so the caller's instance ends up n draws further on.
std::vector<uint32_t> Draw(Random& r, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(r.NextUInt());
    return out;
}

TEST(RandomRanges, IntExcludesMaxFloatIncludesIt) {
    Random r(99);
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i) {
        int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(9, 2), 9);  // empty range: min
    for (int i = 0; i < 1000; ++i) {
        int wide = r.Range(-10000, 10000);
        ASSERT_TRUE(wide >= -10000 && wide <= 9999);
        // The width of this range, 2^32 - 1, does not fit in a signed 32-bit int, so a signed max
        // - min would overflow.
        int full = r.Range(INT32_MIN, INT32_MAX);
        ASSERT_LT(full, INT32_MAX);
    }

    // On a range one float step wide both ends come up, so the top end is reachable.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    std::set<float> ends;
    for (int i = 0; i < 200; ++i) {
        float v = r.Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi);
        ends.insert(v);
    }
    EXPECT_EQ(ends.size(), 2u);
    for (int i = 0; i < 5000; ++i) {
        float v = r.Range(-3.5f, 8.0f), w = r.Range(8.0f, -3.5f), u = r.value();
        ASSERT_TRUE(v >= -3.5f && v <= 8.0f);
        ASSERT_TRUE(w >= -3.5f && w <= 8.0f);
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f);
    }
}

TEST(RandomSeeds, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    EXPECT_EQ(Draw(a, 100), Draw(b, 100));
    // a has already moved on by 100 draws, so a fresh generator with seed 42 is needed for the
    // comparison with seed 43.
    Random a2(42);
    EXPECT_NE(Draw(a2, 100), Draw(c, 100));
    // Copies carry the state on.
    Random d(7);
    d.NextUInt();
    Random e = d;
    EXPECT_EQ(d.Range(0, 1000), e.Range(0, 1000));
}

TEST(RandomGlobal, InitStateAndStaticResetRestartTheSequence) {
    Random::InitState(7);
    Random fresh(7);
    EXPECT_EQ(Random::Global().NextUInt(), fresh.NextUInt());

    // One more draw takes the global instance off its start, so the match below can come only from
    // the reset.
    Random::Global().NextUInt();
    StaticReset::ResetAll();
    Random expected(Random::DefaultSeed);
    EXPECT_EQ(Draw(Random::Global(), 10), Draw(expected, 10));
}

TEST(RandomGeometry, PointsAndRotationsStayInTheirShapes) {
    Random r(3);
    Vector3 sum;
    for (int i = 0; i < 20000; ++i) {
        Vector3 on = r.onUnitSphere();
        ASSERT_NEAR(on.magnitude(), 1.0f, 1e-5f);
        sum += on;
        ASSERT_LE(r.insideUnitSphere().magnitude(), 1.0f + 1e-6f);
        ASSERT_LE(r.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
        Quaternion q = r.rotation();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // Uniform on the sphere: no favoured side.
    EXPECT_LT((sum / 20000.0f).magnitude(), 0.03f);
    // Inside the ball, half of the points lie beyond radius 0.5^(1/3) (uniform by volume).
    int outer = 0;
    // The cube root of 0.5 is about 0.794. For 20000 fair samples the standard deviation of the
    // share is about 0.0035, so the tolerance of 0.02 leaves more than five of them.
    for (int i = 0; i < 20000; ++i) outer += r.insideUnitSphere().magnitude() > std::cbrt(0.5f);
    EXPECT_NEAR(outer / 20000.0f, 0.5f, 0.02f);
}

}  // namespace
