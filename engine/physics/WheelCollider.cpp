#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_COMPONENT(WheelCollider, Collider);

namespace {
constexpr float kMinSlipSpeed = 1.0f;  // m/s; below it slips are measured against this speed
constexpr float kPi = 3.14159265358979f;
constexpr float kMinGroundCos = 0.1f;  // ground faces steeper than about 84 degrees to the wheel's up do not count
constexpr float kHoldSpeed = 0.5f;     // m/s; a locked tyre sliding slower than this takes hold
constexpr float kHoldBias = 0.2f;      // share of the drift from the held point taken back per step
constexpr float kHoldSlack = 0.05f;    // m; a held point left further behind (a teleport) starts afresh

// Velocity at `pt` per unit impulse along `dir` at `at`: the body's linear and turning response,
// with its frozen axes taken out on both sides the way the solver sees them.
btVector3 Response(const btRigidBody* b, const btVector3& at, const btVector3& pt, const btVector3& dir) {
    const btVector3& f = b->getAngularFactor();
    btMatrix3x3 frozen(f.x(), 0, 0, 0, f.y(), 0, 0, 0, f.z());
    btVector3 c = b->getCenterOfMassPosition();
    btVector3 turn = frozen * (b->getInvInertiaTensorWorld() * (frozen * (at - c).cross(dir)));
    return dir * b->getLinearFactor() * b->getInvMass() + turn.cross(pt - c);
}
}  // namespace

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::abs(slip);
    float v;
    float exS = std::max(extremumSlip, 1e-4f);
    float asS = std::max(asymptoteSlip, exS + 1e-4f);
    if (s <= exS) {
        float t = s / exS;
        v = extremumValue * t * (2 - t);  // rises with slope, flat at the extremum
    } else if (s < asS) {
        float t = (s - exS) / (asS - exS);
        v = extremumValue + (asymptoteValue - extremumValue) * t * t * (3 - 2 * t);
    } else {
        v = asymptoteValue;
    }
    v *= stiffness;
    return slip < 0 ? -v : v;
}

float WheelFrictionCurve::Slope(float slip) const {
    float s = std::abs(slip);
    float exS = std::max(extremumSlip, 1e-4f);
    float asS = std::max(asymptoteSlip, exS + 1e-4f);
    float d;
    if (s <= exS) d = extremumValue * (2 - 2 * s / exS) / exS;
    else if (s < asS) {
        float t = (s - exS) / (asS - exS);
        d = (asymptoteValue - extremumValue) * 6 * t * (1 - t) / (asS - exS);
    } else d = 0;
    return d * stiffness;
}

void WheelCollider::Describe(TypeBuilder<WheelCollider>& t) {
    t.Field("radius", &WheelCollider::radius)
        .Field("mass", &WheelCollider::mass)
        .Field("suspensionDistance", &WheelCollider::suspensionDistance)
        .Field("suspensionSpring", &WheelCollider::suspensionSpring)
        .Field("forceAppPointDistance", &WheelCollider::forceAppPointDistance)
        .Field("wheelDampingRate", &WheelCollider::wheelDampingRate)
        .Field("forwardFriction", &WheelCollider::forwardFriction)
        .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
        .Field("motorTorque", &WheelCollider::motorTorque)
        .Field("brakeTorque", &WheelCollider::brakeTorque)
        .Field("steerAngle", &WheelCollider::steerAngle)
        .Field("suspensionAlongGroundNormal", &WheelCollider::suspensionAlongGroundNormal);
    t.Property<int>("groundMask", [](const WheelCollider& w) { return w.groundMask.value; },
                    [](WheelCollider& w, const int& v) { w.groundMask.value = v; });
}

void WheelCollider::OnEnable() { Collider::OnEnable(); }

void WheelCollider::OnDisable() {
    grounded_ = false;
    held_ = false;
    hit_ = WheelHit{};
    compression_ = 0;
    prevLength_ = -1;
    Collider::OnDisable();
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    if (!std::isfinite(speedThreshold) || stepsBelow < 1 || stepsAbove < 1) {
        LogOnce("WheelCollider '" + gameObject()->name() + "': sub-steps must be >= 1 and the threshold finite; ignored");
        return;
    }
    subThreshold_ = speedThreshold;
    subBelow_ = std::min(stepsBelow, 100);
    subAbove_ = std::min(stepsAbove, 100);
}

