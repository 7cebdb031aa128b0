#pragma once
// The framework's drivable vehicle: engine (rpm, torque curve, rev limiter with back-fire, turbo,
// boost), gearbox (automatic or manual, neutral and reverse), brakes with ABS, traction control,
// hand brake and burnout, steering with drift help, and the trailer hook-up. Its driver is any
// component on the vehicle's object that implements `ICarControl`.
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/math/AnimationCurve.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/CurveField.h"
#include "game/vehicles/framework/VehicleController.h"

class DamageableObject;
class TrailerController;

/// A vehicle's driver (AI or player input). Values outside their range are clamped by the car;
/// a value that is not a number reads as 0.
class ICarControl {
public:
    virtual ~ICarControl() = default;
    virtual float Acceleration() const = 0;  ///< throttle, 0..1
    virtual float BrakeReverse() const = 0;  ///< brake pedal, 0..1; also reverses from standstill
    virtual float Horizontal() const = 0;    ///< steering, -1 (left) .. 1
    virtual float Pitch() const = 0;         ///< rider's body pitch, -1..1, positive forward
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;
};

struct EngineConfig {
    float MaxMotorTorque = 150;  ///< N m, shared by the driven wheels
    /// Torque factor by engine speed in thousands of rpm.
    eng::AnimationCurve MotorTorqueFromRpmCurve;
    float MaxRPM = 7000, MinRPM = 700;
    float RPMEngineToRPMWheelsFast = 15;  ///< 1/s toward the target when accelerating
    float RPMEngineToRPMWheelsSlow = 4;   ///< 1/s otherwise
    float SpeedLimit = 0;                 ///< m/s; 0 none
    float CutOffRPM = 6800, TargetCutOffRPM = 6400;
    float CutOffTime = 0.1f;  ///< s
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3, TurboDecreaseSpeed = 10, TurboAdditionalTorque = 0.2f;
    bool EnableBoost = false;
    float BoostAmount = 2;  ///< s of boost from creation
    float BoostAdditionalPower = 1;
    float ProbabilityBackfire = 0.2f;
    float RPMToNextGear = 6500, RPMToPrevGearDiff = 500;
};
template <> struct NestedFields<EngineConfig> {
    static constexpr const char* kName = "EngineConfig";
    template <typename F> static void Each(EngineConfig& e, F f) {
        f("MaxMotorTorque", e.MaxMotorTorque);
        f("MotorTorqueFromRpmCurve", e.MotorTorqueFromRpmCurve);
        f("MaxRPM", e.MaxRPM);
        f("MinRPM", e.MinRPM);
        f("RPMEngineToRPMWheelsFast", e.RPMEngineToRPMWheelsFast);
        f("RPMEngineToRPMWheelsSlow", e.RPMEngineToRPMWheelsSlow);
        f("SpeedLimit", e.SpeedLimit);
        f("CutOffRPM", e.CutOffRPM);
        f("TargetCutOffRPM", e.TargetCutOffRPM);
        f("CutOffTime", e.CutOffTime);
        f("EnableTurbo", e.EnableTurbo);
        f("TurboIncreaseSpeed", e.TurboIncreaseSpeed);
        f("TurboDecreaseSpeed", e.TurboDecreaseSpeed);
        f("TurboAdditionalTorque", e.TurboAdditionalTorque);
        f("EnableBoost", e.EnableBoost);
        f("BoostAmount", e.BoostAmount);
        f("BoostAdditionalPower", e.BoostAdditionalPower);
        f("ProbabilityBackfire", e.ProbabilityBackfire);
        f("RPMToNextGear", e.RPMToNextGear);
        f("RPMToPrevGearDiff", e.RPMToPrevGearDiff);
    }
};

