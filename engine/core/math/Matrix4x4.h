#pragma once
// 4x4 matrix, column-major (m[column * 4 + row], the layout OpenGL uploads as is), acting on
// column vectors: M * v, and A * B applies B first.
// Camera convention: view space is the camera's own local space (looking along +Z, Y up) and
// the view matrix is the inverse of the camera's placement (e.g. LookAt(...).inverse()).
// Perspective and Ortho map that space to OpenGL clip space: visible depth near..far becomes
// NDC z -1..1, clip w = view z.
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"

namespace eng {

struct Matrix4x4 {
    float m[16] = {};

    /// The zero matrix.
    constexpr Matrix4x4() = default;
    /// From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static const Matrix4x4 identity, zero;
    /// Returns a copy, so that the constants can also be called like functions.
    constexpr Matrix4x4 operator()() const { return *this; }

    /// Element at row, column (0..3 each; out-of-range indices are clamped).
    constexpr float& operator()(int row, int column) { return m[Index(column) * 4 + Index(row)]; }
    constexpr float operator()(int row, int column) const { return m[Index(column) * 4 + Index(row)]; }
    /// Element by its position in m (0..15, clamped).
    constexpr float& operator[](int i) { return m[i < 0 ? 0 : (i > 15 ? 15 : i)]; }
    constexpr float operator[](int i) const { return m[i < 0 ? 0 : (i > 15 ? 15 : i)]; }

    constexpr bool operator==(const Matrix4x4& o) const = default;
    static bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float tolerance = 1e-5f) {
        for (int i = 0; i < 16; ++i)
            if (Mathf::Abs(a.m[i] - b.m[i]) > tolerance) return false;
        return true;
    }

    constexpr Vector4 GetColumn(int i) const {
        int c = Index(i) * 4;
        return {m[c], m[c + 1], m[c + 2], m[c + 3]};
    }
    constexpr void SetColumn(int i, const Vector4& v) {
        int c = Index(i) * 4;
        m[c] = v.x; m[c + 1] = v.y; m[c + 2] = v.z; m[c + 3] = v.w;
    }
    constexpr Vector4 GetRow(int i) const {
        int r = Index(i);
        return {m[r], m[4 + r], m[8 + r], m[12 + r]};
    }
    constexpr void SetRow(int i, const Vector4& v) {
        int r = Index(i);
        m[r] = v.x; m[4 + r] = v.y; m[8 + r] = v.z; m[12 + r] = v.w;
    }
    /// The translation part.
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    Matrix4x4 operator*(const Matrix4x4& b) const;
    constexpr Vector4 operator*(const Vector4& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }
    /// Full projective transform of a point, divided by w (left undivided when w is 0).
    Vector3 MultiplyPoint(const Vector3& p) const;
    /// Affine transform of a point (the bottom row is taken as 0 0 0 1).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    /// Direction transform: the upper 3x3 only.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    /// Inverse; the zero matrix when this one is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;

    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    /// Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    /// Perspective projection; fovDeg is the vertical field of view, aspect is width / height.
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    /// Placement of a camera (or object) at `from` facing `to`: TRS(from, LookRotation(to - from, up), one).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::up);

private:
    static constexpr int Index(int i) { return i < 0 ? 0 : (i > 3 ? 3 : i); }
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0}, Vector4{0, 0, 1, 0},
                                              Vector4{0, 0, 0, 1}};

}  // namespace eng
