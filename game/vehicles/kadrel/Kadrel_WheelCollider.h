#pragma once
// One wheel of a package car, over the engine's wheel collider on the same object: the car's
// physics step hands it torque, steering and brakes through `Step`, and the wheel picks its
// ground entry, friction and in-air flag.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/audio/AudioSource.h"
#include "game/vehicles/kadrel/Kadrel_Skidmarks.h"

class Kadrel_CarControllerV3;
struct Kadrel_TerrainAlphamap;

class Kadrel_WheelCollider : public eng::Behaviour {
public:
    eng::Handle<Kadrel_CarControllerV3> carController;  ///< the car above, taken at creation
    eng::Handle<eng::Rigidbody> rigid;
    eng::Handle<eng::WheelCollider> wheelCollider;      ///< the engine wheel on this object
    eng::Handle<eng::Transform> wheelModel;             ///< the visual wheel (set by the car)

    /// Rim speed in about km/h: rpm x radius / 2.9 x the car body's vertical scale.
    float wheelRPMToSpeed = 0;
    eng::WheelFrictionCurve forwardFrictionCurve;   ///< the tyre's curves as set up, before the ground scales them
    eng::WheelFrictionCurve sidewaysFrictionCurve;
    float wheelSlipAmountForward = 0, wheelSlipAmountSideways = 0;
    float totalSlip = 0;  ///< |forward| + |sideways| slip
    int groundIndex = 0;  ///< entry of the ground-materials table under the wheel
    int volando = 0;      ///< 1 while the wheel has no ground contact
    bool isGrounded = false;

    float tractionHelpedSidewaysStiffness = 1;  ///< written on the front wheels by the traction helper
    float minForwardStiffness = 0.75f, maxForwardStiffness = 1;
    float minSidewaysStiffness = 0.75f, maxSidewaysStiffness = 1;
    float startSlipValue = 0.25f;  ///< forward slip above which traction control acts
    int lastSkidmark = -1;
    /// The present ground's particles should emit (the particle system itself comes with the wheel set-up).
    bool groundParticlesEmitting = false;

    float compression = 0;    ///< smoothed suspension state of the model
    float wheelRotation = 0;  ///< degrees, the model's spin

    eng::Handle<Kadrel_Skidmarks> skidmarks;    ///< the scene's manager, found or made at start
    eng::Handle<eng::AudioSource> audioSource;  ///< skid and rolling sound
    std::shared_ptr<eng::AudioClip> audioClip;  ///< the present ground's rolling sound

    static void Describe(eng::TypeBuilder<Kadrel_WheelCollider>& t);
    /// Some wheel of the car slides past this wheel's startSlipValue.
    bool isSkidding() const;
    /// The skid sound of a wheel: volume clamp01(slip) and pitch 1 - 0.2 x volume while sliding past
    /// the start slip at more than 1 m/s; silent otherwise.
    static void SkidSoundLevel(float totalSlip, float startSlip, float bodySpeed, float& volume, float& pitch);
    /// The model's compression target: on the ground 1 - (d - radius) / travel, in the air the travel itself.
    static float ModelCompressionTarget(bool grounded, float d, float radius, float suspensionDistance);
    /// The friction curves and force-point range a behaviour type gives every wheel at start.
    static void BehaviorFriction(int behaviorType, eng::WheelFrictionCurve& fwd, eng::WheelFrictionCurve& side,
                                 float& forceAppPointDistance);
    void Awake() override;
    void Start() override;
    /// Keeps `volando` current while the car is enabled and not at rest.
    void Update() override;

    /// The wheel's share of the car's physics step.
    void Step(float dt);
    /// The motor torque a driven wheel gets for a drive torque (traction control, gear curve, clutch).
    float DriveTorque(float torque);
    /// Traction control on a drive torque: a forward slip above `startSlip` takes slip x torque x
    /// strength off (at most engineTorque); below 100 rpm nothing changes. Sets `acting`.
    static float TractionControl(float torque, float slip, float rpm, float startSlip, float strength, float engineTorque,
                                 bool& acting);
    /// A wheel's share of the engine torque for the drive layout (0 when the wheel is not driven).
    static float DriveShare(int wheelType, bool front, bool rear, float engineTorque, float biasedRearPercent);
    /// Passes a brake torque through the ABS test.
    void ApplyBrakeTorque(float torque);
    /// Travel of the suspension (0 compressed .. 1 extended); 1 in the air.
    float Travel() const;
    bool GetGroundHit(eng::WheelHit& hit) const;
    float steerAngle() const;
    float radius() const;

    bool isFront() const;
    bool isRear() const;

private:
    void WheelAlign(float dt);
    void SkidMarks(float dt);
    void Audio();
    void Friction();
    void DriftCurves(eng::WheelFrictionCurve& fwd, eng::WheelFrictionCurve& side);
    const Kadrel_TerrainAlphamap* terrain_ = nullptr;
};
