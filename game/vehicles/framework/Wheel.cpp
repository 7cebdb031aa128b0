/*
 * Turns the physics collider's contact data into slips, grip, braking, tyre heat and anti-roll
 * force on each fixed step, then poses the visible model from the result in the late frame. Torque
 * and steering requests go straight to the collider, while brake requests are stored and applied
 * by the next fixed step. Creation records the model's parent and the rotations of its parts,
 * because death detaches the model and damage bends it, and restoring needs both to undo that. The
 * bike variant keeps the physics but replaces the posing with a plain spin.
 */
#include "game/vehicles/framework/Wheel.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/framework/VehicleController.h"

using namespace eng;

ENG_COMPONENT(Wheel, MoveableDO);
ENG_COMPONENT(BikeWheel, Wheel);

namespace {
// Below this speed the collider runs 100 sub-steps and above it 20, as slow wheels need finer
// steps for stable slip.
constexpr float kSubstepSpeed = 40;
constexpr int kSubstepsBelow = 100, kSubstepsAbove = 20;
}  // namespace

void Wheel::Describe(TypeBuilder<Wheel>& t) {
    t.Field("SteerPercent", &Wheel::SteerPercent)
        .Field("DriveWheel", &Wheel::DriveWheel)
        .Field("MaxBrakeTorque", &Wheel::MaxBrakeTorque)
        .Field("HandBrakeWheel", &Wheel::HandBrakeWheel)
        .Field("WheelView", &Wheel::WheelView)
        .Field("WheelHub", &Wheel::WheelHub)
        .Field("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle)
        .Field("AntiRollBar", &Wheel::AntiRollBar)
        .Field("AntiRollWheel", &Wheel::AntiRollWheel)
        .Field("MaxSuspensionWheelAngle", &Wheel::MaxSuspensionWheelAngle)
        .Field("DependentSuspension", &Wheel::DependentSuspension)
        .Field("BrakeSpeed", &Wheel::BrakeSpeed)
        // Read-outs for the probe: the ground kind under the tyre and the slips.
        .Property<GroundType>(
            "CurrentGroundType",
            [](const Wheel& w) { return w.CurrentGroundConfig() ? w.CurrentGroundConfig()->GroundType : GroundType::Default; },
            [](Wheel&, const GroundType&) {})
        .Field("SlipNormalized", &Wheel::SlipNormalized)
        .Field("SuspensionPos", &Wheel::SuspensionPos);
}

void Wheel::OnCreate() {
    // 1. the vehicle above
    VehicleController* v = gameObject()->GetComponentInParent<VehicleController>(true);
    // A wheel cannot work without a vehicle, so it removes itself. A missing collider is milder:
    // the component stays, and its methods return zero or do nothing.
    if (!v) {
        Log::Error("[Wheel] Parents without CarController");
        Destroy(this);
        return;
    }
    vehicle_ = Handle<VehicleController>(v);
    // 2. the collider and its sub-steps
    eng::WheelCollider* wc = GetComponent<eng::WheelCollider>();
    collider_ = Handle<eng::WheelCollider>(wc);
    if (!wc) Log::ErrorF("[Wheel] '{}' has no wheel collider on its object; it stays idle", gameObject()->name());
    else wc->ConfigureVehicleSubsteps(kSubstepSpeed, kSubstepsBelow, kSubstepsAbove);
    // 3. rest position and health
    LocalPositionOnAwake = InitialPos = transform()->localPosition();
    InitDamageObject();
    LocalCenterPoint = CalculateLocalCenterPoint();
    // 4. the rim parts
    viewChilds_.clear();
    initialChildRotations_.clear();
    if (Transform* view = WheelView.get()) {
        // The two lists are filled in parallel, so index i must keep meaning the same part in
        // both; RestoreObject relies on it.
        for (Transform* c : view->children()) {
            viewChilds_.emplace_back(c);
            initialChildRotations_.push_back(c->localRotation());
        }
        initialParent_ = Handle<Transform>(view->parent());
    }
    // 5.-6.
    SetCurrentGroundConfig(DefaultGroundConfig());
    resetSubscription_ = v->AfterResetVehicleAction.Subscribe([h = Handle<Wheel>(this)] {
        if (Wheel* w = h.get()) w->OnResetAction();
    });
    // 7.
    ReadPose();
    // Needs the pose read just above, because the compression is computed from LocalPosition.
    SuspensionPos = PrevSuspensionPos = SuspensionPosition();
}

void Wheel::OnDestroy() {
    if (VehicleController* v = vehicle_.get()) v->AfterResetVehicleAction.Unsubscribe(resetSubscription_);
}

float Wheel::SidewaysStiffnessFor(float groundStiffness, float forwardSlipNormalized) {
    float k = Mathf::Clamp01(2 - forwardSlipNormalized);
    return groundStiffness * (0.3f + 0.7f * k);
}

// The more compressed wheel is pushed up. With mass 1500, bar 0.5 and compressions 0.7 and 0.3,
// the force is 1500 x 3 x 0.5 x 0.4 = 900 N; a partner with the same bar that points back gets
// -900 N.
float Wheel::AntiRollForce(float bodyMass, float bar, float suspensionPos, float partnerSuspensionPos) {
    return bodyMass * 3 * bar * (suspensionPos - partnerSuspensionPos);
}

GroundConfigRef Wheel::DefaultGroundConfig() { return GroundDetection::GetDefaultGroundConfig(); }

// A null config is stored too, but GroundStiffness then keeps its last value.
void Wheel::SetCurrentGroundConfig(GroundConfigRef c) {
    if (c == currentGroundConfig_) return;
    currentGroundConfig_ = std::move(c);
    if (currentGroundConfig_) GroundStiffness = currentGroundConfig_->WheelStiffness;
}

void Wheel::ReadPose() {
    eng::WheelCollider* wc = collider_.get();
    if (!wc) return;
    wc->GetWorldPose(Position, Rotation);
    LocalPosition = transform()->InverseTransformPoint(Position);
}

// Measures how far the wheel sits above its lowest point, as a share of the travel. With centre 0,
// travel 0.2 and a local height of -0.05, the result is 0.15 / 0.2 = 0.75. Zero travel returns 0
// to avoid dividing by it.
float Wheel::SuspensionPosition() const {
    eng::WheelCollider* wc = collider_.get();
    if (!wc) return 0;
    float d = wc->suspensionDistance;
    if (d == 0) return 0;
    float c = wc->center.y;
    return Mathf::Clamp01((LocalPosition.y - (c - d)) / d);
}

float Wheel::RPM() const {
    eng::WheelCollider* wc = collider_.get();
    return wc ? wc->rpm() : 0;
}
float Wheel::Radius() const {
    eng::WheelCollider* wc = collider_.get();
    return wc ? wc->radius : 0;
}
bool Wheel::IsGrounded() const {
    if (IsDead()) return false;
    eng::WheelCollider* wc = collider_.get();
    return wc && wc->enabled() && wc->isGrounded();
}
// A tolerant test for non-zero: the threshold has a small floor above zero, so 0 fails, while
// negative shares pass through the absolute value.
bool Wheel::IsSteeringWheel() const {
    return std::fabs(SteerPercent) >= std::fmax(0.000001f * std::fabs(SteerPercent), Mathf::Epsilon * 8);
}
// Slip is judged against the curve's asymptote, whereas the normalised values divide by the
// extremum. With extremum 0.4 and asymptote 0.8, a slip of 0.6 normalises to 1.5 yet does not
// count as slipping here.
bool Wheel::HasForwardSlip() const {
    eng::WheelCollider* wc = collider_.get();
    return wc && CurrentForwardSlip > wc->forwardFriction.asymptoteSlip;
}
bool Wheel::HasSideSlip() const {
    eng::WheelCollider* wc = collider_.get();
    return wc && CurrentSidewaysSlip > wc->sidewaysFriction.asymptoteSlip;
}

// Wheels that are not driven ignore the request unless it is forced. A non-finite torque becomes
// 0, so it cannot spread through the physics.
void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    eng::WheelCollider* wc = collider_.get();
    if (!wc || !(DriveWheel || forceSetTroque)) return;
    wc->motorTorque = std::isfinite(motorTorque) ? motorTorque : 0;
}
void Wheel::SetSteerAngle(float steerAngle) {
    eng::WheelCollider* wc = collider_.get();
    if (!wc || !IsSteeringWheel()) return;
    wc->steerAngle = std::isfinite(steerAngle) ? SteerPercent * steerAngle : 0;
}
// This only records the target; FixedUpdate moves the collider towards it. With BrakeSpeed 2 and a
// 0.02 s step, each step closes 4 % of the gap: a target of 1000 gives 40, then 78.4. SetHandBrake
// writes the same field, so whichever is called last decides.
void Wheel::SetBrakeTorque(float brakeTorque) { CurrentBrakeTorque = std::isfinite(brakeTorque) ? MaxBrakeTorque * brakeTorque : 0; }
void Wheel::SetHandBrake(bool handBrake) { CurrentBrakeTorque = HandBrakeWheel && handBrake ? MaxBrakeTorque : 0; }

