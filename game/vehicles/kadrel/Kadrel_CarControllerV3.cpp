/*
 * Creates the car, turns player input into its control fields, and handles engine, gear, reset and
 * collision requests. Awake must resolve the four named wheels before anything else; if one is
 * missing, simulated_ turns false and Update does nothing from then on. In a running car, Update
 * writes the inputs first, then lets sounds, reset, damage and the steering wheel model read the
 * results, and finally advances the clocks. Delayed engine starts and gear changes run as
 * routines, so their result lands some time after the call. The control fields and the cached
 * settings pointer are the state these steps share.
 */
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/input/Input.h"
#include "game/vehicles/kadrel/Kadrel_Chassis.h"
#include "game/vehicles/kadrel/Kadrel_MobileButtons.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

ENG_COMPONENT(Kadrel_CarControllerV3, eng::Behaviour);

using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

// Registers fields and callable methods under string names. State that is built at run time stays
// out of the list, such as rigid, allWheelColliders, engineTorqueCurve and originalMeshData, and
// has to be filled by the creation steps instead.
void Kadrel_CarControllerV3::Describe(eng::TypeBuilder<Kadrel_CarControllerV3>& t) {
    using C = Kadrel_CarControllerV3;
    t.Field("externalController", &C::externalController)
        .Field("FrontLeftWheelTransform", &C::FrontLeftWheelTransform)
        .Field("FrontRightWheelTransform", &C::FrontRightWheelTransform)
        .Field("RearLeftWheelTransform", &C::RearLeftWheelTransform)
        .Field("RearRightWheelTransform", &C::RearRightWheelTransform)
        .Field("FrontLeftWheelCollider", &C::FrontLeftWheelCollider)
        .Field("FrontRightWheelCollider", &C::FrontRightWheelCollider)
        .Field("RearLeftWheelCollider", &C::RearLeftWheelCollider)
        .Field("RearRightWheelCollider", &C::RearRightWheelCollider)
        .Field("ExtraRearWheelsTransform", &C::ExtraRearWheelsTransform)
        .Field("ExtraRearWheelsCollider", &C::ExtraRearWheelsCollider)
        .Field("applyEngineTorqueToExtraRearWheelColliders", &C::applyEngineTorqueToExtraRearWheelColliders)
        .Field("SteeringWheel", &C::SteeringWheel)
        .Field("steeringWheelRotateAround", &C::steeringWheelRotateAround)
        .Field("steeringWheelAngleMultiplier", &C::steeringWheelAngleMultiplier)
        .Field("_wheelTypeChoise", &C::_wheelTypeChoise)
        .Field("biasedWheelTorque", &C::biasedWheelTorque)
        .Field("COM", &C::COM)
        .Field("canControl", &C::canControl)
        .Field("engineRunning", &C::engineRunning)
        .Field("semiAutomaticGear", &C::semiAutomaticGear)
        .Field("canGoReverseNow", &C::canGoReverseNow)
        .Field("targetSpeedForGear", &C::targetSpeedForGear)
        .Field("maxSpeedForGear", &C::maxSpeedForGear)
        .Field("engineTorque", &C::engineTorque)
        .Field("brakeTorque", &C::brakeTorque)
        .Field("minEngineRPM", &C::minEngineRPM)
        .Field("maxEngineRPM", &C::maxEngineRPM)
        .Field("engineInertia", &C::engineInertia)
        .Field("useRevLimiter", &C::useRevLimiter)
        .Field("useExhaustFlame", &C::useExhaustFlame)
        .Field("useClutchMarginAtFirstGear", &C::useClutchMarginAtFirstGear)
        .Field("steerAngleSensitivityAdjuster", &C::steerAngleSensitivityAdjuster)
        .Field("steerAngle", &C::steerAngle)
        .Field("highspeedsteerAngle", &C::highspeedsteerAngle)
        .Field("highspeedsteerAngleAtspeed", &C::highspeedsteerAngleAtspeed)
        .Field("orgSteerAngle", &C::orgSteerAngle)
        .Field("antiRollFrontHorizontal", &C::antiRollFrontHorizontal)
        .Field("antiRollRearHorizontal", &C::antiRollRearHorizontal)
        .Field("antiRollVertical", &C::antiRollVertical)
        .Field("downForce", &C::downForce)
        .Field("speed", &C::speed)
        .Field("orgMaxSpeed", &C::orgMaxSpeed)
        .Field("maxspeed", &C::maxspeed)
        .Field("resetTime", &C::resetTime)
        .Field("useFuelConsumption", &C::useFuelConsumption)
        .Field("fuelTankCapacity", &C::fuelTankCapacity)
        .Field("fuelTank", &C::fuelTank)
        .Field("fuelConsumptionRate", &C::fuelConsumptionRate)
        .Field("useEngineHeat", &C::useEngineHeat)
        .Field("engineHeat", &C::engineHeat)
        .Field("engineCoolingWaterThreshold", &C::engineCoolingWaterThreshold)
        .Field("engineHeatRate", &C::engineHeatRate)
        .Field("engineCoolRate", &C::engineCoolRate)
        .Field("currentGear", &C::currentGear)
        .Field("totalGears", &C::totalGears)
        .Field("gearShiftingDelay", &C::gearShiftingDelay)
        .Field("gearShiftingThreshold", &C::gearShiftingThreshold)
        .Field("clutchInertia", &C::clutchInertia)
        .Field("orgGearShiftingThreshold", &C::orgGearShiftingThreshold)
        .Field("changingGear", &C::changingGear)
        .Field("NGear", &C::NGear)
        .Field("direction", &C::direction)
        .Field("launched", &C::launched)
        .Field("autoGenerateGearCurves", &C::autoGenerateGearCurves)
        .Field("autoGenerateTargetSpeedsForChangingGear", &C::autoGenerateTargetSpeedsForChangingGear)
        .Field("audioType", &C::audioType)
        .Field("autoCreateEngineOffSounds", &C::autoCreateEngineOffSounds)
        .Field("minEngineSoundPitch", &C::minEngineSoundPitch)
        .Field("maxEngineSoundPitch", &C::maxEngineSoundPitch)
        .Field("minEngineSoundVolume", &C::minEngineSoundVolume)
        .Field("maxEngineSoundVolume", &C::maxEngineSoundVolume)
        .Field("engineClipHigh", &C::engineClipHigh)
        .Field("engineClipMed", &C::engineClipMed)
        .Field("engineClipLow", &C::engineClipLow)
        .Field("engineClipIdle", &C::engineClipIdle)
        .Field("engineClipHighOff", &C::engineClipHighOff)
        .Field("engineClipMedOff", &C::engineClipMedOff)
        .Field("engineClipLowOff", &C::engineClipLowOff)
        .Field("gasInput", &C::gasInput)
        .Field("brakeInput", &C::brakeInput)
        .Field("steerInput", &C::steerInput)
        .Field("clutchInput", &C::clutchInput)
        .Field("handbrakeInput", &C::handbrakeInput)
        .Field("boostInput", &C::boostInput)
        .Field("cutGas", &C::cutGas)
        .Field("idleInput", &C::idleInput)
        .Field("fuelInput", &C::fuelInput)
        .Field("permanentGas", &C::permanentGas)
        .Field("rawEngineRPM", &C::rawEngineRPM)
        .Field("engineRPM", &C::engineRPM)
        .Field("chassis", &C::chassis)
        .Field("chassisVerticalLean", &C::chassisVerticalLean)
        .Field("chassisHorizontalLean", &C::chassisHorizontalLean)
        .Field("lowBeamHeadLightsOn", &C::lowBeamHeadLightsOn)
        .Field("highBeamHeadLightsOn", &C::highBeamHeadLightsOn)
        .Field("indicatorsOn", &C::indicatorsOn)
        .Field("indicatorTimer", &C::indicatorTimer)
        .Field("useDamage", &C::useDamage)
        .Field("deformableMeshFilters", &C::deformableMeshFilters)
        .Field("damageFilter", &C::damageFilter)
        .Field("randomizeVertices", &C::randomizeVertices)
        .Field("minimumVertDistanceForDamagedMesh", &C::minimumVertDistanceForDamagedMesh)
        .Field("repairNow", &C::repairNow)
        .Field("repaired", &C::repaired)
        .Field("maximumContactSparkle", &C::maximumContactSparkle)
        .Field("damageRadius", &C::damageRadius)
        .Field("maximumDamage", &C::maximumDamage)
        .Field("minimumCollisionForce", &C::minimumCollisionForce)
        .Field("damageMultiplier", &C::damageMultiplier)
        .Field("velocityAngle", &C::velocityAngle)
        .Field("angle", &C::angle)
        .Field("angularVelo", &C::angularVelo)
        .Field("ABS", &C::ABS)
        .Field("TCS", &C::TCS)
        .Field("ESP", &C::ESP)
        .Field("steeringHelper", &C::steeringHelper)
        .Field("tractionHelper", &C::tractionHelper)
        .Field("ABSThreshold", &C::ABSThreshold)
        .Field("TCSThreshold", &C::TCSThreshold)
        .Field("TCSStrength", &C::TCSStrength)
        .Field("ESPThreshold", &C::ESPThreshold)
        .Field("ESPStrength", &C::ESPStrength)
        .Field("steerHelperLinearVelStrength", &C::steerHelperLinearVelStrength)
        .Field("steerHelperAngularVelStrength", &C::steerHelperAngularVelStrength)
        .Field("tractionHelperStrength", &C::tractionHelperStrength)
        .Field("ABSAct", &C::ABSAct)
        .Field("TCSAct", &C::TCSAct)
        .Field("ESPAct", &C::ESPAct)
        .Field("underSteering", &C::underSteering)
        .Field("overSteering", &C::overSteering)
        .Field("driftingNow", &C::driftingNow)
        .Field("driftAngle", &C::driftAngle)
        .Field("applyCounterSteering", &C::applyCounterSteering)
        .Field("counterSteeringFactor", &C::counterSteeringFactor)
        .Field("frontSlip", &C::frontSlip)
        .Field("rearSlip", &C::rearSlip)
        .Field("turboBoost", &C::turboBoost)
        .Field("NoS", &C::NoS)
        .Field("NoSConsumption", &C::NoSConsumption)
        .Field("NoSRegenerateTime", &C::NoSRegenerateTime)
        .Field("useNOS", &C::useNOS)
        .Field("useTurbo", &C::useTurbo)
        .Field("wheelScriptS", &C::wheelScriptS)
        .Field("wheelScriptE", &C::wheelScriptE)
        .Field("wheelScriptX", &C::wheelScriptX)
        .Field("wheelScriptY", &C::wheelScriptY)
        .Field("flying", &C::flying)
        .Field("speedGravity", &C::speedGravity)
        .Field("limitReset", &C::limitReset);
    // StartEngine has two overloads, so its address alone is ambiguous; the cast picks the one
    // without arguments. Adding an overload to another method listed here would call for the same
    // cast.
    t.Method("FrenoDeMano", &C::FrenoDeMano)
        .Method("SetCanControl", &C::SetCanControl)
        .Method("SetEngine", &C::SetEngine)
        .Method("StartEngine", static_cast<void (C::*)()>(&C::StartEngine))
        .Method("KillEngine", &C::KillEngine)
        .Method("KillOrStartEngine", &C::KillOrStartEngine)
        .Method("GearShiftUp", &C::GearShiftUp)
        .Method("GearShiftDown", &C::GearShiftDown)
        .Method("RestartVehicle", &C::RestartVehicle);
}

