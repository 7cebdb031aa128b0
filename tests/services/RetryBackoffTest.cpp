/*
 * Checks the retry delays: a base that doubles on each call, is held at a cap and is then
 * stretched by up to the jitter fraction. The table-driven cases inject a fixed random source and
 * compare exact values. The fixture cases draw from the engine's seeded generator instead, so they
 * check bands, repeatability and the cap over long runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/math/Random.h"
#include "game/services/RetryBackoff.h"

namespace {

struct BackoffCase {
    const char* name;
    float base, cap, jitter;
    std::vector<float> expected;  // delays before jitter
};

class RetryBackoffSequence : public ::testing::TestWithParam<BackoffCase> {};

TEST_P(RetryBackoffSequence, MinimumAndMaximumJitterFollowTheCappedDoubling) {
    const auto& c = GetParam();
    // The injected source picks the end of the band: 0 gives the bare delay and 1 the full jitter,
    // so base 2 with jitter 0.2 starts at 2 and 2.4.
    RetryBackoff low(c.base, c.cap, c.jitter, [] { return 0.0f; });
    RetryBackoff high(c.base, c.cap, c.jitter, [] { return 1.0f; });
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(low.NextDelay(), c.expected[i]);
        EXPECT_FLOAT_EQ(high.NextDelay(), c.expected[i] * (1 + c.jitter));
    }
    // Calls past the cap count as retries too, so the counter equals the number of delays asked
    // for.
    EXPECT_EQ(low.retry, static_cast<int>(c.expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Owners, RetryBackoffSequence,
                         ::testing::Values(BackoffCase{"ads", 2, 60, 0.2f, {2, 4, 8, 16, 32, 60, 60}},
                                           BackoffCase{"consent", 10, 300, 0.2f, {10, 20, 40, 80, 160, 300, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

class RetryBackoffTest : public EngineTest {};

TEST_F(RetryBackoffTest, SeededJitterStaysInsideItsBandAndResetStartsOver) {
    eng::Random::InitState(1234);
    RetryBackoff b(2, 60, 0.2f);
    const float lows[] = {2, 4, 8};
    for (float lo : lows) {
        float d = b.NextDelay();
        EXPECT_GE(d, lo);
        EXPECT_LE(d, lo * 1.2f);
    }
    b.Reset();
    EXPECT_EQ(b.retry, 0);
    float d = b.NextDelay();
    EXPECT_GE(d, 2.0f);
    EXPECT_LE(d, 2.4f);
}

TEST_F(RetryBackoffTest, SameSeedGivesTheSameDelays) {
    eng::Random::InitState(99);
    RetryBackoff a(2, 60, 0.2f);
    std::vector<float> first{a.NextDelay(), a.NextDelay(), a.NextDelay()};
    // The first three draws advanced the shared generator, so it must be seeded again before the
    // second run.
    eng::Random::InitState(99);
    RetryBackoff b(2, 60, 0.2f);
    std::vector<float> second{b.NextDelay(), b.NextDelay(), b.NextDelay()};
    EXPECT_EQ(first, second);
}

TEST_F(RetryBackoffTest, LongRunsOfFailuresStayCapped) {
    RetryBackoff b(2, 60, 0.2f);
    // Doubling from 2 passes 60 on the sixth call (64), so after 20 calls every delay lies between
    // 60 and 60 * 1.2 = 72.
    for (int i = 0; i < 20; ++i) b.NextDelay();
    for (int i = 0; i < 2000; ++i) {
        float d = b.NextDelay();
        ASSERT_GE(d, 60.0f);
        ASSERT_LE(d, 72.0f);
    }
    EXPECT_EQ(b.retry, 2020);
}

}  // namespace
