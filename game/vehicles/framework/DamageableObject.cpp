/*
 * Gives vehicle parts health, a visible reaction to breaking and a way back to their starting
 * state. Damage is capped, taken from Health and reported through events, then the death hook
 * runs, which glass uses to change its look and throw shards. Detachable parts go from fixed to
 * loose to detached, driven by hit force, hinge stretch and speed. Starting health, positions,
 * parents and collider states are recorded at creation or start, and the restore methods rely on
 * those records. Dashboard needles follow the car until the dashboard dies.
 */
#include "game/vehicles/framework/DamageableObject.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/VehicleDamageController.h"
#include "game/vehicles/framework/VehicleSFX.h"

using namespace eng;

ENG_COMPONENT(DamageableObject, eng::Behaviour);
ENG_COMPONENT(MoveableDO, DamageableObject);
ENG_COMPONENT(GlassDO, DamageableObject);
ENG_COMPONENT(DetachableObject, eng::Behaviour);
ENG_COMPONENT(DashboardInsideCar, DamageableObject);

// ---------------------------------------------------------------- DamageableObject

void DamageableObject::Describe(TypeBuilder<DamageableObject>& t) {
    t.Field("Health", &DamageableObject::Health).Field("MaxDamage", &DamageableObject::MaxDamage);
}

void DamageableObject::OnCreate() {
    InitDamageObject();
    LocalCenterPoint = CalculateLocalCenterPoint();
}

// Records the current Health as the full value that percentages and restoring refer to. The flag
// makes later calls harmless: a second run after damage would take the reduced health as full.
void DamageableObject::InitDamageObject() {
    if (IsInited) return;
    IsInited = true;
    InitHealth = Health;
    HealthPercent = 1;
}

float DamageableObject::GetClampedDamage(float damage) const {
    if (!(damage > 0)) return 0;  // NaN and negative deal nothing
    return damage < MaxDamage ? damage : MaxDamage;
}

// Takes capped damage and raises the events. With Health 10 and damage 30 under a larger
// MaxDamage, Health ends at -20, HealthPercent at 0 and listeners get -30, the damage dealt and
// not the health that was left. Objects already at or below 0 ignore it, so death is not repeated
// from here.
void DamageableObject::SetDamage(float damage) {
    damage = GetClampedDamage(damage);
    if (Health <= 0) return;
    Health -= damage;
    // Updated before the event so that listeners read the new percentage. A part that started
    // without health reports 0 and avoids the division.
    HealthPercent = InitHealth > 0 ? Mathf::Clamp01(Health / InitHealth) : 0;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -damage);
    if (Health <= 0) {
        ActionExtentions::SafeInvoke(OnDeathAction);
        DoDeath();
    }
}

