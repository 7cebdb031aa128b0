#pragma once
// The car-controller package's car: one per car object, beside its rigid body, with four (or more)
// Kadrel_WheelCollider wheels in its children. Fields, creation, inputs and resets live in
// Kadrel_CarControllerV3.cpp; the physics step (stabiliser, drivetrain, driving aids) in
// Kadrel_CarDrivetrain.cpp. Other parts read speed, currentGear, direction, engineRPM and flying,
// and drive it through canControl, externalController, the inputs and FrenoDeMano.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/kadrel/Kadrel_CarEvents.h"

class Kadrel_Settings;
class Kadrel_WheelCollider;

class Kadrel_CarControllerV3 : public eng::Behaviour {
public:
    enum class SteeringWheelRotateAround { XAxis = 0, YAxis = 1, ZAxis = 2 };
    /// Which wheels the engine drives; BIASED splits it by biasedWheelTorque.
    enum class WheelType { FWD = 0, RWD = 1, AWD = 2, BIASED = 3 };
    enum class AudioType { OneSource = 0, TwoSource = 1, ThreeSource = 2, Off = 3 };
    enum class IndicatorsOn { Off = 0, Right = 1, Left = 2, All = 3 };

    // --- links
    Kadrel_Settings* KadrelSettingsInstance = nullptr;  ///< taken on first use
    eng::Handle<eng::Rigidbody> rigid;
    bool isSleeping = false;          ///< body and inputs at rest
    bool externalController = false;  ///< inputs are written by another component (the AI driver)

    // --- wheels
    eng::Handle<eng::Transform> FrontLeftWheelTransform, FrontRightWheelTransform, RearLeftWheelTransform,
        RearRightWheelTransform;
    eng::Handle<Kadrel_WheelCollider> FrontLeftWheelCollider, FrontRightWheelCollider, RearLeftWheelCollider,
        RearRightWheelCollider;
    std::vector<eng::Handle<Kadrel_WheelCollider>> allWheelColliders;  ///< every wheel in the children
    std::vector<eng::Handle<eng::Transform>> ExtraRearWheelsTransform;
    std::vector<eng::Handle<Kadrel_WheelCollider>> ExtraRearWheelsCollider;
    bool applyEngineTorqueToExtraRearWheelColliders = true;

    // --- steering wheel model
    eng::Handle<eng::Transform> SteeringWheel;
    eng::Quaternion orgSteeringWheelRot{0, 0, 0, 1};  ///< rest pose, taken on the first frame
    SteeringWheelRotateAround steeringWheelRotateAround = SteeringWheelRotateAround::ZAxis;
    float steeringWheelAngleMultiplier = 3;

    // --- drive
    WheelType _wheelTypeChoise = WheelType::RWD;
    float biasedWheelTorque = 100;  ///< percent of engineTorque each rear wheel gets in BIASED
    eng::Handle<eng::Transform> COM;

    // --- state flags
    bool canControl = true;
    bool engineRunning = false;
    bool semiAutomaticGear = false;
    bool canGoReverseNow = false;

    // --- engine
    std::vector<eng::AnimationCurve> engineTorqueCurve;  ///< torque factor by wheel speed (km/h), one per gear
    std::vector<float> targetSpeedForGear;               ///< km/h at which the box shifts up, totalGears - 1
    std::vector<float> maxSpeedForGear;                  ///< km/h, totalGears
    float engineTorque = 2000;  ///< N m at each driven wheel before the curve
    float brakeTorque = 2000;   ///< N m
    float minEngineRPM = 1000;
    float maxEngineRPM = 7000;
    float engineInertia = 1;    ///< rpm follows its target by up to 100 x this per step
    bool useRevLimiter = true;
    bool useExhaustFlame = true;
    bool useClutchMarginAtFirstGear = true;

    // --- steering
    float steerAngleSensitivityAdjuster = 1;
    float steerAngle = 40;                   ///< degrees, at rest
    float highspeedsteerAngle = 15;          ///< degrees, at highspeedsteerAngleAtspeed and above
    float highspeedsteerAngleAtspeed = 100;  ///< km/h
    float orgSteerAngle = 0;                 ///< steerAngle at creation

