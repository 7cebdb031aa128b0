/*
 * Describes the settings asset to the engine and hands out one shared instance of it. The first
 * Instance() call loads the asset from its resource path, or builds one from the header's defaults
 * when the load gives nothing. Either result stays in a file-level pointer until the static reset,
 * so callers share the same values and can use the result without a null check.
 */
#include "game/vehicles/kadrel/Kadrel_Settings.h"

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

ENG_ASSET(Kadrel_Settings);

namespace {
// Owns the settings. Instance() hands out a raw pointer into it, so a caller should ask again
// after a static reset and not hold on to an old pointer.
std::shared_ptr<Kadrel_Settings> g_instance;
// After a reset the next Instance() call loads the asset afresh, which also drops values changed
// in memory.
const bool g_reset = eng::StaticReset::Register([] { g_instance.reset(); });
}  // namespace

// Ties each quoted name to a member. The names are the link to stored data, so renaming a member
// should leave its string as it is, and a new setting needs an entry here as well as in the
// header.
void Kadrel_Settings::Describe(eng::AssetBuilder<Kadrel_Settings>& b) {
    b
        .Field("overrideFixedTimeStep", &Kadrel_Settings::overrideFixedTimeStep)
        .Field("fixedTimeStep", &Kadrel_Settings::fixedTimeStep)
        .Field("maxAngularVelocity", &Kadrel_Settings::maxAngularVelocity)
        .Field("behaviorType", &Kadrel_Settings::behaviorType)
        .Field("useFixedWheelColliders", &Kadrel_Settings::useFixedWheelColliders)
        .Field("controllerType", &Kadrel_Settings::controllerType)
        .Field("verticalInput", &Kadrel_Settings::verticalInput)
        .Field("horizontalInput", &Kadrel_Settings::horizontalInput)
        .Field("handbrakeKB", &Kadrel_Settings::handbrakeKB)
        .Field("startEngineKB", &Kadrel_Settings::startEngineKB)
        .Field("lowBeamHeadlightsKB", &Kadrel_Settings::lowBeamHeadlightsKB)
        .Field("highBeamHeadlightsKB", &Kadrel_Settings::highBeamHeadlightsKB)
        .Field("rightIndicatorKB", &Kadrel_Settings::rightIndicatorKB)
        .Field("leftIndicatorKB", &Kadrel_Settings::leftIndicatorKB)
        .Field("hazardIndicatorKB", &Kadrel_Settings::hazardIndicatorKB)
        .Field("shiftGearUp", &Kadrel_Settings::shiftGearUp)
        .Field("shiftGearDown", &Kadrel_Settings::shiftGearDown)
        .Field("NGear", &Kadrel_Settings::NGear)
        .Field("boostKB", &Kadrel_Settings::boostKB)
        .Field("slowMotionKB", &Kadrel_Settings::slowMotionKB)
        .Field("changeCameraKB", &Kadrel_Settings::changeCameraKB)
        .Field("recordKB", &Kadrel_Settings::recordKB)
        .Field("playbackKB", &Kadrel_Settings::playbackKB)
        .Field("lookBackKB", &Kadrel_Settings::lookBackKB)
        .Field("useAutomaticGear", &Kadrel_Settings::useAutomaticGear)
        .Field("runEngineAtAwake", &Kadrel_Settings::runEngineAtAwake)
        .Field("autoReverse", &Kadrel_Settings::autoReverse)
        .Field("autoReset", &Kadrel_Settings::autoReset)
        .Field("contactParticles", &Kadrel_Settings::contactParticles)
        .Field("units", &Kadrel_Settings::units)
        .Field("uiType", &Kadrel_Settings::uiType)
        .Field("useTelemetry", &Kadrel_Settings::useTelemetry)
        .Field("mobileController", &Kadrel_Settings::mobileController)
        .Field("UIButtonSensitivity", &Kadrel_Settings::UIButtonSensitivity)
        .Field("UIButtonGravity", &Kadrel_Settings::UIButtonGravity)
        .Field("gyroSensitivity", &Kadrel_Settings::gyroSensitivity)
        .Field("KadrelLayer", &Kadrel_Settings::KadrelLayer)
        .Field("dontUseAnyParticleEffects", &Kadrel_Settings::dontUseAnyParticleEffects)
        .Field("dontUseChassisJoint", &Kadrel_Settings::dontUseChassisJoint)
        .Field("exhaustFlameClips", &Kadrel_Settings::exhaustFlameClips)
        .Field("useSharedAudioSources", &Kadrel_Settings::useSharedAudioSources)
        .Field("maxGearShiftingSoundVolume", &Kadrel_Settings::maxGearShiftingSoundVolume)
        .Field("maxCrashSoundVolume", &Kadrel_Settings::maxCrashSoundVolume)
        .Field("maxWindSoundVolume", &Kadrel_Settings::maxWindSoundVolume)
        .Field("maxBrakeSoundVolume", &Kadrel_Settings::maxBrakeSoundVolume);
}

Kadrel_Settings* Kadrel_Settings::Instance() {
    // The usual path: wheels and on-screen buttons ask for the settings on every step or frame, so
    // the load below must not be repeated.
    if (g_instance) return g_instance.get();
    g_instance = eng::Resources::Load<Kadrel_Settings>(kResourcePath);
    // The fallback goes into the same pointer as a loaded asset, so a missing asset is looked up
    // and warned about once per static reset and not on each call.
    if (!g_instance) {
        eng::Log::Warning(std::string("Kadrel_Settings: no settings at \"") + kResourcePath + "\"; using the defaults");
        // The values come from the member initialisers in the header, for example a button rise of
        // 3 and a fall of 5 per second.
        g_instance = std::make_shared<Kadrel_Settings>();
        g_instance->name = "Kadrel_Settings";
    }
    return g_instance.get();
}
