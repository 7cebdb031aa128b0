/*
 * Runs one wheel of a package car on top of the engine's wheel collider. Step does the driving
 * work: it takes torque, steering and brake inputs from the parent Kadrel_CarControllerV3, writes
 * them to the collider, then sets grip from the ground below and handles skid marks and sound.
 * Update just poses the visible wheel model. The wheels of a car share state through the
 * controller, which receives the traction control and ABS flags, and may share one skid sound
 * source.
 */
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_CreateAudioSource.h"
#include "game/vehicles/kadrel/Kadrel_GroundMaterials.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

ENG_COMPONENT(Kadrel_WheelCollider, eng::Behaviour);

using eng::Mathf;
using eng::Vector3;

namespace {
// A NaN fails both comparisons and comes back unchanged, so callers that need a finite number must
// check for it themselves.
constexpr float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void Kadrel_WheelCollider::Describe(eng::TypeBuilder<Kadrel_WheelCollider>& t) {
    using W = Kadrel_WheelCollider;
    t.Field("wheelModel", &W::wheelModel)
        .Field("wheelRPMToSpeed", &W::wheelRPMToSpeed)
        .Field("wheelSlipAmountForward", &W::wheelSlipAmountForward)
        .Field("wheelSlipAmountSideways", &W::wheelSlipAmountSideways)
        .Field("totalSlip", &W::totalSlip)
        .Field("groundIndex", &W::groundIndex)
        .Field("volando", &W::volando)
        .Field("isGrounded", &W::isGrounded)
        .Field("tractionHelpedSidewaysStiffness", &W::tractionHelpedSidewaysStiffness)
        .Field("minForwardStiffness", &W::minForwardStiffness)
        .Field("maxForwardStiffness", &W::maxForwardStiffness)
        .Field("minSidewaysStiffness", &W::minSidewaysStiffness)
        .Field("maxSidewaysStiffness", &W::maxSidewaysStiffness)
        .Field("startSlipValue", &W::startSlipValue)
        .Field("lastSkidmark", &W::lastSkidmark);
}

void Kadrel_WheelCollider::Awake() {
    wheelCollider = GetComponent<eng::WheelCollider>();
    if (!carController) carController = GetComponentInParent<Kadrel_CarControllerV3>(true);
    if (auto* car = carController.get()) rigid = car->GetComponent<eng::Rigidbody>();
    if (auto* wc = wheelCollider.get()) {
        // The collider's own curves are the starting point; with the Custom preset they stay in
        // force, since BehaviorFriction leaves them alone.
        forwardFrictionCurve = wc->forwardFriction;
        sidewaysFrictionCurve = wc->sidewaysFriction;
    }
}

// Writes the preset's slip and value points into both curves but not their stiffness, which
// Friction sets on each step. `point` is clamped in place, so Racing raises 0.1 to 0.25. A type
// outside the enum matches no case and changes nothing.
void Kadrel_WheelCollider::BehaviorFriction(int type, eng::WheelFrictionCurve& f, eng::WheelFrictionCurve& s, float& point) {
    using B = Kadrel_Settings::BehaviorType;
    auto set = [](eng::WheelFrictionCurve& c, float es, float ev, float as, float av) {
        c.extremumSlip = es, c.extremumValue = ev, c.asymptoteSlip = as, c.asymptoteValue = av;
    };
    switch (static_cast<B>(type)) {
        case B::Default: set(f, 0.2f, 1, 0.8f, 0.75f), set(s, 0.25f, 1, 0.5f, 0.75f), point = Clampf(point, 0, 1); break;
        case B::Racing: set(f, 0.2f, 1, 0.8f, 0.75f), set(s, 0.3f, 1, 0.25f, 0.75f), point = Clampf(point, 0.25f, 1); break;
        case B::SemiArcade:
        case B::Fun: set(f, 0.2f, 2, 2, 2), set(s, 0.25f, 2, 2, 2), point = Clampf(point, 0.35f, 1); break;
        case B::Drift: set(f, 0.3f, 1, 0.8f, 1), set(s, 0.3f, 1, 0.5f, 1), point = Clampf(point, 0.1f, 1); break;
        case B::Custom: break;
    }
}

float Kadrel_WheelCollider::ModelCompressionTarget(bool grounded, float d, float radius, float travel) {
    if (!grounded) return travel;
    // 1 means fully pressed in and 0 fully extended. With radius 0.35, travel 0.2 and the ground
    // 0.45 below, the result is 0.5, and WheelAlign puts the model 0.1 under the collider's
    // position. Zero travel gives 1 and avoids the division.
    return travel > 0 ? 1 - (d - radius) / travel : 1;
}

void Kadrel_WheelCollider::Start() {
    // No terrain of ours carries texture layers yet, so the terrain rule of the ground table is
    // never used (terrain_ stays null).
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    auto* settings = Kadrel_Settings::Instance();
    // A wheel without a car or collider gets no setup; Update and Step return early for it too.
    if (!car || !wc) return;
    // Wheel mass from the body.
    if (auto* rb = rigid.get(); rb && settings->useFixedWheelColliders) wc->mass = rb->mass / 20;
    // Friction presets.
    BehaviorFriction(static_cast<int>(settings->behaviorType), forwardFrictionCurve, sidewaysFrictionCurve,
                     wc->forceAppPointDistance);
    // The members keep a copy as well, because Friction rebuilds the collider's curves from them
    // on each step.
    wc->forwardFriction = forwardFrictionCurve;
    wc->sidewaysFriction = sidewaysFrictionCurve;
    // The scene's one skid-mark manager.
    if (!skidmarks) skidmarks = eng::GameObject::FindObjectOfType<Kadrel_Skidmarks>();
    // The skid source: shared by the car's wheels, or one per wheel at its position.
    if (settings->useSharedAudioSources)
        if (auto* t = car->transform()->Find("All Audio Sources/Skid Sound AudioSource"))
            audioSource = t->gameObject()->GetComponent<eng::AudioSource>();
    // A source that was assigned beforehand or found above is kept; otherwise one is made on the
    // car's object.
    if (!audioSource) {
        audioSource = Kadrel_CreateAudioSource::NewAudioSource(car->gameObject(), "Skid Sound AudioSource", 5, 50, 0,
                                                              audioClip, true, true, false);
        if (!settings->useSharedAudioSources)
            if (auto* s = audioSource.get()) s->transform()->SetPosition(transform()->position());
    }
    if (settings->behaviorType == Kadrel_Settings::BehaviorType::Drift &&
        car->_wheelTypeChoise == Kadrel_CarControllerV3::WheelType::FWD) {
        eng::Log::Warning("Current behavior mode is ''Drift'', but your vehicle named " + car->gameObject()->name() +
                          " was FWD. You have to use RWD, AWD, or BIASED to rear wheels. Setting it to *RWD* now. ");
        // This changes the car and not just the wheel, so the wheels that start later already see
        // RWD and do not repeat the warning.
        car->_wheelTypeChoise = Kadrel_CarControllerV3::WheelType::RWD;
    }
}

void Kadrel_WheelCollider::Update() {
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    // WheelAlign relies on the collider check made here. While the car sleeps or is disabled the
    // model keeps its last pose.
    if (!car || !wc || !car->isActiveAndEnabled() || car->isSleeping) return;
    volando = wc->isGrounded() ? 0 : 1;
    WheelAlign(eng::Time::deltaTime());
}

void Kadrel_WheelCollider::WheelAlign(float dt) {
    auto* wc = wheelCollider.get();
    eng::WheelHit hit;
    bool grounded = wc->GetGroundHit(hit);
    const Vector3 up = transform()->up(), at = transform()->position();
    // Measured along the wheel's own up axis, so the distance stays right when the car is tilted.
    float d = grounded ? Vector3::Dot(at - hit.point, up) : 0;
    float target = ModelCompressionTarget(grounded, d, wc->radius * transform()->lossyScale().y, wc->suspensionDistance);
    // Closes part of the gap each frame: half of it at 0.01 s, all of it from 0.02 s on. The clamp
    // keeps a long frame from overshooting.
    compression += (target - compression) * Mathf::Clamp01(50 * dt);
    auto* model = wheelModel.get();
    if (!model) return;
    // Compression 1 places the model at the collider's position, 0 a full suspensionDistance below
    // it.
    model->SetPosition(at + up * ((compression - 1) * wc->suspensionDistance));
    // One turn per minute is 6 degrees per second, so 60 rpm turns the model once a second. The
    // wrap at 360 keeps the angle small on long drives, and fmod keeps its sign when the wheel
    // rolls backwards.
    wheelRotation = std::fmod(wheelRotation + wc->rpm() * 6 * dt, 360.0f);
    model->SetRotation(transform()->rotation() * eng::Quaternion::Euler(wheelRotation, wc->steerAngle, transform()->rotation().z));
}

bool Kadrel_WheelCollider::isFront() const {
    auto* car = carController.get();
    return car && (car->FrontLeftWheelCollider.get() == this || car->FrontRightWheelCollider.get() == this);
}

// Extra rear wheels are not among the four corner handles, so for them both isFront and isRear are
// false; Step looks them up separately.
bool Kadrel_WheelCollider::isRear() const {
    auto* car = carController.get();
    return car && (car->RearLeftWheelCollider.get() == this || car->RearRightWheelCollider.get() == this);
}

bool Kadrel_WheelCollider::GetGroundHit(eng::WheelHit& hit) const {
    auto* wc = wheelCollider.get();
    return wc && wc->GetGroundHit(hit);
}

float Kadrel_WheelCollider::steerAngle() const {
    auto* wc = wheelCollider.get();
    return wc ? wc->steerAngle : 0.0f;
}

float Kadrel_WheelCollider::radius() const {
    auto* wc = wheelCollider.get();
    return wc ? wc->radius : 0.0f;
}

float Kadrel_WheelCollider::Travel() const {
    auto* wc = wheelCollider.get();
    eng::WheelHit hit;
    // In the air, or with no usable travel, the suspension counts as fully extended. The negated
    // comparison also catches a NaN distance.
    if (!wc || !wc->GetGroundHit(hit) || !(wc->suspensionDistance > 0)) return 1;
    float y = transform()->InverseTransformPoint(hit.point).y - wc->center.y;
    // Runs opposite to ModelCompressionTarget: 0 is fully pressed in and 1 fully extended. A hit
    // 0.45 below the centre with radius 0.35 and travel 0.2 gives 0.5.
    return (-y - wc->radius) / wc->suspensionDistance;
}

float Kadrel_WheelCollider::TractionControl(float torque, float s, float rpm, float startSlip, float strength,
                                            float engineTorque, bool& acting) {
    // Slow wheels are left alone, so the cut does not hold the car back as it pulls away.
    if (std::abs(rpm) < 100) {
        acting = false;
    } else if (s > startSlip) {
        acting = true;
        // With torque 1000, slip 0.5 and strength 0.5 the cut is 250, leaving 750. The cut is
        // limited to engineTorque.
        torque -= Clampf(s * torque * strength, 0, engineTorque);
    } else {
        acting = false;
        // For a positive torque, slip between 0 and the threshold clamps to 0 and changes nothing,
        // while negative slip lowers the torque: 1000 at slip -0.2 and strength 0.5 becomes 900.
        // The flag stays off in both cases.
        torque += Clampf(s * torque * strength, -engineTorque, 0);
    }
    return torque;
}

// Gives the torque for one wheel, not for an axle to be divided between its two wheels. A wheel
// that is neither front nor rear gets 0.
float Kadrel_WheelCollider::DriveShare(int type, bool front, bool rear, float engineTorque, float biased) {
    using WT = Kadrel_CarControllerV3::WheelType;
    switch (static_cast<WT>(type)) {
        case WT::FWD: return front ? engineTorque : 0;
        case WT::RWD: return rear ? engineTorque : 0;
        case WT::AWD: return front || rear ? engineTorque : 0;
        case WT::BIASED:
            // `biased` is the rear share in percent: with 2000 and 60, a front wheel gets 800 and
            // a rear wheel 1200.
            if (front) return engineTorque * (100 - biased) / 100;
            return rear ? engineTorque * biased / 100 : 0;
    }
    return 0;
}

float Kadrel_WheelCollider::DriveTorque(float torque) {
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    if (!car || !wc) return 0;
    // Traction control.
    if (car->TCS) {
        eng::WheelHit hit;
        float s = wc->GetGroundHit(hit) ? hit.forwardSlip : 0;
        torque = TractionControl(torque, s, wc->rpm(), startSlipValue, car->TCSStrength, car->engineTorque, car->TCSAct);
    }
    // Placed after traction control, so TCSAct is still brought up to date when the limiter or a
    // stopped engine cuts the torque.
    if (car->speed > car->maxspeed || !car->engineRunning) torque = 0;
    float curve = 1;
    // A gear with no curve of its own keeps the factor 1.
    if (car->currentGear >= 0 && car->currentGear < static_cast<int>(car->engineTorqueCurve.size()))
        curve = car->engineTorqueCurve[car->currentGear].Evaluate(wheelRPMToSpeed * car->direction);
    // The factors multiply, so any one at zero removes the drive: a clutch input of 0.25 leaves
    // three quarters, and 1 leaves nothing.
    float t = torque * (1 - car->clutchInput) * car->EffectiveBoost() * car->EffectiveGas() * curve * car->direction;
    // Keeps a bad curve or input value from reaching the physics as NaN or infinity.
    return std::isfinite(t) ? t : 0.0f;
}

void Kadrel_WheelCollider::ApplyBrakeTorque(float torque) {
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    if (!car || !wc) return;
    if (!std::isfinite(torque)) torque = 0;
    // A hand brake pulled past 0.1 bypasses ABS, so it can lock the wheels.
    if (car->ABS && car->handbrakeInput <= 0.1f) {
        eng::WheelHit hit;
        float s = wc->GetGroundHit(hit) ? hit.forwardSlip : 0;
        // Any torque of 1 or more clamps to 1, so in practice the slip alone is held against the
        // threshold; a brake near zero scales it down and does not set ABS off.
        if (std::abs(s) * Mathf::Clamp01(torque) >= car->ABSThreshold) {
            // Releases the wheel for this step; the next call judges the slip again, so the brake
            // pulses while the wheel keeps sliding.
            wc->brakeTorque = 0;
            car->ABSAct = true;
            return;
        }
        // The flag belongs to the car and is written by each wheel in turn, so it shows the result
        // of the last one that braked through ABS.
        car->ABSAct = false;
    }
    wc->brakeTorque = torque;
}

void Kadrel_WheelCollider::Step(float dt) {
    (void)dt;
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    // Friction, SkidMarks and Audio use these pointers without testing them all again, so they
    // must be called from here, behind this check.
    if (!car || !wc) return;
    isGrounded = wc->isGrounded();
    wheelRPMToSpeed = wc->rpm() * wc->radius / 2.9f * car->transform()->lossyScale().y;
    // The value feeds the gear's torque curve in DriveTorque, so it has to be finite.
    if (!std::isfinite(wheelRPMToSpeed)) wheelRPMToSpeed = 0;
    const bool front = isFront(), rear = isRear();
    bool extra = false;
    for (auto& h : car->ExtraRearWheelsCollider) extra = extra || h.get() == this;

    // Drive.
    float torque = DriveShare(static_cast<int>(car->_wheelTypeChoise), front, rear, car->engineTorque, car->biasedWheelTorque);
    // Wheels with no share skip DriveTorque altogether and so do not touch the car's traction
    // control flag.
    bool driven = torque != 0;
    // An extra rear wheel with this option gets the full engine torque, whatever the drive type.
    if (extra && car->applyEngineTorqueToExtraRearWheelColliders) driven = true, torque = car->engineTorque;
    wc->motorTorque = driven ? DriveTorque(torque) : 0;

    // Steering.
    if (front)
        wc->steerAngle = Clampf(car->steerAngle * car->EffectiveSteer(), -car->steerAngle, car->steerAngle);

    // Brakes.
    if (car->handbrakeInput > 0.5f) {
        // Past half pull the hand brake takes over from the foot brake. That is also above the 0.1
        // limit in ApplyBrakeTorque, so ABS plays no part here.
        if (rear) ApplyBrakeTorque(car->brakeTorque * car->handbrakeInput);
    } else {
        // Front wheels get the full value, rear and extra ones half: 3000 in front means 1500
        // behind.
        float b = car->brakeTorque * car->EffectiveBrake();
        if (front) ApplyBrakeTorque(b);
        else if (rear || extra) ApplyBrakeTorque(b / 2);
    }
    // ESP braking replaces the regular brake of the wheel it picks.
    if (car->ESP && car->handbrakeInput < 0.5f) {
        const float k = car->brakeTorque * car->ESPStrength;
        if (car->underSteering) {
            // The sign of the slip picks the side. With rearSlip -0.3 the left front wheel gets
            // 0.3 times k, and the right one 0. Oversteer below does the same on the rear wheels
            // with frontSlip.
            if (car->FrontLeftWheelCollider.get() == this) ApplyBrakeTorque(k * std::max(-car->rearSlip, 0.0f));
            if (car->FrontRightWheelCollider.get() == this) ApplyBrakeTorque(k * std::max(car->rearSlip, 0.0f));
        }
        if (car->overSteering) {
            if (car->RearLeftWheelCollider.get() == this) ApplyBrakeTorque(k * std::max(-car->frontSlip, 0.0f));
            if (car->RearRightWheelCollider.get() == this) ApplyBrakeTorque(k * std::max(car->frontSlip, 0.0f));
        }
    }

    if (!car->isSleeping) {
        // Friction still sees the totalSlip of the step before, as SkidMarks updates it
        // afterwards. Audio comes last so that its volume follows the new value.
        Friction();
        SkidMarks(dt);
        Audio();
    }
}

// Answers for the whole car: one wheel over the limit is enough. Each wheel's slip is held against
// this wheel's startSlipValue, not its own.
bool Kadrel_WheelCollider::isSkidding() const {
    auto* car = carController.get();
    if (!car) return false;
    for (auto& h : car->allWheelColliders)
        if (auto* w = h.get(); w && w->totalSlip > startSlipValue) return true;
    return false;
}

void Kadrel_WheelCollider::SkidSoundLevel(float slip, float start, float bodySpeed, float& volume, float& pitch) {
    volume = 0, pitch = 1;
    // Written as negated comparisons so that a NaN slip or speed also ends in silence.
    if (!(slip > start) || !(bodySpeed > 1)) return;
    volume = Mathf::Clamp01(slip);
    // Harder slides sound louder and lower: slip 0.5 gives volume 0.5 and pitch 0.9, slip 1 and
    // above gives 1 and 0.8.
    pitch = 1 - 0.2f * Mathf::Clamp01(volume);
}

void Kadrel_WheelCollider::SkidMarks(float dt) {
    auto* wc = wheelCollider.get();
    auto* rb = rigid.get();
    eng::WheelHit hit;
    // In the air the slip counts as zero, so totalSlip fades out and the current strip of marks
    // ends.
    if (!wc->GetGroundHit(hit)) hit = {};
    wheelSlipAmountForward = std::abs(hit.forwardSlip);
    wheelSlipAmountSideways = std::abs(hit.sidewaysSlip);
    const float raw = wheelSlipAmountForward + wheelSlipAmountSideways;
    // Smooths the slip: at a step of 0.02 s it moves 6 % of the way to the raw value.
    totalSlip += (raw - totalSlip) * Mathf::Clamp01(3 * dt);
    auto* marks = skidmarks.get();
    // Comes after the slip update, so grip and sound keep working in a scene without a skid-mark
    // manager.
    if (!marks || !rb) return;
    Vector3 v = rb->velocity();
    // The raw slip decides whether a mark is laid, so it starts at once, while the smoothed slip
    // sets its strength and lets it fade in. The point is moved ahead by two steps of travel, 0.8
    // m at 20 m/s and 0.02 s. When the slide ends, -1 makes the next one start a new strip.
    if (raw > startSlipValue && v.magnitude() > 1)
        lastSkidmark = marks->AddSkidMark(hit.point + v * (2 * dt), hit.normal, totalSlip, lastSkidmark);
    else
        lastSkidmark = -1;
}

void Kadrel_WheelCollider::Audio() {
    auto* car = carController.get();
    auto* src = audioSource.get();
    auto* rb = rigid.get();
    if (!src || !rb) return;
    src->SetEnabled(car->speed >= 35);
    // With one shared skid source for the car, the wheel sliding hardest drives it (as written it
    // was only ever silenced).
    if (Kadrel_Settings::Instance()->useSharedAudioSources) {
        // Starts from this wheel and needs a strictly larger slip to replace it, so a wheel that
        // ties for the highest still counts itself as the hardest slider.
        const Kadrel_WheelCollider* most = this;
        for (auto& h : car->allWheelColliders)
            if (auto* w = h.get(); w && w->totalSlip > most->totalSlip) most = w;
        // The other wheels must leave the source alone, or a gripping wheel would stop the sound
        // of the sliding one.
        if (most != this) return;
    }
    float volume, pitch;
    SkidSoundLevel(totalSlip, startSlipValue, rb->velocity().magnitude(), volume, pitch);
    if (totalSlip > startSlipValue) {
        if (audioClip && src->clip != audioClip) src->clip = audioClip;
        // Starting it only when it is silent keeps the clip from restarting on each step. In a
        // slide at a body speed of 1 or less it keeps playing at volume 0.
        if (src->clip && !src->isPlaying()) src->Play();
        src->volume = volume;
        src->pitch = pitch;
    } else {
        src->volume = 0;
        if (src->isPlaying()) src->Stop();
    }
}

void Kadrel_WheelCollider::Friction() {
    auto* car = carController.get();
    auto* wc = wheelCollider.get();
    auto* table = Kadrel_GroundMaterials::Instance();
    eng::WheelHit hit;
    bool grounded = wc->GetGroundHit(hit);
    // Off the ground the tag is empty, and GetGroundMaterialIndex is told so through `grounded` as
    // well.
    std::string tag = grounded && hit.collider ? hit.collider->tag() : std::string();
    auto pos = transform()->position();
    groundIndex = table->GetGroundMaterialIndex(grounded, tag, terrain_, pos.x, pos.z);
    // The index is used as it comes, so the table has to return one that lies inside `frictions`.
    const auto& m = table->frictions[groundIndex];


    // Works on fresh copies of the preset curves, so the drift and stiffness changes of one step
    // do not pile up in the next.
    eng::WheelFrictionCurve fwd = forwardFrictionCurve, side = sidewaysFrictionCurve;
    if (Kadrel_Settings::Instance()->behaviorType == Kadrel_Settings::BehaviorType::Drift) DriftCurves(fwd, side);
    fwd.stiffness = m.forwardStiffness;
    // The factors multiply: ground 1, help 0.8 and a hand brake past 0.75 on a rear wheel give
    // 0.6. That loss of side grip lets the tail swing out.
    side.stiffness = m.sidewaysStiffness * tractionHelpedSidewaysStiffness *
                     (isRear() && car->handbrakeInput > 0.75f ? 0.75f : 1.0f);
    wc->forwardFriction = fwd;
    wc->sidewaysFriction = side;
    wc->wheelDampingRate = m.damp;
    // Only the present ground's particles, and only while the wheel slides past its threshold.
    groundParticlesEmitting = !Kadrel_Settings::Instance()->dontUseAnyParticleEffects && grounded && totalSlip > m.slip &&
                              !m.groundParticles.empty();
}

// Changes the two copies passed in by Friction, lowering grip as the slide grows; the stored
// preset curves are left alone. Without a rigid body the copies keep the preset.
void Kadrel_WheelCollider::DriftCurves(eng::WheelFrictionCurve& fwd, eng::WheelFrictionCurve& side) {
    auto* car = carController.get();
    auto* rb = rigid.get();
    if (!rb) return;
    // In the car's own axes x is the sideways part of the velocity; squaring it below makes left
    // and right slides count alike.
    float sideways = car->transform()->InverseTransformDirection(rb->velocity()).x;
    eng::WheelHit hit;
    float fs = wheelCollider && wheelCollider->GetGroundHit(hit) ? hit.forwardSlip : 0;
    // With sideways speed 2 and forward slip 0.4 this is 0.4 + 0.08 = 0.48, which makes the
    // unclamped peak 0.52 and the unclamped tail value 0.51.
    float d = sideways * sideways / 10 + 0.5f * fs * fs;
    // The lower bound wins when it is above the upper one.
    auto range = [](float v, float a, float b) { return std::max(a, std::min(v, b)); };
    if (isFront()) {
        fwd.extremumValue = range(1 - d, 0.1f, maxForwardStiffness);
        fwd.asymptoteValue = range(0.75f - 0.5f * d, 0.1f, minForwardStiffness);
    } else {
        // As d is not negative, 1 - d is at most 1 and 0.75 - 0.5 d stays below 1.2, so the lower
        // bounds decide. Wheels that are not front ones keep 1 and 1.2 however far the car slides,
        // while the front wheels lose forward grip.
        fwd.extremumValue = range(1 - d, 1, maxForwardStiffness);
        fwd.asymptoteValue = range(0.75f - 0.5f * d, 1.2f, minForwardStiffness);
    }
    // Both sideways values reach their floor of 0.5 when d is 0.5, so a wilder slide costs no more
    // side grip.
    side.extremumValue = range(1 - d, 0.5f, maxSidewaysStiffness);
    side.asymptoteValue = range(0.75f - 0.5f * d, 0.5f, minSidewaysStiffness);
}
