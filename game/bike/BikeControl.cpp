/*
 * Simulates the motorcycle in fixed steps: input becomes accel, steer, brake and shift, these
 * choose gear and wanted rpm, and two passes over the wheels turn them into brake, motor and
 * steering commands. The first pass gathers drive wheel rpm and settles brakes, reserve and ground
 * contact; the engine then derives motorRPM and torque, which the second pass applies. Awake must
 * run first, as it fills the wheel slots, handles and centre of mass used by the step. Fields such
 * as accel, wantedRPM, flying and curTorque are shared between the stages, so their order matters.
 */
#include "game/bike/BikeControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Hierarchy.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeCamera.h"
#include "game/services/RemoteConfigService.h"
#include "game/garage/SavedKeys.h"

using namespace eng;

ENG_COMPONENT(BikeControl, eng::Behaviour);

namespace {

// Works on the whole hierarchy below the system, inactive children included, so nested emitters
// stop with their parent.
void StopEmitting(ParticleSystem* ps) {
    if (!ps) return;
    for (auto* p : ps->gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        p->Stop(ParticleSystemStopBehavior::StopEmitting);
}

// Returns the target itself once it is within maxDelta, so it cannot overshoot. From (10, 0, 0) to
// zero with maxDelta 0.5 the result is (9.5, 0, 0). The m == 0 test keeps the division valid even
// for a negative maxDelta.
Vector3 MoveTowards(const Vector3& v, const Vector3& target, float maxDelta) {
    Vector3 d = target - v;
    float m = d.magnitude();
    if (m <= maxDelta || m == 0) return target;
    return v + d / m * maxDelta;
}

/// The rotation keeping only the yaw of q.
Quaternion UprightYaw(const Quaternion& q) { return Quaternion::Euler(0, q.eulerAngles().y, 0); }

}  // namespace

const std::string& BikeControl::EmissionColorID() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::string id = "_EmissionColor";
    return id;
}

void BikeControl::Describe(TypeBuilder<BikeControl>& t) {
    // The strings are the names under which members are registered. sparkGroundMask goes through a
    // property because its integer sits inside the mask's value member.
    t.Field("controlMode", &BikeControl::controlMode)
        .Field("activeControl", &BikeControl::activeControl)
        .Field("forceBrake", &BikeControl::forceBrake)
        .Field("emergencyBrake", &BikeControl::emergencyBrake)
        .Field("emergencyBrakeDeceleration", &BikeControl::emergencyBrakeDeceleration)
        .Field("accelFwd", &BikeControl::accelFwd)
        .Field("accelBack", &BikeControl::accelBack)
        .Field("steerAmount", &BikeControl::steerAmount)
        .Field("brake", &BikeControl::brake)
        .Field("touchHandBrake", &BikeControl::touchHandBrake)
        .Field("touchAccelHeld", &BikeControl::touchAccelHeld)
        .Field("shift", &BikeControl::shift)
        .Field("stoppie", &BikeControl::stoppie)
        .Field("burnout", &BikeControl::burnout)
        .Field("crash", &BikeControl::crash)
        .Field("impactResistance", &BikeControl::impactResistance)
        .Field("intUnits", &BikeControl::intUnits)
        .Field("multiplicador", &BikeControl::multiplicador)
        .Field("speed", &BikeControl::speed)
        .Field("kmHora", &BikeControl::kmHora)
        .Field("currentGear", &BikeControl::currentGear)
        .Field("NeutralGear", &BikeControl::NeutralGear)
        .Field("Backward", &BikeControl::Backward)
        .Field("accel", &BikeControl::accel)
        .Field("steer", &BikeControl::steer)
        .Field("motorRPM", &BikeControl::motorRPM)
        .Field("wantedRPM", &BikeControl::wantedRPM)
        .Field("curTorque", &BikeControl::curTorque)
        .Field("powerShift", &BikeControl::powerShift)
        .Field("shifmotor", &BikeControl::shifmotor)
        .Field("shifting", &BikeControl::shifting)
        .Field("shiftDelay", &BikeControl::shiftDelay)
        .Field("efficiencyTable", &BikeControl::efficiencyTable)
        .Field("efficiencyTableStep", &BikeControl::efficiencyTableStep)
        .Field("isBurningOut", &BikeControl::isBurningOut)
        .Field("direction", &BikeControl::direction)
        .Field("steer2", &BikeControl::steer2)
        .Field("MotorRotation", &BikeControl::MotorRotation)
        .Field("bikeRotation", &BikeControl::bikeRotation)
        .Field("SteerRotation", &BikeControl::SteerRotation)
        .Field("flipRotate", &BikeControl::flipRotate)
        .Field("Wheelie", &BikeControl::Wheelie)
        .Field("maxCrashAngel", &BikeControl::maxCrashAngel)
        .Field("flying", &BikeControl::flying)
        .Field("grounded", &BikeControl::grounded)
        .Field("BikeCOM", &BikeControl::BikeCOM)
        .Field("Bike_Wheelie_COM", &BikeControl::Bike_Wheelie_COM)
        .Field("Bike_Stoppie_COM", &BikeControl::Bike_Stoppie_COM)
        .Field("antiWheelieForce", &BikeControl::antiWheelieForce)
        .Field("oscillationStrength", &BikeControl::oscillationStrength)
        .Field("wheelieAngle", &BikeControl::wheelieAngle)
        .Field("maxStoppieAngle", &BikeControl::maxStoppieAngle)
        .Field("useLegacyTrickPhysics", &BikeControl::useLegacyTrickPhysics)
        .Field("colliderObject", &BikeControl::colliderObject)
        .Field("normalLayerName", &BikeControl::normalLayerName)
        .Field("crashLayerName", &BikeControl::crashLayerName)
        .Field("cameraHeightDefault", &BikeControl::cameraHeightDefault)
        .Field("cameraHeightWheelie", &BikeControl::cameraHeightWheelie)
        .Field("bikeLights", &BikeControl::bikeLights)
        .Field("brakeRenderer", &BikeControl::brakeRenderer)
        .Field("brakeMaterialIndex", &BikeControl::brakeMaterialIndex)
        .Field("brakeEmissionColor", &BikeControl::brakeEmissionColor)
        .Field("brakeEmissionMax", &BikeControl::brakeEmissionMax)
        .Field("brakeEmissionResponse", &BikeControl::brakeEmissionResponse)
        .Field("brakeEmissionCurrent", &BikeControl::brakeEmissionCurrent)
        .Field("bikeSounds", &BikeControl::bikeSounds)
        .Field("bikeParticles", &BikeControl::bikeParticles)
        .Field("sparkPrefab", &BikeControl::sparkPrefab)
        .Field("sparkLeft", &BikeControl::sparkLeft)
        .Field("sparkRight", &BikeControl::sparkRight)
        .Field("sparkFront", &BikeControl::sparkFront)
        .Field("sparkBack", &BikeControl::sparkBack)
        .Field("sparkMinSpeed", &BikeControl::sparkMinSpeed)
        .Field("sparkGroundDistance", &BikeControl::sparkGroundDistance)
        .Field("sparkCheckInterval", &BikeControl::sparkCheckInterval)
        .Field("sparkLeanThreshold", &BikeControl::sparkLeanThreshold)
        .Property<int>("sparkGroundMask", [](const BikeControl& b) { return b.sparkGroundMask.value; },
                       [](BikeControl& b, const int& v) { b.sparkGroundMask.value = v; })
        .Field("bikeWheels", &BikeControl::bikeWheels)
        .Field("ruedaDelantera", &BikeControl::ruedaDelantera)
        .Field("ruedaTrasera", &BikeControl::ruedaTrasera)
        .Field("w_rotate", &BikeControl::w_rotate)
        .Field("myRigidbody", &BikeControl::myRigidbody)
        .Field("playerScript", &BikeControl::playerScript)
        .Field("TestCollScript", &BikeControl::TestCollScript)
        .Field("bikeSetting", &BikeControl::bikeSetting);
    t.Method("RestartBike", &BikeControl::RestartBike)
        .Method("selectKM", &BikeControl::selectKM)
        .Method("selectMH", &BikeControl::selectMH)
        .Method("ShiftUp", &BikeControl::ShiftUp)
        .Method("ShiftDown", &BikeControl::ShiftDown);
}

