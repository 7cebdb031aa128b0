#pragma once
// The player's motorbike: input, engine and gearbox, wheelie/stoppie/burnout state, crash state,
// effects and tuning, all in one component on "Player(Clone)". Other parts drive it only through
// the control gate (activeControl, forceBrake, emergencyBrake, crash, controlMode) and RestartBike.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/bike/NestedFields.h"

class BikeCamera;
class Kadrel_Camera;
class TestCollision;

/// Where the physics step takes its input from. There is no value 0.
enum class ControlMode { simple = 1, touch = 2 };
template <> struct eng::EnumNames<ControlMode> { static constexpr std::array names{"-", "simple", "touch"}; };

/// One ground type: skid particles and sounds on colliders with this tag.
struct HitGround {
    std::string tag = "street";
    bool grounded = false;  ///< skid particles run on this ground whenever faster than 5
    std::shared_ptr<eng::AudioClip> brakeSound, groundSound;
    eng::Color brakeColor = eng::Color::white;
};

struct BikeSetting {
    std::vector<HitGround> hitGround;
    eng::Handle<eng::Transform> MainBody;   ///< the body visual that leans; the rider sits on it
    eng::Handle<eng::Transform> bikeSteer;  ///< the handlebar visual
    float bikePower = 120;
    float shiftPower = 150;                 ///< power while the wheelie reserve lasts
    float brakePower = 8000;
    eng::Vector3 shiftCentre{0, -0.6f, 0};  ///< centre of mass applied every step
    float maxSteerAngle = 30;
    float maxTurn = 1.5f;
    float shiftDownRPM = 1500;
    float shiftUpRPM = 4000;
    float idleRPM = 700;
    bool automaticGear = true;
    std::vector<float> gears{-10, 9, 6, 4.5f, 3, 2.5f};  ///< [0] is reverse
    float LimitBackwardSpeed = 60;
    float LimitForwardSpeed = 220;
};

struct ConnectWheel {
    eng::Handle<eng::Transform> wheelFront, wheelBack, AxleFront, AxleBack;
};

struct WheelSetting {
    float Radius = 0.3f;
    float Weight = 1000;
    float Distance = 0.2f;  ///< visual suspension travel, metres
};

struct BikeWheels {
    ConnectWheel wheels;
    WheelSetting setting;
};

struct BikeLights {
    std::vector<eng::Handle<eng::LensFlare>> brakeLights;
};

struct BikeSounds {
    eng::Handle<eng::AudioSource> lowCrash, switchGear;
};

struct BikeParticles {
    eng::Handle<eng::GameObject> brakeParticlePrefab;  ///< the skid-particle template
};

/// One wheel as the physics step sees it; built at creation.
struct WheelComponent {
    eng::Handle<eng::Transform> wheel;            ///< the spinning visual
    eng::Handle<eng::Transform> axle;             ///< moved by the suspension
    eng::Handle<eng::WheelCollider> collider;
    eng::Vector3 startPos;
    float rotation = 0;                           ///< spin angle, degrees
    float maxSteer = 0;
    bool drive = false;
};

class BikeControl : public eng::Behaviour {
public:
    static constexpr float TrickAngleBlend = 2;
    static constexpr float LockedAxisInertia = 1000000;

    // --- control gate and inputs
    ControlMode controlMode = ControlMode::simple;
    bool activeControl = true;
    bool forceBrake = false;
    bool emergencyBrake = false;
    float emergencyBrakeDeceleration = 10;
    float accelFwd = 0, accelBack = 0;
    float steerAmount = 0;
    bool brake = false;
    /// Touch hand-brake button held (the touch step recomputes `brake` from it).
    bool touchHandBrake = false;
    /// Touch throttle the player's forward button holds (0..1); `accelFwd` returns to it when a
    /// burnout or a stoppie stops forcing the throttle.
    float touchAccelHeld = 0;
    bool shift = false;
    bool stoppie = false;
    bool burnout = false;
    bool crash = false;
    float impactResistance = 1;

    // --- speed and units
    int intUnits = 0;
    float multiplicador = 2.7f;
    float speed = 0;
    float kmHora = 0;

    // --- engine and gearbox
    int currentGear = 0;
    bool NeutralGear = true;
    bool Backward = false;
    float accel = 0;
    float steer = 0;
    float motorRPM = 0;
    float wantedRPM = 0;
    float curTorque = 100;
    float powerShift = 100;
    bool shifmotor = false;
    bool shifting = false;
    float shiftDelay = 0;
    std::vector<float> efficiencyTable{0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 1,   1,    0.95f, 0.8f,
                                       0.7f, 0.6f,  0.5f, 0.45f, 0.4f, 0.36f, 0.33f, 0.3f, 0.2f, 0.1f,  0.05f};
    float efficiencyTableStep = 250;
    bool isBurningOut = false;
    int direction = 1;

