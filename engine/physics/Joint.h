#pragma once
// Joints between a body and another body (or the world), all on one 6-DoF constraint.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/PhysicsTypes.h"

class btGeneric6DofSpring2Constraint;
struct btJointFeedback;

namespace eng {

class Rigidbody;

class Joint : public Behaviour {
public:
    /// The other body; none joins to the world.
    Handle<Rigidbody> connectedBody;
    Vector3 anchor;            ///< in this object's local space
    Vector3 axis{1, 0, 0};     ///< local; the hinge axis / the joint's primary axis
    Vector3 secondaryAxis{0, 1, 0};
    bool autoConfigureConnectedAnchor = true;
    Vector3 connectedAnchor;   ///< in the connected body's local space (world when none)
    float breakForce = INFINITY;
    float breakTorque = INFINITY;
    bool enableCollision = false;

    static void Describe(TypeBuilder<Joint>& t);
    ~Joint() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Force and torque the joint applied in the last step.
    Vector3 currentForce() const { return force_; }
    Vector3 currentTorque() const { return torque_; }

    // --- world side ---
    /// Rebuilds when the bodies changed; false while the joint cannot exist (no own body).
    bool Sync();
    /// After a step: true when the joint broke (it raised the callback and is gone).
    bool CheckBreak(float dt);
    void Remove();
    /// Keeps the anchors in place when a joined body's centre of mass moves by `delta` (body axes).
    void ShiftFrames(const Rigidbody* body, const Vector3& delta);
    /// Whether the live constraint holds `body`.
    bool Joins(const Rigidbody* body) const { return c_ && body && (own_ == body || other_ == body); }

protected:
    virtual void Configure(btGeneric6DofSpring2Constraint& c) = 0;
    btGeneric6DofSpring2Constraint* c_ = nullptr;

private:
    btJointFeedback* feedback_ = nullptr;
    Rigidbody* own_ = nullptr;
    Rigidbody* other_ = nullptr;
    Vector3 force_, torque_;
    bool broken_ = false;
    // The joint frame on the connected side as first built: in the connected body's pivot frame
    // (rotation only), or in the world. A rebuild reuses it so limits keep their zero.
    bool framed_ = false;
    const Rigidbody* framedOther_ = nullptr;
    Vector3 framedAnchor_, framedAxis_, framedSecondary_, framedConnected_;
    bool framedAuto_ = true;
    Vector3 connectedPos_;
    Quaternion connectedRot_;
};

class FixedJoint : public Joint {
public:
    static void Describe(TypeBuilder<FixedJoint>& t);
protected:
    void Configure(btGeneric6DofSpring2Constraint& c) override;
};

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool useMotor = false;
    JointMotor motor;
    static void Describe(TypeBuilder<HingeJoint>& t);
    /// Current angle about the axis, degrees.
    float angle() const;
protected:
    void Configure(btGeneric6DofSpring2Constraint& c) override;
};

class ConfigurableJoint : public Joint {
public:
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free, yMotion = ConfigurableJointMotion::Free,
                            zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free,
                            angularYMotion = ConfigurableJointMotion::Free,
                            angularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit linearLimit;
    SoftJointLimit lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit;
    JointDrive xDrive, yDrive, zDrive, angularXDrive, angularYZDrive, slerpDrive;
    RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
    Vector3 targetPosition;               ///< joint space
    Quaternion targetRotation = Quaternion::identity;
    static void Describe(TypeBuilder<ConfigurableJoint>& t);
protected:
    void Configure(btGeneric6DofSpring2Constraint& c) override;
};

}  // namespace eng