float WheelCollider::rpm() const { return omega_ * 60.0f / (2 * kPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vector3& pos, Quaternion& rot) const {
    Transform* t = transform();
    Vector3 up = t->up();
    float len = grounded_ ? length_ : std::max(0.0f, suspensionDistance);
    pos = t->TransformPoint(center) - up * len;
    rot = t->rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up) * Quaternion::AngleAxis(spin_, Vector3::right);
}

bool WheelCollider::Valid() {
    // Checked every step: the message is only built when something is wrong.
    auto bad = [&](const char* what) {
        LogOnce("WheelCollider '" + gameObject()->name() + "': " + what);
        return false;
    };
    if (!(radius > 0) || !std::isfinite(radius)) return bad("radius must be positive; wheel inactive");
    if (!(mass > 0) || !std::isfinite(mass)) return bad("mass must be positive; wheel inactive");
    if (!(suspensionDistance >= 0) || !std::isfinite(suspensionDistance))
        return bad("suspension distance must be >= 0; wheel inactive");
    for (float f : {motorTorque, brakeTorque, steerAngle, suspensionSpring.spring, suspensionSpring.damper,
                    suspensionSpring.targetPosition, forceAppPointDistance, wheelDampingRate})
        if (!std::isfinite(f)) return bad("a setting is not finite; wheel inactive");
    return true;
}