// The pointer is fetched once and then kept for this car's lifetime, so a later change of what
// Instance() returns is not noticed. The callers dereference the result directly and therefore
// need a settings object to exist.
Kadrel_Settings* Kadrel_CarControllerV3::Settings() {
    if (!KadrelSettingsInstance) KadrelSettingsInstance = Kadrel_Settings::Instance();
    return KadrelSettingsInstance;
}

// The order matters: the body is fetched before the wheels receive it and before the preset
// adjusts its drag, and the preset comes last so that its limits apply to the values the car was
// set up with.
void Kadrel_CarControllerV3::Awake() {
    // A second call must not create another particle holder or set the sounds up again. The flag
    // is set before the wheel lookup, so a failed lookup is not retried either.
    if (awakeDone_) return;
    awakeDone_ = true;
    // 1. The stabiliser's four wheels, by name anywhere in the scene; every car reads the same four.
    static constexpr const char* kNames[4] = {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"};
    // Pointers to the four members in the same order as kNames; the loop pairs them by index, so
    // reordering one list means reordering the other.
    eng::Handle<Kadrel_WheelCollider>* slots[4] = {&wheelScriptS, &wheelScriptE, &wheelScriptX, &wheelScriptY};
    for (int i = 0; i < 4; ++i) {
        auto* go = eng::GameObject::Find(kNames[i]);
        *slots[i] = go ? go->GetComponent<Kadrel_WheelCollider>() : nullptr;
        // A missing object and an object without the wheel component both end up here. The loop
        // leaves at the first gap, so the warning names only that wheel even if others are missing
        // too.
        if (!*slots[i]) {
            eng::Log::WarningF("Kadrel_CarControllerV3 '{}': no wheel \"{}\" in the scene; the car is not simulated",
                               gameObject()->name(), kNames[i]);
            // Leaving here keeps rigid empty, which also makes ResetCar and RestartVehicle return
            // without effect.
            simulated_ = false;
            return;
        }
    }
    // 2. Body and physics step.
    auto* settings = Settings();
    rigid = GetComponent<eng::Rigidbody>();
    // The step length belongs to the engine's clock, not to this car, so it affects everything
    // stepped by physics. A zero or negative setting is ignored.
    if (settings->overrideFixedTimeStep && settings->fixedTimeStep > 0) eng::Time::SetFixedDeltaTime(settings->fixedTimeStep);
    if (auto* rb = rigid.get()) rb->maxAngularVelocity = settings->maxAngularVelocity;
    // 3. Wheels and their models.
    allWheelColliders.clear();
    for (auto* w : GetComponentsInChildren<Kadrel_WheelCollider>(true)) {
        // Each wheel gets a link back to the car and the shared body, so it can work from the
        // car's state without looking either up itself.
        w->carController = this;
        w->rigid = rigid;
        allWheelColliders.emplace_back(w);
    }
    // Hands a wheel the transform of its visible model. An empty wheel slot is skipped, while an
    // empty transform is still assigned and clears the wheel's model.
    auto model = [](eng::Handle<Kadrel_WheelCollider>& w, eng::Handle<eng::Transform>& t) {
        if (auto* wc = w.get()) wc->wheelModel = t;
    };
    model(FrontLeftWheelCollider, FrontLeftWheelTransform);
    model(FrontRightWheelCollider, FrontRightWheelTransform);
    model(RearLeftWheelCollider, RearLeftWheelTransform);
    model(RearRightWheelCollider, RearRightWheelTransform);
    // Extra wheels and models are paired by index up to the shorter list: three wheels with two
    // models leave the third wheel's model untouched.
    for (size_t i = 0; i < ExtraRearWheelsCollider.size() && i < ExtraRearWheelsTransform.size(); ++i)
        model(ExtraRearWheelsCollider[i], ExtraRearWheelsTransform[i]);
    // 4. Steering, particles holder, gears.
    orgSteerAngle = steerAngle;
    auto* particles = eng::GameObject::Create("All Contact Particles", gameObject()->scene());
    particles->transform()->SetParent(transform(), false);
    GearSpeedsAndCurves();
    SoundsInitialize();
    if (useDamage) DamageInit();
    // 5. Engine.
    if (settings->runEngineAtAwake || externalController) {
        // Sets the same two fields as StartEngine(true), without the one second start delay. An
        // externally driven car gets this whatever the setting says.
        engineRunning = true;
        fuelInput = 1;
    }
    // 6. Chassis.
    if (auto* c = chassis.get(); c && !c->GetComponent<Kadrel_Chassis>()) c->AddComponent<Kadrel_Chassis>();
    // 7. Handling preset.
    ApplyBehavior(static_cast<int>(settings->behaviorType));
}

// Adjusts the handling values in place and keeps no copy of the old ones, so switching presets
// does not undo the previous one. With antiRollFrontHorizontal at 5000, Default leaves 5000 and
// Racing raises it to 10000; going back to Default then keeps 10000, because atLeast can only
// raise a value.
void Kadrel_CarControllerV3::ApplyBehavior(int type) {
    using B = Kadrel_Settings::BehaviorType;
    auto atLeast = [](float& v, float n) { v = std::max(v, n); };
    // The lower bound wins when the range is empty.
    auto range = [](float& v, float a, float b) { v = std::max(a, std::min(v, b)); };
    auto helpersOn = [&] { steeringHelper = tractionHelper = true; };
    auto aidsOff = [&] { ABS = TCS = ESP = false; };
    auto antiRoll = [&](float n) { atLeast(antiRollFrontHorizontal, n), atLeast(antiRollRearHorizontal, n); };
    switch (static_cast<B>(type)) {
        case B::Default: antiRoll(1000); break;
        // ABS, TCS and ESP keep their own settings here, unlike in the three presets that call
        // aidsOff. The helper strengths of 0.1 from the header rise to the lower bound of 0.25.
        case B::Racing:
            helpersOn();
            range(steerHelperLinearVelStrength, 0.25f, 1), range(steerHelperAngularVelStrength, 0.25f, 1);
            range(tractionHelperStrength, 0.25f, 1);
            antiRoll(10000);
            break;
        case B::SemiArcade:
            helpersOn(), aidsOff();
            range(steerHelperLinearVelStrength, 0.5f, 1), steerHelperAngularVelStrength = 1;
            // The header's gearShiftingDelay of 0.35 s comes down to 0.1 s; a delay already
            // shorter than that is kept.
            range(tractionHelperStrength, 0.25f, 1), range(gearShiftingDelay, 0, 0.1f);
            antiRoll(10000);
            break;
        case B::Drift:
            helpersOn(), aidsOff();
            // The helpers are switched on but their strengths are fixed at or near zero,
            // overriding whatever the car was given, instead of being clamped to a range.
            steerHelperLinearVelStrength = 0, steerHelperAngularVelStrength = 0.05f, tractionHelperStrength = 0.05f;
            range(gearShiftingDelay, 0, 0.15f);
            // The upper bound depends on the car: with maxspeed 220, a value of 100 stays as it
            // is, while with maxspeed 80 the range is empty and the result is 100, above the car's
            // own top speed.
            range(highspeedsteerAngle, 40, 50), range(highspeedsteerAngleAtspeed, 100, maxspeed);
            antiRoll(1000);
            atLeast(engineTorque, 2000);
            // Works on the body itself, so rigid has to be set before the preset is applied;
            // without a body only the car's fields change.
            if (auto* rb = rigid.get()) range(rb->angularDrag, 0.5f, 1);
            break;
        case B::Fun:
            helpersOn(), aidsOff();
            range(steerHelperLinearVelStrength, 0.5f, 1), steerHelperAngularVelStrength = 1;
            range(gearShiftingDelay, 0, 0.1f);
            range(highspeedsteerAngle, 30, 50), range(highspeedsteerAngleAtspeed, 100, maxspeed);
            antiRoll(20000);
            break;
        case B::Custom: break;
    }
}

// GearShiftUp refuses to work while changingGear is set, so a shift left unfinished before the
// component was enabled again must not leave the flag standing.
void Kadrel_CarControllerV3::OnEnable() {
    changingGear = false;
    StartRoutine(SpawnedAtEndOfFrame());
}

eng::Routine Kadrel_CarControllerV3::SpawnedAtEndOfFrame() {
    co_await eng::WaitForEndOfFrame{};
    // The flag is read after the wait, not when the routine starts, so a driver component that
    // sets externalController during the same frame still keeps the car from being announced as
    // the player's.
    if (!externalController) OnKadrelPlayerSpawned.Invoke(this);
}

// Raised for externally driven cars as well, so a listener can receive a car that was never
// announced through OnKadrelPlayerSpawned and has to compare the pointer.
void Kadrel_CarControllerV3::OnDestroy() { OnKadrelPlayerDestroyed.Invoke(this); }

void Kadrel_CarControllerV3::Update() {
    if (!simulated_) return;
    const float dt = eng::Time::deltaTime();
    // 1. Inputs.
    if (canControl) {
        // An externally driven car keeps the inputs its driver wrote, in either state of
        // canControl. Only a player car is braked when control is taken away.
        if (!externalController) Inputs();
    } else if (!externalController) {
        // Holds the car with the handbrake and drops any boost. steerInput is not touched, so the
        // wheels keep the last steering request.
        gasInput = brakeInput = 0;
        handbrakeInput = 1;
        boostInput = 1;
    }
    // 2. Sounds, upside-down reset, repair and the steering wheel.
    Sounds();
    ResetCar(dt);
    if (useDamage) Damage(dt);
    SteeringWheelModel();
    // 3. Clocks.
    indicatorTimer += dt;
    const float gas = EffectiveGas();
    // Full gas fills launched from 0 to 1 in one second and half gas in two; below 0.1 it drains
    // in one second. The clamp that follows stops it from building up beyond either end.
    if (gas >= 0.1f) launched += gas * dt;
    else launched -= dt;
    launched = Mathf::Clamp01(launched);
    // 4. Restart cooldown.
    if (limitReset >= 0.1f) {
        // RestartVehicle sets the clock to 0.1, which starts it. It runs until it passes 1, about
        // 0.9 s later, and returns to 0, the only value at which another restart is accepted.
        limitReset += dt;
        if (limitReset > 1) limitReset = 0;
    }
}

void Kadrel_CarControllerV3::Inputs() {
    auto* s = Settings();
    switch (s->controllerType) {
        case Kadrel_Settings::ControllerType::Keyboard: {
            float v = eng::Input::GetAxis(s->verticalInput);
            // One axis serves both pedals. gasInput keeps the sign and brakeInput takes the
            // negative half: an axis value of -0.6 gives gas -0.6 and brake 0.6, and 0.6 gives gas
            // 0.6 and brake 0.
            gasInput = v;
            brakeInput = Mathf::Clamp01(-v);
            // Written every frame in this mode, so a handbrake set through FrenoDeMano lasts only
            // until the next pass through here.
            handbrakeInput = eng::Input::GetKey(s->handbrakeKB) ? 1.0f : 0.0f;
            steerInput = eng::Input::GetAxis(s->horizontalInput);
            boostInput = eng::Input::GetKey(s->boostKB) ? 2.5f : 1.0f;
            if (eng::Input::GetKeyDown(s->lowBeamHeadlightsKB)) lowBeamHeadLightsOn = !lowBeamHeadLightsOn;
            // The high beam is lit only while its key is held, whereas the low beam key switches
            // between on and off.
            highBeamHeadLightsOn = eng::Input::GetKey(s->highBeamHeadlightsKB);
            if (eng::Input::GetKeyDown(s->startEngineKB)) KillOrStartEngine();
            // Pressing the key of the active indicator turns it off; any other key replaces it at
            // once, so Right followed by the hazard key gives All, not Off.
            auto toggle = [&](IndicatorsOn which) { indicatorsOn = indicatorsOn == which ? IndicatorsOn::Off : which; };
            if (eng::Input::GetKeyDown(s->rightIndicatorKB)) toggle(IndicatorsOn::Right);
            if (eng::Input::GetKeyDown(s->leftIndicatorKB)) toggle(IndicatorsOn::Left);
            if (eng::Input::GetKeyDown(s->hazardIndicatorKB)) toggle(IndicatorsOn::All);
            // Neutral lasts as long as the key is held. ChangeGear reads the flag when a shift
            // completes and then sets direction to 0.
            NGear = eng::Input::GetKey(s->NGear);
            // With the automatic box on, the shift keys are ignored unless the car is
            // semi-automatic, so the player and the box do not compete for the gear.
            if (!s->useAutomaticGear || semiAutomaticGear) {
                if (eng::Input::GetKeyDown(s->shiftGearUp)) GearShiftUp();
                if (eng::Input::GetKeyDown(s->shiftGearDown)) GearShiftDown();
            }
            break;
        }
        case Kadrel_Settings::ControllerType::Mobile:
            gasInput = Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Gas);
            brakeInput = Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Brake);
            handbrakeInput = Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Handbrake);
            // Left and right are separate amounts, so holding both fully cancels to 0.
            steerInput = Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Right) -
                         Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Left);
            boostInput = Kadrel_MobileButtons::GetInput(Kadrel_MobileButtons::Boost) > 0.5f ? 2.5f : 1.0f;
            break;
        // Leaves the input fields alone for another component to write.
        case Kadrel_Settings::ControllerType::Custom: break;
    }
    // Placed after the switch so that it overrides the gas of every controller type, including
    // Custom.
    if (permanentGas) gasInput = 1;
}