void Wheel::FixedUpdate() {
    eng::WheelCollider* wc = collider_.get();
    if (!wc) return;
    const float dt = Time::fixedDeltaTime();
    // 1. pose
    ReadPose();
    float temperatureTarget = 0;
    // 2.-3. contact, slips and ground
    HasHit = wc->GetGroundHit(Hit);
    if (HasHit) {
        // Averaging with the previous value damps contact noise. A steady slip of 0.8 starting
        // from 0 reads 0.4, 0.6, 0.7 and so on.
        CurrentForwardSlip = (CurrentForwardSlip + std::fabs(Hit.forwardSlip)) * 0.5f;
        CurrentSidewaysSlip = (CurrentSidewaysSlip + std::fabs(Hit.sidewaysSlip)) * 0.5f;
        HitPoint = Hit.point;
        float fx = wc->forwardFriction.extremumSlip, sx = wc->sidewaysFriction.extremumSlip;
        ForwardSlipNormalized = fx != 0 ? CurrentForwardSlip / fx : 0;
        SidewaysSlipNormalized = sx != 0 ? CurrentSidewaysSlip / sx : 0;
        SlipNormalized = std::fmax(ForwardSlipNormalized, SidewaysSlipNormalized);
        GroundConfigRef config;
        // Without a ground detection every query would only log; the default (none) stands.
        if (GroundDetection::Instance() && Hit.collider)
            if (IGroundEntity* e = GroundDetection::GetGroundEntity(Hit.collider->gameObject())) config = e->GetGroundConfig(Hit.point);
        if (!config && GroundDetection::Instance()) config = DefaultGroundConfig();
        SetCurrentGroundConfig(std::move(config));
        // Slip on either axis heats the tyre towards 1, and rolling or flight cools it towards 0.
        // At 0.1 per second, a cold tyre needs 10 s of slip to reach full heat.
        if (HasForwardSlip() || HasSideSlip()) temperatureTarget = 1;
        // The old value must be saved before it is overwritten; a positive difference then means
        // the suspension is compressing.
        PrevSuspensionPos = SuspensionPos;
        SuspensionPos = SuspensionPosition();
        SuspensionPosDiff = SuspensionPos - PrevSuspensionPos;
    } else {
        CurrentForwardSlip = CurrentSidewaysSlip = 0;
        ForwardSlipNormalized = SidewaysSlipNormalized = SlipNormalized = 0;
        if (GroundDetection::Instance()) SetCurrentGroundConfig(DefaultGroundConfig());
        // In the air the suspension counts as fully extended, so landing at 0.6 shows up as a
        // difference of 0.6 in one step.
        SuspensionPos = PrevSuspensionPos = SuspensionPosDiff = 0;
    }
    // 4. temperature
    WheelTemperature = Mathf::MoveTowards(WheelTemperature, temperatureTarget, TemperatureChangeSpeed * dt);
    // 5. grip from the ground; a spinning or locked tyre keeps 30 % of its side grip
    wc->forwardFriction.stiffness = GroundStiffness;
    wc->sidewaysFriction.stiffness = SidewaysStiffnessFor(GroundStiffness, ForwardSlipNormalized);
    // 6. the brake builds up smoothly and lets go at once
    if (CurrentBrakeTorque > wc->brakeTorque)
        wc->brakeTorque += (CurrentBrakeTorque - wc->brakeTorque) * Mathf::Clamp01(BrakeSpeed * dt);
    else
        wc->brakeTorque = CurrentBrakeTorque;
    // 7. anti-roll bar
    if (Wheel* other = AntiRollWheel.get(); other && IsGrounded())
        if (Rigidbody* rb = wc->attachedRigidbody()) {
            // The partner's compression may date from this step or the previous one, depending on
            // which wheel updates first.
            float f = AntiRollForce(rb->mass, AntiRollBar, SuspensionPos, other->SuspensionPos);
            if (std::isfinite(f)) rb->AddForceAtPosition(transform()->up() * f, transform()->position());
        }
}