float BikeControl::Throttle() const { return Mathf::Clamp01(accel); }

float BikeControl::ThrottleInput() const {
    // Simple mode reads the axis directly, so this still reports the throttle when ReadInput has
    // zeroed accel, for example after a crash. Negative input becomes 0 in both modes.
    float v = controlMode == ControlMode::simple ? Input::GetAxis("Vertical") : accel;
    return Mathf::Clamp01(v);
}

// Angle in degrees between the bike's up and world up: 0 upright, 90 on its side, 180 upside down.
// Pitch and roll count alike, so it serves both the trick angles and the lean test for sparks.
float BikeControl::Tilt() const {
    Vector3 up = transform()->up();
    float lengths = up.magnitude() * Vector3::up.magnitude();
    if (lengths < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1, for which acos would return NaN.
    float c = Mathf::Clamp(Vector3::Dot(up, Vector3::up) / lengths, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

// Looks up a step table without interpolation. With a step of 250, 1100 rpm gives 4.4 and so band
// 4; values outside the table use its first or last entry. An empty table or a step of 0 yields 0,
// and with it no engine torque.
float BikeControl::Efficiency(float rpm) const {
    if (efficiencyTable.empty() || efficiencyTableStep <= 0) return 0;
    int band = static_cast<int>(rpm / efficiencyTableStep);
    band = std::clamp(band, 0, static_cast<int>(efficiencyTable.size()) - 1);
    return efficiencyTable[band];
}

// Smooth switch around a threshold: 0 at TrickAngleBlend below it, 0.5 at it and 1 at
// TrickAngleBlend above it. A quarter of the way through, t is 0.25 and the result about 0.16, so
// torques mixed with it have no jump.
float BikeControl::AngleBlend(float angle, float threshold) {
    float t = Mathf::Clamp01((angle - (threshold - TrickAngleBlend)) / (2 * TrickAngleBlend));
    return t * t * (3 - 2 * t);
}

// ---------------------------------------------------------------- creation

int BikeControl::SavedUnits(const char* who) {
    // Only 0 and 1 are accepted. Anything else is logged with the caller's prefix and read as 0,
    // while the stored preference stays as it is.
    int v = Prefs::GetInt(saved::kIntUnits, 0);
    if (v == 0 || v == 1) return v;
    Log::Warning(std::string(who) + "intUnits = " + std::to_string(v) + " no es válido; se usan km/h");
    return 0;
}

void BikeControl::Awake() {
    intUnits = SavedUnits("[BikeControl] ");
    multiplicador = intUnits == 0 ? 2.7f : 1.68f;
    // Automatic shifting never changes NeutralGear, so a flag left set would keep motor torque at
    // 0 in WheelPassTwo for good.
    if (bikeSetting.automaticGear) NeutralGear = false;

    myRigidbody = Handle<Rigidbody>(GetComponent<Rigidbody>());
    if (auto* steerT = bikeSetting.bikeSteer.get()) SteerRotation = steerT->localRotation();

    auto& cw = bikeWheels.wheels;
    auto build = [&](WheelComponent& w, Handle<Transform> visual, Handle<Transform> axle, bool drive, float maxSteer,
                     Handle<WheelCollider> collider) {
        w.wheel = visual;
        w.axle = axle;
        w.drive = drive;
        w.maxSteer = maxSteer;
        w.collider = collider;
        w.startPos = axle.get() ? axle->localPosition() : Vector3::zero;
    };
    // Slot 0 is the front wheel, which steers but does not drive; slot 1 is the rear, which drives
    // and has a steering range of 0. GroundContact relies on these indices, and on startPos as the
    // middle of the suspension travel.
    build(wheels[0], cw.wheelFront, cw.AxleFront, false, bikeSetting.maxSteerAngle, ruedaDelantera);
    build(wheels[1], cw.wheelBack, cw.AxleBack, true, 0, ruedaTrasera);
    // Puts both wheel colliders at local x = 0, leaving their height and their place along the
    // bike alone.
    for (auto* c : {ruedaDelantera.get(), ruedaTrasera.get()}) {
        if (!c) continue;
        Vector3 p = c->transform()->localPosition();
        c->transform()->SetLocalPosition({0, p.y, p.z});
    }

    auto* manager = GameObject::Find("THE MANAGER");
    cameraScritp = Handle<BikeCamera>(manager ? manager->GetComponent<BikeCamera>() : nullptr);

    auto* f = ruedaDelantera.get();
    auto* r = ruedaTrasera.get();
    // The order is front forward, front sideways, rear forward, rear sideways, with 0 for a
    // missing collider.
    wheelFrictionDatas = {f ? f->forwardFriction.stiffness : 0, f ? f->sidewaysFriction.stiffness : 0,
                          r ? r->forwardFriction.stiffness : 0, r ? r->sidewaysFriction.stiffness : 0};

    auto firstChild = [](Transform* t) { return Handle<Transform>(t && t->childCount() > 0 ? t->GetChild(0) : nullptr); };
    colliderFrontCrash = firstChild(cw.wheelFront.get());
    colliderBackCrash = firstChild(cw.wheelBack.get());

    // FixedUpdate applies shiftCentre in each step, so it needs a valid centre before the first
    // one.
    bikeSetting.shiftCentre = BikeCOM;

    // The variant is read once here. The suspension direction is set from the same flag, so wheels
    // and trick torques belong to the same model.
    useLegacyTrickPhysics = RemoteConfigService::RiderTricksVariant() == ::RiderTricksVariant::Control;
    for (auto* c : {f, r})
        if (c) c->suspensionAlongGroundNormal = !useLegacyTrickPhysics;

    if (auto* br = brakeRenderer.get()) {
        block_ = std::make_shared<MaterialPropertyBlock>();
        // The slot is clamped here once so that creation and the per-frame fade use the same one.
        int count = static_cast<int>(br->sharedMaterials.size());
        brakeSlot_ = count > 0 ? std::clamp(brakeMaterialIndex, 0, count - 1) : 0;
        brakeRenderers_.clear();
        for (auto* rr : br->gameObject()->GetComponentsInChildren<Renderer>(true)) {
            brakeRenderers_.emplace_back(rr);
            if (rr->sharedMaterials.empty()) continue;
            // The main brake renderer uses the clamped slot, the child renderers slot 0. Empty
            // lists were skipped above, as neither index would exist in them.
            auto& m = rr->sharedMaterials[rr == br ? brakeSlot_ : 0];
            if (m) m->EnableKeyword("_EMISSION");
        }
    }

    // Tested once, against the reserve the bike starts with; later drain or refill does not alter
    // antiWheelieForce.
    if (powerShift > 41) antiWheelieForce = 3;

    normalLayer = Layers::NameToLayer(normalLayerName);
    crashLayer = Layers::NameToLayer(crashLayerName);

    if (auto* prefab = sparkPrefab.get()) {
        // UpdateSparks addresses sparks_ by this order: left, right, front, back. An unset point
        // leaves its entry empty.
        std::array<Transform*, 4> points{sparkLeft.get(), sparkRight.get(), sparkFront.get(), sparkBack.get()};
        for (int i = 0; i < 4; ++i) {
            if (!points[i]) continue;
            auto* go = Instantiate(prefab->gameObject(), points[i]->position(), points[i]->rotation(), points[i]);
            if (!go) continue;
            go->SetActive(true);
            sparks_[i] = Handle<ParticleSystem>(go->GetComponent<ParticleSystem>());
        }
        // The copies have just been activated and might already be emitting, so they are silenced
        // until UpdateSparks allows them.
        StopAllSparks();
    }
}

// ---------------------------------------------------------------- physics step

void BikeControl::FixedUpdate() {
    // The numbered stages build on one another. Trick torques choose shiftCentre before stage 4
    // applies it, input is read before the gearbox uses it, and the engine needs the rpm from the
    // first wheel pass before the second can apply torque.
    auto* rb = myRigidbody.get();
    // The body joins the world at its first step; its mass properties are known from then on.
    if (!rb || !rb->bt()) return;
    const float dt = Time::deltaTime();

    // 1. speeds
    float v = rb->velocity().magnitude();
    // speed follows the chosen unit, while kmHora has a fixed factor. A velocity of 20 gives 54
    // for both in the first unit, but 33.6 and 54 in the second. Both are taken before the
    // emergency brake slows the body.
    speed = v * multiplicador;
    kmHora = v * 2.7f;

    // 2. emergency brake
    if (emergencyBrake) rb->SetVelocity(MoveTowards(rb->velocity(), Vector3::zero, emergencyBrakeDeceleration * dt));

    // 3. new trick physics
    if (!useLegacyTrickPhysics) ApplyTrickTorques();

    // 4. constraints and centre of mass
    rb->constraints = kFreezeNone;
    // Moving the centre re-seats the body in the world, so it is only done when it changes.
    if (rb->centerOfMass() != bikeSetting.shiftCentre) rb->SetCenterOfMass(bikeSetting.shiftCentre);
    // A crash restores the engine's own inertia once, so the bike can roll over. The flag stops
    // this from being repeated each step and makes LockRoll set its inertia again after the crash.
    if (crash) {
        if (inertiaLocked_) {
            rb->ResetInertiaTensor();
            inertiaLocked_ = false;
        }
    } else {
        if (useLegacyTrickPhysics) RollLock(rb);
        else LockRoll();
    }

    // 5. input
    ReadInput(dt);

    // 6. brake state and lights
    isBraking_ = brake || accel < -0.05f || forceBrake;
    // Each step closes 15 percent of the gap to the target. From 0.15 towards 0.4 the first step
    // reaches 0.1875.
    float flareTarget = (accel < 0 || speed < 1) ? 0.4f : 0.15f;
    for (auto& h : bikeLights.brakeLights)
        if (auto* lf = h.get()) lf->brightness += (flareTarget - lf->brightness) * 0.15f;

    // 7. gearbox
    if (bikeSetting.automaticGear) AutomaticGearbox();

    // 8. reverse
    const auto& gears = bikeSetting.gears;
    // speed is not negative with the factors in use, so the stage 8 test passes only for a
    // negative first ratio. With -3 the limit is speed below 30.
    float reverseRatio = gears.empty() ? 0 : gears[0];
    if (speed < 1) Backward = true;
    // Turns the backward input into positive throttle, and the negative ratio then makes the
    // torque point backwards. The gearbox and isBraking_ have already used the raw sign, while the
    // brakes and wheel passes below see the flipped one.
    if (currentGear == 0 && Backward && speed < -10 * reverseRatio) accel = -accel;
    else Backward = false;

    // 9. throttle-driven rpm target
    wantedRPM = accel * 5500 * 0.1f + wantedRPM * 0.9f;

    // 10. first wheel pass
    float rpmSum = 0;
    // Only drive wheels count, which with the setup from Awake means the rear one, so this ends at
    // 0 or 1.
    int rpmCount = 0;
    for (int i = 0; i < 2; ++i) WheelPassOne(i, wheels[i], dt, rpmSum, rpmCount);
    // Both wheels may land in the same step; the airborne branch never runs then.
    for (auto& w : wheels)
        if (auto* c = w.collider.get(); c && c->isGrounded()) flying = 0;

    // 11. engine
    float average = rpmCount > 1 ? rpmSum / rpmCount : rpmSum;
    // A gear outside the table gets ratio 0 and therefore no torque.
    float ratio = currentGear >= 0 && currentGear < static_cast<int>(gears.size()) ? gears[currentGear] : 0;
    // Moves 5 percent towards the geared wheel rpm per step: from 1000 with 3000 wanted it reaches
    // 1100. The absolute value keeps motorRPM positive in reverse.
    motorRPM = motorRPM * 0.95f + std::fabs(average * ratio) * 0.05f;
    // Falling back to 5200 instead of holding 5500 makes the rpm bounce at the limit.
    if (motorRPM > 5500) motorRPM = 5200;
    // The torque keeps the sign of the ratio, so a negative first gear drives the bike backwards.
    float baseTorque = ratio * curTorque * Efficiency(motorRPM);

    // 12. second wheel pass
    for (auto& w : wheels) WheelPassTwo(w, baseTorque);

    // 13. sparks
    UpdateSparks(dt);
}

void BikeControl::RollLock(Rigidbody* rb) {
    // The engine's rotation locks are about world axes; the bike's roll is about its own forward
    // axis, so it is held the way the new trick physics holds it.
    (void)rb;
    LockRoll();
}

void BikeControl::LockRoll() {
    auto* rb = myRigidbody.get();
    if (!rb) return;
    // The engine's inertia changes only with the shape or the centre of mass; re-deriving it each
    // step would rebuild the body's mass properties every step for the same result.
    if (!inertiaLocked_ || rb->centerOfMass() != lockedAt_) {
        // Starts from fresh engine values, so that x and y match the current centre of mass; only
        // z is replaced, which leaves the resistance to pitch and yaw as derived.
        rb->ResetInertiaTensor();
        Vector3 inertia = rb->inertiaTensor();
        inertia.z = LockedAxisInertia;
        rb->SetInertiaTensor(inertia);
        inertiaLocked_ = true;
        lockedAt_ = rb->centerOfMass();
    }
    // The inertia values belong to a frame that may be turned relative to the body, so its z axis
    // goes through that rotation first and then through the body's into world space.
    Vector3 axis = rb->rotation() * (rb->inertiaTensorRotation() * Vector3::forward);
    Vector3 w = rb->angularVelocity();
    // Removes just the spin about the roll axis. With axis (0, 0, 1), a spin of (1, 2, 3) becomes
    // (1, 2, 0).
    rb->SetAngularVelocity(w - axis * Vector3::Dot(w, axis));
}

// Adds pitch torque about the bike's right axis and picks the centre of mass for stage 4. A
// crashed bike gets neither.
void BikeControl::ApplyTrickTorques() {
    auto* rb = myRigidbody.get();
    if (!rb || crash) return;
    float tilt = Tilt();
    Vector3 right = transform()->right();
    if (IsDoingWheelie()) {
        float speedFactor = bikeSetting.LimitForwardSpeed > 0 ? Mathf::Clamp01(kmHora / bikeSetting.LimitForwardSpeed) : 0;
        // The wobble fades in between 23 and 27 degrees of tilt. At 25, s is 0.5 and the smoothed
        // factor also 0.5, so the swing reaches 0.75 instead of the full 1.5.
        float s = Mathf::Clamp01((tilt - 23) * 0.25f);
        oscillationStrength = s * s * (3 - 2 * s) * std::sin(5 * static_cast<float>(Time::time())) * 1.5f;
        float target = wheelieAngle + oscillationStrength;
        float low = std::min(wheelieAngle, target);
        // Blends from a raising torque below the target angle to antiWheelieForce above it. With
        // no wobble and speedFactor 0.5 that is -1.5 well below and antiWheelieForce well above.
        // The speed term strengthens the raising part as the bike nears its limit.
        float torque = (oscillationStrength - 1 - speedFactor) * (1 - AngleBlend(tilt, low)) +
                       (antiWheelieForce - oscillationStrength) * AngleBlend(tilt, target);
        rb->AddTorque(right * torque, ForceMode::Acceleration);
        if (tilt < low) bikeSetting.shiftCentre = Bike_Wheelie_COM;
    } else if (flying == 0) {
        // Goes back to the normal centre only while flying is 0, so a jump keeps the centre it
        // started with.
        bikeSetting.shiftCentre = BikeCOM;
    }
    if (IsDoingStoppie()) {
        bikeSetting.shiftCentre = Bike_Stoppie_COM;
        // Gives 1.5 well below maxStoppieAngle, 0 exactly at it and -1.5 well above, which pulls
        // the bike towards that angle. This block runs last, so its centre overrides the choice
        // made above.
        rb->AddTorque(right * (1.5f - 3 * AngleBlend(tilt, maxStoppieAngle)), ForceMode::Acceleration);
    }
}

void BikeControl::ReadInput(float dt) {
    (void)dt;
    // Without control the bike coasts, and forceBrake alone decides the brake.
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = forceBrake;
        return;
    }
    if (controlMode == ControlMode::touch) {
        // The forward button wins; the backward value counts only while forward is 0.
        accel = accelFwd != 0 ? accelFwd : accelBack;
        // The change is per physics step and not scaled by time: from 0 to full lock takes 15
        // steps.
        steer = Mathf::MoveTowards(steer, steerAmount, 0.07f);
        // The hand-brake button holds the brake while it is pressed.
        brake = forceBrake || touchHandBrake;
        return;
    }
    // While both flags are set, accel keeps its previous value and the vertical axis is ignored.
    bool burnoutStoppie = isBurningOut && stoppie;
    if (!burnoutStoppie) accel = 0;
    shift = false;
    brake = false;
    // Throttle, shift and brake were reset just above, so returning here leaves a crashed bike
    // without fresh input.
    if (crash) {
        steer = 0;
        return;
    }
    steer = Mathf::MoveTowards(steer, Input::GetAxis("Horizontal"), 0.1f);
    if (!burnoutStoppie) accel = Input::GetAxis("Vertical");
    brake = Input::GetButton("Jump");
    shift = Input::GetKey(KeyCode::X);
}

// The first matching condition decides, so at most one shift is requested per step. Gear 0 and
// gear 1 are swapped by throttle direction at low speed, the higher gears by rpm. The last case
// needs gear 2 or more, so low rpm alone never drops the bike into reverse.
void BikeControl::AutomaticGearbox() {
    if (currentGear == 0 && accel > 0) {
        if (speed < 5) ShiftUp();
    } else if (currentGear == 1 && accel < 0) {
        if (speed < 1) ShiftDown();
    } else if (motorRPM > bikeSetting.shiftUpRPM && accel > 0 && speed > 10 && !brake) {
        ShiftUp();
    } else if (motorRPM < bikeSetting.shiftDownRPM && currentGear >= 2) {
        ShiftDown();
    }
}

void BikeControl::WheelPassOne(int index, WheelComponent& w, float dt, float& rpmSum, int& rpmCount) {
    auto* c = w.collider.get();
    if (!c) return;
    // 10.1 drive wheel rpm
    if (w.drive) {
        // In neutral the throttle stands in for the wheel: with idleRPM 500 and full throttle,
        // 1000 is added. Braking in the lowest gears uses half of that, so the engine can still
        // rev while the wheel is held.
        if (NeutralGear) rpmSum += 2 * bikeSetting.idleRPM * accel;
        else if ((brake || forceBrake) && currentGear <= 1) rpmSum += accel * bikeSetting.idleRPM;
        else rpmSum += c->rpm();
        ++rpmCount;
    }
    // 10.2 brakes
    ApplyBrake(w, c);
    // 10.3 wheelie power, once per wheel
    WheeliePower(dt);
    // 10.4 spin visual
    w.rotation = Mathf::Repeat(w.rotation + dt * c->rpm() * 360.0f / 60.0f, 360.0f);
    // One rpm is 360 / 60 = 6 degrees per second, so 300 rpm over a 0.02 second step turns the
    // wheel by 36 degrees. Repeat keeps the angle from growing without limit.
    if (auto* visual = w.wheel.get()) visual->SetLocalRotation(Quaternion::Euler(w.rotation, 0, 0));
    // 10.5 and 10.6 ground contact and suspension visual
    GroundContact(index, w, dt);
}

// The first matching case wins: emergency brake, burnout, hand or forced brake, backward input,
// then rolling.
void BikeControl::ApplyBrake(WheelComponent& w, WheelCollider* c) {
    auto braking = [&] {
        // With a target of 0, a wheel that still turns exceeds it, so WheelPassTwo cuts the motor;
        // the target has to build up again after braking.
        wantedRPM = 0;
        c->brakeTorque = bikeSetting.brakePower;
        // Puts back the last angle stored while rolling, so the wheel looks locked although the
        // spin code still runs.
        w.rotation = w_rotate;
    };
    if (emergencyBrake) {
        c->brakeTorque = 5 * bikeSetting.brakePower;
    } else if (burnout) {
        // the burnout sets the brake itself
    } else if (brake || forceBrake) {
        // Backward input together with the brake acts on both wheels; the brake alone acts on the
        // drive wheel only.
        if (accel < 0) braking();
        else if (w.drive) braking();
    } else if (accel < 0) {
        braking();
    } else {
        // Exactly zero throttle leaves a light drag of 100 so the bike rolls to a stop; any
        // forward throttle releases it.
        c->brakeTorque = accel == 0 ? 100.0f : 0.0f;
        w_rotate = w.rotation;
    }
}

// Runs once per wheel collider, so twice per step on a complete bike, and the rates add up. A full
// reserve of 100 drains at 20 per second and lasts about 5 seconds; refilling runs at 10 per
// second.
void BikeControl::WheeliePower(float dt) {
    if (shift && currentGear >= 1 && speed > 0 && shifmotor) {
        shifting = true;
        powerShift = Mathf::MoveTowards(powerShift, 0, 10 * dt);
        curTorque = powerShift > 0 ? bikeSetting.shiftPower : bikePowerNow();
        // An empty reserve ends the wheelie until it has refilled.
        if (powerShift <= 0) shifmotor = false;
    } else {
        shifting = false;
        powerShift = Mathf::MoveTowards(powerShift, 100, 5 * dt);
        curTorque = bikeSetting.bikePower;
        // After running empty, the reserve must climb above 98 before it can be used again.
        // Letting go earlier, with some left, does not lock it.
        if (powerShift > 98) shifmotor = true;
    }
}

void BikeControl::GroundContact(int index, WheelComponent& w, float dt) {
    auto* c = w.collider.get();
    auto* rb = myRigidbody.get();
    auto* axle = w.axle.get();
    float distance = bikeWheels.setting.Distance;
    float target = axle ? axle->localPosition().y : 0;
    // The front wheel counts as lifted whenever Wheelie is not 0, even if its collider still
    // touches, so its axle hangs and its skid effect stops.
    bool onGround = c->isGrounded() && (index == 1 || Wheelie == 0);
    if (onGround) {
        SkidEffects(index, w, c, dt);
        WheelHit hit;
        if (axle && w.wheel.get() && c->GetGroundHit(hit)) {
            // Gap between tyre and ground along the bike's up axis. A wheel centre 0.40 above the
            // hit with radius 0.35 leaves 0.05, so an axle at 0.50 is lowered to 0.45, within
            // Distance of its start height.
            float above = Vector3::Dot(w.wheel->position() - hit.point, transform()->up()) - c->radius;
            target = Mathf::Clamp(axle->localPosition().y - above, w.startPos.y - distance, w.startPos.y + distance);
        }
        // Lower damping after a crash lets the bike tumble; otherwise 5 keeps rotation calm.
        rb->angularDrag = crash ? 1.0f : 5.0f;
        // Both wheels write this flag, and with both colliders present the rear wheel is handled
        // last, so its state is the one that remains after the pass.
        grounded = true;
    } else {
        grounded = false;
        if (!burnout) SetEmittingIndex(index, false);
        // A lifted wheel drops to the bottom of its suspension travel.
        target = w.startPos.y - distance;
        bool frontDown = ruedaDelantera.get() && ruedaDelantera->isGrounded();
        bool rearDown = ruedaTrasera.get() && ruedaTrasera->isGrounded();
        // Airborne means that neither collider touches and the bike has not crashed. One wheel on
        // the ground is enough to keep flying at 0.
        if (!frontDown && !rearDown && !crash) {
            rb->angularDrag = 5;
            flying = 1;
            bool holdPose = !useLegacyTrickPhysics && (IsDoingWheelie() || IsDoingStoppie());
            // Levels pitch and roll in the air while keeping the heading, by a fraction dt of the
            // remaining angle: 2 percent in a 0.02 second step. A held trick under the new physics
            // skips this, as it would be pulled flat.
            if (!holdPose) rb->SetRotation(Quaternion::Slerp(rb->rotation(), UprightYaw(rb->rotation()), dt));
        } else {
            flying = 0;
        }
    }
    if (axle) {
        Vector3 p = axle->localPosition();
        axle->SetLocalPosition({p.x, target, p.z});
    }
}

void BikeControl::SetEmittingIndex(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(Particle.size())) return;
    GameObject* go = Particle[index].get();
    if (!go) return;
    // The systems under a skid-effect object are looked up once per object, not every step.
    ParticleCache& cache = particleCache_[index];
    // Comparing with the remembered object rebuilds the list when the wheel gets a new effect
    // object.
    if (cache.of.get() != go) {
        cache.of = Handle<GameObject>(go);
        cache.systems.clear();
        for (auto* ps : go->GetComponentsInChildren<ParticleSystem>(true)) cache.systems.emplace_back(ps);
    }
    for (auto& h : cache.systems)
        if (ParticleSystem* ps = h.get()) {
            // Switching off disables emission but leaves the system playing; Play is called only
            // on a stopped one.
            ps->emissionEnabled = on;
            if (on && !ps->isPlaying()) ps->Play();
        }
}

// Creates a wheel's effect object on its first ground contact and reuses it afterwards, then sets
// sound, colour and emission from the surface tag, the slip and the brake. Without a prefab it
// does nothing.
void BikeControl::SkidEffects(int index, WheelComponent& w, WheelCollider* c, float dt) {
    auto* prefab = bikeParticles.brakeParticlePrefab.get();
    if (!prefab) return;
    if (!Particle[index].get()) {
        Vector3 at = w.wheel.get() ? w.wheel->position() : c->transform()->position();
        auto* go = Instantiate(prefab, at, Quaternion::identity, transform());
        if (!go) return;
        go->SetName("WheelParticle");
        go->SetActive(true);
        // An added source must not play on awake, since its clip is chosen further down.
        if (!go->GetComponent<AudioSource>()) go->AddComponent<AudioSource>()->playOnAwake = false;
        Particle[index] = Handle<GameObject>(go);
    }
    auto* particle = Particle[index].get();
    auto* source = particle->GetComponent<AudioSource>();
    auto* ps = particle->GetComponent<ParticleSystem>();
    WheelHit hit;
    bool hasHit = c->GetGroundHit(hit);
    float lateral = hasHit ? std::fabs(hit.sidewaysSlip) : 0;
    bool groundFlag = false;
    if (hasHit && hit.collider) {
        const std::string& tag = hit.collider->gameObject()->tag();
        // There is no early exit, so if several entries carry the same tag the last one decides.
        for (const auto& g : bikeSetting.hitGround) {
            if (g.tag != tag) continue;
            groundFlag = g.grounded;
            if (source) {
                // The brake sound takes over at once, while the ground sound waits until the
                // current clip has finished.
                if ((brake || lateral > 0.5f) && speed > 1) source->clip = g.brakeSound;
                else if (source->clip != g.groundSound && !source->isPlaying()) source->clip = g.groundSound;
            }
            if (ps) ps->startColor = g.brakeColor;
        }
    }
    auto play = [&] {
        if (source && source->clip && !source->isPlaying()) source->Play();
    };
    // Three cases: rolling on a surface marked as grounded plays at a fixed 0.5, skidding follows
    // speed, and otherwise the effect fades unless a burnout is using it.
    if (groundFlag && speed > 5 && !brake) {
        SetEmittingIndex(index, true);
        if (source) source->volume = 0.5f;
        play();
    } else if ((brake || lateral > 0.6f) && speed > 1) {
        // The front wheel joins in only with backward input, just as ApplyBrake brakes it only
        // then.
        if (accel < 0 || w.drive) {
            play();
            SetEmittingIndex(index, true);
            // Full volume is reached at speed 60; a speed of 30 gives 0.5.
            if (source) source->volume = Mathf::Clamp01(speed / 60);
        }
    } else if (!burnout) {
        SetEmittingIndex(index, false);
        // Removes 20 percent of the volume per 0.02 second step, so the sound does not cut off
        // abruptly.
        if (source) source->volume = Mathf::Lerp(source->volume, 0, Mathf::Clamp01(10 * dt));
    }
}

void BikeControl::WheelPassTwo(WheelComponent& w, float baseTorque) {
    auto* c = w.collider.get();
    auto* rb = myRigidbody.get();
    if (!c) return;
    // 12.1 motor torque
    if (w.drive) {
        // wantedRPM settles towards 5500 times accel, so at half throttle the motor lets go once
        // the wheel passes about 2750 rpm. The accel == 0 test also covers the time in which the
        // old target is still decaying.
        if (std::fabs(c->rpm()) > std::fabs(wantedRPM) || brake || accel == 0 || NeutralGear) {
            c->motorTorque = 0;
        } else if ((speed < bikeSetting.LimitForwardSpeed && currentGear > 0) ||
                   (speed < bikeSetting.LimitBackwardSpeed && currentGear == 0)) {
            // Carrying over 90 percent smooths the start; with a constant baseTorque the value
            // approaches ten times that torque.
            c->motorTorque = baseTorque + 0.9f * c->motorTorque;
        } else {
            c->motorTorque = 0;
        }
    }
    // 12.2 steering
    c->steerAngle = SteerAngle(w.maxSteer);
    // 12.3 yaw torque and side force, 12.4 down force
    Vector3 right = transform()->right();
    // Steering turns the body directly, in addition to the wheel angle: factor 3 on the ground,
    // 2.5 in the air and 10 while shifting above a kmHora of 5. This runs for each wheel collider,
    // so a complete bike receives it twice per step.
    if (!shifting) {
        if (flying != 0) {
            rb->AddTorque(Vector3::up * (steer * speed * 2.5f));
            if (steer != 0) rb->AddForce(right * (steer * speed / 60), ForceMode::Acceleration);
        } else {
            rb->AddTorque(Vector3::up * (steer * speed * 3));
        }
    } else if (kmHora > 5) {
        rb->AddTorque(Vector3::up * (steer * speed * 10));
        if (steer != 0 && flying == 0 && std::fabs(speed) > 1) rb->AddForce(right * (steer * 10), ForceMode::Acceleration);
    }
    // Presses the bike down by twice its mass per wheel, which adds a downward acceleration of 4
    // with both colliders present.
    rb->AddForce(Vector3::up * (-2 * rb->mass));
}

float BikeControl::SteerAngle(float maxSteer) const {
    float m = bikeSetting.maxSteerAngle;
    // Reduces the steering range with speed. With a limit of 30, full lock stays at 30 degrees up
    // to speed 30 and falls to 10 at speed 90. The divisor never exceeds m, and a limit below 1
    // skips the clamp, whose bounds would be reversed.
    float divisor = m >= 1 ? Mathf::Clamp(speed / m, 1.0f, m) : 1.0f;
    return steer * maxSteer / divisor;
}

void BikeControl::UpdateSparks(float dt) {
    sparkTimer_ += dt;
    // The raycasts run at this interval and not in each step, so sparks can start or stop with
    // that much delay.
    if (sparkTimer_ < sparkCheckInterval) return;
    sparkTimer_ = 0;
    // Side sparks need speed and lean; the front and back ones below need speed and a crash,
    // whatever the lean.
    bool allowed = speed > sparkMinSpeed && Tilt() > sparkLeanThreshold;
    UpdateSpark(sparks_[0].get(), sparkLeft.get(), allowed);
    UpdateSpark(sparks_[1].get(), sparkRight.get(), allowed);
    if (speed > sparkMinSpeed && crash) {
        UpdateSpark(sparks_[2].get(), sparkFront.get(), true);
        UpdateSpark(sparks_[3].get(), sparkBack.get(), true);
    } else {
        StopEmitting(sparks_[2].get());
        StopEmitting(sparks_[3].get());
    }
}

void BikeControl::UpdateSpark(ParticleSystem* system, Transform* point, bool allowed) {
    if (system && point && allowed) {
        // Sparks appear only while the ground lies within sparkGroundDistance straight below the
        // point. A playing system is left alone, so its effect does not restart at each check.
        if (Physics::Raycast(point->position(), Vector3::down, sparkGroundDistance, sparkGroundMask.value)) {
            if (!system->isPlaying()) system->Play();
        } else if (system->isPlaying()) {
            StopEmitting(system);
        }
        return;
    }
    if (system && system->isPlaying()) StopEmitting(system);
}

void BikeControl::StopAllSparks() {
    for (auto& s : sparks_) StopEmitting(s.get());
}

// ---------------------------------------------------------------- gears

void BikeControl::ShiftUp() {
    float now = static_cast<float>(Time::timeSinceLevelLoad());
    // The size is converted before the subtraction, so an empty gear list gives -1 and the shift
    // is refused below.
    int last = static_cast<int>(bikeSetting.gears.size()) - 1;
    if (now < shiftDelay || currentGear >= last) return;
    if (auto* s = bikeSounds.switchGear.get(); s && s->clip) s->Play();
    // A manual box passes neutral on the way up: from gear 0 the first call sets neutral, the
    // second selects gear 1. An automatic goes straight from 0 to 1.
    if (bikeSetting.automaticGear || currentGear != 0) {
        ++currentGear;
    } else if (NeutralGear) {
        currentGear = 1;
        NeutralGear = false;
    } else {
        NeutralGear = true;
    }
    // Holds the earliest time of the next shift in either direction: one second after shifting up,
    // a tenth after shifting down.
    shiftDelay = now + 1;
}

void BikeControl::ShiftDown() {
    float now = static_cast<float>(Time::timeSinceLevelLoad());
    // Gear 0 without neutral is the bottom of the box. A manual box in neutral passes this test,
    // because reverse still lies below it.
    if (now < shiftDelay || (currentGear <= 0 && !NeutralGear)) return;
    if (auto* s = bikeSounds.switchGear.get(); s && s->clip) s->Play();
    if (bikeSetting.automaticGear) {
        --currentGear;
    } else if (currentGear == 0) {
        // Coming down, neutral is a stop of its own: 2, 1, neutral, reverse. Clearing the flag at
        // gear 0 is what engages reverse.
        NeutralGear = false;
    } else if (currentGear == 1 && !NeutralGear) {
        currentGear = 0;
        NeutralGear = true;
    } else {
        --currentGear;
    }
    shiftDelay = now + 0.1f;
}

void BikeControl::RestartBike() {
    // The reset itself lives in BikeCamera, so its two second cooldown applies here too, and
    // without a manager object nothing happens.
    if (auto* cam = cameraScritp.get()) cam->RestBike();
}