// Destroys the object whatever its health, bypassing the MaxDamage cap. The change event goes out
// first because its argument is the health about to be wiped; listeners still see the old Health
// at that moment.
void DamageableObject::Kill() {
    if (IsDead()) return;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    HealthPercent = 0;
    Health = 0;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

// Plays the death event and effect alone. Health and HealthPercent stay as they are, and there is
// no guard against repeated calls.
void DamageableObject::Death() {
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

// Returns to full health and reports the gain as a positive change: 30 left of 100 gives +70, and
// -20 gives +120. Undamaged objects return early without an event.
void DamageableObject::RestoreObject() {
    if (Health == InitHealth) return;
    float diff = InitHealth - Health;
    Health = InitHealth;
    HealthPercent = 1;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, diff);
}

// Averages the mesh vertices in the object's own space, so densely modelled areas pull the point
// toward them. The result is cached on the first call; later mesh changes don't move it. Without a
// mesh or vertices it is the origin.
Vector3 DamageableObject::CalculateLocalCenterPoint() {
    if (LocalCenterPointIsCalculated) return LocalCenterPoint;
    LocalCenterPointIsCalculated = true;
    LocalCenterPoint = Vector3::zero;
    if (auto* mf = GetComponent<MeshFilter>(); mf && mf->sharedMesh && !mf->sharedMesh->vertices.empty()) {
        Vector3 sum;
        for (const auto& v : mf->sharedMesh->vertices) sum += v;
        LocalCenterPoint = sum / static_cast<float>(mf->sharedMesh->vertices.size());
    }
    return LocalCenterPoint;
}

// ---------------------------------------------------------------- MoveableDO

void MoveableDO::Describe(TypeBuilder<MoveableDO>&) {}

void MoveableDO::OnCreate() {
    DamageableObject::OnCreate();
    InitialPos = transform()->localPosition();
}

void MoveableDO::RestoreObject() {
    DamageableObject::RestoreObject();
    transform()->SetLocalPosition(InitialPos);
}

// Offsets are in the parent's space and add up over calls until RestoreObject puts back the
// position saved at creation. A non-finite offset is dropped, as it would spoil the position for
// good.
void MoveableDO::MoveObject(const Vector3& v) {
    if (!IsFinite(v)) return;
    transform()->SetLocalPosition(transform()->localPosition() + v);
}

// ---------------------------------------------------------------- GlassDO

void GlassDO::Describe(TypeBuilder<GlassDO>& t) {
    t.Field("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial)
        .Field("ShardsParticles", &GlassDO::ShardsParticles)
        .Field("GlassMaterialIndex", &GlassDO::GlassMaterialIndex)
        .Field("SoundShardsType", &GlassDO::SoundShardsType);
}

void GlassDO::InitDamageObject() {
    // Must be tested before the base call, because the base sets IsInited and the glass setup
    // below would then never run.
    if (IsInited) return;
    DamageableObject::InitDamageObject();
    if (ParticleSystem* p = ShardsParticles.get()) p->gameObject()->SetActive(false);
    Renderer = Handle<eng::Renderer>(GetComponent<eng::Renderer>());
    if (CarController* car = gameObject()->GetComponentInParent<CarController>(true)) VehicleSFX_ = Handle<VehicleSFX>(car->GetVehicleSFX());
    if (eng::Renderer* r = Renderer.get()) {
        Materials = r->materials();
        if (GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size()))
            DefaultGlassMaterial = Materials[static_cast<size_t>(GlassMaterialIndex)];
    }
}

// Shows the break in one of three ways: with a broken material and a valid index that slot is
// swapped, without a broken material the whole renderer is hidden, and with a material but an
// index out of range the look stays unchanged. Shards and sound follow in each case.
void GlassDO::DoDeath() {
    if (eng::Renderer* r = Renderer.get()) {
        if (BrokenGlassMaterial && GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size())) {
            Materials[static_cast<size_t>(GlassMaterialIndex)] = BrokenGlassMaterial;
            r->SetMaterials(Materials);
        } else if (!BrokenGlassMaterial) {
            r->SetEnabled(false);
        }
    }
    if (ParticleSystem* p = ShardsParticles.get()) {
        // The shards object was switched off at initialisation, so it has to be active before the
        // particles can play.
        p->gameObject()->SetActive(true);
        p->Play();
    }
    if (VehicleSFX* s = VehicleSFX_.get()) s->PlayGlassShards(SoundShardsType, transform()->position());
}

// Mirrors the cases of DoDeath, and does so even when the base method returned early because
// health was already full.
void GlassDO::RestoreObject() {
    DamageableObject::RestoreObject();
    if (eng::Renderer* r = Renderer.get()) {
        if (BrokenGlassMaterial && GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size())) {
            Materials[static_cast<size_t>(GlassMaterialIndex)] = DefaultGlassMaterial;
            r->SetMaterials(Materials);
        } else if (!BrokenGlassMaterial) {
            r->SetEnabled(true);
        }
    }
    if (ParticleSystem* p = ShardsParticles.get()) p->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- DetachableObject

