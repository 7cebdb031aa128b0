/*
 * Simulates a vehicle's engine, gearbox, brakes and steering on top of the base vehicle step.
 * CarStep reads the driver's input once, then EngineStep turns it into throttle, brake and engine
 * speed, TransmissionStep turns engine speed into wheel torque and picks the gear, and BrakeStep
 * and SteerStep act on the wheels. The steps communicate through shared fields such as
 * CurrentAcceleration, CurrentBrake, EngineRPM and the current gear, so their order matters.
 * CreateCar has to run before them, because it fills the gear table and the lists of driven and
 * steering wheels.
 */
#include "game/vehicles/framework/CarController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/framework/DamageableObject.h"
#include "game/vehicles/framework/TrailerController.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(CarController, VehicleController);

namespace {
// A value that is not finite becomes 0 whatever the range. The flag is only ever raised here, so
// one variable can collect the result of several calls.
float Sanitize(float v, float lo, float hi, bool& bad) {
    if (!std::isfinite(v)) {
        bad = true;
        return 0;
    }
    return Mathf::Clamp(v, lo, hi);
}
}  // namespace

void CarController::Describe(TypeBuilder<CarController>& t) {
    using C = CarController;
    // CurrentGear is exposed as a property rather than a field, so a write through it goes via
    // SetCurrentGear and raises the gear change action.
    t.Field("TrailerConnectorMask", &C::TrailerConnectorMask)
        .Field("TrailerConnectorPosition", &C::TrailerConnectorPosition)
        .Field("SteerWheelMaxAngle", &C::SteerWheelMaxAngle)
        .Field("SteerWheel", &C::SteerWheel)
        .Field("BlockControl", &C::BlockControl)
        .Field("StartEngineInAwake", &C::StartEngineInAwake)
        .Field("StartEngineDellay", &C::StartEngineDellay)
        .Field("Engine", &C::Engine)
        .Field("EngineDamageableObject", &C::EngineDamageableObject)
        .Field("Steer", &C::Steer)
        .Field("Gearbox", &C::Gearbox)
        .Field("EngineIsOn", &C::EngineIsOn)
        .Field("EngineRPM", &C::EngineRPM)
        .Field("CurrentAcceleration", &C::CurrentAcceleration)
        .Field("CurrentBrake", &C::CurrentBrake)
        .Field("CurrentSteerAngle", &C::CurrentSteerAngle)
        .Property<int>("CurrentGear", [](const C& c) { return c.CurrentGear(); }, [](C& c, const int& g) { c.SetCurrentGear(g); })
        .Method("StartEngine", &C::StartEngine)
        .Method("StopEngine", &C::StopEngine)
        .Method("NextGear", &C::NextGear)
        .Method("PrevGear", &C::PrevGear)
        .Method("TryConnectDisconnectTrailer", &C::TryConnectDisconnectTrailer);
}

void CarController::Awake() { CreateCar(); }

