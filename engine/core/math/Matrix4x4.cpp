/*
 * Matrix products, inversion and the builders for placements and projections. Builders write
 * straight into the column-major array and rely on a new matrix being all zero, so they set only
 * the other elements. Rotate and LookAt both go through TRS, which keeps the quaternion conversion
 * in one place. The inverse and the determinant share one cofactor computation, done in double and
 * narrowed to float at the end.
 */
#include "engine/core/math/Matrix4x4.h"

#include <cmath>

namespace eng {

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            // Row of this matrix times column of b; r is separate storage, so multiplying a matrix
            // by itself works.
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector4 v = *this * Vector4(p.x, p.y, p.z, 1.0f);
    // Only an exact zero is skipped; a tiny w still divides and gives very large coordinates.
    if (v.w == 0.0f) return {v.x, v.y, v.z};
    return {v.x / v.w, v.y / v.w, v.z / v.w};
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[row * 4 + c] = m[c * 4 + row];
    return r;
}

namespace {

// Cofactors of the 4x4 from its 2x2 sub-determinants, in double (the same terms serve the inverse
// and the determinant).
struct Cofactors {
    // Holds the adjugate, not yet divided by det.
    double inv[16];
    double det;
};

Cofactors ComputeCofactors(const float* f) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = f[i];
    // a[c * 4 + r]; write A(r, c) for readability.
    auto A = [&](int r, int c) { return a[c * 4 + r]; };
    // s0..s5 are the 2x2 determinants of the top two rows and c0..c5 those of the bottom two, both
    // for column pairs 01, 02, 03, 12, 13, 23.
    double s0 = A(0, 0) * A(1, 1) - A(1, 0) * A(0, 1);
    double s1 = A(0, 0) * A(1, 2) - A(1, 0) * A(0, 2);
    double s2 = A(0, 0) * A(1, 3) - A(1, 0) * A(0, 3);
    double s3 = A(0, 1) * A(1, 2) - A(1, 1) * A(0, 2);
    double s4 = A(0, 1) * A(1, 3) - A(1, 1) * A(0, 3);
    double s5 = A(0, 2) * A(1, 3) - A(1, 2) * A(0, 3);
    double c5 = A(2, 2) * A(3, 3) - A(3, 2) * A(2, 3);
    double c4 = A(2, 1) * A(3, 3) - A(3, 1) * A(2, 3);
    double c3 = A(2, 1) * A(3, 2) - A(3, 1) * A(2, 2);
    double c2 = A(2, 0) * A(3, 3) - A(3, 0) * A(2, 3);
    double c1 = A(2, 0) * A(3, 2) - A(3, 0) * A(2, 2);
    double c0 = A(2, 0) * A(3, 1) - A(3, 0) * A(2, 1);
    Cofactors out{};
    // Laplace expansion: each s is paired with the c of the two remaining columns, so the indices
    // add up to 5.
    out.det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Adjugate, stored column-major as B(r, c) = inv[c * 4 + r].
    auto B = [&](int r, int c, double v) { out.inv[c * 4 + r] = v; };
    // Signs and the transposition are already worked in, so B / det is the inverse as it stands.
    B(0, 0, A(1, 1) * c5 - A(1, 2) * c4 + A(1, 3) * c3);
    B(0, 1, -A(0, 1) * c5 + A(0, 2) * c4 - A(0, 3) * c3);
    B(0, 2, A(3, 1) * s5 - A(3, 2) * s4 + A(3, 3) * s3);
    B(0, 3, -A(2, 1) * s5 + A(2, 2) * s4 - A(2, 3) * s3);
    B(1, 0, -A(1, 0) * c5 + A(1, 2) * c2 - A(1, 3) * c1);
    B(1, 1, A(0, 0) * c5 - A(0, 2) * c2 + A(0, 3) * c1);
    B(1, 2, -A(3, 0) * s5 + A(3, 2) * s2 - A(3, 3) * s1);
    B(1, 3, A(2, 0) * s5 - A(2, 2) * s2 + A(2, 3) * s1);
    B(2, 0, A(1, 0) * c4 - A(1, 1) * c2 + A(1, 3) * c0);
    B(2, 1, -A(0, 0) * c4 + A(0, 1) * c2 - A(0, 3) * c0);
    B(2, 2, A(3, 0) * s4 - A(3, 1) * s2 + A(3, 3) * s0);
    B(2, 3, -A(2, 0) * s4 + A(2, 1) * s2 - A(2, 3) * s0);
    B(3, 0, -A(1, 0) * c3 + A(1, 1) * c1 - A(1, 2) * c0);
    B(3, 1, A(0, 0) * c3 - A(0, 1) * c1 + A(0, 2) * c0);
    B(3, 2, -A(3, 0) * s3 + A(3, 1) * s1 - A(3, 2) * s0);
    B(3, 3, A(2, 0) * s3 - A(2, 1) * s1 + A(2, 2) * s0);
    return out;
}

}  // namespace

float Matrix4x4::determinant() const { return static_cast<float>(ComputeCofactors(m).det); }

Matrix4x4 Matrix4x4::inverse() const {
    Cofactors cf = ComputeCofactors(m);
    // NaN is not equal to 0, so the finite check is needed to catch it too. A nearly singular
    // matrix passes and yields large elements.
    if (cf.det == 0.0 || !std::isfinite(cf.det)) return zero;
    Matrix4x4 r;
    double invDet = 1.0 / cf.det;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(cf.inv[i] * invDet);
    return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    Matrix4x4 r = identity;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& p, const Quaternion& rotation, const Vector3& s) {
    // The terms below give a pure rotation only for a unit quaternion; any other length would add
    // scaling.
    Quaternion q = rotation.normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Each column is a rotated axis times its own scale factor, which is rotation * scale without
    // a matrix product.
    r.m[0] = (1.0f - 2.0f * (yy + zz)) * s.x;
    r.m[1] = 2.0f * (xy + wz) * s.x;
    r.m[2] = 2.0f * (xz - wy) * s.x;
    r.m[4] = 2.0f * (xy - wz) * s.y;
    r.m[5] = (1.0f - 2.0f * (xx + zz)) * s.y;
    r.m[6] = 2.0f * (yz + wx) * s.y;
    r.m[8] = 2.0f * (xz + wy) * s.z;
    r.m[9] = 2.0f * (yz - wx) * s.z;
    r.m[10] = (1.0f - 2.0f * (xx + yy)) * s.z;
    r.m[12] = p.x;
    r.m[13] = p.y;
    r.m[14] = p.z;
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
    // Cotangent of half the vertical angle: a point at the top edge of the view lands on NDC y =
    // 1.
    float f = 1.0f / std::tan(fovDeg * 0.5f * Mathf::Deg2Rad);
    float depth = zFar - zNear;
    Matrix4x4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With near 1 and far 3 this is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3
    // / 3 = 1. Equal planes would divide by zero.
    r.m[10] = (zFar + zNear) / depth;
    // Copies view z into clip w; m[15] must stay 0 for that.
    r.m[11] = 1.0f;
    r.m[14] = -2.0f * zFar * zNear / depth;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = 2.0f / (zFar - zNear);
    // Recentres the range after scaling: left 0 and right 10 give scale 0.2 and offset -1, so 0
    // maps to -1 and 10 to 1.
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(zFar + zNear) / (zFar - zNear);
    // w stays 1, so there is no perspective divide.
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

}  // namespace eng
