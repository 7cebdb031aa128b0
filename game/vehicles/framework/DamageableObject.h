#pragma once
// Breakable pieces of a framework vehicle. A damageable part has health that collision damage
// lowers; at zero it dies and a subclass changes its look. `MoveableDO` is shifted by hits and
// snaps back on restore, `GlassDO` breaks its glass. `DetachableObject` (body panels) comes loose on
// a hinge and later falls off. `DamageableObjectData` is the damage controller's per-part slot.
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/FrameworkUtils.h"

class VehicleSFX;
class VehicleController;
class VehicleDamageController;
class CarController;

/// The kinds of shard sound a broken glass asks for.
enum class GlassShardsType { None = 0, Easy = 1, Medium = 2, Hard = 3 };
template <> struct eng::EnumNames<GlassShardsType> { static constexpr std::array names{"None", "Easy", "Medium", "Hard"}; };

class DamageableObject : public eng::Behaviour {
public:
    float Health = 100;
    /// The largest damage one hit may deal.
    float MaxDamage = std::numeric_limits<float>::infinity();
    /// Signed change of health: negative for damage, positive for a restore.
    Action<float> OnChangeHealthAction;
    Action<> OnDeathAction;
    bool IsInited = false;
    float InitHealth = 0;     ///< the health a restore returns to
    float HealthPercent = 1;  ///< Health / InitHealth, 0..1
    bool LocalCenterPointIsCalculated = false;
    eng::Vector3 LocalCenterPoint;  ///< centre of the part's mesh, own space

    static void Describe(eng::TypeBuilder<DamageableObject>& t);

    bool IsDead() const { return Health <= 0; }
    /// Calls the creation hook.
    void Awake() override { OnCreate(); }
    virtual void InitDamageObject();
    virtual void SetDamage(float damage);
    float GetClampedDamage(float damage) const;
    /// Kills a live part at once: the change event with minus the remaining health, then death.
    void Kill();
    /// The death event and look without touching health.
    void Death();
    virtual void DoDeath() {}
    virtual void RestoreObject();
    /// Mean of the shared mesh's vertices in local space (zero without a mesh), computed once.
    eng::Vector3 CalculateLocalCenterPoint();

protected:
    /// Runs at creation: initialises and measures the centre.
    virtual void OnCreate();
};

class MoveableDO : public DamageableObject {
public:
    eng::Vector3 InitialPos;  ///< local position at creation
    static void Describe(eng::TypeBuilder<MoveableDO>& t);
    void RestoreObject() override;
    /// Shifts the local position by a local vector.
    virtual void MoveObject(const eng::Vector3& damageVelocity);

protected:
    void OnCreate() override;
};

class GlassDO : public DamageableObject {
public:
    std::shared_ptr<eng::Material> BrokenGlassMaterial;  ///< shown when broken; none hides the renderer
    eng::Handle<eng::ParticleSystem> ShardsParticles;
    int GlassMaterialIndex = 0;
    GlassShardsType SoundShardsType = GlassShardsType::None;

    static void Describe(eng::TypeBuilder<GlassDO>& t);
    void InitDamageObject() override;
    void DoDeath() override;
    void RestoreObject() override;

protected:
    eng::Handle<eng::Renderer> Renderer;
    std::vector<std::shared_ptr<eng::Material>> Materials;
    std::shared_ptr<eng::Material> DefaultGlassMaterial;
    eng::Handle<VehicleSFX> VehicleSFX_;
};