void Wheel::WheelLateUpdate() {
    VehicleController* v = vehicle_.get();
    if (!v || !v->VehicleIsVisible()) return;
    Transform* view = WheelView.get();
    if (!view) return;
    ReadPose();
    // The model covers 30 % of the remaining distance per frame, which softens suspension jolts: a
    // gap of 0.1 shrinks to 0.07, then 0.049.
    Vector3 p = Vector3::Lerp(view->localPosition(), LocalPosition, 0.3f);
    view->SetLocalPosition(p);
    CurrentRotateAngle += RPM() * Time::deltaTime() * 6.28f;
    CurrentRotateAngle = std::fmod(CurrentRotateAngle, 360.0f);
    Wheel* partner = AntiRollWheel.get();
    float camber;
    if (!DependentSuspension || !partner) {
        // An independent wheel tilts around mid-travel: with a maximum of 10 degrees, full
        // compression gives 5 and full extension -5. The sign flips for wheels at negative x, so
        // both sides lean symmetrically.
        camber = (SuspensionPos - 0.5f) * MaxSuspensionWheelAngle;
        if (transform()->localPosition().x < 0) camber = -camber;
    } else if (transform()->localPosition().x < partner->transform()->localPosition().x) {
        // Both wheels of a dependent pair arrive at the same angle, like the ends of a rigid axle.
        // With a maximum of 10 and compressions of 0.2 at the smaller x and 0.8 at the other, each
        // tilts by 10 x 0.5 x 0.6 = 3 degrees.
        camber = MaxSuspensionWheelAngle * 0.5f * (partner->SuspensionPos - SuspensionPos);
    } else {
        camber = MaxSuspensionWheelAngle * 0.5f * (SuspensionPos - partner->SuspensionPos);
    }
    eng::WheelCollider* wc = collider_.get();
    float steer = wc ? wc->steerAngle : 0;
    // Spin is left out of q so that the hub can share camber and steering without turning. For the
    // model it is multiplied in last, which makes it turn about the already tilted and steered
    // axle.
    Quaternion q = Quaternion::AngleAxis(camber, Vector3::forward) * Quaternion::AngleAxis(steer, Vector3::up);
    view->SetLocalRotation(q * Quaternion::AngleAxis(CurrentRotateAngle, Vector3::right));
    if (Transform* hub = WheelHub.get()) {
        hub->SetLocalPosition(p);
        hub->SetLocalRotation(q);
    }
}