void CarController::CreateCar() {
    // Makes repeated calls harmless, which lets a derived Awake call this directly.
    if (carCreated_) return;
    carCreated_ = true;
    CreateVehicle();
    const std::string& name = gameObject()->name();
    // A control set before creation wins; otherwise the first component that implements
    // ICarControl drives.
    if (!carControl_)
        for (auto& c : gameObject()->components())
            if (auto* ctl = dynamic_cast<ICarControl*>(c.get())) {
                SetCarControl(ctl);
                break;
            }
    bool anyWheel = false;
    for (auto& w : Wheels) anyWheel = anyWheel || w.get();
    if (!anyWheel) Log::ErrorF("[CarController] '{}' has no wheels; it cannot drive, brake or steer", name);
    // 1. gearbox
    BuildGearRatios();
    // Filled before RecomputeMotorTorque, which divides by the number of driven wheels.
    driveWheels_.clear();
    for (auto& w : Wheels)
        if (Wheel* wh = w.get(); wh && wh->DriveWheel) driveWheels_.push_back(w);
    // 2. engine
    BoostAmount = Engine.BoostAmount;
    if (driveWheels_.empty() && anyWheel) Log::ErrorF("[CarController] '{}' has no driven wheel; the engine drives nothing", name);
    RecomputeMotorTorque();
    if (Engine.MotorTorqueFromRpmCurve.length() < 2)
        Log::WarningF("[CarController] '{}': the torque curve has {} key(s); the torque {}", name, Engine.MotorTorqueFromRpmCurve.length(),
                      Engine.MotorTorqueFromRpmCurve.length() == 0 ? "is zero" : "is the same at every rpm");
    if (Steer.SteerChangeSpeedToVelocity.length() == 0)
        Log::WarningF("[CarController] '{}': no steer rate curve; the wheels never turn", name);
    if (StartEngineInAwake) {
        // Starts already idling: no delay, no start action and no roll against engine health,
        // unlike StartEngine.
        EngineIsOn = true;
        EngineRPM = MinRPM();
    }
    // 3. steering
    steeringWheels_.clear();
    WheelMaxSteerAngle = 0;
    for (auto& w : Wheels)
        if (Wheel* wh = w.get(); wh && wh->IsSteeringWheel()) {
            steeringWheels_.push_back(w);
            // Keeps the largest share by magnitude, so a wheel that steers the opposite way counts
            // as well.
            WheelMaxSteerAngle = std::fmax(WheelMaxSteerAngle, std::fabs(wh->SteerPercent));
        }
    // 4.
    if (Transform* sw = SteerWheel.get()) SteerWheelStartXAngle = sw->localEulerAngles().x;
}

void CarController::BuildGearRatios() {
    AllGearsRatio.clear();
    // The table is indexed by gear + 1: reverse, neutral, then the forward gears. A main ratio of
    // 3, reverse 4 and gears 3 and 2 give -12, 0, 9, 6. The negative sign is what makes positive
    // engine torque push backward.
    AllGearsRatio.push_back(-(Gearbox.ReversGearRatio * Gearbox.MainRatio));
    AllGearsRatio.push_back(0);
    for (float r : Gearbox.GearsRatio) AllGearsRatio.push_back(r * Gearbox.MainRatio);
    if (Gearbox.GearsRatio.empty())
        Log::ErrorF("[CarController] '{}' has no forward gear ratio; it cannot drive forward", gameObject() ? gameObject()->name() : "");
}

void CarController::RecomputeMotorTorque() {
    // The engine's torque is split evenly: 330 over two driven wheels gives 165 each. Call this
    // again whenever Engine.MaxMotorTorque or the driven wheels change.
    MaxMotorTorque = driveWheels_.empty() ? 0 : Engine.MaxMotorTorque / static_cast<float>(driveWheels_.size());
}

// The raw interface pointer cannot tell whether its component still exists, so the handle beside
// it is checked first.
ICarControl* CarController::CarControl() const { return carControlOwner_.get() ? carControl_ : nullptr; }

void CarController::SetCarControl(ICarControl* c) {
    carControl_ = c;
    // A control that is not a Behaviour leaves the handle empty, and CarControl then reports no
    // driver.
    carControlOwner_ = Handle<Behaviour>(dynamic_cast<Behaviour*>(c));
}

void CarController::SetCurrentGear(int g) {
    // Setting the gear already in use raises no action. The range is not checked here; GearRatio
    // gives 0 for a gear outside the table.
    if (g == currentGear_) return;
    currentGear_ = g;
    ActionExtentions::SafeInvoke(OnChangeGearAction, g);
}

float CarController::GearRatio(int gear) const {
    int i = gear + 1;
    return i >= 0 && i < static_cast<int>(AllGearsRatio.size()) ? AllGearsRatio[static_cast<size_t>(i)] : 0;
}

float CarController::EngineHealth() const {
    DamageableObject* e = EngineDamageableObject.get();
    // Used as a multiplier on the throttle and as the chance to start; a car with no engine part
    // counts as fully healthy.
    return e ? e->HealthPercent : 1;
}

