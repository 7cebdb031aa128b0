#pragma once
// The wheel: a cast along the suspension instead of a shape. It pushes its body with the
// suspension and tyre forces and integrates its own spin.
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"

namespace eng {

struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;
    /// (wheel surface speed - ground speed) / max(|ground speed|, 1 m/s); positive when spinning faster.
    float forwardSlip = 0.0f;
    /// Slip angle in radians, atan2(sideways speed, max(|forward speed|, 1 m/s)); positive when moving right.
    float sidewaysSlip = 0.0f;
    /// Suspension force pressing the tyre on the ground, N.
    float force = 0.0f;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
public:
    float radius = 0.5f;
    float mass = 20.0f;
    /// Suspension travel below `center` (the wheel centre when fully compressed).
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring{35000.0f, 4500.0f, 0.5f};
    /// Height of the force application point above the bottom of the wheel.
    float forceAppPointDistance = 0.0f;
    float wheelDampingRate = 0.25f;
    WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    float steerAngle = 0.0f;  ///< degrees about the wheel's up axis
    /// Measure the suspension along the ground normal instead of the wheel's up axis.
    bool suspensionAlongGroundNormal = false;
    /// Layers the wheel stands on (triggers never count).
    LayerMask groundMask = LayerMask::Everything();

    static void Describe(TypeBuilder<WheelCollider>& t);
    btCollisionShape* CreateShape(const Vector3&) override { return nullptr; }
    void ShapeParams(ShapeParamList&) const override {}
    bool HasShape() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    bool isGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    void GetWorldPose(Vector3& pos, Quaternion& rot) const;
    float rpm() const;
    /// Spin rate in rad/s.
    float angularVelocity() const { return omega_; }
    /// 0 at full extension, 1 fully compressed.
    float compression() const { return compression_; }
    /// The share of the body's mass this wheel carries.
    float sprungMass() const { return sprungMass_; }
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);

    // --- world side ---
    void Simulate(float dt, int wheelsOnBody);

private:
    bool Valid();
    bool Hold(Rigidbody* rb, Rigidbody* other, const RaycastHit& ray, const Vector3& at, const Vector3& fwd,
              const Vector3& side, float vF, float vS, float load, float dt, int wheelsOnBody, float& fx, float& fy);
    bool grounded_ = false;
    // A locked tyre at a stand holds the ground point it stands on (in the ground collider's frame).
    bool held_ = false;
    int heldGround_ = 0;
    Vector3 heldPoint_;
    WheelHit hit_;
    float omega_ = 0.0f;
    float spin_ = 0.0f;  // degrees
    float length_ = 0.0f;  // current suspension length from the top
    float prevLength_ = -1.0f;
    float compression_ = 0.0f;
    float sprungMass_ = 0.0f;
    float subThreshold_ = 5.0f;
    int subBelow_ = 5;
    int subAbove_ = 1;
};

}  // namespace eng
