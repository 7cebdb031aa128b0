/*
 * Out-of-line scalar helpers: rounding with saturating integer conversion, angle stepping, spring
 * smoothing, gradient noise and field-of-view conversion. The integer conversions round in double
 * first and then pass through one saturating cast. The angle variants turn the target into a
 * shortest-way difference and hand over to the plain versions. The noise hashes lattice corners
 * through the permutation table and blends their gradients. Nothing is kept between calls; the
 * smoothing velocity lives with the caller.
 */
#include "engine/core/math/Mathf.h"

#include <climits>

namespace eng {
namespace {

// Float-to-int casts outside the int range are undefined; saturate instead.
int SaturatingInt(double v) {
    // NaN fails both range comparisons below, so it has to be caught before the cast.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Works from the floor, so negatives follow the same rule: -2.5 has floor -3 and difference 0.5,
// and since -3 is odd the result is -2.
double RoundHalfEven(double v) {
    double f = std::floor(v);
    double diff = v - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// Ken Perlin's reference permutation of 0..255.
constexpr uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Lattice cell modulo 256, also for negative and very large cells.
inline int LatticeIndex(double cell) {
    // fmod keeps the sign of its input, so cell -1 gives -1 and is shifted to 255.
    double m = std::fmod(cell, 256.0);
    if (m < 0.0) m += 256.0;
    return static_cast<int>(m) & 255;
}

inline int Perm(int i) { return kPermutation[i & 255]; }
// Quintic ease whose first and second derivatives vanish at 0 and 1, which keeps the noise smooth
// across cell borders.
inline double Fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
inline double LerpD(double a, double b, double t) { return a + (b - a) * t; }

// Eight gradient directions: the diagonals and the axes.
inline double Grad(int hash, double x, double y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float Mathf::Round(float v) { return static_cast<float>(RoundHalfEven(v)); }
int Mathf::RoundToInt(float v) { return SaturatingInt(RoundHalfEven(v)); }
int Mathf::FloorToInt(float v) { return SaturatingInt(std::floor(static_cast<double>(v))); }
int Mathf::CeilToInt(float v) { return SaturatingInt(std::ceil(static_cast<double>(v))); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Within reach, the target is returned as given, not as current + delta. From 350 to 10 the
    // delta is 20: a step of 30 returns 10, a step of 5 returns 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Written as a negation so that a NaN deltaTime also leaves value and velocity alone.
    if (!(deltaTime > 0.0f)) return current;
    // Keeps the division below away from zero.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance is what caps the speed; the spring then aims at a nearer, temporary
    // target.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // The polynomial decay can carry a fast start past the target: stop there instead.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // Moves the target to within half a turn of current, so the result may leave 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::PerlinNoise(float xf, float yf) {
    // Infinity minus its own floor would be NaN.
    if (!std::isfinite(xf) || !std::isfinite(yf)) return 0.5f;
    double x = xf, y = yf;
    double fx = std::floor(x), fy = std::floor(y);
    int xi = LatticeIndex(fx), yi = LatticeIndex(fy);
    x -= fx;
    y -= fy;
    double u = Fade(x), v = Fade(y);
    // Each corner hashes x first, then adds y. Perm masks its index, so cell 255 joins up with
    // cell 0 and the pattern repeats every 256 units.
    int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    double n = LerpD(LerpD(Grad(aa, x, y), Grad(ba, x - 1.0, y), u),
                     LerpD(Grad(ab, x, y - 1.0), Grad(bb, x - 1.0, y - 1.0), u), v);
    return Clamp01(static_cast<float>((n + 1.0) * 0.5));
}

float Mathf::HorizontalToVerticalFieldOfView(float horizontalDeg, float aspect) {
    // The aspect scales the tangent of the half angle, not the angle: 90 degrees at aspect 2 gives
    // 2 * atan(0.5), about 53.13.
    return 2.0f * std::atan(std::tan(horizontalDeg * 0.5f * Deg2Rad) / aspect) * Rad2Deg;
}

float Mathf::VerticalToHorizontalFieldOfView(float verticalDeg, float aspect) {
    return 2.0f * std::atan(std::tan(verticalDeg * 0.5f * Deg2Rad) * aspect) * Rad2Deg;
}

}  // namespace eng