float CarController::HorizontalControl() const {
    ICarControl* c = CarControl();
    if (!c || BlockControl) return 0;
    bool bad = false;
    // The flag is dropped here because ReadDriver reports bad input.
    return Sanitize(c->Horizontal(), -1, 1, bad);
}

bool CarController::InHandBrake() const {
    ICarControl* c = CarControl();
    return c && c->HandBrake() && !BlockControl;
}

// Ignores BlockControl, which EngineStep and HorizontalControl apply themselves. With no driver
// the default input is returned.
CarController::DriverInput CarController::ReadDriver() const {
    DriverInput in;
    ICarControl* c = CarControl();
    if (!c) return in;
    bool bad = false;
    in.acceleration = Sanitize(c->Acceleration(), 0, 1, bad);
    in.brakeReverse = Sanitize(c->BrakeReverse(), 0, 1, bad);
    in.horizontal = Sanitize(c->Horizontal(), -1, 1, bad);
    in.pitch = Sanitize(c->Pitch(), -1, 1, bad);
    in.handBrake = c->HandBrake();
    in.boost = c->Boost();
    // The exchange runs only when something was bad, so each vehicle logs this once instead of
    // every step.
    if (bad && !std::exchange(badInputLogged_, true))
        Log::WarningF("[CarController] '{}': its driver gave an input that is not a number; read as 0", gameObject()->name());
    return in;
}

float CarController::CurrentMotorTorque() const {
    // The curve is keyed in thousands of rpm, so 6000 rpm reads it at 6. The result is a factor
    // that TransmissionStep multiplies by MaxMotorTorque. A curve value of 0.9 with turbo at 0.5
    // and an extra of 0.2 gives 0.99.
    float t = Engine.MotorTorqueFromRpmCurve.Evaluate(EngineRPM * 0.001f);
    t *= 1 + CurrentTurbo * Engine.TurboAdditionalTorque;
    t *= InBoost ? 1 + Engine.BoostAdditionalPower : 1;
    if (Steer.TCS > 0) t *= TCSMultiplayer;
    return t * SpeedLimitFactor(CurrentSpeed, Engine.SpeedLimit);
}

// Torque fades over half a unit of slip, starting earlier the higher tcs is. At tcs 1 a mean slip
// of 1 keeps full torque, 1.25 leaves half and 1.5 leaves none.
float CarController::TcsFactor(float tcs, float meanSlip) { return Mathf::Clamp01(-2 * (0.5f * tcs + meanSlip - 2)); }

// Full torque up to half the limit, then a straight fade to none at it: with a limit of 40, speed
// 20 gives 1, 30 gives 0.5 and 40 gives 0. A limit of zero or less turns it off.
float CarController::SpeedLimitFactor(float speed, float l) { return l > 0 ? Mathf::Clamp01((speed - l) / (0.5f * l - l)) : 1; }

void CarController::FixedUpdate() { CarStep(); }

void CarController::CarStep() {
    VehicleStep();
    const float dt = Time::fixedDeltaTime();
    DriverInput in = ReadDriver();
    // EngineStep fills these in; they stay 0 when it returns early with the engine off.
    float throttle = 0, brake = 0;
    EngineStep(dt, in, throttle, brake);
    TransmissionStep(dt, throttle, brake);
    BrakeStep(throttle);
    SteerStep(dt, throttle, brake);
    if (Transform* sw = SteerWheel.get()) {
        float turn = Steer.MaxSteerAngle != 0 ? CurrentSteerAngle / Steer.MaxSteerAngle * SteerWheelMaxAngle : 0;
        // The rest tilt comes first in the product, so the wheel turns about its own tilted
        // column. Steering 15 of 30 degrees with a wheel maximum of 180 turns it by 90.
        sw->SetLocalRotation(Quaternion::AngleAxis(SteerWheelStartXAngle, Vector3::right) * Quaternion::AngleAxis(turn, Vector3::back));
    }
}

