/*
 * Computes a doubling, capped delay with a random extra and counts each request for one.
 */
#include "game/services/RetryBackoff.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"

RetryBackoff::RetryBackoff(float baseDelaySeconds, float maxDelaySeconds, float jitterPercent,
                           std::function<float()> unitRandom)
    : baseDelay(baseDelaySeconds), maxDelay(maxDelaySeconds), jitterPct(jitterPercent),
      unitRandom_(std::move(unitRandom)) {}

float RetryBackoff::NextDelay() {
    // The exponent is capped before the power, so a long run of failures cannot overflow.
    int n = std::clamp(retry, 0, 60);
    // With base 10, cap 300 and jitter 0.2, retry 4 gives 160 s and retry 5 gives 320, cut to 300.
    // The extra comes after the cap, so the wait can reach 360 s.
    double d = std::min(static_cast<double>(baseDelay) * std::ldexp(1.0, n), static_cast<double>(maxDelay));
    if (retry < 1 << 30) ++retry;
    float u = unitRandom_ ? unitRandom_() : eng::Random::Global().value();
    u = std::clamp(u, 0.0f, 1.0f);
    return static_cast<float>(d + u * jitterPct * d);
}