// Rights a car that lies on its side or roof at under 5 km/h. A kinematic body is left alone,
// since something else is placing it.
void Kadrel_CarControllerV3::ResetCar(float dt) {
    auto* rb = rigid.get();
    if (!rb || rb->isKinematic || !Settings()->autoReset || speed >= 5) return;
    float roll = transform()->eulerAngles().z;
    // The angle runs through a full circle, so 350 means a lean of 10 degrees to the other side.
    // Upright therefore covers 0 to 60 and 300 to 360; only what lies between counts as
    // overturned.
    if (roll <= 60 || roll >= 300) return;
    resetTime += dt;
    if (resetTime > 3) {
        // Keeps the heading and drops pitch and roll. The lift of 3 units gives the car room to
        // turn over without starting inside the ground.
        float yaw = transform()->eulerAngles().y;
        rb->SetRotation(Quaternion::Euler(0, yaw, 0));
        rb->SetPosition(rb->position() + Vector3{0, 3, 0});
        resetTime = 0;
    }
}

void Kadrel_CarControllerV3::SteeringWheelModel() {
    auto* wheel = SteeringWheel.get();
    if (!wheel) return;
    Vector3 e = orgSteeringWheelRot.eulerAngles();
    if (e.x * e.x + e.y * e.y + e.z * e.z < 1e-10f) orgSteeringWheelRot = wheel->localRotation();
    // Indexed by the SteeringWheelRotateAround value, so the order must stay X, Y, Z as in the
    // enum.
    static const Vector3 kAxes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    float a = 0;
    if (auto* fl = FrontLeftWheelCollider.get()) a = fl->steerAngle();
    // Multiplying on the right turns the wheel about its own axis in the rest pose, so a tilted
    // column stays tilted. With the multiplier at 3, a front wheel angle of 20 degrees shows as
    // 60; without a front-left wheel the angle is 0.
    wheel->SetLocalRotation(orgSteeringWheelRot *
                            Quaternion::AngleAxis(a * steeringWheelAngleMultiplier,
                                                  kAxes[static_cast<int>(steeringWheelRotateAround)]));
}