struct SteerConfig {
    float MaxSteerAngle = 25;  ///< degrees
    bool EnableSteerLimit = true;
    eng::AnimationCurve SteerLimitCurve;               ///< steering scale by speed (m/s)
    eng::AnimationCurve SteerChangeSpeedToVelocity;    ///< deg/s by |velocity angle - steer angle|
    eng::AnimationCurve SteerChangeSpeedFromVelocity;  ///< the same while steering away during drift help
    float MaxVelocityAngleForHelp = 120;
    float MinSpeedForHelp = 1.5f;
    float HelpDriftIntensity = 0.8f;
    eng::AnimationCurve HandBrakeAngularHelpCurve;
    eng::AnimationCurve DriftResistanceCurve;
    float MaxSpeedForMaxAngularHelp = 20;
    float DriftLimitAngle = 0;
    float ABS = 0;
    float TCS = 0;
};
template <> struct NestedFields<SteerConfig> {
    static constexpr const char* kName = "SteerConfig";
    template <typename F> static void Each(SteerConfig& s, F f) {
        f("MaxSteerAngle", s.MaxSteerAngle);
        f("EnableSteerLimit", s.EnableSteerLimit);
        f("SteerLimitCurve", s.SteerLimitCurve);
        f("SteerChangeSpeedToVelocity", s.SteerChangeSpeedToVelocity);
        f("SteerChangeSpeedFromVelocity", s.SteerChangeSpeedFromVelocity);
        f("MaxVelocityAngleForHelp", s.MaxVelocityAngleForHelp);
        f("MinSpeedForHelp", s.MinSpeedForHelp);
        f("HelpDriftIntensity", s.HelpDriftIntensity);
        f("HandBrakeAngularHelpCurve", s.HandBrakeAngularHelpCurve);
        f("DriftResistanceCurve", s.DriftResistanceCurve);
        f("MaxSpeedForMaxAngularHelp", s.MaxSpeedForMaxAngularHelp);
        f("DriftLimitAngle", s.DriftLimitAngle);
        f("ABS", s.ABS);
        f("TCS", s.TCS);
    }
};

struct GearboxConfig {
    float ChangeUpGearTime = 0.3f, ChangeDownGearTime = 0.2f;  ///< s without drive after a shift
    bool AutomaticGearBox = true;
    std::vector<float> GearsRatio;  ///< forward gears, first gear first
    float MainRatio = 1;
    bool HasRGear = true;
    float ReversGearRatio = 1;  ///< positive
};
template <> struct NestedFields<GearboxConfig> {
    static constexpr const char* kName = "GearboxConfig";
    template <typename F> static void Each(GearboxConfig& g, F f) {
        f("ChangeUpGearTime", g.ChangeUpGearTime);
        f("ChangeDownGearTime", g.ChangeDownGearTime);
        f("AutomaticGearBox", g.AutomaticGearBox);
        f("GearsRatio", g.GearsRatio);
        f("MainRatio", g.MainRatio);
        f("HasRGear", g.HasRGear);
        f("ReversGearRatio", g.ReversGearRatio);
    }
};

class CarController : public VehicleController {
public:
    int TrailerConnectorMask = 0;  ///< layers of trailer connector triggers
    eng::Handle<eng::Transform> TrailerConnectorPosition;
    float SteerWheelMaxAngle = 0;  ///< degrees of the steering-wheel model at full steer
    eng::Handle<eng::Transform> SteerWheel;
    float SteerWheelStartXAngle = 0;
    Action<> OnConnectTrailer;
    bool CanConnectTrailer = false;
    eng::Handle<TrailerController> ConnectedTrailer, NearestTrailer;

    bool BlockControl = false;  ///< every input reads as zero while set
    bool StartEngineInAwake = false;
    float StartEngineDellay = 0.5f;  ///< s
    EngineConfig Engine;
    eng::Handle<DamageableObject> EngineDamageableObject;
    Action<float> OnStartEngineAction;
    Action<> OnStopEngineAction;
    bool EngineIsOn = false;
    float EngineRPM = 0, TargetRPM = 0;
    float EngineLoad = 0;  ///< -1..1
    Action<> BackFireAction;
    float MaxMotorTorque = 0;  ///< per driven wheel, N m
    float CutOffTimer = 0;
    bool InCutOff = false;
    float CurrentAcceleration = 0, CurrentTurbo = 0, CurrentBrake = 0;
    float BoostAmount = 0;  ///< s left
    bool InBoost = false;
    float TCSMultiplayer = 1;
    SteerConfig Steer;
    float PrevSteerAngle = 0, CurrentSteerAngle = 0;
    float WheelMaxSteerAngle = 0;
    bool ABSIsActive = false;
    GearboxConfig Gearbox;
    Action<int> OnChangeGearAction;
    float ChangeGearTimer = 0;
    std::vector<float> AllGearsRatio;  ///< by gear + 1: reverse, neutral, forward gears