void DetachableObject::Describe(TypeBuilder<DetachableObject>& t) {
    using D = DetachableObject;
    t.Field("Mass", &D::Mass)
        .Field("Drag", &D::Drag)
        .Field("AngularDrag", &D::AngularDrag)
        .Field("LooseForce", &D::LooseForce)
        .Field("BreakForce", &D::BreakForce)
        .Field("Joints", &D::Joints)
        .Field("DamageCheckPoints", &D::DamageCheckPoints)
        .Field("UseLoseHealth", &D::UseLoseHealth)
        .Field("DisableCollidersBeetwenLoseAndDetach", &D::DisableCollidersBeetwenLoseAndDetach);
}

void DetachableObject::Start() {
    started_ = true;
    destroyableChilds_.clear();
    for (auto* d : gameObject()->GetComponentsInChildren<DamageableObject>(false)) destroyableChilds_.emplace_back(d);
    // Remembers each collider's enabled state while the part is still fixed, since loosening and
    // detaching both overwrite it.
    collidersWithState_.clear();
    for (auto* c : gameObject()->GetComponentsInChildren<Collider>(true)) collidersWithState_.emplace_back(Handle<Collider>(c), c->enabled());
    // The vehicle body: the top-most ancestor with a body.
    parentBody_ = {};
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>()) parentBody_ = Handle<Rigidbody>(rb);
    if (auto* dc = gameObject()->GetComponentInParent<VehicleDamageController>(true)) {
        damageController_ = Handle<VehicleDamageController>(dc);
        vehicle_ = Handle<VehicleController>(dc->GetComponent<VehicleController>());
    }
    initialPos_ = transform()->localPosition();
    initialRot_ = transform()->localRotation();
    initialParent_ = Handle<Transform>(transform()->parent());
    looseHealth_ = LooseForce;
    // A LooseForce of 0 means the part hangs loose from the start. This comes last because
    // SetAsLoose needs the body, colliders and initial position gathered above.
    if (LooseForce == 0) SetAsLoose();
}

// With UseLoseHealth hits add up: against a LooseForce of 100, forces of 60 and 50 leave 40 and
// then -10, which loosens the part. Without it a single hit must reach 100, so neither of those
// would. A negative LooseForce makes the part immune to force.
void DetachableObject::SetDamageForce(float force) {
    if (isLoose_ || !(LooseForce > 0) || !std::isfinite(force)) return;
    if (UseLoseHealth) {
        looseHealth_ -= force;
        if (looseHealth_ <= 0) SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

// Gives the part its own rigidbody and hangs it from the vehicle body by a randomly chosen joint.
// Without any joints it stays parented but has no hinge, so the next Update detaches it; without a
// vehicle body it leaves its parent at once.
void DetachableObject::SetAsLoose() {
    if (isLoose_) return;
    isLoose_ = true;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
    rb_ = Handle<Rigidbody>(rb);
    rb->mass = Mass;
    rb->drag = Drag;
    rb->angularDrag = AngularDrag;
    if (DisableCollidersBeetwenLoseAndDetach)
        for (auto& [c, on] : collidersWithState_)
            if (Collider* col = c.get()) col->SetEnabled(false);
    if (Rigidbody* parent = parentBody_.get()) {
        parent->mass -= Mass;
        // Uses the body's velocity at this point, not at its centre, so a part on a spinning
        // vehicle starts with the motion it already had.
        rb->SetVelocity(parent->GetPointVelocity(transform()->position()));
        rb->SetAngularVelocity(parent->angularVelocity());
        if (!Joints.empty()) {
            chosenJoint_ = Joints[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(Joints.size())))];
            auto* h = gameObject()->AddComponent<HingeJoint>();
            h->autoConfigureConnectedAnchor = false;
            h->connectedBody = Handle<Rigidbody>(parent);
            h->anchor = chosenJoint_.hingeAnchor;
            h->axis = chosenJoint_.hingeAxis;
            h->connectedAnchor = initialPos_ + chosenJoint_.hingeAnchor;
            h->enableCollision = false;
            h->useLimits = chosenJoint_.useLimits;
            h->limits.min = chosenJoint_.minLimit;
            h->limits.max = chosenJoint_.maxLimit;
            h->limits.bounciness = chosenJoint_.bounciness;
            h->useSpring = chosenJoint_.useSpring;
            h->spring.spring = chosenJoint_.springForce;
            h->spring.damper = chosenJoint_.springDamper;
            h->spring.targetPosition = chosenJoint_.springTargetPosition;
            h->breakForce = BreakForce;
            // Only the pulling force can break the hinge; twisting never does.
            h->breakTorque = std::numeric_limits<float>::infinity();
            hinge_ = Handle<HingeJoint>(h);
            if (Transform* p = transform()->parent())
                onStartJointPos_ = p->InverseTransformPoint(transform()->TransformPoint(chosenJoint_.hingeAnchor));
        }
    } else {
        transform()->SetParent(nullptr);
    }
    ActionExtentions::SafeInvoke(OnLoseAction);
}