void CarController::EngineStep(float dt, const DriverInput& in, float& throttle, float& brake) {
    ICarControl* driver = CarControl();
    // 1. engine off
    if (!EngineIsOn) {
        if (!EngineStarting()) {
            // With the engine off the brake pedal does nothing, but BrakeStep still honours the
            // handbrake. During a start this is skipped, because StartEngineRoutine is raising the
            // revs.
            EngineRPM = CurrentAcceleration = CurrentTurbo = CurrentBrake = 0;
            if (driver && in.acceleration > 0.5f) StartEngine();
        }
        return;
    }
    // 2. inputs; an automatic local vehicle in reverse drives on the brake pedal
    if (!driver || BlockControl) {
        throttle = brake = 0;
    } else if (IsLocalVehicle && Gearbox.AutomaticGearBox && currentGear_ == -1) {
        // The pedals swap roles before anything else uses them, so the later steps see throttle as
        // "go" in either direction.
        throttle = in.brakeReverse;
        brake = in.acceleration;
    } else {
        throttle = in.acceleration;
        brake = in.brakeReverse;
    }
    CurrentBrake = brake;
    // 3. traction control
    if (Steer.TCS > 0 && throttle > 0.1f) {
        float sum = 0;
        int n = 0;
        for (auto& w : driveWheels_)
            if (Wheel* wh = w.get()) {
                sum += wh->ForwardSlipNormalized;
                ++n;
            }
        TCSMultiplayer = TcsFactor(Steer.TCS, n ? sum / n : 0);
    } else {
        TCSMultiplayer = 1;
    }
    // 4.
    CurrentAcceleration = throttle * EngineHealth();
    // 5. the rev limiter pulls the engine down
    if (InCutOff) {
        // While the cut-off lasts the revs are drawn to TargetCutOffRPM and then set to it
        // exactly. That value has to lie below CutOffRPM, or the limiter trips again in the same
        // step.
        if (CutOffTimer > 0) {
            CutOffTimer -= dt;
            EngineRPM = Mathf::LerpUnclamped(EngineRPM, Engine.TargetCutOffRPM, Mathf::Clamp01(Engine.RPMEngineToRPMWheelsFast * dt));
        }
        if (CutOffTimer <= 0) {
            EngineRPM = Engine.TargetCutOffRPM;
            InCutOff = false;
        }
    }
    // 6. wheel speed
    float sum = 0;
    int n = 0;
    for (auto& w : driveWheels_)
        if (Wheel* wh = w.get(); wh && wh->enabled()) {
            sum += wh->RPM();
            ++n;
        }
    // The mean keeps its sign, which the gear test below relies on.
    float wheelRpm = n ? sum / n : MinRPM();
    // 7. the engine follows the wheels (or the throttle when they do not drive it)
    EngineLoad = 0;
    if (!InCutOff) {
        // With the wheels turning the way of the gear, the engine follows them: 500 rpm at a ratio
        // of 9 gives 4500. Otherwise it revs freely, chasing a target 1000 above itself scaled by
        // throttle, so from 3000 full throttle aims at 4000 and half at 2000.
        float target;
        if (!Gearbox.HasRGear && currentGear_ == -1) target = 0;
        else if (wheelRpm * currentGear_ > 0 || InHandBrake()) target = std::fabs(wheelRpm) * std::fabs(GearRatio(currentGear_));
        else target = (EngineRPM + 1000) * CurrentAcceleration;
        TargetRPM = Mathf::Clamp(target, MinRPM(), MaxRPM());
        // The fast rate applies only while revs climb under throttle; falling revs and coasting
        // use the slow one.
        float rate = std::fabs(CurrentAcceleration) > 0.1f && TargetRPM > EngineRPM ? Engine.RPMEngineToRPMWheelsFast
                                                                                      : Engine.RPMEngineToRPMWheelsSlow;
        // Taken before EngineRPM moves, as it measures the gap still to close. A gap of 150 rpm at
        // full throttle gives a load of 0.5.
        EngineLoad = Mathf::Clamp(TargetRPM - EngineRPM, -300.0f, 300.0f) / 300 * CurrentAcceleration;
        EngineRPM = Mathf::LerpUnclamped(EngineRPM, TargetRPM, Mathf::Clamp01(rate * dt));
    }
    if (!std::isfinite(EngineRPM)) EngineRPM = MinRPM();
    // 8. limiter trip
    if (EngineRPM >= Engine.CutOffRPM) {
        // This test also runs during a cut-off, so the timer counts from the last step at or above
        // the limit.
        PlayBackfireWithProbability();
        InCutOff = true;
        CutOffTimer = Engine.CutOffTime;
    }
    // 9. turbo
    if (Engine.EnableTurbo) {
        float t = Engine.CutOffRPM != 0 ? Mathf::Clamp01(EngineRPM / Engine.CutOffRPM) : 0;
        float target = InChangeGear() || CurrentAcceleration < 0.2f ? 0 : t;
        // Spooling up is scaled by the rev fraction, so the turbo builds slowly at low revs; the
        // fall does not depend on them.
        float r = target > CurrentTurbo ? t * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        CurrentTurbo = Mathf::LerpUnclamped(CurrentTurbo, target, Mathf::Clamp01(r * dt));
    }
    // 10. boost
    InBoost = Engine.EnableBoost && driver && in.boost && BoostAmount > 0 && !BlockControl;
    // BoostAmount is counted in seconds of use and stops at 0.
    if (InBoost) BoostAmount = std::fmax(0.0f, BoostAmount - dt);
}

