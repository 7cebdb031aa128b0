#pragma once
// The framework's wheel: wraps the engine's wheel collider on the same object. It takes torque,
// brake and steer requests, smooths the brake, measures slips normalised by the friction curves,
// takes its grip from the ground under it, keeps a tyre temperature, pushes the anti-roll bar and
// moves the visible model. As a movable damageable part a hit bends the rim; a dead wheel falls off.
#include <map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/framework/DamageableObject.h"
#include "game/vehicles/framework/GroundDetection.h"

class VehicleController;

class Wheel : public MoveableDO {
public:
    static constexpr float TemperatureChangeSpeed = 0.1f;  ///< per second

    /// Share of the vehicle's steer angle (1 full, negative the other way, 0 not steered).
    float SteerPercent = 0;
    bool DriveWheel = false;
    float MaxBrakeTorque = 0;  ///< N m at full brake input
    bool HandBrakeWheel = false;
    eng::Handle<eng::Transform> WheelView;
    eng::Handle<eng::Transform> WheelHub;  ///< follows the wheel without spinning; optional
    float MaxVisualDamageAngle = 5;  ///< degrees of rim bend at full damage
    float AntiRollBar = 0;
    eng::Handle<Wheel> AntiRollWheel;
    float MaxSuspensionWheelAngle = 0;  ///< degrees of camber at full travel
    bool DependentSuspension = false;
    float BrakeSpeed = 2;  ///< 1/s, brake build-up rate

    // Read by the car, sound and effects.
    float CurrentForwardSlip = 0;     ///< smoothed |forward slip|
    float CurrentSidewaysSlip = 0;    ///< smoothed |sideways slip|
    float SlipNormalized = 0;         ///< the larger normalised slip
    float ForwardSlipNormalized = 0;  ///< CurrentForwardSlip / forward extremum slip
    float SidewaysSlipNormalized = 0;
    float SuspensionPos = 0;          ///< 0 extended .. 1 compressed
    float PrevSuspensionPos = 0;
    float SuspensionPosDiff = 0;
    float WheelTemperature = 0;       ///< 0..1
    eng::Vector3 HitPoint;
    bool StopEmitFX = false;
    eng::Vector3 LocalPositionOnAwake;
    eng::Vector3 Position;            ///< the collider's world pose of the wheel
    eng::Quaternion Rotation;
    eng::Vector3 LocalPosition;       ///< pose position in the wheel object's space
    eng::WheelHit Hit;
    bool HasHit = false;              ///< Hit holds this step's contact
    float CurrentRotateAngle = 0;     ///< degrees
    float GroundStiffness = 1;
    float CurrentBrakeTorque = 0;     ///< requested, N m

    static void Describe(eng::TypeBuilder<Wheel>& t);

    void FixedUpdate() override;
    void LateUpdate() override { WheelLateUpdate(); }
    void OnDestroy() override;

    void SetMotorTorque(float motorTorque, bool forceSetTroque);
    void SetSteerAngle(float steerAngle);
    void SetBrakeTorque(float brakeTorque);
    void SetHandBrake(bool handBrake);

    float RPM() const;
    float Radius() const;
    bool IsGrounded() const;
    bool IsSteeringWheel() const;
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    float CurrentMaxSlip() const { return std::fmax(CurrentForwardSlip, CurrentSidewaysSlip); }
    const eng::WheelHit& GetHit() const { return Hit; }
    eng::WheelCollider* WheelCollider() const { return collider_.get(); }
    VehicleController* Vehicle() const { return vehicle_.get(); }
    static GroundConfigRef DefaultGroundConfig();
    /// Side stiffness for a ground stiffness and a normalised forward slip: all of it up to the
    /// extremum slip, 30 % from twice the extremum on.
    static float SidewaysStiffnessFor(float groundStiffness, float forwardSlipNormalized);
    /// Anti-roll push along the wheel's up, N: body mass x 3 x bar x (own - partner's compression).
    static float AntiRollForce(float bodyMass, float bar, float suspensionPos, float partnerSuspensionPos);
    const GroundConfigRef& CurrentGroundConfig() const { return currentGroundConfig_; }
    void SetCurrentGroundConfig(GroundConfigRef c);

    void SetDamage(float damage) override;
    void DoDeath() override;
    void RestoreObject() override;
    /// The model's late-frame update (only while the vehicle is visible).
    virtual void WheelLateUpdate();

protected:
    void OnCreate() override;
    void OnResetAction();
    float SuspensionPosition() const;
    void ReadPose();

    eng::Handle<eng::WheelCollider> collider_;
    eng::Handle<VehicleController> vehicle_;
    int resetSubscription_ = 0;
    std::vector<eng::Handle<eng::Transform>> viewChilds_;
    std::vector<eng::Quaternion> initialChildRotations_;
    eng::Handle<eng::Transform> initialParent_;
    GroundConfigRef currentGroundConfig_;
};

/// The bike's wheel: the model only spins, the forks carry it.
class BikeWheel : public Wheel {
public:
    eng::Vector3 StartLocalPos;  ///< WheelView's local position at start
    static void Describe(eng::TypeBuilder<BikeWheel>& t);
    void Start() override;
    void RestoreObject() override;
    void MoveObject(const eng::Vector3& v) override;
    void WheelLateUpdate() override;
};