void Wheel::SetDamage(float damage) {
    float c = GetClampedDamage(damage);
    DamageableObject::SetDamage(damage);
    // The bend is proportional to the hit: 40 of 100 health with a 5 degree maximum adds 2
    // degrees. It is applied on top of the current rotation, so repeated hits add up.
    float angle = InitHealth != 0 ? MaxVisualDamageAngle * c / InitHealth : 0;
    for (auto& h : viewChilds_)
        if (Transform* t = h.get()) t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(angle, Vector3::up));
}

void Wheel::DoDeath() {
    DamageableObject::DoDeath();
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0;
    Hit = {};
    HasHit = false;
    // Disabling the component stops its updates, which would otherwise keep posing the model after
    // it has come off.
    SetEnabled(false);
    eng::WheelCollider* wc = collider_.get();
    if (wc) wc->SetEnabled(false);
    if (Transform* view = WheelView.get()) {
        view->SetParent(nullptr, true);
        // Only the first mesh collider found is enabled, and RestoreObject disables the first one
        // in the same way.
        for (auto* m : view->gameObject()->GetComponentsInChildren<MeshCollider>(true)) {
            m->SetEnabled(true);
            break;
        }
        if (!view->gameObject()->GetComponent<Rigidbody>()) {
            auto* rb = view->gameObject()->AddComponent<Rigidbody>();
            rb->mass = wc ? wc->mass : 20;
        }
    }
}