    // --- body
    float antiRollFrontHorizontal = 5000;  ///< N per unit of travel difference
    float antiRollRearHorizontal = 5000;
    float antiRollVertical = 0;
    float downForce = 25;

    // --- speed
    float speed = 0;         ///< km/h, written each physics step
    float orgMaxSpeed = 0;   ///< maxspeed the curves were made for
    float maxspeed = 220;    ///< km/h: no drive torque above it
    float resetTime = 0;     ///< s upside down at rest

    // --- fuel and heat
    bool useFuelConsumption = false;
    float fuelTankCapacity = 62;  ///< litres
    float fuelTank = 62;
    float fuelConsumptionRate = 0.1f;
    bool useEngineHeat = false;
    float engineHeat = 15;  ///< degrees C, 15..120
    float engineCoolingWaterThreshold = 60;
    float engineHeatRate = 1;
    float engineCoolRate = 1;

    // --- gears
    int currentGear = 0;  ///< 0 = first
    int totalGears = 6;
    float gearShiftingDelay = 0.35f;  ///< s the gas is cut and the clutch open during a shift
    float gearShiftingThreshold = 0.85f;
    float clutchInertia = 0.25f;
    float orgGearShiftingThreshold = 0;
    bool changingGear = false;
    bool NGear = false;  ///< neutral
    int direction = 1;   ///< 1 forward, -1 reverse, 0 neutral
    float launched = 0;  ///< 0..1, grows with held gas
    bool autoGenerateGearCurves = true;
    bool autoGenerateTargetSpeedsForChangingGear = true;

    // --- sound levels
    AudioType audioType = AudioType::OneSource;
    bool autoCreateEngineOffSounds = true;
    float minEngineSoundPitch = 0.75f, maxEngineSoundPitch = 1.75f;
    float minEngineSoundVolume = 0.05f, maxEngineSoundVolume = 0.85f;
    std::shared_ptr<eng::AudioClip> engineClipHigh, engineClipMed, engineClipLow, engineClipIdle, engineClipHighOff,
        engineClipMedOff, engineClipLowOff;
    eng::Handle<eng::AudioSource> engineSoundHigh, engineSoundMed, engineSoundLow, engineSoundIdle, engineSoundHighOff,
        engineSoundMedOff, engineSoundLowOff, reversingSound, windSound, brakeSound;

    // --- inputs
    float gasInput = 0;        ///< 0..1
    float brakeInput = 0;      ///< 0..1
    float steerInput = 0;      ///< -1..1, right positive
    float clutchInput = 0;     ///< 0 engaged .. 1 open
    float handbrakeInput = 0;  ///< 0..1
    float boostInput = 1;      ///< 1 = no boost
    bool cutGas = false;       ///< rev limiter
    float idleInput = 0;
    float fuelInput = 0;       ///< 1 while the engine runs
    bool permanentGas = false;

    // --- engine state
    float rawEngineRPM = 0;
    float engineRPM = 0;

    // --- visuals
    eng::Handle<eng::GameObject> chassis;
    float chassisVerticalLean = 4, chassisHorizontalLean = 4;
    bool lowBeamHeadLightsOn = false, highBeamHeadLightsOn = false;
    IndicatorsOn indicatorsOn = IndicatorsOn::Off;
    float indicatorTimer = 0;

    // --- damage
    struct originalMeshVerts {
        std::vector<eng::Vector3> meshVerts;  ///< vertex positions as loaded
    };
    bool useDamage = true;
    std::vector<originalMeshVerts> originalMeshData;
    std::vector<eng::Handle<eng::MeshFilter>> deformableMeshFilters;  ///< filled at creation when empty
    int damageFilter = ~0;                   ///< layers whose hits dent the car
    float randomizeVertices = 1;             ///< strength of the per-vertex jitter
    float damageRadius = 0.5f;               ///< mesh-local units
    float minimumVertDistanceForDamagedMesh = 0.002f;
    bool repairNow = false;
    bool repaired = true;
    float maximumDamage = 0.1f;              ///< farthest a vertex may move (0 or less: no limit)
    float minimumCollisionForce = 5;         ///< m/s of relative speed
    float damageMultiplier = 1;
    int maximumContactSparkle = 5;
    std::vector<eng::Handle<eng::ParticleSystem>> contactSparkeList;
    eng::Vector3 localVector;                ///< the last denting impact in the car's axes, scaled
    eng::Quaternion rot{0, 0, 0, 1};         ///< applied to every dent offset