void Kadrel_CarControllerV3::FrenoDeMano() { handbrakeInput = 1; }

void Kadrel_CarControllerV3::SetEngine(bool on) {
    if (on) StartEngine();
    else KillEngine();
}

void Kadrel_CarControllerV3::StartEngine() { StartRoutine(StartEngineRoutine()); }

// The instant form skips the routine, so the engine is running when the call returns. Passing
// false is the same as calling the form without arguments.
void Kadrel_CarControllerV3::StartEngine(bool instant) {
    if (!instant) return StartEngine();
    fuelInput = 1;
    engineRunning = true;
}

// The engine is switched off for the first second even if it was running, so calling this on a
// running engine interrupts it. fuelInput and engineRunning change together here, as they do in
// KillEngine.
eng::Routine Kadrel_CarControllerV3::StartEngineRoutine() {
    engineRunning = false;
    fuelInput = 0;
    co_await eng::WaitForSeconds{1};
    engineRunning = true;
    fuelInput = 1;
    co_await eng::WaitForSeconds{1};
}

void Kadrel_CarControllerV3::KillEngine() {
    fuelInput = 0;
    engineRunning = false;
}

void Kadrel_CarControllerV3::KillOrStartEngine() {
    if (engineRunning) KillEngine();
    else StartEngine();
}

