#pragma once
// A framework car's lamps: `LightObject` glass parts lit by a material swap (hard switch) or an
// emission fade (soft switch), grouped and driven by `CarLighting` (head lamps, brakes, reverse,
// blinking turn signals and hazards, chained to a trailer's lighting). `LookAtTransform` keeps an
// object aimed at a target.
#include <array>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/Light.h"
#include "game/vehicles/framework/DamageableObject.h"

class CarController;

enum class CarLightType { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4, Alarm = 5 };
template <> struct eng::EnumNames<CarLightType> {
    static constexpr std::array names{"Main", "Brake", "TurnLeft", "TurnRight", "Reverse", "Alarm"};
};
enum class TurnsStates { Off = 0, Left = 1, Right = 2, Alarm = 3 };
template <> struct eng::EnumNames<TurnsStates> { static constexpr std::array names{"Off", "Left", "Right", "Alarm"}; };

class LightObject : public GlassDO {
public:
    ::CarLightType CarLightType = ::CarLightType::Main;
    eng::Handle<eng::Light> LightGO;               ///< switched with the lamp; optional
    std::shared_ptr<eng::Material> OnLightMaterial;  ///< the lit glass
    bool IsSoftSwitch = false;
    float OnSwitchSpeed = 10, OffSwitchSpeed = 2;  ///< 1/s
    float Intensity = 2;
    bool EnableOnStart = false;

    static void Describe(eng::TypeBuilder<LightObject>& t);
    void InitDamageObject() override;
    void Start() override;
    void DoDeath() override;
    void RestoreObject() override;

    void Switch() { Switch(!lightIsOn_, true); }
    void Switch(bool value, bool forceSwitch);
    void TryInitSoftSwitch();
    void HardSwitch();
    bool LightIsOn() const { return lightIsOn_; }
    /// The emission colour a soft lamp shows now.
    eng::Color EmissionColor() const { return emission_; }
    bool SoftSwitching() const { return softRoutine_.running(); }

private:
    eng::Routine SoftSwitch(bool value, bool forceSwitch);
    void SetLightActive(bool on);
    void ShowEmission(const eng::Color& c);
    eng::Handle<eng::Animator> animator_;
    eng::MaterialPropertyBlock block_;
    std::shared_ptr<eng::Material> materialForSoftSwitch_;
    eng::RoutineHandle softRoutine_;
    bool lightIsOn_ = false;
    bool softInited_ = false;
    eng::Color emission_{0, 0, 0, 1};
};

class CarLighting : public eng::Behaviour {
public:
    float TurnsSwitchHalfRepeatTime = 0.5f;  ///< s on, then s off
    std::vector<eng::Handle<LightObject>> MainLights, LeftTurnLights, RightTurnLights, BrakeLights, ReverseLights;
    bool InBrake = false;
    bool MainLightsIsOn = false;
    TurnsStates CurrentTurnsState = TurnsStates::Off;
    Action<CarLightType, bool> OnSetActiveLight;

    static void Describe(eng::TypeBuilder<CarLighting>& t);
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    CarController* Car() const { return car_.get(); }
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const { return additional_.get(); }
    void SetAdditionalLighting(CarLighting* l) { additional_ = eng::Handle<CarLighting>(l); }

    void SwitchMainLights();
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    void TurnsEnable(TurnsStates state);
    void TurnsDisable();
    void SetLights(CarLightType type, bool value);
    void SwithOffAllLights();
    void OnChangeGear(int gear);

private:
    void SetGroup(std::vector<eng::Handle<LightObject>> CarLighting::*group, CarLightType type, bool value);
    eng::Routine Blink(TurnsStates state);
    eng::Handle<CarController> car_;
    int gearSubscription_ = 0;
    eng::Handle<CarLighting> additional_;
    eng::RoutineHandle turnsRoutine_;
    std::vector<eng::Handle<LightObject>> activeTurns_;
};

/// Keeps its object aimed at a target (in its parent's axes), with offsets.
class LookAtTransform : public eng::Behaviour {
public:
    eng::Handle<eng::Transform> TargetTransform;
    eng::Vector3 LocalPositionOffset;
    eng::Vector3 RotationOffset;  ///< Euler degrees
    eng::Handle<eng::Transform> ParentTransform;  ///< not read
    static void Describe(eng::TypeBuilder<LookAtTransform>& t);
    void LateUpdate() override;
};
