/*
 * Advances a 64-bit state one step per raw draw and shapes those draws into ranges, points and
 * rotations. Each result uses up draws from the same sequence, so adding, removing or reordering
 * calls changes what follows. The global source is an ordinary instance that is overwritten in
 * place when reseeded.
 */
#include "engine/core/math/Random.h"

#include <cmath>

#include "engine/core/StaticReset.h"

namespace eng {
namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;  // any odd constant: one fixed stream
constexpr double kTwoPi = 6.28318530717958647692;
}  // namespace

Random::Random(uint32_t seed) {
    // state_ starts at 0, so this step sets it to kIncrement; the step after adding the seed mixes
    // the seed in before the first visible draw.
    NextUInt();
    state_ += seed;
    NextUInt();
}

uint32_t Random::NextUInt() {
    uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the old state. The mask turns a left shift of 32,
    // undefined when rot is 0, into a shift of 0.
    return (shifted >> rot) | (shifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow int.
    auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    // Reject the few lowest draws that would favour small results.
    uint32_t threshold = (0u - span) % span;
    uint32_t r;
    // For span 10 the threshold is 2^32 mod 10 = 6; dropping draws 0..5 leaves a multiple of 10,
    // so each remainder is equally likely.
    do r = NextUInt();
    while (r < threshold);
    return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() { return static_cast<float>((NextUInt() >> 8) / 16777215.0); }

float Random::Range(float min, float max) {
    double v = (NextUInt() >> 8) / 16777215.0;
    auto r = static_cast<float>(min + (static_cast<double>(max) - min) * v);
    float lo = min < max ? min : max, hi = min < max ? max : min;
    // Rounding to float could step past an end, and clamping needs the bounds in ascending order.
    return Mathf::Clamp(r, lo, hi);
}

Vector3 Random::onUnitSphere() {
    double z = Range(-1.0f, 1.0f);
    double phi = value() * kTwoPi;
    double r = std::sqrt(std::fmax(0.0, 1.0 - z * z));
    return {static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)), static_cast<float>(z)};
}

Vector3 Random::insideUnitSphere() {
    Vector3 dir = onUnitSphere();
    // Volume grows with the cube of the radius, so without the cube root points would crowd the
    // centre.
    return dir * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
    double phi = value() * kTwoPi;
    // Area grows with the squared radius: a draw of 0.25 maps to radius 0.5, which encloses a
    // quarter of the disc.
    double r = std::sqrt(static_cast<double>(value()));
    return {static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi))};
}

Quaternion Random::rotation() {
    // Shoemake's uniform rotation from three uniform draws.
    double u1 = value(), u2 = value() * kTwoPi, u3 = value() * kTwoPi;
    double a = std::sqrt(1.0 - u1), b = std::sqrt(u1);
    return Quaternion(static_cast<float>(a * std::sin(u2)), static_cast<float>(a * std::cos(u2)),
                      static_cast<float>(b * std::sin(u3)), static_cast<float>(b * std::cos(u3)))
        .normalized();
}

Random& Random::Global() {
    static Random global(DefaultSeed);
    // Registers once, on first use. The reset assigns to the same object, so references from
    // Global() stay valid.
    static const bool registered = StaticReset::Register([] { global = Random(DefaultSeed); });
    (void)registered;
    return global;
}

void Random::InitState(uint32_t seed) { Global() = Random(seed); }

}  // namespace eng
