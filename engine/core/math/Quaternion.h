#pragma once
// Unit quaternion rotations in the engine's left-handed space (X right, Y up, Z forward).
// A positive angle turns clockwise as seen from the tip of the axis looking back at the origin:
// +90 about up turns forward into right. Euler angles are degrees applied Z, then X, then Y
// (Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
// `a * b` applies b first, then a. A default-constructed quaternion is the identity.
// `==` is exact; use Approximately to compare rotations.
#include "engine/core/math/Vector3.h"

namespace eng {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static const Quaternion identity;
    /// Returns a copy, so that the constant reads as Quaternion::identity or Quaternion::identity().
    constexpr Quaternion operator()() const { return *this; }

    /// Components by index (x, y, z, w); an index past the end reads w.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr bool operator==(const Quaternion& o) const = default;

    /// Composition: (a * b) * v == a * (b * v).
    constexpr Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
    /// Rotates a vector.
    constexpr Vector3 operator*(const Vector3& v) const {
        Vector3 u{x, y, z};
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }

    /// Rotation angles in degrees, each in 0..360 (x is in 0..90 or 270..360).
    Vector3 eulerAngles() const;
    /// Unit length copy; the identity when the length is (near) zero.
    Quaternion normalized() const;
    void Normalize() { *this = normalized(); }
    static Quaternion Normalize(const Quaternion& q) { return q.normalized(); }
    /// Angle in degrees (0..360) and unit axis of the rotation; axis right for the identity.
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    /// Rotation of angleDeg about axis (need not be unit); the identity for a zero axis.
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    /// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
    /// The identity for a zero forward; when forward is parallel to up, the shortest turn from forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up);
    /// Shortest rotation turning the direction `from` into `to`; the identity if either is zero.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Inverse rotation (works for non-unit quaternions too).
    static Quaternion Inverse(const Quaternion& q);
    /// Angle in degrees (0..180) of the rotation between a and b.
    static float Angle(const Quaternion& a, const Quaternion& b);
    /// True when a and b rotate alike within maxDegrees (q and -q are the same rotation).
    static bool Approximately(const Quaternion& a, const Quaternion& b, float maxDegrees = 1e-3f) {
        return Angle(a, b) <= maxDegrees;
    }

    /// Normalised linear blend along the shorter way; t is clamped.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Spherical interpolation along the shorter way; t is clamped.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Turns from toward to by at most maxDegreesDelta, without passing it.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace eng