// Watches a loose part until it comes off. A missing hinge, or an anchor more than 0.5 units from
// where it sat on loosening, counts as torn. Joints with UseDetachSpeed also change their spring
// with speed and let go after staying too fast for long enough.
void DetachableObject::Update() {
    if (!isLoose_ || isDetached_) return;
    // Damageable children such as lamps or glass die once, on the first update after loosening.
    if (!childsIsDestroyed_) {
        for (auto& d : destroyableChilds_)
            if (DamageableObject* o = d.get()) o->Kill();
        childsIsDestroyed_ = true;
    }
    HingeJoint* h = hinge_.get();
    bool torn = false;
    if (!h) {
        torn = true;
    } else if (Transform* p = transform()->parent()) {
        Vector3 start = p->TransformPoint(onStartJointPos_);
        Vector3 now = transform()->TransformPoint(h->anchor);
        torn = Vector3::Distance(start, now) > 0.5f;
    }
    if (h && chosenJoint_.UseDetachSpeed) {
        VehicleController* v = vehicle_.get();
        float speed = v ? v->CurrentSpeed : 0;
        float k = chosenJoint_.maxDetachSpeed != 0 ? Mathf::Clamp01(speed / chosenJoint_.maxDetachSpeed) : 0;
        int d = chosenJoint_.carDirection * (v ? v->VehicleDirection() : 0);
        // Blends the spring by speed: from 10 to 50 with maxDetachSpeed 20, a speed of 10 gives k
        // 0.5 and a force of 30. Above the limit it stays at 50.
        h->spring.spring = chosenJoint_.springForce + k * (chosenJoint_.springForceMaxSpeed - chosenJoint_.springForce);
        h->spring.targetPosition = d < 0 ? chosenJoint_.springTargetPosition : chosenJoint_.springTargetPositionMaxSpeed;
        h->useSpring = true;
        // The time above the limit must be unbroken, as falling below it or moving the other way
        // clears the timer. A torn hinge doesn't wait for the timer.
        if (d >= 0 && speed > chosenJoint_.maxDetachSpeed) {
            detachTimer_ += Time::deltaTime();
            if (detachTimer_ >= chosenJoint_.DetachTime || torn) Detach();
            return;
        }
        detachTimer_ = 0;
    }
    if (torn) Detach();
}

void DetachableObject::OnJointBreak(float) {
    if (isLoose_ && !isDetached_) Detach();
}

// Ends the hanging stage. Disabling the component stops further updates, and a hinge that still
// exists is removed with the part's speed halved.
void DetachableObject::Detach() {
    if (isDetached_) return;
    SetEnabled(false);
    isDetached_ = true;
    if (HingeJoint* h = hinge_.get()) {
        Destroy(h);
        hinge_ = {};
        if (Rigidbody* rb = rb_.get()) rb->SetVelocity(rb->velocity() * 0.5f);
    }
    // Turns on even colliders that began disabled, so the free part can collide after a loose
    // stage without them. RestoreObject brings back the saved states.
    for (auto& [c, on] : collidersWithState_)
        if (Collider* col = c.get()) col->SetEnabled(true);
    transform()->SetParent(nullptr);
    ActionExtentions::SafeInvoke(OnDetachAction);
}

