/*
 * Ties a body to another body, or to a fixed frame in the world, with one Bullet six-axis spring
 * constraint. Sync finds the two sides, builds the constraint when it is absent or a side has
 * changed, and has the subclass write its settings through Configure on each successful call. Axes
 * 0 to 2 are movement along the joint frame's x, y and z, and 3 to 5 are rotation about them, in
 * radians. CheckBreak reads the forces Bullet reported and, past a threshold, removes the
 * constraint, tells the behaviours and destroys the joint.
 */
#include "engine/physics/Joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_COMPONENT(Joint, Behaviour);
ENG_COMPONENT(FixedJoint, Joint);
ENG_COMPONENT(HingeJoint, Joint);
ENG_COMPONENT(ConfigurableJoint, Joint);

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;
// Kept slightly under half of pi, because the constraint's middle rotation axis becomes ambiguous
// at 90 degrees.
constexpr float kHalfPi = 1.5707f;

void Lock(btGeneric6DofSpring2Constraint& c, int axis) { c.setLimit(axis, 0, 0); }
// Bullet reads a lower limit above the upper one as no limit at all.
void Free(btGeneric6DofSpring2Constraint& c, int axis) { c.setLimit(axis, 1, -1); }

void Motion(btGeneric6DofSpring2Constraint& c, int axis, ConfigurableJointMotion m, float lo, float hi, float bounce) {
    switch (m) {
        case ConfigurableJointMotion::Locked: Lock(c, axis); break;
        case ConfigurableJointMotion::Free: Free(c, axis); break;
        case ConfigurableJointMotion::Limited:
            // Sorted because a reversed pair would mean free: 30 and -10 become -10 to 30.
            c.setLimit(axis, std::min(lo, hi), std::max(lo, hi));
            c.setBounce(axis, bounce);
            break;
    }
}

// A drive with neither spring nor damper is switched off explicitly, so clearing one at run time
// takes effect at the next Configure. A damper alone still turns it on, with zero stiffness.
void Drive(btGeneric6DofSpring2Constraint& c, int axis, const JointDrive& d, float target) {
    bool on = d.positionSpring > 0 || d.positionDamper > 0;
    c.enableSpring(axis, on);
    if (!on) return;
    c.setStiffness(axis, d.positionSpring);
    c.setDamping(axis, d.positionDamper);
    c.setEquilibriumPoint(axis, target);
}
}  // namespace

void Joint::Describe(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("secondaryAxis", &Joint::secondaryAxis)
        .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
        .Field("connectedAnchor", &Joint::connectedAnchor)
        .Field("breakForce", &Joint::breakForce)
        .Field("breakTorque", &Joint::breakTorque)
        .Field("enableCollision", &Joint::enableCollision);
}
void FixedJoint::Describe(TypeBuilder<FixedJoint>&) {}
void HingeJoint::Describe(TypeBuilder<HingeJoint>& t) {
    t.Field("useLimits", &HingeJoint::useLimits)
        .Field("limits", &HingeJoint::limits)
        .Field("useSpring", &HingeJoint::useSpring)
        .Field("spring", &HingeJoint::spring)
        .Field("useMotor", &HingeJoint::useMotor)
        .Field("motor", &HingeJoint::motor);
}
void ConfigurableJoint::Describe(TypeBuilder<ConfigurableJoint>& t) {
    using C = ConfigurableJoint;
    t.Field("xMotion", &C::xMotion).Field("yMotion", &C::yMotion).Field("zMotion", &C::zMotion);
    t.Field("angularXMotion", &C::angularXMotion).Field("angularYMotion", &C::angularYMotion).Field("angularZMotion", &C::angularZMotion);
    t.Field("linearLimit", &C::linearLimit).Field("lowAngularXLimit", &C::lowAngularXLimit);
    t.Field("highAngularXLimit", &C::highAngularXLimit).Field("angularYLimit", &C::angularYLimit).Field("angularZLimit", &C::angularZLimit);
    t.Field("xDrive", &C::xDrive).Field("yDrive", &C::yDrive).Field("zDrive", &C::zDrive);
    t.Field("angularXDrive", &C::angularXDrive).Field("angularYZDrive", &C::angularYZDrive).Field("slerpDrive", &C::slerpDrive);
    t.Field("rotationDriveMode", &C::rotationDriveMode).Field("targetPosition", &C::targetPosition).Field("targetRotation", &C::targetRotation);
}

