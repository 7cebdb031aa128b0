#pragma once
// The car-controller package's settings asset: physics step, handling preset, controls, key
// bindings, units, layers and the shared sound levels. A missing asset gives the defaults below
// with a warning (the camera rig needs one to exist).
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/content/Asset.h"
#include "engine/input/KeyCode.h"

class Kadrel_Settings : public eng::Asset {
public:
    enum class Units { KMH = 0, MPH = 1 };
    enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };
    /// Handling preset applied to every car at its creation; 0 raises the anti-roll bars only.
    enum class BehaviorType { Default = 0, Racing = 1, SemiArcade = 2, Drift = 3, Fun = 4, Custom = 5 };
    enum class ControllerType { Keyboard = 0, Mobile = 1, Custom = 2 };
    enum class UIType { UI = 0, NGUI = 1, None = 2 };

    static constexpr const char* kResourcePath = "Kadrel Assets/Kadrel_Settings";

    bool overrideFixedTimeStep = true;  ///< cars set the engine's physics step to fixedTimeStep
    float fixedTimeStep = 0.02f;        ///< s
    float maxAngularVelocity = 6;       ///< rad/s, given to every car body
    BehaviorType behaviorType = BehaviorType::Default;
    bool useFixedWheelColliders = true;
    ControllerType controllerType = ControllerType::Keyboard;
    std::string verticalInput = "Vertical";
    std::string horizontalInput = "Horizontal";

    eng::KeyCode handbrakeKB = eng::KeyCode::Space;
    eng::KeyCode startEngineKB = eng::KeyCode::I;
    eng::KeyCode lowBeamHeadlightsKB = eng::KeyCode::L;
    eng::KeyCode highBeamHeadlightsKB = eng::KeyCode::K;
    eng::KeyCode rightIndicatorKB = eng::KeyCode::E;
    eng::KeyCode leftIndicatorKB = eng::KeyCode::Q;
    eng::KeyCode hazardIndicatorKB = eng::KeyCode::Z;
    eng::KeyCode shiftGearUp = eng::KeyCode::LeftShift;
    eng::KeyCode shiftGearDown = eng::KeyCode::LeftControl;
    eng::KeyCode NGear = eng::KeyCode::N;
    eng::KeyCode boostKB = eng::KeyCode::F;
    // The three debug keys are kept for the file's sake; the game never reads them (G and R are the
    // bike's keys, and slow motion would override a challenge's time scale).
    eng::KeyCode slowMotionKB = eng::KeyCode::G;
    eng::KeyCode changeCameraKB = eng::KeyCode::C;  ///< cycles the camera rig's mode
    eng::KeyCode recordKB = eng::KeyCode::R;
    eng::KeyCode playbackKB = eng::KeyCode::P;
    eng::KeyCode lookBackKB = eng::KeyCode::B;

    bool useAutomaticGear = true;
    bool runEngineAtAwake = true;
    bool autoReverse = true;  ///< reverse may start whenever the brake is held at rest
    bool autoReset = true;    ///< an upside-down car at rest is put back after 3 s
    bool contactParticles = true;
    Units units = Units::KMH;
    UIType uiType = UIType::UI;
    bool useTelemetry = false;  ///< logs every gear shift
    MobileController mobileController = MobileController::TouchScreen;
    float UIButtonSensitivity = 3;  ///< on-screen button rise per second
    float UIButtonGravity = 5;      ///< on-screen button fall per second
    float gyroSensitivity = 2;

    std::string KadrelLayer = "KadrelVehicle";  ///< the package's own layer; the rig's occlusion test ignores it
    /// Set: no ground particles under the wheels.
    bool dontUseAnyParticleEffects = false;
    /// Set: the chassis leans by itself instead of hanging on a joint.
    bool dontUseChassisJoint = true;

    std::vector<std::shared_ptr<eng::AudioClip>> exhaustFlameClips;  ///< one is drawn for each flame
    bool useSharedAudioSources = true;
    float maxGearShiftingSoundVolume = 0.25f;
    float maxCrashSoundVolume = 1;
    float maxWindSoundVolume = 0.1f;
    float maxBrakeSoundVolume = 0.1f;

    static void Describe(eng::AssetBuilder<Kadrel_Settings>& b);

    /// Loaded once from kResourcePath and kept; never null.
    static Kadrel_Settings* Instance();
};

template <> struct eng::EnumNames<Kadrel_Settings::Units> { static constexpr std::array names{"KMH", "MPH"}; };
template <> struct eng::EnumNames<Kadrel_Settings::MobileController> {
    static constexpr std::array names{"TouchScreen", "Gyro", "SteeringWheel", "Joystick"};
};
template <> struct eng::EnumNames<Kadrel_Settings::BehaviorType> {
    static constexpr std::array names{"Default", "Racing", "SemiArcade", "Drift", "Fun", "Custom"};
};
template <> struct eng::EnumNames<Kadrel_Settings::ControllerType> {
    static constexpr std::array names{"Keyboard", "Mobile", "Custom"};
};
template <> struct eng::EnumNames<Kadrel_Settings::UIType> { static constexpr std::array names{"UI", "NGUI", "None"}; };
