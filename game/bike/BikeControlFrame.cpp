// BikeControl's frame work: lean and handlebar, the roll hold, legacy tricks, the chase height in a
// wheelie, the crash tests, burnout and drift, the keys, the brake-light glow and the layer swap.
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "game/bike/BikeCamera.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "game/bike/rider/BikeAnimation.h"

using namespace eng;

namespace {

constexpr float kRollSlack = 1;  // degrees

// A zero-length vector gives 0 rather than a division by zero, and the clamp keeps rounding from
// pushing the cosine past 1, where acos returns NaN.
float AngleBetween(const Vector3& a, const Vector3& b) {
    float lengths = a.magnitude() * b.magnitude();
    if (lengths < 1e-15f) return 0;
    return std::acos(Mathf::Clamp(Vector3::Dot(a, b) / lengths, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

/// A push away from `centre`, fading to nothing at `radius`; the centre is lowered by `upwards`
/// so that the push also lifts.
void ExplosionForce(Rigidbody& rb, float force, Vector3 centre, float radius, float upwards) {
    centre.y -= upwards;
    Vector3 d = rb.worldCenterOfMass() - centre;
    float distance = d.magnitude();
    if (distance > radius) return;
    Vector3 dir = distance > 1e-5f ? d / distance : Vector3::up;
    // The push falls off linearly. If the centre of mass sits at the bike's position, Crash with
    // no sideways offset puts the lowered centre 3.5 below it, so with radius 10 the factor is
    // 0.65.
    rb.AddForce(dir * (force * (1 - distance / radius)));
}

}  // namespace

void BikeControl::Update() {
    const float dt = Time::deltaTime();
    auto* rb = myRigidbody.get();

    // The dash decides when the bike counts as reversing; the cameras read it here.
    auto* dash = cameraScritp.get();
    direction = dash && dash->rear ? -1 : 1;

    if (activeControl && !bikeSetting.automaticGear) {
        if (Input::GetKeyDown(KeyCode::PageUp)) ShiftUp();
        if (Input::GetKeyDown(KeyCode::PageDown)) ShiftDown();
    }

    // This reads steer2 before the next line eases it, so it works from last frame's steering,
    // while the lean two lines down uses the fresh value.
    bikeRotation = speed * steer2 / -500;
    steer2 = Mathf::LerpAngle(steer2, -steer * bikeSetting.maxSteerAngle, 10 * dt);
    // Lean grows with speed and is full from 100. Steer 1 settles steer2 at -30, so with maxTurn
    // 1.5 the lean target is -22.5 at speed 50 and -45 at speed 100 or more.
    MotorRotation = Mathf::LerpAngle(MotorRotation, steer2 * bikeSetting.maxTurn * Mathf::Clamp01(speed / 100), 5 * dt);

    if (auto* bar = bikeSetting.bikeSteer.get()) {
        float angle = ruedaDelantera.get() ? ruedaDelantera->steerAngle : 0;
        bar->SetLocalRotation(SteerRotation * Quaternion::AngleAxis(angle, Vector3::up));
    }

    if (crash) {
        SetCrashColliders(true);
        if (!stoppie && !shifting) bikeSetting.shiftCentre = BikeCOM;
        if (rb) rb->angularDrag = 0.3f;
        Wheelie = 0;
    } else {
        SetCrashColliders(false);
        float roll = Mathf::Repeat(transform()->eulerAngles().z, 360);
        // A bike rolled past its side settles upside down instead of being turned upright: roll
        // 200 gives 180, roll 80 gives 0. BodyAttitude uses the result, so it must be set first.
        flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;
        if (useLegacyTrickPhysics) ApplyLegacyTrickPhysics();
        ChaseHeight(dt);
        BodyAttitude();
        // Tilt is measured from world up, so pitch counts as well as roll, and a wheelie or
        // stoppie past maxCrashAngel ends in a crash too. Nothing is tested while flying is
        // non-zero.
        if (Tilt() > maxCrashAngel && flying == 0) {
            shifting = false;
            crash = true;
            if (auto* rider = dynamic_cast<BikeAnimation*>(playerScript.get())) rider->crash = 1;
        }
        bool stoppieNow = IsDoingStoppie();
        if (stoppieNow) {
            if (auto* lesson = TestCollScript.get()) lesson->tutorial = true;
            accel = accelFwd = -1;
        }
        // The stoppie forced the throttle; once it ends the player's own button counts again.
        if (stoppieForcing_ && !stoppieNow) accelFwd = touchAccelHeld;
        // Remembering this frame's state lets the next frame see the moment the stoppie ends, so
        // the throttle is handed back once and not overwritten on every ordinary frame.
        stoppieForcing_ = stoppieNow;
        Burnout();
    }
    // The branch above is skipped while crashed and would not notice the stoppie ending, so a
    // crash releases the forced throttle here. This also covers a crash raised by the tilt test
    // earlier in the same frame.
    if (crash && stoppieForcing_) {
        accelFwd = touchAccelHeld;
        stoppieForcing_ = false;
    }

    // Only key presses and releases write these flags, so a value set elsewhere survives frames in
    // which the keys don't change. The trick code above has already run, so it sees a change on
    // the next frame.
    if (Input::GetKeyDown(KeyCode::Z)) stoppie = true;
    if (Input::GetKeyUp(KeyCode::Z)) stoppie = false;
    if (Input::GetKeyDown(KeyCode::V)) burnout = true;
    if (Input::GetKeyUp(KeyCode::V)) burnout = false;

    UpdateBrakeEmission(dt);

    // The layer is swapped only when the crash state changes, not on every frame.
    if (crash != lastCrashState) {
        lastCrashState = crash;
        if (auto* go = colliderObject.get()) {
            int layer = crash ? crashLayer : normalLayer;
            // A layer missing from the layer set would put the colliders on no layer at all.
            if (layer >= 0) go->SetLayer(layer);
            else Log::WarningF("[BikeControl] layer \"{}\" does not exist", crash ? crashLayerName : normalLayerName);
        }
    }
}

void BikeControl::SetCrashColliders(bool active) {
    // Update calls this every frame, so the activeSelf test limits SetActive to real changes.
    for (auto* t : {colliderFrontCrash.get(), colliderBackCrash.get()})
        if (t && t->gameObject()->activeSelf() != active) t->gameObject()->SetActive(active);
}

void BikeControl::ChaseHeight(float dt) {
    auto* rig = cameraKadrel.get();
    if (IsDoingWheelie()) {
        if (!rig) {
            auto* go = GameObject::Find("KadrelCamera");
            rig = go ? go->GetComponent<Kadrel_Camera>() : nullptr;
            if (!rig) return;
            cameraKadrel = Handle<Kadrel_Camera>(rig);
            // The resting height has to be taken before the first wheelie moves the camera,
            // because it is what the rig eases back to afterwards. Both directions share
            // velocityHeight, so a wheelie cut short turns round smoothly.
            cameraHeightDefault = rig->TPSHeight;
            cameraHeightWheelie = cameraHeightDefault - 0.35f;
            return;
        }
        if (!rig->UsesDynamicChase())
            rig->TPSHeight = Mathf::SmoothDamp(rig->TPSHeight, cameraHeightWheelie, velocityHeight, 0.5f, dt);
    } else if (rig && !rig->UsesDynamicChase()) {
        rig->TPSHeight = Mathf::SmoothDamp(rig->TPSHeight, cameraHeightDefault, velocityHeight, 0.5f, dt);
    }
}

void BikeControl::BodyAttitude() {
    float z = transform()->localEulerAngles().z;
    // Subtracting z cancels the roll the bike itself has, leaving just the lean. With z at 0.6, a
    // lean of -20 and no flip, the visual gets -20.6.
    deltaRotation1 = Quaternion::Euler(-Wheelie, 0, MotorRotation + flipRotate - z);
    deltaRotation2 = Quaternion::Euler(0, 0, flipRotate - z);
    // The body stays upright (or upside down) and only the visual leans. A move of a dynamic body
    // re-seats it in the world, which done every frame unsettles the wheels' suspension; the
    // physics step's roll lock holds the roll in between, so only a drift past a degree is put back.
    auto* rb = myRigidbody.get();
    // DeltaAngle takes the short way round, so a z of 359.5 counts as half a degree from upright
    // and is left alone.
    if (rb && std::fabs(Mathf::DeltaAngle(z, flipRotate)) > kRollSlack) rb->MoveRotation(rb->rotation() * deltaRotation2);
    if (auto* body = bikeSetting.MainBody.get()) body->SetLocalRotation(deltaRotation1);
}

// Holds the pitch of a wheelie or stoppie with torque about the bike's right axis, where negative
// lifts the front and positive lowers it. It also picks the centre of mass for the trick.
// Acceleration mode makes the effect independent of the bike's inertia.
void BikeControl::ApplyLegacyTrickPhysics() {
    auto* rb = myRigidbody.get();
    if (!rb) return;
    float tilt = Tilt();
    Vector3 right = transform()->right();
    if (IsDoingWheelie()) {
        float limit = bikeSetting.LimitForwardSpeed;
        float speedFactor = limit > 0 ? Mathf::Clamp01(kmHora / limit) : 0;
        if (tilt > 25) oscillationStrength = std::sin(5 * static_cast<float>(Time::time())) * 1.5f;
        // Lift applies below the lower of 35 and 35 plus the oscillation, and the counter-torque
        // below starts above 35 plus the oscillation. At +1 the bike is lifted under 35, left
        // alone up to 36 and pushed down beyond. With no oscillation and half the speed limit, the
        // lift is -1.5.
        if (tilt < 35 && tilt < 35 + oscillationStrength) {
            rb->AddTorque(right * (oscillationStrength - 1 - speedFactor), ForceMode::Acceleration);
            bikeSetting.shiftCentre = Bike_Wheelie_COM;
        }
        if (tilt > 35 + oscillationStrength)
            rb->AddTorque(right * (antiWheelieForce - oscillationStrength), ForceMode::Acceleration);
    } else if (flying == 0) {
        // The normal centre returns only on the ground, so a bike that leaves it mid-trick keeps
        // the trick's centre. The stoppie test must come after this, or its own centre would be
        // overwritten.
        bikeSetting.shiftCentre = BikeCOM;
    }
    if (IsDoingStoppie()) {
        bikeSetting.shiftCentre = Bike_Stoppie_COM;
        // The torque changes sign at maxStoppieAngle, so the bike hovers around that angle instead
        // of going over the front.
        rb->AddTorque(right * (tilt < maxStoppieAngle ? 1.5f : -1.5f), ForceMode::Acceleration);
    }
}

// ---------------------------------------------------------------- burnout and drift

void BikeControl::Burnout() {
    // A burnout asked for while moving first brakes the bike, with 8000 in front and 4000 at the
    // rear by default. Once kmHora is 2 or less it starts, and from then on only releasing the
    // flag ends it, whatever the speed.
    if (burnout) {
        bool busy = stoppie || shifting;
        if (kmHora > 2 && !isBurningOut && !busy) {
            if (auto* f = ruedaDelantera.get()) f->brakeTorque = bikeSetting.brakePower;
            if (auto* r = ruedaTrasera.get()) r->brakeTorque = 0.5f * bikeSetting.brakePower;
        } else if (kmHora <= 2 && !isBurningOut) {
            StartBurnout();
        }
    }
    if (isBurningOut) {
        if (burnout) StartDrift();
        else StopBurnout();
    }
}

void BikeControl::SetGrips(float front, float rear) {
    if (auto* f = ruedaDelantera.get()) {
        f->forwardFriction.stiffness = front;
        f->sidewaysFriction.stiffness = front;
    }
    if (auto* r = ruedaTrasera.get()) {
        r->forwardFriction.stiffness = rear;
        r->sidewaysFriction.stiffness = rear;
    }
}

void BikeControl::StartBurnout() {
    isBurningOut = true;
    // The front brake may still be held from the slowing phase in Burnout, so it is released here.
    if (auto* f = ruedaDelantera.get()) f->brakeTorque = 0;
    SetGrips(0.5f, 0.1f);
    accel = accelFwd = 1;
    SetEmittingIndex(1, true);
}

void BikeControl::StartDrift() {
    if (auto* rb = myRigidbody.get()) {
        rb->AddForce(transform()->forward() * 2.5f, ForceMode::Acceleration);
        // The push goes against the steering: steer 1 accelerates the bike by 3 to its left.
        if (steer != 0) rb->AddForce(transform()->right() * (-3 * steer), ForceMode::Acceleration);
    }
    // Burnout repeats this each frame, so the front grip follows the speed: 0.5 up to 10 and 0.1
    // above, which lets the front slide as well.
    SetGrips(kmHora > 10 ? 0.1f : 0.5f, 0.1f);
}

void BikeControl::StopBurnout() {
    isBurningOut = false;
    // The burnout forced the throttle on; what the player holds now takes over.
    accelFwd = touchAccelHeld;
    // Back to the grips measured at creation, not whatever the drift left.
    if (auto* f = ruedaDelantera.get()) {
        // wheelFrictionDatas holds front forward, front sideways, rear forward and rear sideways
        // stiffness, in that order.
        f->forwardFriction.stiffness = wheelFrictionDatas[0];
        f->sidewaysFriction.stiffness = wheelFrictionDatas[1];
        f->motorTorque = 0;
    }
    if (auto* r = ruedaTrasera.get()) {
        r->forwardFriction.stiffness = wheelFrictionDatas[2];
        r->sidewaysFriction.stiffness = wheelFrictionDatas[3];
        r->motorTorque = 0;
    }
}

// ---------------------------------------------------------------- crashes

void BikeControl::OnCollisionEnter(const Collision& collision) {
    if (auto* s = bikeSounds.lowCrash.get(); s && s->clip) s->Play();
    // The sound above plays on every hit, but a bike that has already crashed is not thrown again.
    if (crash || !collision.gameObject) return;
    auto* rb = myRigidbody.get();
    float mass = rb ? rb->mass : 0;
    // Impact is relative speed times mass. With impactResistance 1 and a mass of 250, the relative
    // speed must exceed 20 to pass the 5000 limit.
    float impact = collision.relativeVelocity.magnitude() * mass;
    float resistance = impactResistance * 5000;
    const std::string layer = Layers::LayerToName(collision.gameObject->layer());
    if (layer == "Buildings") {
        if (impact > resistance) Crash(150);
    } else if (layer == "RacingProps") {
        // Props count only the speed along the contact normal, so a glancing touch is forgiven,
        // and their limit ignores impactResistance.
        if (GetNormalImpactForce(collision) > 5000) Crash(120);
    } else if (layer == "Traffic") {
        if (impact > resistance) Crash(300);
    } else if (layer == "Ramp") {
        // The angle tells riding up from running into the ramp. A level bike meeting a 30-degree
        // slope head-on gives 120 and rides on, while a vertical face gives 180 and crashes.
        if (collision.contactCount() > 0 && impact > resistance &&
            AngleBetween(collision.GetContact(0).normal, transform()->forward()) > 120)
            Crash(150);
    }
}

float BikeControl::GetNormalImpactForce(const Collision& collision) const {
    auto* rb = myRigidbody.get();
    float mass = rb ? rb->mass : 0;
    // Without a contact there is no normal to project on, so the full relative speed is used,
    // which is the highest the result could be.
    if (collision.contactCount() == 0) return collision.relativeVelocity.magnitude() * mass;
    return std::fabs(Vector3::Dot(collision.relativeVelocity, collision.GetContact(0).normal)) * mass;
}

void BikeControl::Crash(float explosionForce) {
    shifting = false;
    crash = true;
    if (auto* rider = dynamic_cast<BikeAnimation*>(playerScript.get())) rider->crash = 1;
    auto* rb = myRigidbody.get();
    if (!rb) return;
    auto& random = Random::Global();
    Vector3 at = transform()->position() + Vector3(random.Range(-1.0f, 1.0f), -0.5f, random.Range(-1.0f, 1.0f));
    // Scaling by mass gives heavy and light bikes the same launch. The random offset in the centre
    // varies the direction of the throw.
    ExplosionForce(*rb, rb->mass * explosionForce, at, 10, 3);
}

// ---------------------------------------------------------------- brake lights

void BikeControl::UpdateBrakeEmission(float dt) {
    auto* br = brakeRenderer.get();
    if (!br || !block_) return;
    // At the default response of 15 per second the glow rises or fades fully in about 0.07
    // seconds.
    brakeEmissionCurrent = Mathf::MoveTowards(brakeEmissionCurrent, isBraking_ ? 1.0f : 0.0f, brakeEmissionResponse * dt);
    float k = brakeEmissionMax * brakeEmissionCurrent;
    Color c(brakeEmissionColor.r * k, brakeEmissionColor.g * k, brakeEmissionColor.b * k, brakeEmissionColor.a * k);
    for (auto& h : brakeRenderers_) {
        auto* r = h.get();
        if (!r) continue;
        int slot = r == br ? brakeSlot_ : 0;
        // One block serves all the renderers, so it is refilled from each before the colour is
        // set. This keeps that renderer's other properties and stops the previous one's from
        // carrying over.
        r->GetPropertyBlock(*block_, slot);
        block_->SetColor(EmissionColorID(), c);
        r->SetPropertyBlock(*block_, slot);
    }
}