Joint::~Joint() {
    Remove();
    if (auto* w = PhysicsWorld::Instance()) w->RemoveJoint(this);
}

void Joint::OnEnable() { PhysicsWorld::Get().AddJoint(this); }

void Joint::OnDisable() {
    Remove();
    if (auto* w = PhysicsWorld::Instance()) w->RemoveJoint(this);
}

// The constraint leaves the world before it is deleted, and the feedback goes after the constraint
// that points to it. The kept connected frame is not cleared, so a later rebuild can restore the
// same rest pose.
void Joint::Remove() {
    if (c_) {
        if (auto* w = PhysicsWorld::Instance()) w->world->removeConstraint(c_);
        delete c_;
        c_ = nullptr;
    }
    delete feedback_;
    feedback_ = nullptr;
    own_ = other_ = nullptr;
}

// Returns true while the joint has a live constraint. The frames are worked out only when the
// constraint is built; otherwise the call just passes the current settings on.
bool Joint::Sync() {
    if (broken_) return false;
    auto* w = PhysicsWorld::Instance();
    Rigidbody* own = GetComponent<Rigidbody>();
    // A body that has no Bullet body yet counts as absent.
    if (own && !own->bt()) own = nullptr;
    Rigidbody* other = connectedBody.get();
    // A connected body that is not simulated, or is this joint's own, is treated as no body, so
    // the joint holds to the world.
    if (other && (!other->bt() || other == own)) other = nullptr;
    if (!own) {
        Remove();
        return false;
    }
    if (!c_ || own != own_ || other != other_) {
        Remove();
        own_ = own;
        other_ = other;
        // Joint frame: x along the axis, y along the secondary axis, in this object's space.
        Vector3 x = axis.normalized();
        if (x.sqrMagnitude() == 0) x = Vector3::right;
        // Removes the part of the secondary axis that lies along x: axis (1,0,0) with secondary
        // (1,1,0) gives y (0,1,0).
        Vector3 y = Vector3::ProjectOnPlane(secondaryAxis, x).normalized();
        // Used when the secondary axis is zero or parallel to x. If x itself lies along forward
        // this cross product is zero too, and up takes over.
        if (y.sqrMagnitude() == 0) y = Vector3::Cross(x, Vector3::forward).normalized();
        if (y.sqrMagnitude() == 0) y = Vector3::up;
        Vector3 z = Vector3::Cross(x, y);
        Quaternion localBasis = Quaternion::LookRotation(z, y);
        // Own side: fixed in this body's frame by the authored anchor and axes, whatever the pose.
        Vector3 ownPos = Vector3::Scale(anchor, transform()->lossyScale());
        // Bullet measures body frames from the centre of mass. Anchor (0,1,0) at scale 2 with the
        // centre at (0,0.5,0) gives (0,1.5,0).
        btTransform frameOwn = ToBt(ownPos - own->centerOfMass(), localBasis);
        // Connected side: taken from the poses at the first build (or when the authored values
        // or the connected body change), then kept.
        bool authoredSame = framedAnchor_ == anchor && framedAxis_ == axis && framedSecondary_ == secondaryAxis &&
                            framedAuto_ == autoConfigureConnectedAnchor &&
                            (autoConfigureConnectedAnchor || framedConnected_ == connectedAnchor);
        // Without this test, a rebuild after the bodies have moved would take their current poses
        // as the new rest pose.
        if (!framed_ || framedOther_ != other || !authoredSame) {
            Quaternion jointWorld = transform()->rotation() * localBasis;
            Vector3 anchorWorld = transform()->TransformPoint(anchor);
            Vector3 connectedWorld = anchorWorld;
            if (!autoConfigureConnectedAnchor)
                connectedWorld = other ? other->transform()->TransformPoint(connectedAnchor) : connectedAnchor;
            else
                connectedAnchor = other ? other->transform()->InverseTransformPoint(anchorWorld) : anchorWorld;
            if (other) {
                // The frame is stored relative to the other body, so it stays valid as that body
                // moves.
                Quaternion inv = Quaternion::Inverse(other->rotation());
                connectedPos_ = inv * (connectedWorld - other->position());
                connectedRot_ = inv * jointWorld;
            } else {
                connectedPos_ = connectedWorld;
                connectedRot_ = jointWorld;
            }
            framed_ = true;
            framedOther_ = other;
            framedAnchor_ = anchor;
            framedAxis_ = axis;
            framedSecondary_ = secondaryAxis;
            framedAuto_ = autoConfigureConnectedAnchor;
            // Taken after the automatic case has written connectedAnchor, so it holds the value in
            // use.
            framedConnected_ = connectedAnchor;
        }
        if (other) {
            c_ = new btGeneric6DofSpring2Constraint(*own->bt(), *other->bt(), frameOwn,
                                                    ToBt(connectedPos_ - other->centerOfMass(), connectedRot_));
        } else {
            // World-anchored: the body sits on side B, the kept world frame on side A.
            c_ = new btGeneric6DofSpring2Constraint(*own->bt(), frameOwn);
            // The constructor used here derives side A from the body's current pose; this call
            // puts the kept frame in its place.
            c_->setFrames(ToBt(connectedPos_, connectedRot_), frameOwn);
        }
        feedback_ = new btJointFeedback();
        // Bullet reports constraint forces only into an attached feedback struct, and CheckBreak
        // depends on them.
        c_->setJointFeedback(feedback_);
        Configure(*c_);
        // Configured first, so limits and drives already hold in the first step. The second
        // argument turns off collisions between the linked bodies.
        w->world->addConstraint(c_, !enableCollision);
        return true;
    }
    // Lets edited limits, springs and motors take effect without a rebuild.
    Configure(*c_);
    return true;
}