void WheelCollider::Simulate(float dt, int wheelsOnBody) {
    grounded_ = false;
    Rigidbody* rb = attachedRigidbody();
    if (!Valid() || !rb || !rb->bt()) {
        compression_ = 0;
        prevLength_ = -1;
        return;
    }
    if (brakeTorque < 0) brakeTorque = 0;
    Transform* t = transform();
    Vector3 up = t->up();
    Vector3 top = t->TransformPoint(center);
    float sd = suspensionDistance;
    sprungMass_ = rb->mass / static_cast<float>(std::max(1, wheelsOnBody));
    float inertia = 0.5f * mass * radius * radius;

    RaycastHit ray;
    bool hitGround = Physics::RaycastIgnoring(top, -up, sd + radius, groundMask.value, rb, ray);
    // A face the cast only grazes (a wall, a kerb's side) cannot carry the wheel: the suspension
    // pushes along the wheel's up, and the tyre frame on such a face is ill-defined.
    if (hitGround && Vector3::Dot(ray.normal, up) < kMinGroundCos) hitGround = false;
    float length = sd;
    Vector3 normal = up;
    if (hitGround) {
        normal = ray.normal;
        length = ray.distance - radius;
        if (suspensionAlongGroundNormal) length = Vector3::Dot(top - ray.point, normal) - radius;
        length = std::clamp(length, 0.0f, sd);
    }
    // Suspension speed from the hub's motion against the ground. A speed taken from the change of
    // length lags a step, and a damper acting on it feeds energy in: the body hopped on its wheels
    // and yawed as it did. On landing the length also jumps from full extension in one step.
    float lengthRate = 0.0f;
    if (hitGround) {
        Vector3 rel = rb->GetPointVelocity(top);
        if (Rigidbody* other = ray.rigidbody) rel -= other->GetPointVelocity(ray.point);
        // Only motion across the ground changes the length: along the wheel's up, a riding hub's
        // forward speed times a slight pitch would read as suspension travel and the damper would
        // let the body down at speed. A length measured along up changes by 1 / cos per metre.
        lengthRate = Vector3::Dot(rel, normal);
        if (!suspensionAlongGroundNormal) lengthRate /= std::max(Vector3::Dot(up, normal), kMinGroundCos);
    }
    prevLength_ = length;
    length_ = length;
    compression_ = sd > 0 ? 1.0f - length / sd : (hitGround ? 1.0f : 0.0f);

    // Tyre frame.
    Quaternion steer = t->rotation() * Quaternion::AngleAxis(steerAngle, Vector3::up);
    Vector3 fwd = Vector3::ProjectOnPlane(steer * Vector3::forward, normal);
    if (fwd.sqrMagnitude() < 1e-4f) fwd = Vector3::Cross(steer * Vector3::right, normal);
    fwd = fwd.normalized();
    Vector3 side = Vector3::Cross(normal, fwd).normalized();

    // Mass of the wheel's share of the body against what it stands on: a dynamic body under the
    // wheel feels the reaction, so every limit below uses the pair's reduced mass.
    float pairMass = sprungMass_;
    Rigidbody* other = hitGround ? ray.rigidbody : nullptr;
    if (other && (other->isKinematic || !other->bt())) other = nullptr;
    if (other) {
        float denom = other->bt()->computeImpulseDenominator(ToBt(ray.point), ToBt(normal));
        denom = std::max(denom, other->bt()->computeImpulseDenominator(ToBt(ray.point), ToBt(fwd)));
        denom = std::max(denom, other->bt()->computeImpulseDenominator(ToBt(ray.point), ToBt(side)));
        if (denom > 0 && std::isfinite(denom)) pairMass = 1.0f / (1.0f / sprungMass_ + denom);
    }
    float vF = 0, vS = 0;
    float load = 0;
    Vector3 contact = top - up * (length + radius);
    if (hitGround) {
        grounded_ = true;
        Vector3 v = rb->GetPointVelocity(ray.point);
        if (Rigidbody* other = ray.rigidbody) v -= other->GetPointVelocity(ray.point);
        vF = Vector3::Dot(v, fwd);
        vS = Vector3::Dot(v, side);
        float target = std::clamp(suspensionSpring.targetPosition, 0.0f, 1.0f) * sd;
        float k = suspensionSpring.spring, c = suspensionSpring.damper;
        if (pairMass < sprungMass_) {
            // Spring and damper between two bodies act on their reduced mass: keep the explicit
            // step stable for it (dt * sqrt(k / m) <= 1, c * dt / m <= 1), or a light body under
            // the wheel is thrown back harder every step.
            k = std::min(k, pairMass / (dt * dt));
            c = std::min(c, pairMass / dt);
        }
        float springF = k * (target - length) - c * lengthRate;
        load = std::max(0.0f, springF);
        contact = ray.point;
    }

    // Spin: motor, tyre reaction (implicit in the linear part so stiff tyres stay stable), brake, damping.
    int steps = std::abs(vF) < subThreshold_ ? subBelow_ : subAbove_;
    float h = dt / static_cast<float>(steps);
    float denom = std::max(std::abs(vF), kMinSlipSpeed);
    float fxSum = 0;
    for (int i = 0; i < steps; ++i) {
        float slip = (omega_ * radius - vF) / denom;
        float fx = hitGround ? forwardFriction.Evaluate(slip) * load : 0.0f;
        float k = hitGround ? std::max(0.0f, forwardFriction.Slope(slip)) * load * radius / denom : 0.0f;
        float torque = motorTorque - fx * radius - wheelDampingRate * omega_;
        float dOmega = h * torque / inertia / (1.0f + h * (k * radius + wheelDampingRate) / inertia);
        omega_ += dOmega;
        float brake = brakeTorque * h / inertia;
        if (std::abs(omega_) <= brake) omega_ = 0;
        else omega_ -= std::copysign(brake, omega_);
        float slipAfter = (omega_ * radius - vF) / denom;
        fxSum += hitGround ? forwardFriction.Evaluate(slipAfter) * load : 0.0f;
    }
    if (!std::isfinite(omega_)) omega_ = 0;
    spin_ = std::fmod(spin_ + omega_ * dt * 180.0f / kPi, 360.0f);

    if (!hitGround) {
        hit_ = WheelHit{};
        held_ = false;
        return;
    }
    float fx = fxSum / static_cast<float>(steps);
    float forwardSlip = (omega_ * radius - vF) / denom;
    float sideSlip = std::atan2(vS, denom);
    float fy = -sidewaysFriction.Evaluate(sideSlip) * load;
    // A step's friction never more than cancels the sliding it acts against.
    float maxFy = pairMass * std::abs(vS) / dt;
    fy = std::clamp(fy, -maxFy, maxFy);
    float maxFx = pairMass * std::abs(omega_ * radius - vF) / dt + std::abs(motorTorque) / radius;
    fx = std::clamp(fx, -maxFx, maxFx);
    Vector3 at = top - up * (length + radius) + up * forceAppPointDistance;
    // Those caps count the wheel's linear share of the mass only; a push below the centre of mass
    // also pitches the body, so a braked tyre at rest overshot every step and a parked bike crept.
    // A locked tyre at a stand holds its ground point instead.
    bool locked = brakeTorque > 0 && omega_ == 0 && !rb->isKinematic;
    if (!locked || !Hold(rb, other, ray, at, fwd, side, vF, vS, load, dt, wheelsOnBody, fx, fy)) held_ = false;

    hit_.point = contact;
    hit_.normal = normal;
    hit_.forwardDir = fwd;
    hit_.sidewaysDir = side;
    hit_.forwardSlip = forwardSlip;
    hit_.sidewaysSlip = sideSlip;
    hit_.force = load;
    hit_.collider = ray.collider;

    if (rb->isKinematic) return;
    Vector3 suspDir = suspensionAlongGroundNormal ? normal : up;
    Vector3 f = suspDir * load + fwd * fx + side * fy;
    if (IsFinite(f)) rb->AddForceAtPosition(f, at);
    // The ground's body feels the reaction.
    if (other && IsFinite(f)) other->AddForceAtPosition(-f, contact);
}