void Kadrel_CarControllerV3::GearShiftUp() {
    // Reverse is stored as gear 0 with direction -1, so adding one from there would land in second
    // gear; the direction test sends it to first instead. With six gears the top index is 5, and a
    // request made there or during a shift is ignored.
    if (currentGear < totalGears - 1 && !changingGear) GearShiftTo(direction == -1 ? 0 : currentGear + 1);
}

void Kadrel_CarControllerV3::GearShiftDown() {
    // Going down from first asks for -1, which means reverse. There is no changingGear test, so a
    // downshift can replace a pending upshift: with gear 3 engaged and 4 pending, currentGear is
    // still 3 and the new target is 2.
    if (currentGear >= 0) GearShiftTo(currentGear - 1);
}

// Accepts -1 for reverse up to totalGears - 1. Stopping the previous routine ensures that only the
// latest target takes effect, with the full delay counted from this request.
void Kadrel_CarControllerV3::GearShiftTo(int gear) {
    if (gear < -1 || gear >= totalGears) return;
    StopRoutine(gearRoutine_);
    gearRoutine_ = StartRoutine(ChangeGear(gear));
}

// currentGear and direction keep their old values during the delay and change together at the end,
// while changingGear marks the time between.
eng::Routine Kadrel_CarControllerV3::ChangeGear(int gear) {
    changingGear = true;
    if (Settings()->useTelemetry) eng::Log::InfoF("Shifted to: {}", gear);
    co_await eng::WaitForSeconds{gearShiftingDelay};
    if (gear == -1) {
        // currentGear never takes the value -1 here, so it remains valid as an index into the
        // per-gear arrays; direction alone tells reverse from first.
        currentGear = 0;
        direction = NGear ? 0 : -1;
    } else {
        currentGear = gear;
        direction = NGear ? 0 : 1;
    }
    changingGear = false;
}