    static void Describe(eng::TypeBuilder<CarController>& t);

    void Awake() override;
    void FixedUpdate() override;
    void HandleTriggerEnter(eng::Collider* other) override;
    void HandleTriggerExit(eng::Collider* other) override;
    void ResetVehicle() override;
    virtual void TryConnectDisconnectTrailer();

    /// The driver, or null.
    ICarControl* CarControl() const;
    void SetCarControl(ICarControl* c);

    int CurrentGear() const { return currentGear_; }
    void SetCurrentGear(int g);
    int CurrentGearIndex() const { return currentGear_ + 1; }
    bool InChangeGear() const { return ChangeGearTimer > 0; }
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float EngineHealth() const;
    float CurrentMotorTorque() const;
    float HorizontalControl() const;
    bool InHandBrake() const;
    int ForwardGearCount() const { return static_cast<int>(AllGearsRatio.size()) - 2; }
    /// Ratio of a gear (reverse -1, neutral 0); 0 outside the gearbox.
    float GearRatio(int gear) const;
    const std::vector<eng::Handle<Wheel>>& DriveWheels() const { return driveWheels_; }
    const std::vector<eng::Handle<Wheel>>& SteeringWheels() const { return steeringWheels_; }

    void StartEngine();
    void StopEngine();
    bool EngineStarting() const { return startEngineRoutine_.running(); }
    void NextGear();
    void PrevGear();
    void PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }
    void PlayBackfireWithProbability(float probability);

    /// Traction control's torque factor for a strength and the driven wheels' mean normalised slip:
    /// with strength 1, full up to a slip of 1 and none from 1.5.
    static float TcsFactor(float tcs, float meanForwardSlipNormalized);
    /// The normalised forward slip above which ABS releases a braked wheel.
    static float AbsReleaseSlip(float abs) { return 2.8f - 1.2f * abs; }
    /// The speed limit's torque factor: 1 up to half the limit, 0 at it; 1 without a limit.
    static float SpeedLimitFactor(float speed, float limit);
    /// Builds AllGearsRatio from the gearbox settings.
    void BuildGearRatios();
    /// MaxMotorTorque again from Engine.MaxMotorTorque, after a tuning changed it (whatever ran first).
    void RecomputeMotorTorque();

protected:
    /// Creation of the car (the bike calls it from its own).
    void CreateCar();
    /// The car's physics step (the bike calls it first).
    void CarStep();
    /// Reads the driver with NaN and range guards; false without a driver.
    struct DriverInput {
        float acceleration = 0, brakeReverse = 0, horizontal = 0, pitch = 0;
        bool handBrake = false, boost = false;
    };
    DriverInput ReadDriver() const;

    void EngineStep(float dt, const DriverInput& in, float& throttle, float& brake);
    void TransmissionStep(float dt, float throttle, float brake);
    void BrakeStep(float throttle);
    void SteerStep(float dt, float throttle, float brake);
    void YawHelp(float dt);
    eng::Routine StartEngineRoutine();

    int currentGear_ = 0;
    std::vector<eng::Handle<Wheel>> driveWheels_, steeringWheels_;
    eng::Handle<eng::Behaviour> carControlOwner_;
    ICarControl* carControl_ = nullptr;
    eng::RoutineHandle startEngineRoutine_;
    bool carCreated_ = false;
    mutable bool badInputLogged_ = false;
};
