#pragma once
// Wait before the next attempt after a failed ad or consent request: exponential growth, a cap,
// and a random extra share so that many clients do not retry in step.
#include <functional>

class RetryBackoff {
public:
    /// `unitRandom` returns a value in [0, 1]; the engine's global random source when empty.
    RetryBackoff(float baseDelaySeconds, float maxDelaySeconds, float jitterPercent,
                 std::function<float()> unitRandom = {});

    /// min(base * 2^retry, max) plus up to jitterPct of that; counts one more retry.
    float NextDelay();
    void Reset() { retry = 0; }

    int retry = 0;          ///< failed attempts since the last reset
    float baseDelay;        ///< first delay, seconds
    float maxDelay;         ///< cap of the exponential part, seconds
    float jitterPct;        ///< largest random extra as a fraction of the capped delay

private:
    std::function<float()> unitRandom_;
};