// Frames are relative to the centre of mass, so when that moves by delta, the same amount is
// subtracted to keep the anchor in place on the body. An anchor at y 1 with the centre raised by
// 0.25 moves to 0.75.
void Joint::ShiftFrames(const Rigidbody* body, const Vector3& delta) {
    if (!c_) return;
    btTransform fa = c_->getFrameOffsetA(), fb = c_->getFrameOffsetB();
    btVector3 d = ToBt(delta);
    if (other_) {
        if (body == own_) fa.getOrigin() -= d;
        if (body == other_) fb.getOrigin() -= d;
    } else if (body == own_) {
        fb.getOrigin() -= d;  // a world joint keeps its body on side B
    }
    c_->setFrames(fa, fb);
}

bool Joint::CheckBreak(float dt) {
    if (!c_ || !feedback_ || broken_) return false;
    // This joint's own body is side A when there is a connected body and side B when the joint is
    // held to the world.
    btVector3 f = other_ ? feedback_->m_appliedForceBodyA : feedback_->m_appliedForceBodyB;
    btVector3 tq = other_ ? feedback_->m_appliedTorqueBodyA : feedback_->m_appliedTorqueBodyB;
    force_ = FromBt(f);
    torque_ = FromBt(tq);
    float fm = f.length(), tm = tq.length();
    // An infinite threshold means unbreakable, so only finite ones are compared.
    bool brk = (std::isfinite(breakForce) && fm > breakForce) || (std::isfinite(breakTorque) && tm > breakTorque);
    if (!brk) return false;
    // Set before the callbacks, so a Sync from here on cannot build the constraint again.
    broken_ = true;
    // The threshold is passed on, not the measured load, and force goes before torque: breakForce
    // 100 with a load of 150 reports 100.
    float reported = std::isfinite(breakForce) && fm > breakForce ? breakForce : breakTorque;
    // force_ and torque_ were copied above because this deletes the feedback. Handlers then run
    // with the constraint already gone, and the component is destroyed after them.
    Remove();
    if (auto* w = PhysicsWorld::Instance()) w->RemoveJoint(this);
    Runtime::ForEachLiveBehaviour(gameObject(), [&](Behaviour* b) { b->OnJointBreak(reported); });
    eng::Destroy(this);
    return true;
}

