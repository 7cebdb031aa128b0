/*
 * Does float arithmetic on four components held by value, counting w like the other three in
 * lengths, dot products and comparisons. The binary operators are the base: distance,
 * interpolation and stepping are built from them, and the compound assignments reuse them. No
 * length or other derived value is stored, so the fields can be written directly at any time.
 * Conversions to and from the smaller vectors are free functions at the end, so a change of
 * dimension has to be spelled out by the caller.
 */
#pragma once
// 4D vector (homogeneous points, matrix columns, shader parameters).
// `==` is exact; use Approximately for game-style comparisons.
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Vector3.h"

namespace eng {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Leaves w at 0, so a point that must pick up a matrix translation needs the four-argument
    // form with w = 1.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}

    // Only declared here because the type is incomplete until its closing brace; the inline
    // constexpr definitions follow the struct.
    static const Vector4 zero, one, positiveInfinity, negativeInfinity;
    /// Returns a copy, so that the constants can also be called like functions.
    constexpr Vector4 operator()() const { return *this; }

    /// Components by index; an index past the end reads the last component.
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    // A negative index also lands on w, since only 0, 1 and 2 are tested.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(const Vector4& o) { return *this = *this + o; }
    constexpr Vector4& operator-=(const Vector4& o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float s) { return *this = *this * s; }
    constexpr Vector4& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector4& o) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector, or zero when the length is below 1e-5.
    Vector4 normalized() const {
        float m = magnitude();
        // A NaN length fails the test too and gives zero. Example: (0, 3, 0, 4) has length 5 and
        // becomes (0, 0.6, 0, 0.8).
        return m > 1e-5f ? *this / m : Vector4{};
    }
    void Normalize() { *this = normalized(); }
    static Vector4 Normalize(const Vector4& v) { return v.normalized(); }

    /// True when the two are closer than tolerance (default 1e-5).
    static bool Approximately(const Vector4& a, const Vector4& b, float tolerance = 1e-5f) {
        // Comparing squares avoids the root. The test is strict, so a tolerance of 0 gives false
        // even for equal vectors.
        return (a - b).sqrMagnitude() < tolerance * tolerance;
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static constexpr Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static constexpr Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // A t outside 0..1 extrapolates: from 0 to 10 with t = 1.5 gives 15.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        Vector4 d = target - current;
        float dist = d.magnitude();
        // The zero test prevents 0 / 0 below. With the target 10 away, a delta of 3 moves 3, 12
        // returns the target exactly, and -2 moves 2 away from it.
        if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
        return current + d / dist * maxDistanceDelta;
    }
    static Vector4 Project(const Vector4& a, const Vector4& onNormal) {
        // Dividing by the squared length lets onNormal have any length: (3, 4, 0, 0) onto (2, 0,
        // 0, 0) is 6 / 4 = 1.5 times onNormal, or (3, 0, 0, 0).
        float sqr = onNormal.sqrMagnitude();
        return sqr < 1e-15f ? Vector4{} : onNormal * (Dot(a, onNormal) / sqr);
    }
};

constexpr Vector4 operator*(float s, const Vector4& v) { return v * s; }

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};
// Equal to itself under `==`, but Approximately gives false because infinity minus infinity is
// NaN.
inline constexpr Vector4 Vector4::positiveInfinity{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
inline constexpr Vector4 Vector4::negativeInfinity{Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                                                   Mathf::NegativeInfinity, Mathf::NegativeInfinity};

/// Explicit conversions; a point is ToVector4(p, 1), a direction ToVector4(d, 0).
constexpr Vector4 ToVector4(const Vector3& v, float w = 0.0f) { return {v.x, v.y, v.z, w}; }
constexpr Vector4 ToVector4(Vector2 v, float z = 0.0f, float w = 0.0f) { return {v.x, v.y, z, w}; }
// Drops w without dividing by it.
constexpr Vector3 ToVector3(const Vector4& v) { return {v.x, v.y, v.z}; }
constexpr Vector2 ToVector2(const Vector4& v) { return {v.x, v.y}; }

}  // namespace eng
