#pragma once
// The framework's two-wheeled vehicle: a car with a front and a rear wheel that keeps itself
// upright. Each physics step it sets the roll rate so the lean follows a target from speed and
// steering, shifts the centre of mass with the rider's pitch, turns in the air, moves the wheels
// with the lean, drives reverse directly and crashes on a violent change of velocity. Late in the
// frame it drives the brake light, the handlebar and the forks.
#include <vector>

#include "engine/core/math/Color.h"
#include "game/vehicles/framework/CarController.h"

struct BikeConfig {
    eng::AnimationCurve SpeedRollAngle;     ///< degrees of lean at full steering, by speed (m/s)
    eng::AnimationCurve RollAngualrLimit;   ///< roll rate (rad/s) by the lean error (degrees)
    float WheelOffsetInMaxRoll = 0.1f;
    float MaxHeightDiffWheelsForChangeCom = 1;
    float MaxPitchAngularInAir = 2;
    float MaxYawAngularInAir = 2;
    float MinSpeedForFullRollCorrection = 15;
    float MaxReverseSpeedForCrash = 5;
    float MaxSqrGForceForCrash = 100;
    float TargetReverseSpeed = 3;
};
template <> struct NestedFields<BikeConfig> {
    static constexpr const char* kName = "BikeConfig";
    template <typename F> static void Each(BikeConfig& b, F f) {
        f("SpeedRollAngle", b.SpeedRollAngle);
        f("RollAngualrLimit", b.RollAngualrLimit);
        f("WheelOffsetInMaxRoll", b.WheelOffsetInMaxRoll);
        f("MaxHeightDiffWheelsForChangeCom", b.MaxHeightDiffWheelsForChangeCom);
        f("MaxPitchAngularInAir", b.MaxPitchAngularInAir);
        f("MaxYawAngularInAir", b.MaxYawAngularInAir);
        f("MinSpeedForFullRollCorrection", b.MinSpeedForFullRollCorrection);
        f("MaxReverseSpeedForCrash", b.MaxReverseSpeedForCrash);
        f("MaxSqrGForceForCrash", b.MaxSqrGForceForCrash);
        f("TargetReverseSpeed", b.TargetReverseSpeed);
    }
};

class BikeController : public CarController {
public:
    BikeConfig Bike;
    eng::Handle<eng::Renderer> brakeRenderer;
    int brakeMaterialIndex = 0;
    eng::Color brakeEmissionColor{1, 0.05f, 0.05f, 1};
    float brakeEmissionMax = 0.9f;
    float brakeEmissionResponse = 15;
    std::vector<eng::Handle<eng::Renderer>> _brakeRenderers;
    bool brakeMPB = false;  ///< the per-renderer glow override is set up
    float brakeEmissionCurrent = 0;
    eng::Handle<eng::Transform> Handlebar, FrontFork, RearForkParent, RearFork;
    eng::Handle<eng::Transform> FrontComPosition, RearComPosition;
    Action<> OnCrashAction;
    bool InCrash = false;
    eng::Quaternion HandlebarAwakeRotation;
    eng::Vector3 FrontForkAwakePosition;
    eng::Quaternion RearForkAwakeLockRotation;
    eng::Vector3 PrevVelocity;
    float AdditionalPitchAngular = 0, AdditionalYawAngular = 0;
    float _brakeDebugTimer = 0;
    /// The brake-light material slot in use on `brakeRenderer`: `brakeMaterialIndex` clamped once at creation.
    int BrakeMaterialSlot = 0;

    BikeController();
    static void Describe(eng::TypeBuilder<BikeController>& t);

    Wheel* FrontWheel() const;
    Wheel* RearWheel() const;

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void ResetVehicle() override;

    void TriggerCrash();
    void FullStop();

    /// The present lean against the ground, degrees (positive: the bike's up turned to the right... as measured).
    float CurrentRoll() const { return lastRoll_; }
    /// The lean target, degrees, for a speed and steering input.
    float LeanTarget(float speed, float horizontal) const;

private:
    void Crash();
    float lastRoll_ = 0;
};