void CarController::TransmissionStep(float dt, float throttle, float brake) {
    // 1.-2. drive torque
    if (Mathf::Approximately(CurrentAcceleration, 0) || (!Gearbox.HasRGear && currentGear_ < 0)) {
        // Zero is written explicitly, so the torque of an earlier step is not left on the wheels.
        for (auto& w : driveWheels_)
            if (Wheel* wh = w.get()) wh->SetMotorTorque(0, false);
    } else {
        float ratio = GearRatio(currentGear_);
        float t = InChangeGear() ? 0 : CurrentAcceleration * CurrentMotorTorque() * MaxMotorTorque * ratio;
        // c is the wheel speed that matches the engine in this gear, and m is 400 engine rpm of
        // slack on top. At 4500 rpm and a ratio of 9 they are 500 and about 44.
        float c = ratio != 0 ? EngineRPM / ratio : 0;
        float m = ratio != 0 ? std::fabs(400 / ratio) : 0;
        for (auto& w : driveWheels_) {
            Wheel* wh = w.get();
            if (!wh) continue;
            float rpm = wh->RPM();
            float torque = t;
            // A wheel spinning past what the engine speed allows is held back, down to braking.
            if (c != 0 && c * rpm >= 0) {
                // Continuing that case, a wheel at 600 rpm gives k of about 1.10, so the torque
                // becomes about -0.10 of t. The test on c * rpm leaves out wheels turning against
                // the gear.
                float k = std::fabs(rpm) / (m + std::fabs(c));
                if (k >= 1) torque = t * (1 - k);
            }
            wh->SetMotorTorque(torque, false);
        }
    }
    // 3.
    if (ChangeGearTimer > 0) ChangeGearTimer -= dt;
    // 4. automatic gearbox
    if (ChangeGearTimer > 0 || !Gearbox.AutomaticGearBox || !IsLocalVehicle) return;
    bool grounded = false, slipping = false;
    float rpmSum = 0;
    for (auto& w : driveWheels_)
        if (Wheel* wh = w.get()) {
            grounded = grounded || wh->IsGrounded();
            // A spinning wheel raises the revs without real speed, so one slipping driven wheel is
            // enough to hold back the upshift.
            slipping = slipping || wh->ForwardSlipNormalized > 0.9f;
            rpmSum += wh->RPM();
        }
    const int gear = currentGear_;
    // Gear 0 passes too, so a car revving in neutral on the ground shifts into first.
    if (grounded && !slipping && EngineRPM > Engine.RPMToNextGear && gear >= 0 && gear < ForwardGearCount()) {
        NextGear();
    } else if (gear >= 1 && (gear > 1 || EngineRPM + 10 <= MinRPM())) {
        // Shifts down only if the revs expected in the lower gear, plus a margin, stay under the
        // upshift point; this stops the box from hunting. From 3000 rpm, ratio 6 to 9 predicts
        // 4500, which with a margin of 500 passes against 6000. From first gear the lower ratio is
        // 0, so idling drops to neutral.
        float r = GearRatio(gear);
        if (r != 0 && EngineRPM / r * GearRatio(gear - 1) + Engine.RPMToPrevGearDiff < Engine.RPMToNextGear) PrevGear();
    }
    if (currentGear_ == 0) {
        // Neutral is where the direction is chosen, and the brake is tested first, so both pedals
        // together select reverse. Setting the gear directly starts no shift timer.
        if (brake > 0) SetCurrentGear(-1);
        else if (throttle > 0) SetCurrentGear(1);
        return;
    }
    // Off the throttle, a nearly stopped car, or one in reverse whose wheels no longer turn
    // backward, returns to neutral so the next pedal can choose a direction.
    if ((currentGear_ == -1 && rpmSum >= 0) || CurrentSpeed < 1)
        if (Mathf::Approximately(CurrentAcceleration, 0)) SetCurrentGear(0);
}