/// A hinge a detachable part may hang on once loose.
struct PartJoint {
    eng::Vector3 hingeAnchor;
    eng::Vector3 hingeAxis{1, 0, 0};
    bool useLimits = false;
    float minLimit = 0, maxLimit = 0, bounciness = 0;
    bool useSpring = false;
    float springTargetPosition = 0, springForce = 0, springDamper = 0;
    bool UseDetachSpeed = false;
    float springTargetPositionMaxSpeed = 0, springForceMaxSpeed = 0;
    float maxDetachSpeed = 0;  ///< m/s
    /// Direction of travel in which speed tears the part off: +1 forward, -1 backward, 0 either.
    int carDirection = 0;
    float DetachTime = 0;  ///< s
};
template <> struct NestedFields<PartJoint> {
    static constexpr const char* kName = "PartJoint";
    template <typename F> static void Each(PartJoint& j, F f) {
        f("hingeAnchor", j.hingeAnchor);
        f("hingeAxis", j.hingeAxis);
        f("useLimits", j.useLimits);
        f("minLimit", j.minLimit);
        f("maxLimit", j.maxLimit);
        f("bounciness", j.bounciness);
        f("useSpring", j.useSpring);
        f("springTargetPosition", j.springTargetPosition);
        f("springForce", j.springForce);
        f("springDamper", j.springDamper);
        f("UseDetachSpeed", j.UseDetachSpeed);
        f("springTargetPositionMaxSpeed", j.springTargetPositionMaxSpeed);
        f("springForceMaxSpeed", j.springForceMaxSpeed);
        f("maxDetachSpeed", j.maxDetachSpeed);
        f("carDirection", j.carDirection);
        f("DetachTime", j.DetachTime);
    }
};

class DetachableObject : public eng::Behaviour {
public:
    float Mass = 0.1f;  ///< kg, the part's own body once loose
    float Drag = 0;
    float AngularDrag = 0.05f;
    /// Damage force that loosens the part: 0 loose from the start, negative never.
    float LooseForce = 1;
    float BreakForce = 25;
    std::vector<PartJoint> Joints;
    std::vector<eng::Vector3> DamageCheckPoints{eng::Vector3::zero};
    /// Forces add up (true) or one force must reach LooseForce (false).
    bool UseLoseHealth = true;
    bool DisableCollidersBeetwenLoseAndDetach = false;

    Action<> OnLoseAction, OnDetachAction;

    static void Describe(eng::TypeBuilder<DetachableObject>& t);
    void Start() override;
    void Update() override;
    void OnJointBreak(float breakForce) override;
    void OnCollisionEnter(const eng::Collision& c) override;

    void SetDamageForce(float force);
    void SetAsLoose();
    void Detach();
    void RestoreObject();

    bool IsLoose() const { return isLoose_; }
    bool IsDetached() const { return isDetached_; }
    eng::HingeJoint* Hinge() const { return hinge_.get(); }
    const eng::Vector3& InitialPos() const { return initialPos_; }
    float LooseHealth() const { return looseHealth_; }
    bool ChildsIsDestroyed() const { return childsIsDestroyed_; }
    float DetachTimer() const { return detachTimer_; }
    eng::Rigidbody* ParentBody() const { return parentBody_.get(); }

private:
    bool isLoose_ = false, isDetached_ = false, childsIsDestroyed_ = false;
    std::vector<eng::Handle<DamageableObject>> destroyableChilds_;
    std::vector<std::pair<eng::Handle<eng::Collider>, bool>> collidersWithState_;
    eng::Handle<eng::Rigidbody> rb_, parentBody_;
    eng::Handle<VehicleDamageController> damageController_;
    eng::Handle<VehicleController> vehicle_;
    eng::Vector3 onStartJointPos_;
    float looseHealth_ = 0;
    eng::Handle<eng::HingeJoint> hinge_;
    eng::Vector3 initialPos_;
    eng::Quaternion initialRot_;
    eng::Handle<eng::Transform> initialParent_;
    PartJoint chosenJoint_;
    float detachTimer_ = 0;
    bool started_ = false;
};

/// The damage controller's slot for one part: the largest damage since the last application.
struct DamageableObjectData {
    eng::Handle<::DamageableObject> DamageableObject;
    float Damage = 0;
    void TrySetMaxDamage(float d) {
        if (d > Damage) Damage = d;
    }
    void ApplyDamage();
};

/// A damageable dashboard with a speed and an rpm needle.
class DashboardInsideCar : public DamageableObject {
public:
    eng::Handle<eng::Transform> SpeedArrow;
    float MaxSpeed = 280;
    float MinSpeedAngle = 30, MaxSpeedAngle = 240;
    eng::Handle<eng::Transform> RPMArrow;
    float MinRPMAngle = 30, MaxRPMAngle = 240;

    static void Describe(eng::TypeBuilder<DashboardInsideCar>& t);
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    eng::Handle<CarController> car_;
};
