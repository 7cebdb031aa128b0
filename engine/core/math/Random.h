#pragma once
// Seedable pseudo-random source (PCG32): the same seed gives the same sequence on every machine.
// Random::Global() is the process-wide source; it restarts from DefaultSeed on every static reset,
// so tests and headless runs repeat exactly. Main thread only.
#include <cstdint>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace eng {

class Random {
public:
    static constexpr uint32_t DefaultSeed = 0x5EED1234u;

    explicit Random(uint32_t seed);

    /// Next raw 32 bits.
    uint32_t NextUInt();
    /// Integer in [min, max); min when max <= min.
    int Range(int min, int max);
    /// Float in [min, max], both ends included (either order).
    float Range(float min, float max);
    /// Float in [0, 1], both ends included.
    float value();
    /// Uniform point in the ball of radius 1.
    Vector3 insideUnitSphere();
    /// Uniform point in the disc of radius 1.
    Vector2 insideUnitCircle();
    /// Uniform point on the sphere of radius 1.
    Vector3 onUnitSphere();
    /// Uniformly distributed rotation.
    Quaternion rotation();

    /// The process-wide source.
    static Random& Global();
    /// Restarts the process-wide source from seed.
    static void InitState(uint32_t seed);

private:
    uint64_t state_ = 0;
};

}  // namespace eng