    // --- dynamics
    eng::Vector3 localVelocity;
    float velocityAngle = 0;  ///< degrees
    float angle = 0;          ///< radians, body slip angle
    float angularVelo = 0;    ///< rad/s about the world vertical

    // --- driving aids
    bool ABS = true, TCS = true, ESP = true, steeringHelper = true, tractionHelper = true;
    float ABSThreshold = 0.35f, TCSThreshold = 0.5f, TCSStrength = 1, ESPThreshold = 0.25f, ESPStrength = 0.5f;
    float steerHelperLinearVelStrength = 0.1f, steerHelperAngularVelStrength = 0.1f, tractionHelperStrength = 0.1f;
    bool ABSAct = false, TCSAct = false, ESPAct = false;
    bool underSteering = false, overSteering = false, driftingNow = false;
    float driftAngle = 0;

    // --- counter-steer
    bool applyCounterSteering = true;
    float counterSteeringFactor = 1;
    float frontSlip = 0, rearSlip = 0;

    // --- boost
    float turboBoost = 0;
    float NoS = 100;
    float NoSConsumption = 25;
    float NoSRegenerateTime = 10;
    bool useNOS = false;
    bool useTurbo = false;

    // --- stabiliser and restart
    eng::Handle<Kadrel_WheelCollider> wheelScriptS, wheelScriptE, wheelScriptX, wheelScriptY;
    int flying = 0;          ///< 1 while all four named wheels are off the ground
    float speedGravity = 0;  ///< extra gravity share while flying (speed / 250)
    float limitReset = 0;    ///< RestartVehicle cooldown clock, s

    /// Raised a frame after a player car (not externally driven) is enabled.
    static inline eng::Event<Kadrel_CarControllerV3*> OnKadrelPlayerSpawned;
    static inline eng::Event<Kadrel_CarControllerV3*> OnKadrelPlayerDestroyed;

