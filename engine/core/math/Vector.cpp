/*
 * Holds the vector operations too long for the headers: stepping, clamping, angles, spherical
 * blending and damped springs. Both SmoothDamp versions forward to one template, which keeps its
 * state in the caller's velocity, so the same variable must be passed back on each step. Angles
 * come from atan2 of the cross and dot products, so inputs need not be unit length.
 */
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace eng {
namespace {

// Shared by the 2D and 3D springs: the vector form of Mathf::SmoothDamp.
template <typename V>
V SmoothDampVector(const V& current, V target, V& velocity, float smoothTime, float maxSpeed, float deltaTime) {
    // Zero, negative and NaN steps leave both position and velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    V change = current - target;
    V originalTarget = target;
    // Limiting the gap limits the approach speed. The target is then moved to match, which is why
    // the real one is kept for the overshoot test.
    change = V::ClampMagnitude(change, maxSpeed * smoothTime);
    target = current - change;
    V temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    V output = target + (change + temp) * decay;
    // Never carry past the target.
    if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        // Clearing the velocity stops the next step from carrying on through the target.
        velocity = V{};
    }
    return output;
}

}  // namespace

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
    Vector2 d = target - current;
    float dist = d.magnitude();
    // The zero test prevents 0 / 0 below. A negative step skips the arrival check and moves away
    // from the target.
    if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
    return current + d / dist * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
    float sqr = v.sqrMagnitude();
    // Comparing squares saves the root when nothing is clamped. For (3, 4) and a limit of 2 the
    // factor is 0.4, giving (1.2, 1.6).
    if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
    return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
    float cross = from.x * to.y - from.y * to.x;
    return std::atan2(Mathf::Abs(cross), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float dist = d.magnitude();
    if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
    return current + d / dist * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
    return v;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = onNormal.sqrMagnitude();
    if (sqr < 1e-15f) return zero;
    // Dividing by the squared length makes up for an onNormal that is not unit length.
    return onNormal * (Dot(v, onNormal) / sqr);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    // atan2 keeps small angles accurate where acos of the dot product would not.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float ma = a.magnitude(), mb = b.magnitude();
    // A vector this short has no reliable direction to turn, so the blend is linear.
    if (ma < 1e-6f || mb < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 da = a / ma, db = b / mb;
    // Length and direction are blended apart: from length 1 to 3, t = 0.5 gives 2 whatever the
    // angle.
    float length = ma + (mb - ma) * t;
    Vector3 axis = Cross(da, db);
    float sinTheta = axis.magnitude();
    float cosTheta = Dot(da, db);
    if (sinTheta < 1e-6f) {
        if (cosTheta > 0.0f) return LerpUnclamped(da, db, t).normalized() * length;
        // Opposite directions: any perpendicular axis is as short as another.
        axis = Cross(da, Mathf::Abs(da.x) < 0.9f ? right : up);
        // With cosTheta near -1, a zero sine makes atan2 return exactly pi, a full half turn
        // scaled by t.
        sinTheta = 0.0f;
    }
    axis = axis.normalized();
    float phi = std::atan2(sinTheta, cosTheta) * t;
    // Rotates da about the axis by phi; the axis is perpendicular to da, so no term along the axis
    // is needed.
    Vector3 dir = da * std::cos(phi) + Cross(axis, da) * std::sin(phi);
    return dir * length;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace eng
