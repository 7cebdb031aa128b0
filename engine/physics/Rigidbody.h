#pragma once
// A simulated body. Its own and its children's colliders form one compound shape.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/PhysicsTypes.h"

class btRigidBody;
class btCompoundShape;

namespace eng {

class Collider;
class PhysicsWorld;

class Rigidbody : public Behaviour {
public:
    // Settings, read into the simulation at every fixed step.
    float mass = 1.0f;             ///< kg, > 0
    float drag = 0.0f;             ///< linear damping per second
    float angularDrag = 0.05f;     ///< angular damping per second
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = kFreezeNone; ///< RigidbodyConstraints flags, world axes
    float maxAngularVelocity = 7.0f;  ///< rad/s
    /// Below this speed (m/s and rad/s) the body may fall asleep; 0 keeps it always awake.
    float sleepThreshold = 0.05f;
    /// Interpolate: between physics steps the transform shows the pose between the last two steps
    /// (one step behind); Extrapolate: the last step's pose moved on by its velocity. Physics-step
    /// and frame callbacks always read the stepped pose; the shown one is in place from the
    /// animation phase (after-animation and late-frame callbacks, rendering) to the next frame's input.
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    static void Describe(TypeBuilder<Rigidbody>& t);
    ~Rigidbody() override;
    void OnEnable() override;
    void OnDisable() override;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);

    /// Centre of mass in the object's local space; set it any time without moving the object.
    Vector3 centerOfMass() const { return com_; }
    void SetCenterOfMass(const Vector3& c);
    /// Back to the centre computed from the colliders.
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    /// Diagonal inertia about the centre of mass.
    Vector3 inertiaTensor() const { return inertia_; }
    /// Orientation of the inertia's principal axes in the object's space (always its own axes).
    Quaternion inertiaTensorRotation() const { return Quaternion::identity; }
    void SetInertiaTensor(const Vector3& i);
    void ResetInertiaTensor();

    void AddForce(const Vector3& f, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& f, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& t, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& f, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    /// Pose of the object's pivot. Setting it teleports: contacts are dropped.
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    /// Moves a kinematic body to the pose over the next step (it pushes what it meets);
    /// a dynamic body is teleported.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    // --- world side ---
    btRigidBody* bt() const { return body_; }
    const std::vector<Collider*>& shapeColliders() const { return children_; }
    /// Layers of the compound's children (bit i = layer i); the body's own layer when it has none.
    uint32_t shapeLayers() const { return shapeLayers_; }
    /// Velocities as they were before the last step resolved contacts.
    void PreStepVelocities(Vector3& v, Vector3& w) const { v = prevVelocity_; w = prevAngular_; }

private:
    friend class PhysicsWorld;
    friend class Collider;
    void Create();
    void Destroy();
    void RebuildShape();
    void ApplyMassProps();
    void PreStep(float dt);
    void PostStep();
    void SyncPoseFromTransform();
    void RecordStepPose(const Vector3& p, const Quaternion& q);
    void ShowInterpolated(float alpha);
    void RestoreStepPose();
    bool Showing() const;
    void ApplyCenterOfMass(const Vector3& c);
    bool Usable(const char* what, const Vector3& v) const;
    Vector3 WorldInertiaTimes(const Vector3& v) const;

    btRigidBody* body_ = nullptr;
    btCompoundShape* compound_ = nullptr;
    std::vector<Collider*> children_;
    bool shapeDirty_ = true;
    bool layersDirty_ = false;
    int wheelCount_ = 0;  // wheel colliders on this body, counted each step
    uint32_t shapeLayers_ = 1;
    void UpdateShapeLayers(bool refresh);
    Vector3 com_;
    bool comCustom_ = false;
    Vector3 inertia_{1, 1, 1};
    bool inertiaCustom_ = false;
    // values last given to the simulation
    float appliedMass_ = 1.0f;
    bool appliedKinematic_ = false;
    int appliedConstraints_ = -1;
    unsigned long poseVersion_ = ~0ul;
    bool hasMoveTarget_ = false;
    Vector3 movePos_;
    Quaternion moveRot_;
    bool hasMoveRot_ = false;
    Vector3 prevVelocity_, prevAngular_;
    // Poses of the last two steps (pivot), and the transform version after a shown pose was written.
    Vector3 stepPos_[2];
    Quaternion stepRot_[2];
    bool hasStepPose_ = false;
    unsigned long shownVersion_ = ~0ul;
    // What scripts gave the body before Bullet's body exists (first step, re-enable); applied then.
    struct Pending {
        bool hasVelocity = false, hasAngular = false;
        Vector3 velocity, angular;
        Vector3 force, torque, impulse, torqueImpulse;  // world space, N / N m / N s / N m s
        Vector3 angularAccel, angularVelocityChange;    // scaled by the inertia once it is known
        bool any() const;
    } pending_;
    void ApplyPending();
    mutable std::string lastBad_;
};

}  // namespace eng