void CarController::BrakeStep(float) {
    ABSIsActive = false;
    // The handbrake takes precedence, and no pedal torque is sent in the same step.
    if (InHandBrake()) {
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) wh->SetHandBrake(true);
    } else if (CurrentAcceleration > 0 && CurrentBrake > 0 && CurrentSpeed < 5) {
        // a standing burnout: the driven wheels spin, the others hold
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) wh->SetBrakeTorque(wh->DriveWheel ? 0 : CurrentBrake);
    } else if (Steer.ABS > 0 && CurrentBrake > 0) {
        const float release = AbsReleaseSlip(Steer.ABS);
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) {
                // Works wheel by wheel: one past the release slip gets no brake for this step and
                // has it back as soon as its slip falls.
                if (wh->ForwardSlipNormalized > release) {
                    wh->SetBrakeTorque(0);
                    ABSIsActive = true;
                } else {
                    wh->SetBrakeTorque(CurrentBrake);
                }
            }
    } else {
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) wh->SetBrakeTorque(CurrentBrake);
    }
}

void CarController::SteerStep(float dt, float throttle, float brake) {
    const float maxAngle = Steer.MaxSteerAngle;
    const float va = VelocityAngle;
    // The help needs a forward gear, enough speed and a slide that is neither negligible nor too
    // wide.
    const bool help = std::fabs(va) > 0.001f && std::fabs(va) < Steer.MaxVelocityAngleForHelp && CurrentSpeed > Steer.MinSpeedForHelp &&
                      currentGear_ >= 1;
    float a = 0;
    if (help) {
        bool grounded = false;
        for (auto& w : steeringWheels_)
            if (Wheel* wh = w.get(); wh && wh->IsGrounded()) grounded = true;
        if (grounded) YawHelp(dt);
        // Steers into the slide: a velocity angle of 20 degrees with an intensity of 0.5 adds 10
        // before the driver's own input.
        a = Mathf::Clamp(va * Steer.HelpDriftIntensity, -maxAngle, maxAngle);
    } else if (CurrentSpeed < Steer.MinSpeedForHelp && throttle > 0 && brake > 0) {
        if (Rigidbody* rb = RB()) {
            Vector3 w = rb->angularVelocity();
            // Lets the driver swing the car round with both pedals down at low speed; the curve
            // sets the push from the present yaw rate.
            w.y += dt * 5 * Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(w.y)) * HorizontalControl();
            if (IsFinite(w)) rb->SetAngularVelocity(w);
        }
    }
    // Follows the change in travel direction since the last step: 2 degrees with a maximum of 30
    // adds about 0.67. It is cut near standstill and past 90 degrees.
    float b = CurrentSpeed < 1 || std::fabs(va) >= 90 ? 0 : (va - PrevVelocityAngle) * maxAngle / 90;
    // The limit scales the driver's share of the target and also the turning rate below, so
    // steering is both smaller and slower at speed.
    float s = Steer.EnableSteerLimit && CurrentSpeed >= 1 && std::fabs(va) < 90 ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed) : 1;
    float target = Mathf::Clamp(a + s * HorizontalControl() * maxAngle, -maxAngle, maxAngle);
    // True when the wheels would move toward the direction of travel, which selects the first rate
    // curve; moving away from it during help uses the other.
    bool towardVelocity = (CurrentSteerAngle > va && target < CurrentSteerAngle) || (CurrentSteerAngle < va && target > CurrentSteerAngle);
    const AnimationCurve& curve = !help || towardVelocity ? Steer.SteerChangeSpeedToVelocity : Steer.SteerChangeSpeedFromVelocity;
    float rate = curve.Evaluate(std::fabs(va - CurrentSteerAngle));
    PrevSteerAngle = CurrentSteerAngle;
    CurrentSteerAngle = Mathf::MoveTowards(CurrentSteerAngle, target, s * rate * dt);
    CurrentSteerAngle = Mathf::Clamp(b + CurrentSteerAngle, -maxAngle, maxAngle);
    // The angle carries over to the next step, so a value that is not a number would otherwise
    // stay for good.
    if (!std::isfinite(CurrentSteerAngle)) CurrentSteerAngle = 0;
    for (auto& w : steeringWheels_)
        if (Wheel* wh = w.get()) wh->SetSteerAngle(CurrentSteerAngle);
}