    // --- attitude, lean and visuals
    float steer2 = 0;
    float MotorRotation = 0;
    float bikeRotation = 0;
    eng::Quaternion SteerRotation = eng::Quaternion::identity;
    float flipRotate = 0;
    float Wheelie = 0;
    eng::Quaternion deltaRotation1 = eng::Quaternion::identity, deltaRotation2 = eng::Quaternion::identity;
    float maxCrashAngel = 55;
    int flying = 0;
    bool grounded = true;

    // --- centre of mass and trick physics
    eng::Vector3 BikeCOM{0, 0.4f, 0};
    eng::Vector3 Bike_Wheelie_COM{0, 0.7f, -0.8f};
    eng::Vector3 Bike_Stoppie_COM{0, 0.7f, 0.8f};
    float antiWheelieForce = 1;
    float oscillationStrength = 0;
    float wheelieAngle = 45;
    float maxStoppieAngle = 40;
    bool useLegacyTrickPhysics = true;

    // --- crash colliders and layers
    eng::Handle<eng::Transform> colliderFrontCrash, colliderBackCrash;
    eng::Handle<eng::GameObject> colliderObject;
    std::string normalLayerName = "BikeCollXRoad";
    std::string crashLayerName = "Coche";
    int normalLayer = -1, crashLayer = -1;
    bool lastCrashState = false;

    // --- chase-camera height
    eng::Handle<Kadrel_Camera> cameraKadrel;  ///< the camera rig, found on the first wheelie
    float cameraHeightDefault = 0, cameraHeightWheelie = 0, velocityHeight = 0;

    // --- brake lights
    BikeLights bikeLights;
    eng::Handle<eng::Renderer> brakeRenderer;
    int brakeMaterialIndex = 0;
    eng::Color brakeEmissionColor{1, 0.05f, 0.05f, 1};
    float brakeEmissionMax = 0.9f;
    float brakeEmissionResponse = 15;
    float brakeEmissionCurrent = 0;
    static const std::string& EmissionColorID();

    // --- effects
    BikeSounds bikeSounds;
    BikeParticles bikeParticles;
    std::array<eng::Handle<eng::GameObject>, 4> Particle;
    eng::Handle<eng::ParticleSystem> sparkPrefab;
    eng::Handle<eng::Transform> sparkLeft, sparkRight, sparkFront, sparkBack;
    float sparkMinSpeed = 20;
    float sparkGroundDistance = 0.08f;
    float sparkCheckInterval = 0.08f;
    float sparkLeanThreshold = 40;
    eng::LayerMask sparkGroundMask{0};

    // --- wheels
    BikeWheels bikeWheels;
    eng::Handle<eng::WheelCollider> ruedaDelantera, ruedaTrasera;
    std::array<WheelComponent, 2> wheels;
    std::array<float, 4> wheelFrictionDatas{};
    float w_rotate = 0;

    // --- references
    eng::Handle<eng::Rigidbody> myRigidbody;
    eng::Handle<BikeCamera> cameraScritp;
    eng::Handle<eng::Behaviour> playerScript;  ///< the rider, when the template has one
    eng::Handle<TestCollision> TestCollScript;

    BikeSetting bikeSetting;

    static void Describe(eng::TypeBuilder<BikeControl>& t);
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    // --- operations and properties
    void RestartBike();
    bool IsBraking() const { return isBraking_; }
    float VisualLean() const { return MotorRotation; }
    float Throttle() const;
    float ThrottleInput() const;
    bool IsDoingWheelie() const { return shifting && !burnout && !stoppie; }
    bool IsDoingStoppie() const { return stoppie && kmHora > 5 && currentGear >= 1 && !shifting && !burnout; }
    /// The saved units setting: 0 km/h, 1 mph; any other value is logged and read as km/h.
    static int SavedUnits(const char* who);
    void selectKM() { multiplicador = 2.7f; }
    void selectMH() { multiplicador = 1.68f; }
    void ShiftUp();
    void ShiftDown();
    void ApplyTrickTorques();
    void LockRoll();
    static float AngleBlend(float angle, float threshold);
    void UpdateSpark(eng::ParticleSystem* system, eng::Transform* point, bool allowed);
    void StopAllSparks();
    void Crash(float explosionForce);
    float GetNormalImpactForce(const eng::Collision& collision) const;
    void ApplyLegacyTrickPhysics();
    void StartBurnout();
    void StartDrift();
    void StopBurnout();