void Kadrel_CarControllerV3::RestartVehicle() {
    auto* rb = rigid.get();
    // A clock other than 0 means the previous restart is still cooling down, and the call is
    // dropped, not queued.
    if (limitReset != 0 || !rb) return;
    float yaw = transform()->eulerAngles().y;
    rb->SetRotation(Quaternion::Euler(0, yaw, 0));
    rb->SetPosition(rb->position() + Vector3{0, 1, 0});
    // Both velocities are cleared so that the car does not carry its old fall or spin into the new
    // pose; the random push added afterwards is then the only motion it is given.
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    auto& rnd = eng::Random::Global();
    // The push uses the fixed axis constants, not the car's own directions, so its heading does
    // not depend on the yaw that was kept. Each axis draws its own value, and either may be
    // negative.
    rb->AddForce(Vector3::forward * static_cast<float>(rnd.Range(-50000, 50000)));
    rb->AddForce(Vector3::left * static_cast<float>(rnd.Range(-50000, 50000)));
    limitReset = 0.1f;
}

// The speed test also rejects a speed that is not a number. The player's collision event comes
// before the damage tests, so listeners hear of hits that leave no dent.
void Kadrel_CarControllerV3::OnCollisionEnter(const eng::Collision& c) {
    // 1. Only hits with a contact and enough speed.
    if (c.contactCount() < 1 || !(c.relativeVelocity.magnitude() >= minimumCollisionForce)) return;
    // 2. The player's collision event.
    if (Kadrel_CarEvents::OnKadrelPlayerCollision.Count() > 0 &&
        Kadrel_SceneManager::Instance()->activePlayerVehicle.get() == this)
        Kadrel_CarEvents::OnKadrelPlayerCollision.Invoke(this, c);
    // 3. Denting needs damage on and a layer of the filter.
    int layer = c.gameObject ? c.gameObject->layer() : 0;
    // A layer number becomes one bit of the filter: layer 3 tests the value 8. The mask of 31
    // keeps the shift within the width of an int, and a hit without an object counts as layer 0.
    if (!useDamage || !(damageFilter & (1 << (layer & 31)))) return;
    // 4. Sparkles.
    const auto& first = c.GetContact(0);
    // Sparkles appear at the first contact only, whereas DeformMesh receives the whole collision.
    CollisionParticles(first.point);
    // 5-6. The hit across the car's vertical axis dents the meshes.
    Vector3 u = c.relativeVelocity * (1 - std::abs(Vector3::Dot(transform()->up(), first.normal)));
    // The factor above removes hits along the car's up axis: landing upright on flat ground gives
    // about 0, and a hit square on the side keeps the full speed. A vector that has shrunk to
    // almost nothing is replaced by zero, as it has no usable direction.
    Vector3 un = u.magnitude() > 1e-5f ? u.normalized() : Vector3{};
    float cos = std::abs(Vector3::Dot(first.normal, un));
    // Compares the speed along the contact normal, so glancing hits need more speed. With a limit
    // of 5, a side hit of 12 m/s at 60 degrees to the normal has cos 0.5 and counts as 6, which
    // dents; one of 8 m/s counts as 4 and does not.
    if (u.magnitude() * cos >= minimumCollisionForce) {
        repaired = false;
        // Kept in the car's own axes so that the dent direction is independent of the car's
        // heading. With damageMultiplier 1, an impact of 10 m/s gives a vector of length 0.2.
        localVector = transform()->InverseTransformDirection(u) * (damageMultiplier / 50);
        // The two lists are read with the same index below, so they must have equal length; a
        // mismatch reloads the stored vertices before any mesh is changed. Empty filter slots are
        // skipped but still hold their index.
        if (originalMeshData.size() != deformableMeshFilters.size()) LoadOriginalMeshData();
        for (size_t i = 0; i < deformableMeshFilters.size(); ++i)
            if (auto* mf = deformableMeshFilters[i].get())
                if (auto mesh = mf->mesh()) DeformMesh(*mesh, originalMeshData[i], c, cos, mf->transform(), rot);
    }
    // 7. Crash sound (clips come with the sound set of the settings).
}