void CarController::YawHelp(float dt) {
    Rigidbody* rb = RB();
    if (!rb) return;
    Vector3 w = rb->angularVelocity();
    float y = w.y;
    const float h = HorizontalControl();
    const float va = VelocityAngle;
    const float f = Steer.MaxSpeedForMaxAngularHelp != 0 ? Mathf::Clamp01(CurrentSpeed / Steer.MaxSpeedForMaxAngularHelp) : 1;
    float add = 0;
    // Helps only when the driver steers to the same side as the slide, or when either is zero. The
    // help grows with the angle up to 60 degrees, so 30 gives half.
    if (h * va >= 0 && std::fabs(va) < 150)
        add = h * f * dt * Steer.DriftResistanceCurve.Evaluate(va < 0 ? y : -y) * Mathf::Clamp01(std::fabs(va) / 60);
    if (InHandBrake()) add += h * f * dt * Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(y));
    const float d = Steer.DriftLimitAngle;
    if (d > 0 && va * y < 0) {
        int grounded = 0, all = 0;
        for (auto& wh : Wheels)
            if (Wheel* x = wh.get()) {
                ++all;
                grounded += x->IsGrounded() ? 1 : 0;
            }
        float g = all ? static_cast<float>(grounded) / all : 0;
        // Falls from 1 at half the limit to 0 at the limit: with 60, an angle of 30 gives 1, 45
        // gives 0.5 and 60 gives 0.
        float fade = Mathf::Clamp01((std::fabs(va) - d) / (0.5f * d - d));
        // Scaled by the share of wheels on the ground, so an airborne car keeps its spin. With all
        // wheels down at a 0.02 s step the factor is 0.2, and at the limit the yaw rate loses a
        // fifth per step.
        y = Mathf::LerpUnclamped(y, y * fade, Mathf::Clamp01(dt * g * 10));
    }
    w.y = y + add;
    if (IsFinite(w)) rb->SetAngularVelocity(w);
}

