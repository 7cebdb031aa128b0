// The package car's physics step: in-air stabiliser, engine, clutch and gearbox, anti-roll bars,
// boost, fuel and heat, and the driving aids. The wheels' share is Kadrel_WheelCollider::Step.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

using eng::Mathf;

namespace {
// A NaN fails both comparisons and comes back unchanged, so callers that may hold one pass it
// through Finite first.
constexpr float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace
using eng::Quaternion;
using eng::Vector3;

namespace {
/// Smooth tangents through the keys (the slope between the neighbours), flat at both ends so
/// the curve holds its end values.
eng::AnimationCurve Smooth(const std::vector<eng::Keyframe>& keys) {
    std::vector<eng::Keyframe> k = keys;
    // Starts at the second key and stops before the last; with fewer than three keys nothing
    // changes. For keys (0, 2), (10, 2.5), (50, 0) the middle slope is (0 - 2) / 50 = -0.04.
    for (size_t i = 1; i + 1 < k.size(); ++i) {
        float dt = k[i + 1].time - k[i - 1].time;
        // Neighbours at the same time would divide by zero, so the slope is then flat.
        float s = dt > 0 ? (k[i + 1].value - k[i - 1].value) / dt : 0;
        k[i].inTangent = k[i].outTangent = s;
    }
    return eng::AnimationCurve(std::move(k));
}

// Turns NaN and infinities into 0, so one bad value does not stay in the fields that carry over
// from step to step.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

// --- effective inputs

float Kadrel_CarControllerV3::EffectiveGas() const {
    // The gas after all cuts: an empty tank, no fuel input, a shift in progress or the rev limiter
    // give 0. With the automatic box and a direction other than 1 the pedals swap, so the brake
    // pedal drives the car.
    auto* s = KadrelSettingsInstance;
    if ((useFuelConsumption && fuelTank <= 0) || fuelInput <= 0 || changingGear || cutGas) return 0;
    float g = gasInput;
    if (s && s->useAutomaticGear && !semiAutomaticGear && direction != 1) g = brakeInput;
    return Mathf::Clamp01(Finite(g));
}

// The counterpart of EffectiveGas: in the automatic's swapped state the gas pedal brakes. The two
// must swap under the same condition, or one pedal would do both jobs.
float Kadrel_CarControllerV3::EffectiveBrake() const {
    auto* s = KadrelSettingsInstance;
    float b = brakeInput;
    if (s && s->useAutomaticGear && !semiAutomaticGear) {
        if (cutGas) b = 0;
        else if (direction != 1) b = gasInput;
    }
    return Mathf::Clamp01(Finite(b));
}

// Adds counter-steer from driftAngle, which DriftVariables sets later in the step, so
// FixedUpdate's rest check sees the previous step's value. The sum is not clamped here.
float Kadrel_CarControllerV3::EffectiveSteer() const {
    float s = Finite(steerInput);
    if (applyCounterSteering) s += Finite(driftAngle) * counterSteeringFactor;
    return s;
}

// 1 means no boost. The reserve must be above 5 and the gas at least half.
float Kadrel_CarControllerV3::EffectiveBoost() const {
    if (useNOS && NoS > 5 && EffectiveGas() >= 0.5f) return Finite(boostInput);
    return 1;
}

// Blends linearly from orgSteerAngle at rest to highspeedsteerAngle and holds it beyond. With 40
// and 10 degrees and a reference of 100 km/h, 50 km/h gives 25. A reference of zero or less gives
// the high-speed angle at once.
float Kadrel_CarControllerV3::SteerAngleAt(float kmh) const {
    float at = highspeedsteerAngleAtspeed > 0 ? Mathf::Clamp01(kmh / highspeedsteerAngleAtspeed) : 1.0f;
    return orgSteerAngle + (highspeedsteerAngle - orgSteerAngle) * at;
}

// A band keeps the limiter from flickering: with maxRpm 7000 it cuts at 7000 and releases below
// 6650. In between the previous state stays, so the caller must feed its last result back in.
bool Kadrel_CarControllerV3::RevLimiterCut(bool cut, float rpm, float maxRpm) {
    if (rpm >= maxRpm) return true;
    if (rpm < maxRpm * 0.95f) return false;
    return cut;
}

// Keys are speed in km/h against torque factor; gear counts from 0 and n must be at least 1. With
// five gears, maxspeed 200 and gear 1 they are (0, 0.62), (20, 0.9), (80, 0.15) and (160, -3), so
// a gear held well past its range drags. First gear has its own shape and ends at zero.
std::vector<eng::Keyframe> Kadrel_CarControllerV3::GearCurveKeys(int gear, int n, float maxspeed, float firstGearMax) {
    auto f = [n](int k) { return Mathf::Clamp01(static_cast<float>(k) / static_cast<float>(n)); };
    if (gear == 0) return {{0, 2}, {firstGearMax / 5, 2.5f}, {firstGearMax, 0}};
    return {{0, 1 - 0.95f * f(gear + 1)},
            {maxspeed * 0.5f * f(gear), 1 - 0.5f * f(gear)},
            {maxspeed * f(gear + 1), 0.15f},
            {2 * maxspeed * f(gear + 1), -3}};
}

// --- the step

void Kadrel_CarControllerV3::FixedUpdate() {
    // The calls below depend on their order: each reads fields the earlier ones have just written,
    // and the wheels step last so that they see the finished state.
    if (!simulated_) return;
    auto* rb = rigid.get();
    if (!rb) return;
    Settings();
    const float dt = eng::Time::fixedDeltaTime();
    // 1. In-air stabiliser.
    bool stop = false;
    InAirStabiliser(dt, stop);
    // A missing wheel script ends the whole step here, so neither the engine nor the wheels
    // advance.
    if (stop) return;
    // 2. At rest?
    isSleeping = rb->velocity().magnitude() < 0.01f && std::abs(EffectiveSteer()) < 0.01f && EffectiveGas() < 0.01f &&
                 rb->angularVelocity().magnitude() < 0.01f;
    // 3. Gears, engine, box and clutch, bars, drift.
    GearSpeedsAndCurves();
    // Needs maxSpeedForGear from GearSpeedsAndCurves just before it. It still uses the clutch of
    // the previous step, since Clutch in turn needs the new engineRPM.
    Engine(dt);
    EngineSounds(dt);
    // Without control the gear and the clutch stay where they were, while the engine and the
    // wheels keep running.
    if (canControl) {
        GearBox();
        Clutch(dt);
    }
    AntiRollBars();
    DriftVariables();
    // 4. Rev limiter.
    if (useRevLimiter) cutGas = RevLimiterCut(cutGas, engineRPM, maxEngineRPM);
    // 5. Boost, fuel, heat and the aids.
    if (useTurbo) Turbo(dt);
    // From here EffectiveGas already reflects the limiter decision above, so a cut also stops
    // boosting in the same step.
    if (useNOS) NOS(dt);
    if (useFuelConsumption) Fuel(dt);
    if (useEngineHeat) EngineHeat(dt);
    if (steeringHelper) SteerHelper(dt);
    if (tractionHelper) TractionHelper();
    if (ESP) ESPCheck();
    // 6. Drift yaw.
    if (KadrelSettingsInstance->behaviorType == Kadrel_Settings::BehaviorType::Drift)
        if (auto* rl = RearLeftWheelCollider.get(); rl && rl->isGrounded)
            rb->AddRelativeTorque(Vector3::up * (steerInput * EffectiveGas() * direction), eng::ForceMode::Acceleration);
    // 7. Centre of mass.
    if (auto* com = COM.get()) rb->SetCenterOfMass(transform()->InverseTransformPoint(com->position()));
    // The wheels' share.
    for (auto& w : allWheelColliders)
        if (auto* wc = w.get(); wc && wc->isActiveAndEnabled()) wc->Step(dt);
}

// Acts only when all four scripts report volando as 1; one wheel with another value switches it
// off.
void Kadrel_CarControllerV3::InAirStabiliser(float dt, bool& stop) {
    auto *s = wheelScriptS.get(), *e = wheelScriptE.get(), *x = wheelScriptX.get(), *y = wheelScriptY.get();
    if (!s || !e || !x || !y) {
        stop = true;
        return;
    }
    if (s->volando == 1 && e->volando == 1 && x->volando == 1 && y->volando == 1) {
        auto* rb = rigid.get();
        float yaw = transform()->eulerAngles().y;
        // Keeps the current yaw, levels the roll and sets the pitch to -5 degrees.
        Quaternion target = Quaternion::Euler(-5, yaw, 0);
        // At a height of 1 or less the levelling is three times as fast: at dt 0.02 it covers 6%
        // of the way per step instead of 2%.
        float rate = transform()->position().y <= 1 ? dt * 3 : dt;
        rb->SetRotation(Quaternion::Lerp(rb->rotation(), target, rate));
        flying = 1;
        // speed is still the previous step's, as Engine runs later. At 125 km/h this adds half of
        // gravity, at 250 km/h a full one.
        speedGravity = speed / 250;
        rb->AddForce(eng::Physics::gravity() * speedGravity, eng::ForceMode::Acceleration);
    } else {
        flying = 0;
    }
}

void Kadrel_CarControllerV3::GearSpeedsAndCurves() {
    // The gear count is a divisor below, so it is forced to at least 1 before use.
    if (totalGears < 1) {
        eng::Log::Error("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
        totalGears = 1;
    }
    const int n = totalGears;
    auto f = [n](int k) { return Mathf::Clamp01(static_cast<float>(k) / static_cast<float>(n)); };
    if (static_cast<int>(maxSpeedForGear.size()) != n) maxSpeedForGear.assign(n, 0);
    // One entry per upshift, so there is one fewer than gears and a single-gear car has none.
    // Values set by hand survive only if their count already fits.
    if (static_cast<int>(targetSpeedForGear.size()) != n - 1) targetSpeedForGear.assign(n - 1, 0);
    // Each gear reaches 10% past its even share: with five gears and maxspeed 200, first gear ends
    // at 44 and the top gear at 220.
    for (int i = 0; i < n; ++i) maxSpeedForGear[i] = f(i + 1) * maxspeed * 1.1f;
    if (autoGenerateTargetSpeedsForChangingGear)
        for (int i = 0; i < n - 1; ++i) targetSpeedForGear[i] = f(i + 1) * maxspeed * Mathf::Clamp01(gearShiftingThreshold);
    // maxspeed and gearShiftingThreshold are compared with the values of the last build, because a
    // rebuild also puts the box back into first gear and must not happen every step.
    if (autoGenerateGearCurves && (maxspeed != orgMaxSpeed || gearShiftingThreshold != orgGearShiftingThreshold ||
                                   static_cast<int>(engineTorqueCurve.size()) != n)) {
        engineTorqueCurve.clear();
        for (int i = 0; i < n; ++i) engineTorqueCurve.push_back(Smooth(GearCurveKeys(i, n, maxspeed, maxSpeedForGear[0])));
        currentGear = 0;
        orgMaxSpeed = maxspeed;
        orgGearShiftingThreshold = gearShiftingThreshold;
    }
}

// A missing wheel counts as 0 but the sum is still halved, so one wheel alone yields half its
// speed.
float Kadrel_CarControllerV3::RearWheelSpeed() const {
    auto *rl = RearLeftWheelCollider.get(), *rr = RearRightWheelCollider.get();
    return ((rl ? rl->wheelRPMToSpeed : 0) + (rr ? rr->wheelRPMToSpeed : 0)) / 2;
}

// Revs are built in stages: a target from pedal, idle and wheel speed, a limited step toward it,
// the fuel cut, then a smoothed engineRPM. rawEngineRPM carries the state between steps.
void Kadrel_CarControllerV3::Engine(float dt) {
    auto* rb = rigid.get();
    // Metres per second to km/h: 10 m/s is 36. The later methods of the step rely on this value.
    speed = rb->velocity().magnitude() * 3.6f;
    steerAngle = SteerAngleAt(speed);
    float w;
    // Only front-wheel drive reads the front wheels; the other layouts take the rear pair.
    if (_wheelTypeChoise == WheelType::FWD) {
        auto *fl = FrontLeftWheelCollider.get(), *fr = FrontRightWheelCollider.get();
        w = ((fl ? fl->wheelRPMToSpeed : 0) + (fr ? fr->wheelRPMToSpeed : 0)) / 2;
    } else {
        w = RearWheelSpeed();
    }
    const float gas = EffectiveGas();
    // 1. Target revs.
    float target = rawEngineRPM;
    // With no usable entry for the gear the target stays at the current revs, which also avoids
    // dividing by zero.
    if (currentGear >= 0 && currentGear < static_cast<int>(maxSpeedForGear.size()) && maxSpeedForGear[currentGear] > 0) {
        // A clutchInput of 1 is open and 0 closed, so the wheels drive the revs only as far as it
        // is closed. Closed, at 22 km/h in a gear that ends at 44, load is 0.5, and with
        // maxEngineRPM 7000 and no gas or idle input the target is 3850. Rolling against the gear
        // gives a negative value, clamped to 0.
        float load = Mathf::Clamp01((1 - clutchInput) * w * direction / maxSpeedForGear[currentGear]);
        target = 1.1f * maxEngineRPM * Mathf::Clamp01(gas * clutchInput + idleInput + load);
    }
    // 2. Inertia.
    float step = engineInertia * 100;
    // The step is a limit per call: with engineInertia 0.15 the revs move by at most 15 each time.
    rawEngineRPM += Clampf(target - rawEngineRPM, -step, step);
    rawEngineRPM = Clampf(Finite(rawEngineRPM), 0, 1.1f * maxEngineRPM);
    // 3. Fuel.
    if (useFuelConsumption && fuelTank <= 0) {
        // Clearing fuelInput also makes EffectiveGas return 0.
        fuelInput = 0;
        engineRunning = false;
        rawEngineRPM = 0;
    } else {
        rawEngineRPM *= fuelInput;
    }
    // 4. Shown revs: 5 per second at idle, 50 at full revs.
    float full = maxEngineRPM > 0 ? Mathf::Clamp01(rawEngineRPM / maxEngineRPM) : 0;
    // At dt 0.02 the shown revs close 10% of the gap near idle and all of it at full revs.
    engineRPM += (rawEngineRPM - engineRPM) * Mathf::Clamp01(dt * (5 + 45 * full));
    engineRPM = Finite(engineRPM);
    // 5. May the box go into reverse?
    float fwd = transform()->InverseTransformDirection(rb->velocity()).z;
    // Reverse is allowed once the car is below 5 km/h with the brake mostly released. Braking
    // while rolling forward withdraws it, so holding the brake through a stop does not run on into
    // reverse unless autoReverse is set.
    if (KadrelSettingsInstance->autoReverse || (brakeInput < 0.5f && speed < 5)) canGoReverseNow = true;
    else if (brakeInput > 0 && fwd > 1) canGoReverseNow = false;
}

void Kadrel_CarControllerV3::GearBox() {
    auto* rb = rigid.get();
    const bool automatic = KadrelSettingsInstance->useAutomaticGear && !semiAutomaticGear;
    float fwd = transform()->InverseTransformDirection(rb->velocity()).z;
    // 1. Into and out of reverse on the brake.
    if (!externalController && automatic) {
        // Reverse needs a nearly full brake press and almost no forward motion, and leaving it
        // needs the brake released and almost no backward motion. The gap between 0.9 and 0.1
        // keeps a half-pressed pedal from toggling the direction.
        if (brakeInput > 0.9f && fwd < 1 && canGoReverseNow && direction != -1 && !changingGear) GearShiftTo(-1);
        else if (brakeInput < 0.1f && direction == -1 && fwd > -1 && !changingGear) GearShiftTo(0);
    }
    // 2. Up and down by speed.
    if (KadrelSettingsInstance->useAutomaticGear && !changingGear) {
        auto* fl = FrontLeftWheelCollider.get();
        bool rollsForward = fl && fl->wheelCollider && fl->wheelCollider->rpm() > 0;
        // Upshift at 0.9 and downshift at 0.7 of the same target speed, so the box does not hunt:
        // a target of 32 km/h gives 28.8 up and 22.4 down. The wheel check stops a car that slides
        // without its front left wheel rolling forward from shifting up.
        if (currentGear < totalGears - 1 && currentGear < static_cast<int>(targetSpeedForGear.size()) &&
            speed >= targetSpeedForGear[currentGear] * 0.9f && rollsForward && direction == 1)
            GearShiftUp();
        else if (currentGear > 0 && direction != -1 && speed < targetSpeedForGear[currentGear - 1] * 0.7f)
            GearShiftDown();
    }
}

// Moves clutchInput, where 1 is open and 0 closed, a share of the way to its target; cases that
// must open it at once override the result at the end.
void Kadrel_CarControllerV3::Clutch(float dt) {
    // 1. Idle.
    idleInput = engineRunning ? 1 - Mathf::Clamp01(minEngineRPM > 0 ? engineRPM / minEngineRPM : 1) : 0;
    const float rate = Mathf::Clamp01(dt * 5);
    if (currentGear != 0) {
        // 2. Open while shifting.
        clutchInput += ((changingGear ? 1.0f : 0.0f) - clutchInput) * rate;
    } else {
        // 3. First gear slips the clutch at the launch.
        float ref = !targetSpeedForGear.empty() ? targetSpeedForGear[0] : maxSpeedForGear.empty() ? 0 : maxSpeedForGear[0];
        float v = ref > 0 ? Mathf::Clamp01(RearWheelSpeed() / ref) : 1;
        // Without gas the target is 1. At full gas it starts at clutchInertia at standstill and
        // falls to 0 as the rear wheels reach ref. Half gas, half of ref and a clutchInertia of
        // 0.25 give 0.5625.
        float target = 1 + Mathf::Clamp01(std::abs(EffectiveGas())) * (clutchInertia * (1 - v) - 1);
        // Early in a launch the clutch closes with speed instead: 4 km/h gives 0.25. Below 1 km/h
        // the target exceeds 1, which the final clamp takes care of.
        if (useClutchMarginAtFirstGear && launched < 0.25f) target = speed > 0 ? 1 / speed : 1;
        clutchInput += (target - clutchInput) * rate;
    }
    // 4. Open on the limiter, the hand brake and in neutral.
    if (cutGas || handbrakeInput >= 0.1f || NGear) clutchInput = 1;
    clutchInput = Mathf::Clamp01(Finite(clutchInput));
}

// Each bar couples two wheels by the difference in their travel, using equal and opposite forces.
// A wheel off the ground gets none, as it has nothing to push against.
void Kadrel_CarControllerV3::AntiRollBars() {
    auto* rb = rigid.get();
    auto bar = [rb](Kadrel_WheelCollider* a, Kadrel_WheelCollider* b, float k) {
        if (!a || !b || k == 0) return;
        float f = AntiRollForce(a->Travel(), b->Travel(), k);
        if (a->isGrounded) rb->AddForceAtPosition(a->transform()->up() * -f, a->transform()->position());
        if (b->isGrounded) rb->AddForceAtPosition(b->transform()->up() * f, b->transform()->position());
    };
    auto *fl = FrontLeftWheelCollider.get(), *fr = FrontRightWheelCollider.get();
    auto *rl = RearLeftWheelCollider.get(), *rr = RearRightWheelCollider.get();
    bar(fl, fr, antiRollFrontHorizontal);
    bar(rl, rr, antiRollRearHorizontal);
    // These two join front and rear on the same side, so they work against pitch where the pair
    // above works against roll.
    bar(fl, rl, antiRollVertical);
    bar(fr, rr, antiRollVertical);
}

// Judged by the rear right wheel alone; when it is missing or off the ground the slip counts as 0.
// At 10 km/h or less driftAngle is zero, so no counter-steer is added while manoeuvring.
void Kadrel_CarControllerV3::DriftVariables() {
    eng::WheelHit hit;
    auto* rr = RearRightWheelCollider.get();
    float side = rr && rr->GetGroundHit(hit) ? hit.sidewaysSlip : 0;
    driftingNow = std::abs(side) > 0.25f;
    driftAngle = speed > 10 ? side * 0.75f : 0;
}

void Kadrel_CarControllerV3::Turbo(float dt) {
    float gas = EffectiveGas();
    float revs = maxEngineRPM > 0 ? engineRPM / maxEngineRPM : 0;
    // The tenth power keeps the boost low until pedal or revs are near full: gas at 0.8 gives
    // about 3.2 of 30. Either one at full reaches the cap by itself.
    float target = Clampf(30 * std::pow(gas, 10.0f) + 30 * std::pow(revs, 10.0f), 0, 30);
    turboBoost += (target - turboBoost) * Mathf::Clamp01(dt * 10);
}

void Kadrel_CarControllerV3::NOS(float dt) {
    float boost = EffectiveBoost();
    // Draining asks for more than EffectiveBoost does: 0.8 gas and a factor above 1.5, not just
    // half gas.
    if (boost > 1.5f && EffectiveGas() >= 0.8f && NoS > 5) {
        NoS -= NoSConsumption * dt;
        noBoostTime_ = 0;
        wasBoosting_ = true;
    } else {
        wasBoosting_ = false;
        noBoostTime_ += dt;
        // Refilling waits for three seconds without boosting and then runs at two thirds of the
        // drain rate: a consumption of 30 drains 30 per second and returns 20, up to 100.
        if (noBoostTime_ >= 3) NoS = std::min(100.0f, NoS + NoSConsumption / 1.5f * dt);
    }
}

void Kadrel_CarControllerV3::Fuel(float dt) {
    // Use follows the revs, so idling costs fuel as well: 5000 revs at a rate of 1 take 0.5 per
    // second. When this reaches 0, Engine stops the motor on the next step.
    fuelTank = Clampf(fuelTank - engineRPM / 10000 * fuelConsumptionRate * dt, 0, fuelTankCapacity);
}

void Kadrel_CarControllerV3::EngineHeat(float dt) {
    engineHeat += engineRPM / 10000 * engineHeatRate * dt;
    // Full cooling works only above the threshold; a tenth of it runs below at all times. The
    // result stays between 15 and 120.
    if (engineHeat > engineCoolingWaterThreshold) engineHeat -= engineCoolRate * dt;
    engineHeat -= engineCoolRate / 10 * dt;
    engineHeat = Clampf(Finite(engineHeat), 15, 120);
}

void Kadrel_CarControllerV3::SteerHelper(float dt) {
    auto* rb = rigid.get();
    // 1. The two markers.
    if (!steeringMarker_ || !velocityMarker_) {
        // The first call only creates the two marker children and returns, so the forces begin
        // with a later call. The markers turn with the car, which lets their world rotations be
        // compared below.
        auto make = [this](const char* name, Vector3 at) {
            auto* go = eng::GameObject::Create(name, gameObject()->scene());
            go->transform()->SetParent(transform(), false);
            go->transform()->SetLocalPosition(at);
            go->transform()->SetLocalScale({0.1f, 0.1f, 3});
            return eng::Handle<eng::Transform>(go->transform());
        };
        steeringMarker_ = make("Steering Direction", {1, 2, 0});
        velocityMarker_ = make("Velocity Direction", {-1, 2, 0});
        return;
    }
    // 2. All wheels down.
    for (auto& w : allWheelColliders)
        if (auto* wc = w.get(); wc && !wc->isGrounded) return;
    // 3-5. How far the heading is from the steering.
    float fwd = transform()->InverseTransformDirection(rb->velocity()).z;
    // Yaw rate in degrees per second, signed by the travel direction and faded below 1 m/s: 0.5
    // rad/s forward gives about 28.6, and the marker aims at a third of that.
    velocityAngle = rb->angularVelocity().y * Clampf(fwd, -1, 1) * 57.29578f;
    auto* vm = velocityMarker_.get();
    auto* sm = steeringMarker_.get();
    vm->SetLocalRotation(Quaternion::Lerp(vm->localRotation(),
                                          Quaternion::Euler(0, Clampf(velocityAngle / 3, -45, 45), 0), dt * 20));
    float steer = 0;
    if (auto* fl = FrontLeftWheelCollider.get()) steer = fl->steerAngle();
    sm->SetLocalRotation(Quaternion::Euler(0, steer, 0));
    Quaternion a = sm->rotation(), b = vm->rotation();
    // Nearly equal rotations are taken as no difference, as the angle of two almost identical
    // quaternions is numerically shaky.
    float d = std::abs(Quaternion::Dot(a, b)) > 0.999999f ? 0 : Quaternion::Angle(a, b);
    // The angle comes without a sign, so the y components decide which way the body has to turn.
    if (!(a.y > b.y)) d = -d;
    // 6. Turn the body toward the steering.
    rb->AddTorque(transform()->up() * (d * Clampf(fwd, -10, 10) / 600 * steerHelperAngularVelStrength),
                  eng::ForceMode::VelocityChange);
    // 7. Let the travel follow the heading.
    float yaw = transform()->eulerAngles().y;
    float change = yaw - oldRotation_;
    // A jump of 10 degrees or more is not a turn within one step: passing from 359 to 1 reads as
    // -358, and yaw is stale after time in the air. Applying it would swing the velocity round.
    if (std::abs(change) < 10) {
        // Half the yaw change times the strength: a turn of 2 degrees at 0.5 rotates the velocity
        // by 0.5 degrees.
        Quaternion turn = Quaternion::AngleAxis(change * steerHelperLinearVelStrength * 0.5f, Vector3::up);
        rb->SetVelocity(turn * rb->velocity());
    }
    oldRotation_ = yaw;
}

void Kadrel_CarControllerV3::TractionHelper() {
    auto* rb = rigid.get();
    Vector3 up = transform()->up();
    Vector3 v = rb->velocity();
    // Removes the part along the car's up axis, leaving travel in the car's own plane; almost no
    // motion becomes a zero vector and so a zero angle.
    v = v - up * Vector3::Dot(v, up);
    v = v.magnitude() < 1e-5f ? Vector3{} : v.normalized();
    // The signed angle in radians between heading and travel, taken from the sine. The clamp keeps
    // rounding from pushing asin outside its range.
    angle = -std::asin(Clampf(Vector3::Dot(Vector3::Cross(transform()->forward(), v), up), -1, 1));
    angularVelo = rb->angularVelocity().y;
    for (auto* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()}) {
        if (!w) continue;
        // When the slide and the steering have opposite signs, the front wheels lose side grip in
        // step with the yaw rate: strength 0.1 at 2 rad/s leaves 0.8. Otherwise it is set back to
        // 1, so an earlier reduction does not linger.
        w->tractionHelpedSidewaysStiffness =
            angle * w->steerAngle() < 0 ? 1 - Mathf::Clamp01(tractionHelperStrength * std::abs(angularVelo)) : 1;
    }
}

void Kadrel_CarControllerV3::ESPCheck() {
    auto side = [](Kadrel_WheelCollider* w) {
        eng::WheelHit hit;
        return w && w->GetGroundHit(hit) ? hit.sidewaysSlip : 0.0f;
    };
    // The slips are summed with their signs, so opposite slips on one axle cancel; a wheel without
    // ground contact adds 0. Only flags are set here, and no brake or force is applied.
    frontSlip = side(FrontLeftWheelCollider.get()) + side(FrontRightWheelCollider.get());
    rearSlip = side(RearLeftWheelCollider.get()) + side(RearRightWheelCollider.get());
    underSteering = std::abs(frontSlip) >= ESPThreshold;
    overSteering = std::abs(rearSlip) >= ESPThreshold;
    ESPAct = underSteering || overSteering;
}