void FixedJoint::Configure(btGeneric6DofSpring2Constraint& c) {
    for (int i = 0; i < 6; ++i) Lock(c, i);
}

// Leaves only axis 3 able to turn, which is the rotation about the authored axis.
void HingeJoint::Configure(btGeneric6DofSpring2Constraint& c) {
    for (int i = 0; i < 3; ++i) Lock(c, i);
    Lock(c, 4);
    Lock(c, 5);
    if (useLimits) {
        // Limits may come in either order: 90 and -45 degrees become about -0.785 to 1.571
        // radians.
        c.setLimit(3, std::min(limits.min, limits.max) * kDeg, std::max(limits.min, limits.max) * kDeg);
        c.setBounce(3, limits.bounciness);
    } else {
        Free(c, 3);
    }
    // Written even when off, so a spring switched off at run time is released; the motor below
    // works the same way.
    c.enableSpring(3, useSpring);
    if (useSpring) {
        c.setStiffness(3, spring.spring);
        c.setDamping(3, spring.damper);
        c.setEquilibriumPoint(3, spring.targetPosition * kDeg);
    }
    c.enableMotor(3, useMotor);
    if (useMotor) {
        c.setTargetVelocity(3, motor.targetVelocity * kDeg);
        c.setMaxMotorForce(3, motor.force);
    }
}

float HingeJoint::angle() const {
    if (!c_) return 0;
    // Brings the cached angles up to date with the current body poses. Index 0 is the first
    // rotation, the same one as constraint axis 3.
    c_->calculateTransforms();
    return c_->getAngle(0) / kDeg;
}

void ConfigurableJoint::Configure(btGeneric6DofSpring2Constraint& c) {
    // One limit serves all three movement axes, as a range on both sides of zero; the sign is
    // ignored.
    float l = std::abs(linearLimit.limit);
    Motion(c, 0, xMotion, -l, l, linearLimit.bounciness);
    Motion(c, 1, yMotion, -l, l, linearLimit.bounciness);
    Motion(c, 2, zMotion, -l, l, linearLimit.bounciness);
    Motion(c, 3, angularXMotion, lowAngularXLimit.limit * kDeg, highAngularXLimit.limit * kDeg, lowAngularXLimit.bounciness);
    // A limit of 120 degrees would be 2.094 radians and is cut to 1.5707.
    float ly = std::min(std::abs(angularYLimit.limit) * kDeg, kHalfPi);
    float lz = std::abs(angularZLimit.limit) * kDeg;
    Motion(c, 4, angularYMotion, -ly, ly, angularYLimit.bounciness);
    Motion(c, 5, angularZMotion, -lz, lz, angularZLimit.bounciness);
    Drive(c, 0, xDrive, targetPosition.x);
    Drive(c, 1, yDrive, targetPosition.y);
    Drive(c, 2, zDrive, targetPosition.z);
    Vector3 e = targetRotation.eulerAngles();
    // Maps angles above 180 to their negative equal, so 350 becomes -10 degrees, about -0.175
    // radians, and the drive turns the short way.
    auto wrap = [](float d) { return (d > 180 ? d - 360 : d) * kDeg; };
    bool slerp = rotationDriveMode == RotationDriveMode::Slerp;
    // In Slerp mode one drive serves all three rotations; otherwise x has its own, and y and z
    // share one.
    Drive(c, 3, slerp ? slerpDrive : angularXDrive, wrap(e.x));
    Drive(c, 4, slerp ? slerpDrive : angularYZDrive, wrap(e.y));
    Drive(c, 5, slerp ? slerpDrive : angularYZDrive, wrap(e.z));
}

}  // namespace eng
