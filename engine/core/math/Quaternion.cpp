/*
 * Builds, converts, compares and blends rotations held as quaternions. These store half angles, so
 * degrees are halved on the way in and doubled on the way out. LookRotation passes its three axes
 * through FromMatrix, or falls back to FromToRotation when up gives no usable right axis.
 * RotateTowards measures with Angle and then blends with SlerpUnclamped, which hands nearly equal
 * rotations to LerpUnclamped. Inputs too short to give a direction produce the identity or zero
 * angles.
 */
#include "engine/core/math/Quaternion.h"

#include <cmath>

namespace eng {
namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// fmod keeps the sign of its input, so negative results are lifted by one turn: -450 becomes -90,
// then 270.
float WrapDegrees360(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg < 0.0) deg += 360.0;
    float f = static_cast<float>(deg);
    // A hair below zero rounds up to 360; -0 reads as 0.
    return (f >= 360.0f || f == 0.0f) ? 0.0f : f;
}

// Rotation matrix (row, column) to quaternion, choosing the best-conditioned branch.
Quaternion FromMatrix(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                      double m22) {
    double x, y, z, w;
    // For a rotation matrix the trace is 4w² - 1, so a positive trace means |w| > 0.5 and s = 4w
    // is above 2. Otherwise the largest of x, y and z is at least 0.5, and the branch for it again
    // divides by a large s.
    double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    return Quaternion(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w))
        .normalized();
}

// Half turn about some axis perpendicular to the unit direction d.
Quaternion HalfTurnAbout(const Vector3& d) {
    // Crossing with right fails when d lies along it, so up takes over once |d.x| reaches 0.9; a
    // unit d then has |d.y| below 0.44 and cannot be near up.
    Vector3 axis = Vector3::Cross(d, Mathf::Abs(d.x) < 0.9f ? Vector3::right : Vector3::up).normalized();
    // A half turn has a half angle of 90 degrees, so w is cos 90 = 0 and the axis is scaled by sin
    // 90 = 1.
    return {axis.x, axis.y, axis.z, 0.0f};
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    double hx = xDeg * 0.5 * kDeg2Rad, hy = yDeg * 0.5 * kDeg2Rad, hz = zDeg * 0.5 * kDeg2Rad;
    double sx = std::sin(hx), cx = std::cos(hx);
    double sy = std::sin(hy), cy = std::cos(hy);
    double sz = std::sin(hz), cz = std::cos(hz);
    // Expanded AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-12) return Vector3::zero;
    // The matrix terms below hold for unit length only, so the scale is removed first.
    qx /= n; qy /= n; qz /= n; qw /= n;
    // The matrix of Ry * Rx * Rz has -sin(x) at (1, 2), sin(y)cos(x) / cos(y)cos(x) at (0, 2) / (2, 2)
    // and sin(z)cos(x) / cos(z)cos(x) at (1, 0) / (1, 1).
    double m12 = 2.0 * (qy * qz - qw * qx);
    double m02 = 2.0 * (qx * qz + qw * qy);
    double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    double m10 = 2.0 * (qx * qy + qw * qz);
    double m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    // This is |cos x|, never negative, which keeps ex within -90..90 degrees; wrapping then gives
    // 0..90 or 270..360.
    double cosX = std::hypot(m10, m11);
    double ex = std::atan2(-m12, cosX);
    double ey, ez;
    if (cosX > 1e-7) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Pitched straight up or down: yaw and roll turn about the same axis, so all of it goes to yaw.
        double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        double m20 = 2.0 * (qx * qz - qw * qy);
        ey = std::atan2(-m20, m00);
        ez = 0.0;
    }
    return {WrapDegrees360(ex * kRad2Deg), WrapDegrees360(ey * kRad2Deg), WrapDegrees360(ez * kRad2Deg)};
}

Quaternion Quaternion::normalized() const {
    float n = std::sqrt(Dot(*this, *this));
    // Written as a negated test so that a NaN length also gives the identity.
    if (!(n > 1e-7f)) return identity;
    return {x / n, y / n, z / n, w / n};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    Quaternion q = normalized();
    Vector3 v{q.x, q.y, q.z};
    float s = v.magnitude();
    if (s < 1e-7f) {
        angleDeg = 0.0f;
        axis = Vector3::right;
        return;
    }
    // A negative w gives an angle above 180: with s = 0.7071 and w = -0.7071, atan2 is 135 degrees
    // and the result 270.
    angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    axis = v / s;
}

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-12) return identity;
    double half = angleDeg * 0.5 * kDeg2Rad;
    // Dividing by the length here normalises the axis, so callers may pass one of another length.
    double s = std::sin(half) / len;
    return {static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
            static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero) return identity;
    // The order matters: up cross forward gives +right in this left-handed space, and swapping
    // them would mirror the basis.
    Vector3 r = Vector3::Cross(up, f);
    // A near-zero cross product means up is zero or parallel to f, so it cannot fix the roll.
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
    r = r.normalized();
    // f and r are perpendicular unit vectors, so u needs no normalising.
    Vector3 u = Vector3::Cross(f, r);
    // Columns are the rotated right, up and forward axes.
    return FromMatrix(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero || b == Vector3::zero) return identity;
    float d = Vector3::Dot(a, b);
    // For opposite directions both the cross product and 1 + d vanish, leaving no axis to
    // normalise.
    if (d < -1.0f + 1e-6f) return HalfTurnAbout(a);
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which are in the ratio
    // of the half angle's sine and cosine. At 90 degrees both are 1, and normalising gives 0.7071
    // each, a 45 degree half angle.
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    float n2 = Dot(q, q);
    if (!(n2 > 1e-14f)) return identity;
    // The conjugate over the squared length also undoes scale: a quaternion of length 2 gets an
    // inverse of length 0.5.
    return {-q.x / n2, -q.y / n2, -q.z / n2, q.w / n2};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The relative rotation's half angle from atan2 stays accurate for tiny angles.
    Quaternion r = Quaternion(-a.x, -a.y, -a.z, a.w) * b;
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // atan2 depends only on the ratio, so input lengths cancel out. Taking |w| treats q and -q
    // alike and keeps the result within 0..180.
    return 2.0f * std::atan2(s, Mathf::Abs(r.w)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // b and -b are the same rotation; flipping b when the dot product is negative blends along the
    // shorter arc.
    float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    float u = 1.0f - t, v = t * sign;
    return Quaternion(a.x * u + b.x * v, a.y * u + b.y * v, a.z * u + b.z * v, a.w * u + b.w * v).normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& qa, const Quaternion& qb, float t) {
    Quaternion a = qa.normalized(), b = qb.normalized();
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = Quaternion(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    // Near theta = 0 the weights below would divide by a vanishing sine, while a straight blend is
    // almost identical.
    if (d > 0.9995f) return LerpUnclamped(a, b, t);
    float theta = std::acos(Mathf::Min(d, 1.0f));
    float sinTheta = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb).normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // The zero test prevents a division by zero below. A negative maxDegreesDelta gets past this
    // line and turns away from the target.
    if (angle == 0.0f || maxDegreesDelta >= angle) return to;
    // With 90 degrees between them and a limit of 30, t is 1/3.
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace eng