void DetachableObject::RestoreObject() {
    if (HingeJoint* h = hinge_.get()) Destroy(h);
    hinge_ = {};
    // A part with LooseForce 0 keeps its body, because SetAsLoose at the end picks it up again.
    if (Rigidbody* rb = GetComponent<Rigidbody>(); rb && LooseForce > 0) Destroy(rb);
    rb_ = {};
    SetEnabled(true);
    isLoose_ = false;
    childsIsDestroyed_ = false;
    detachTimer_ = 0;
    // The parent goes back first, since the saved position and rotation are relative to it.
    transform()->SetParent(initialParent_.get(), false);
    isDetached_ = false;
    for (auto& [c, on] : collidersWithState_)
        if (Collider* col = c.get()) col->SetEnabled(on);
    transform()->SetLocalPosition(initialPos_);
    transform()->SetLocalRotation(initialRot_);
    looseHealth_ = LooseForce;
    if (LooseForce == 0) SetAsLoose();
}

// A hanging part has its own rigidbody, so its hits are passed on to the vehicle's damage and
// collision handling. Once detached, they no longer concern the vehicle.
void DetachableObject::OnCollisionEnter(const Collision& c) {
    if (!isLoose_ || isDetached_) return;
    if (VehicleDamageController* dc = damageController_.get()) dc->OnCollision(c, false);
    if (VehicleController* v = vehicle_.get()) v->HandleCollisionEnter(c);
}

// ---------------------------------------------------------------- DamageableObjectData

void DamageableObjectData::ApplyDamage() {
    // The damage is cleared afterwards even if the target is gone, so a second call deals nothing.
    // The leading :: reaches the class, which the member of the same name hides here.
    if (Damage > 0)
        if (::DamageableObject* d = DamageableObject.get()) d->SetDamage(Damage);
    Damage = 0;
}

// ---------------------------------------------------------------- DashboardInsideCar

void DashboardInsideCar::Describe(TypeBuilder<DashboardInsideCar>& t) {
    using D = DashboardInsideCar;
    t.Field("SpeedArrow", &D::SpeedArrow)
        .Field("MaxSpeed", &D::MaxSpeed)
        .Field("MinSpeedAngle", &D::MinSpeedAngle)
        .Field("MaxSpeedAngle", &D::MaxSpeedAngle)
        .Field("RPMArrow", &D::RPMArrow)
        .Field("MinRPMAngle", &D::MinRPMAngle)
        .Field("MaxRPMAngle", &D::MaxRPMAngle);
}

void DashboardInsideCar::Start() {
    CarController* car = gameObject()->GetComponentInParent<CarController>(true);
    if (!car) {
        Log::Error("Car in parent not found");
        Destroy(gameObject());
        return;
    }
    car_ = Handle<CarController>(car);
}

// A dead dashboard leaves its needles frozen where they were.
void DashboardInsideCar::Update() {
    CarController* car = car_.get();
    if (!car || IsDead()) return;
    auto needle = [](Transform* t, float value, float max, float minA, float maxA) {
        if (!t) return;
        // Halfway to max lands halfway between the angles: 25 of 50 from 0 to -180 degrees gives
        // -90. Values past the scale stop at its ends, and a max of 0 rests at the minimum.
        float f = max != 0 ? Mathf::Clamp01(value / max) : 0;
        t->SetLocalRotation(Quaternion::AngleAxis(minA + (maxA - minA) * f, Vector3::forward));
    };
    needle(SpeedArrow.get(), car->CurrentSpeed, MaxSpeed, MinSpeedAngle, MaxSpeedAngle);
    needle(RPMArrow.get(), car->EngineRPM, car->MaxRPM(), MinRPMAngle, MaxRPMAngle);
}

// Drops both needles to their minimum, as Update no longer moves them while disabled.
void DashboardInsideCar::OnDisable() {
    if (Transform* t = SpeedArrow.get()) t->SetLocalRotation(Quaternion::AngleAxis(MinSpeedAngle, Vector3::forward));
    if (Transform* t = RPMArrow.get()) t->SetLocalRotation(Quaternion::AngleAxis(MinRPMAngle, Vector3::forward));
}