    /// Front-wheel steer angle for a wheel of `maxSteer` at the current speed.
    float SteerAngle(float maxSteer) const;
    /// Degrees between the bike's up and world up.
    float Tilt() const;
    /// Torque factor of the band `rpm` falls in (bands of `efficiencyTableStep`, clamped to the table).
    float Efficiency(float rpm) const;
    /// The brake material slot on `brakeRenderer`, clamped once at creation.
    int brakeMaterialSlot() const { return brakeSlot_; }
    /// The spark instances made at creation (left, right, front, back).
    const std::array<eng::Handle<eng::ParticleSystem>, 4>& sparks() const { return sparks_; }

private:
    void ReadInput(float dt);
    void AutomaticGearbox();
    void WheelPassOne(int index, WheelComponent& w, float dt, float& rpmSum, int& rpmCount);
    void ApplyBrake(WheelComponent& w, eng::WheelCollider* c);
    void WheeliePower(float dt);
    void GroundContact(int index, WheelComponent& w, float dt);
    void SkidEffects(int index, WheelComponent& w, eng::WheelCollider* c, float dt);
    void WheelPassTwo(WheelComponent& w, float baseTorque);
    void UpdateSparks(float dt);
    /// Emission on or off for a skid-effect object and every system below it; on also plays it.
    void SetEmittingIndex(int index, bool on);
    struct ParticleCache {
        eng::Handle<eng::GameObject> of;
        std::vector<eng::Handle<eng::ParticleSystem>> systems;
    };
    std::array<ParticleCache, 4> particleCache_;
    float bikePowerNow() const { return bikeSetting.bikePower; }
    void UpdateBrakeEmission(float dt);
    void ChaseHeight(float dt);
    void BodyAttitude();
    void Burnout();
    void SetCrashColliders(bool active);
    void SetGrips(float front, float rear);
    void RollLock(eng::Rigidbody* rb);

    bool isBraking_ = false;
    int brakeSlot_ = 0;
    std::shared_ptr<eng::MaterialPropertyBlock> block_;
    std::vector<eng::Handle<eng::Renderer>> brakeRenderers_;
    std::array<eng::Handle<eng::ParticleSystem>, 4> sparks_;
    float sparkTimer_ = 0;
    bool inertiaLocked_ = false;
    eng::Vector3 lockedAt_;
    bool stoppieForcing_ = false;  // the stoppie held the throttle at -1 last frame
};

template <> struct NestedFields<HitGround> {
    static constexpr const char* kName = "HitGround";
    template <typename F> static void Each(HitGround& v, F&& f) {
        f("tag", v.tag); f("grounded", v.grounded); f("brakeSound", v.brakeSound);
        f("groundSound", v.groundSound); f("brakeColor", v.brakeColor);
    }
};
template <> struct NestedFields<BikeSetting> {
    static constexpr const char* kName = "BikeSetting";
    template <typename F> static void Each(BikeSetting& v, F&& f) {
        f("hitGround", v.hitGround); f("MainBody", v.MainBody); f("bikeSteer", v.bikeSteer);
        f("bikePower", v.bikePower); f("shiftPower", v.shiftPower); f("brakePower", v.brakePower);
        f("shiftCentre", v.shiftCentre); f("maxSteerAngle", v.maxSteerAngle); f("maxTurn", v.maxTurn);
        f("shiftDownRPM", v.shiftDownRPM); f("shiftUpRPM", v.shiftUpRPM); f("idleRPM", v.idleRPM);
        f("automaticGear", v.automaticGear); f("gears", v.gears);
        f("LimitBackwardSpeed", v.LimitBackwardSpeed); f("LimitForwardSpeed", v.LimitForwardSpeed);
    }
};
template <> struct NestedFields<ConnectWheel> {
    static constexpr const char* kName = "ConnectWheel";
    template <typename F> static void Each(ConnectWheel& v, F&& f) {
        f("wheelFront", v.wheelFront); f("wheelBack", v.wheelBack); f("AxleFront", v.AxleFront); f("AxleBack", v.AxleBack);
    }
};
template <> struct NestedFields<WheelSetting> {
    static constexpr const char* kName = "WheelSetting";
    template <typename F> static void Each(WheelSetting& v, F&& f) {
        f("Radius", v.Radius); f("Weight", v.Weight); f("Distance", v.Distance);
    }
};
template <> struct NestedFields<BikeWheels> {
    static constexpr const char* kName = "BikeWheels";
    template <typename F> static void Each(BikeWheels& v, F&& f) { f("wheels", v.wheels); f("setting", v.setting); }
};
template <> struct NestedFields<BikeLights> {
    static constexpr const char* kName = "BikeLights";
    template <typename F> static void Each(BikeLights& v, F&& f) { f("brakeLights", v.brakeLights); }
};
template <> struct NestedFields<BikeSounds> {
    static constexpr const char* kName = "BikeSounds";
    template <typename F> static void Each(BikeSounds& v, F&& f) { f("lowCrash", v.lowCrash); f("switchGear", v.switchGear); }
};
template <> struct NestedFields<BikeParticles> {
    static constexpr const char* kName = "BikeParticles";
    template <typename F> static void Each(BikeParticles& v, F&& f) { f("brakeParticlePrefab", v.brakeParticlePrefab); }
};