    static void Describe(eng::TypeBuilder<Kadrel_CarControllerV3>& t);
    /// Finds the four named wheels, takes the body and wheels, sizes the gear arrays and applies the
    /// settings' handling preset. Stops after the wheel lookup when a named wheel is missing.
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;
    /// The stabiliser, drivetrain and driving aids, then every wheel's step.
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& c) override;

    /// Holds the rear wheels: handbrakeInput = 1 until the next input write.
    void FrenoDeMano();
    void SetCanControl(bool on) { canControl = on; }
    void SetEngine(bool on);
    void StartEngine();
    void StartEngine(bool instant);
    void KillEngine();
    void KillOrStartEngine();
    void GearShiftUp();
    void GearShiftDown();
    void GearShiftTo(int gear);
    /// Upright at the present yaw, 1 m up, a random push; once per cooldown.
    void RestartVehicle();

    /// False when a named wheel was missing at creation: the car is not simulated.
    bool simulated() const { return simulated_; }

    // --- the physics step's parts (Kadrel_CarDrivetrain.cpp); public for the wheels and tests
    float EffectiveGas() const;
    float EffectiveBrake() const;
    float EffectiveSteer() const;
    float EffectiveBoost() const;
    /// Sizes the gear arrays and (re)builds the torque curves when maxspeed or the threshold changed.
    void GearSpeedsAndCurves();
    /// Applies the settings' behaviour preset to this car's handling values.
    void ApplyBehavior(int behaviorType);
    /// Keys of the generated torque curve of one gear (for the box and the tests).
    static std::vector<eng::Keyframe> GearCurveKeys(int gear, int totalGears, float maxspeed, float firstGearMax);
    /// The rev limiter's latch for one rpm reading.
    static bool RevLimiterCut(bool cut, float rpm, float maxRpm);
    /// Steering angle limit for a speed.
    float SteerAngleAt(float kmh) const;
    /// One axle's anti-roll push (N): f = (travel left - travel right) x k.
    static float AntiRollForce(float travelLeft, float travelRight, float k) { return (travelLeft - travelRight) * k; }

    /// The car's audio sources under "All Audio Sources" (engine loops by audioType, idle, reverse, wind, brake).
    void SoundsInitialize();
    /// Engine loop volumes and pitch (each physics step, after the engine).
    void EngineSounds(float dt);
    /// Wind and brake (each frame).
    void Sounds();
    /// Finds the deformable meshes (all but the wheels'), keeps their vertices, makes the sparkles.
    void DamageInit();
    void LoadOriginalMeshData();
    /// Eases a requested repair out (each frame while useDamage).
    void Damage(float dt);
    /// Dents one mesh around every contact point of the collision.
    void DeformMesh(eng::Mesh& mesh, const originalMeshVerts& original, const eng::Collision& collision, float cos,
                    eng::Transform* meshTransform, const eng::Quaternion& rot);
    void CollisionParticles(const eng::Vector3& contactPoint);

    /// Volumes of the engine loops and their off-throttle twins for one reading.
    struct EngineSoundMix {
        float high = 0, med = 0, low = 0;        ///< on-throttle loops
        float highOff = 0, medOff = 0, lowOff = 0;  ///< muffled twins
        float idle = 0;
    };
    /// Band levels cross-faded by the throttle `gas` (0..1); V = the loudest volume.
    static EngineSoundMix EngineSoundLevels(float rpm, float maxRpm, float gas, AudioType type, float maxVolume,
                                            bool engineRunning);
    /// Pitch target of the engine loops (a fixed 7000 rpm spans the range).
    static float EnginePitchTarget(float rpm, float minPitch, float maxPitch);
    /// Wind volume at a speed (km/h).
    static float WindVolume(float kmh, float maxWindVolume);
    /// Brake volume from the two front brake torques and the front-left wheel's rpm; 0 unless forwards.
    static float BrakeVolume(int direction, float frontLeftBrake, float frontRightBrake, float brakeTorque,
                             float frontLeftRpm, float maxBrakeVolume);

private:
    eng::Routine StartEngineRoutine();
    eng::Routine ChangeGear(int gear);
    eng::Routine SpawnedAtEndOfFrame();
    void Inputs();
    void ResetCar(float dt);
    void SteeringWheelModel();
    void InAirStabiliser(float dt, bool& stop);
    void Engine(float dt);
    void GearBox();
    void Clutch(float dt);
    void AntiRollBars();
    void DriftVariables();
    void Turbo(float dt);
    void NOS(float dt);
    void Fuel(float dt);
    void EngineHeat(float dt);
    void SteerHelper(float dt);
    void TractionHelper();
    void ESPCheck();
    float RearWheelSpeed() const;
    Kadrel_Settings* Settings();

    bool simulated_ = true;
    bool awakeDone_ = false;
    eng::RoutineHandle gearRoutine_{};
    eng::Handle<eng::Transform> steeringMarker_, velocityMarker_;
    float oldRotation_ = 0;
    float noBoostTime_ = 0;
    bool wasBoosting_ = false;
};

template <> struct eng::EnumNames<Kadrel_CarControllerV3::SteeringWheelRotateAround> {
    static constexpr std::array names{"XAxis", "YAxis", "ZAxis"};
};
template <> struct eng::EnumNames<Kadrel_CarControllerV3::WheelType> {
    static constexpr std::array names{"FWD", "RWD", "AWD", "BIASED"};
};
template <> struct eng::EnumNames<Kadrel_CarControllerV3::AudioType> {
    static constexpr std::array names{"OneSource", "TwoSource", "ThreeSource", "Off"};
};
template <> struct eng::EnumNames<Kadrel_CarControllerV3::IndicatorsOn> {
    static constexpr std::array names{"Off", "Right", "Left", "All"};
};