void Wheel::RestoreObject() {
    MoveableDO::RestoreObject();
    for (size_t i = 0; i < viewChilds_.size(); ++i)
        if (Transform* t = viewChilds_[i].get()) t->SetLocalRotation(initialChildRotations_[i]);
    SetEnabled(true);
    if (eng::WheelCollider* wc = collider_.get()) {
        wc->SetEnabled(true);
        wc->ConfigureVehicleSubsteps(kSubstepSpeed, kSubstepsBelow, kSubstepsAbove);
    }
    if (Transform* view = WheelView.get()) {
        // The world position is kept on reattaching; WheelLateUpdate then eases the model back
        // into place and overwrites its rotation.
        view->SetParent(initialParent_.get(), true);
        for (auto* m : view->gameObject()->GetComponentsInChildren<MeshCollider>(true)) {
            m->SetEnabled(false);
            break;
        }
        // Without its own body the model follows the wheel again, and a later death can add a
        // fresh one.
        if (auto* rb = view->gameObject()->GetComponent<Rigidbody>()) Destroy(rb);
    }
}

void Wheel::OnResetAction() {
    // The slips are running averages, so without this a skid from before the reset would linger in
    // the following steps.
    CurrentForwardSlip = CurrentSidewaysSlip = SlipNormalized = 0;
    if (GroundDetection::Instance()) SetCurrentGroundConfig(DefaultGroundConfig());
}

// ---------------------------------------------------------------- BikeWheel

void BikeWheel::Describe(TypeBuilder<BikeWheel>&) {}

void BikeWheel::Start() {
    if (Transform* v = WheelView.get()) StartLocalPos = v->localPosition();
}

void BikeWheel::WheelLateUpdate() {
    Transform* view = WheelView.get();
    if (!view) return;
    // The model's position is not set from this pose; reading it keeps Position and LocalPosition
    // current for others.
    ReadPose();
    CurrentRotateAngle = std::fmod(CurrentRotateAngle + RPM() * Time::deltaTime() * 6.28f, 360.0f);
    view->SetLocalRotation(Quaternion::AngleAxis(CurrentRotateAngle, Vector3::right));
}

void BikeWheel::RestoreObject() {
    Wheel::RestoreObject();
    // The bike's late update never moves the model, so its position has to be put back here after
    // a detachment or a shift by MoveObject.
    if (Transform* v = WheelView.get()) v->SetLocalPosition(StartLocalPos);
}

void BikeWheel::MoveObject(const Vector3& v) {
    MoveableDO::MoveObject(v);
    // The model is shifted explicitly because the spin-only update would not carry the
    // displacement over; a non-finite offset leaves it where it is.
    if (Transform* view = WheelView.get(); view && IsFinite(v)) view->SetLocalPosition(view->localPosition() + v);
}