void CarController::StartEngine() {
    // A start already under way is left to finish, so repeated throttle input does not restart the
    // delay.
    if (EngineStarting()) return;
    startEngineRoutine_ = StartRoutine(StartEngineRoutine());
}

Routine CarController::StartEngineRoutine() {
    ActionExtentions::SafeInvoke(OnStartEngineAction, StartEngineDellay);
    EngineRPM = 0;
    double start = Time::time();
    while (Time::time() - start < StartEngineDellay) {
        float a = StartEngineDellay > 0 ? Mathf::Clamp01(static_cast<float>(Time::time() - start) / StartEngineDellay) : 0;
        // The revs rise with the square of the elapsed share, so halfway through the delay they
        // are at a quarter of idle. A delay of 0 skips the loop.
        EngineRPM = MinRPM() * a * a;
        co_await NextFrame{};
    }
    EngineRPM = MinRPM();
    DamageableObject* e = EngineDamageableObject.get();
    // Health is the chance of success: at 0.7 the engine catches when the random value is 0.7 or
    // less. After a failed start EngineStep sets the revs back to 0.
    EngineIsOn = !e || e->HealthPercent >= Random::Global().value();
}

// A throttle above half makes EngineStep start the engine again, so stopping it does not hold
// against a driver on the pedal.
void CarController::StopEngine() {
    EngineIsOn = false;
    EngineRPM = 0;
    ActionExtentions::SafeInvoke(OnStopEngineAction);
}

void CarController::NextGear() {
    if (InChangeGear() || currentGear_ >= ForwardGearCount()) return;
    SetCurrentGear(currentGear_ + 1);
    // While this timer runs the drive torque is 0 and the automatic gearbox makes no decision.
    ChangeGearTimer = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    // Neutral passes this test, so a call from gear 0 selects reverse.
    if (InChangeGear() || currentGear_ < 0) return;
    SetCurrentGear(currentGear_ - 1);
    ChangeGearTimer = Gearbox.ChangeDownGearTime;
}

void CarController::PlayBackfireWithProbability(float probability) {
    if (probability >= Random::Global().value()) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::HandleTriggerEnter(Collider* other) {
    if (!other || !other->isTrigger || !MaskExtentions::LayerInMask(TrailerConnectorMask, other->gameObject()->layer())) return;
    Rigidbody* rb = other->attachedRigidbody();
    if (!rb) return;
    if (auto* t = rb->GetComponent<TrailerController>()) {
        CanConnectTrailer = true;
        // The trailer entered last replaces an earlier one as the candidate.
        NearestTrailer = Handle<TrailerController>(t);
    }
}

void CarController::HandleTriggerExit(Collider* other) {
    if (!other || !other->isTrigger || !MaskExtentions::LayerInMask(TrailerConnectorMask, other->gameObject()->layer())) return;
    // Leaving the trigger while connected changes nothing, so the trailer remains the candidate
    // and can be hitched again after a disconnect.
    if (!other->attachedRigidbody() || ConnectedTrailer.get()) return;
    CanConnectTrailer = false;
    NearestTrailer = {};
}

void CarController::TryConnectDisconnectTrailer() {
    // One call toggles: a connected trailer is released first, and only a later call can hitch the
    // candidate. With neither, it returns before the action is raised.
    if (TrailerController* t = ConnectedTrailer.get()) {
        t->ConnectVehicle(nullptr);
        ConnectedTrailer = {};
    } else if (TrailerController* n = NearestTrailer.get()) {
        n->ConnectVehicle(this);
        ConnectedTrailer = NearestTrailer;
    } else {
        return;
    }
    ActionExtentions::SafeInvoke(OnConnectTrailer);
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    EngineRPM = MinRPM();
    // Goes through the setter so listeners hear of the change, and leaves the car in neutral,
    // where the next pedal picks the direction in an automatic local vehicle.
    SetCurrentGear(0);
}