// Static friction: the force that stops the contact's slide this step and takes back part of its
// drift from the held point, solved against the mass the contact meets along and across the tyre.
// Every wheel of the body does the same at once, so each answers for its share of the body only
// and none overshoots. Beyond the grip, or the brake's hold, the tyre slides on its curve again.
bool WheelCollider::Hold(Rigidbody* rb, Rigidbody* other, const RaycastHit& ray, const Vector3& at, const Vector3& fwd,
                         const Vector3& side, float vF, float vS, float load, float dt, int wheelsOnBody, float& fx,
                         float& fy) {
    Transform* ground = ray.collider ? ray.collider->transform() : nullptr;
    if (!ground || !(load > 0)) return false;
    int groundId = ray.collider->GetInstanceID();
    if (vF * vF + vS * vS > kHoldSpeed * kHoldSpeed) return false;
    if (!held_ || heldGround_ != groundId) {
        held_ = true;
        heldGround_ = groundId;
        heldPoint_ = ground->InverseTransformPoint(ray.point);
    }
    Vector3 drift = ground->TransformPoint(heldPoint_) - ray.point;
    if (drift.sqrMagnitude() > kHoldSlack * kHoldSlack) {
        heldPoint_ = ground->InverseTransformPoint(ray.point);
        drift = Vector3::zero;
    }
    float wantF = -vF + kHoldBias * Vector3::Dot(drift, fwd) / dt;
    float wantS = -vS + kHoldBias * Vector3::Dot(drift, side) / dt;

    // k[i][j]: contact speed along axis i per unit impulse along axis j.
    const btVector3 axes[2] = {ToBt(fwd), ToBt(side)};
    const btVector3 bat = ToBt(at), bpt = ToBt(ray.point);
    const float share = static_cast<float>(std::max(1, wheelsOnBody));
    float k[2][2];
    for (int j = 0; j < 2; ++j) {
        btVector3 dv = Response(rb->bt(), bat, bpt, axes[j]) * share;
        if (other) dv += Response(other->bt(), bpt, bpt, axes[j]);
        for (int i = 0; i < 2; ++i) k[i][j] = axes[i].dot(dv);
    }
    float det = k[0][0] * k[1][1] - k[0][1] * k[1][0];
    if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;
    float holdF = (k[1][1] * wantF - k[0][1] * wantS) / det / dt;
    float holdS = (k[0][0] * wantS - k[1][0] * wantF) / det / dt;

    auto peak = [](const WheelFrictionCurve& c) { return std::max(c.extremumValue, c.asymptoteValue) * std::max(0.0f, c.stiffness); };
    float gripF = peak(forwardFriction) * load, gripS = peak(sidewaysFriction) * load;
    if (!std::isfinite(holdF) || !std::isfinite(holdS) || !(gripF > 0) || !(gripS > 0)) return false;
    if ((holdF / gripF) * (holdF / gripF) + (holdS / gripS) * (holdS / gripS) > 1) return false;
    // The brake keeps the wheel still while it carries the tyre's torque and the motor's.
    if (holdF * radius < motorTorque - brakeTorque || holdF * radius > motorTorque + brakeTorque) return false;
    fx = holdF;
    fy = holdS;
    return true;
}

}  // namespace eng
