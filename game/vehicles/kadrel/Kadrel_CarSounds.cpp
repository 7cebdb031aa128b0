// The package car's sound levels: engine bands cross-faded with their muffled twins, the engine
// pitch, wind and brake.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_CreateAudioSource.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

using eng::Mathf;

// Computes the volumes from its arguments alone. Revs set the strength of each band, then the gas
// splits a band between its normal and its muffled source, so the pair together keeps the band's
// level. An Off type or a maximum that is not above zero returns the mix untouched.
Kadrel_CarControllerV3::EngineSoundMix Kadrel_CarControllerV3::EngineSoundLevels(float R, float M, float gas, AudioType type,
                                                                                float V, bool running) {
    EngineSoundMix m;
    if (type == AudioType::Off || !(M > 0)) return m;
    const float r = Mathf::Clamp01(R / M);
    float low, med;
    // Below half revs low and medium rise; above, both fade while high comes in. For a maximum of
    // 8000, 2000 revs give low 0.5, medium 0.25 and high 0, and 6000 give 0.4375, 0.625 and 0.5,
    // before the master volume.
    if (R < M / 2) {
        float t = Mathf::Clamp01(R / (M / 2));
        low = t, med = 1.5f * t - 0.5f;
    } else {
        low = 1 - 0.75f * r, med = 1 - 0.5f * r;
    }
    float high = 2 * r - 1;
    low = Mathf::Clamp01(low) * V, med = Mathf::Clamp01(med) * V, high = Mathf::Clamp01(high) * V;
    // Clamping does not remove a NaN, so a gas value that is not finite counts as 0.
    const float g = Mathf::Clamp01(std::isfinite(gas) ? gas : 0);
    switch (type) {
        case AudioType::OneSource:
            // With a single pair there is nothing to cross-fade, so revs change only the pitch and
            // the gas alone shares out the volume.
            m.high = g * V, m.highOff = (1 - g) * V;
            break;
        case AudioType::TwoSource:
            m.high = high * g, m.low = low * g, m.highOff = high * (1 - g), m.lowOff = low * (1 - g);
            break;
        case AudioType::ThreeSource:
            m.high = high * g, m.med = med * g, m.low = low * g;
            m.highOff = high * (1 - g), m.medOff = med * (1 - g), m.lowOff = low * (1 - g);
            break;
        case AudioType::Off: break;
    }
    // Idle fades from 1 at standstill revs to 0 at full revs and is not scaled by V.
    m.idle = running ? 1 - r : 0;
    return m;
}

// The scale is fixed at 7000 revs, whatever the car's own maximum. A range of 0.75 to 1.75 gives
// 1.25 at 3500, and higher revs hold the upper pitch.
float Kadrel_CarControllerV3::EnginePitchTarget(float rpm, float minPitch, float maxPitch) {
    return minPitch + (maxPitch - minPitch) * Mathf::Clamp01(rpm / 7000);
}

// Linear up to 300 km/h, so 150 gives half of maxWind.
float Kadrel_CarControllerV3::WindVolume(float kmh, float maxWind) { return maxWind * Mathf::Clamp01(kmh / 300); }

// Multiplies how hard the front brakes press by how fast the front left wheel turns, so a standing
// or locked wheel is silent. Torques of 1500 each against 3000 at 25 rpm give 0.5 * 0.5, a quarter
// of maxBrake.
float Kadrel_CarControllerV3::BrakeVolume(int direction, float fl, float fr, float brakeTorque, float flRpm, float maxBrake) {
    if (direction != 1 || !(brakeTorque > 0)) return 0;
    float b = Mathf::Clamp01((fl + fr) / (2 * brakeTorque));
    float w = Mathf::Clamp01(flRpm / 50);
    return maxBrake * Mathf::Clamp01(b * w);
}

// Creates just the sources the chosen type uses. The handles of the others are not set here, and
// EngineSounds skips those that are empty.
void Kadrel_CarControllerV3::SoundsInitialize() {
    auto* go = gameObject();
    auto make = [go](const char* name, float mn, float mx, std::shared_ptr<eng::AudioClip> clip, bool play) {
        return eng::Handle<eng::AudioSource>(Kadrel_CreateAudioSource::NewAudioSource(go, name, mn, mx, 0, clip, true, play, false));
    };
    const bool one = audioType == AudioType::OneSource, two = audioType == AudioType::TwoSource,
               three = audioType == AudioType::ThreeSource;
    // The off-throttle twins reuse the on-throttle clip, muffled, unless the car brings its own.
    auto off = [this](std::shared_ptr<eng::AudioClip> on, std::shared_ptr<eng::AudioClip> own) {
        return autoCreateEngineOffSounds ? on : own;
    };
    if (one || two || three) engineSoundHigh = make("Engine Sound High AudioSource", 5, 50, engineClipHigh, true);
    if (three) engineSoundMed = make("Engine Sound Medium AudioSource", 5, 50, engineClipMed, true);
    if (two || three) engineSoundLow = make("Engine Sound Low AudioSource", 5, 25, engineClipLow, true);
    if (one || two || three)
        engineSoundHighOff = make("Engine Sound High Off AudioSource", 5, 50, off(engineClipHigh, engineClipHighOff), true);
    if (three) engineSoundMedOff = make("Engine Sound Medium Off AudioSource", 5, 50, off(engineClipMed, engineClipMedOff), true);
    if (two || three) engineSoundLowOff = make("Engine Sound Low Off AudioSource", 5, 25, off(engineClipLow, engineClipLowOff), true);
    // Filtering applies only when the normal clips are reused; a car with its own off-throttle
    // clips plays them as they are.
    if (autoCreateEngineOffSounds)
        for (auto* h : {&engineSoundHighOff, &engineSoundMedOff, &engineSoundLowOff})
            Kadrel_CreateAudioSource::NewLowPassFilter(h->get(), 3000);
    if (audioType != AudioType::Off) engineSoundIdle = make("Engine Sound Idle AudioSource", 5, 25, engineClipIdle, true);
    // These three get no clip here, and they are made for each audio type, even Off.
    reversingSound = make("Reverse Sound AudioSource", 1, 10, nullptr, false);
    windSound = make("Wind Sound AudioSource", 1, 10, nullptr, true);
    brakeSound = make("Brake Sound AudioSource", 1, 10, nullptr, true);
}

// Runs inside the physics step right after Engine, so it works with fresh revs but with the
// limiter state of the previous step.
void Kadrel_CarControllerV3::EngineSounds(float dt) {
    if (audioType == AudioType::Off) return;
    EngineSoundMix m = EngineSoundLevels(engineRPM, maxEngineRPM, EffectiveGas(), audioType, maxEngineSoundVolume, engineRunning);
    float target = EnginePitchTarget(engineRPM, minEngineSoundPitch, maxEngineSoundPitch);
    // The high source exists for each type except Off, so its pitch serves as the common memory
    // for smoothing. Without it the target is used directly.
    auto* high = engineSoundHigh.get();
    float present = high ? high->pitch : target;
    // The share reaches 1 at dt 0.02, so smoothing shows only with shorter steps.
    float p = present + Mathf::Clamp01(50 * dt) * (target - present);
    auto set = [p](eng::Handle<eng::AudioSource>& h, float volume) {
        if (auto* s = h.get()) {
            s->volume = volume;
            s->pitch = p;
            // Restarts a source that has stopped, provided it has a clip.
            if (s->clip && !s->isPlaying()) s->Play();
        }
    };
    set(engineSoundHigh, m.high), set(engineSoundHighOff, m.highOff);
    set(engineSoundMed, m.med), set(engineSoundMedOff, m.medOff);
    set(engineSoundLow, m.low), set(engineSoundLowOff, m.lowOff);
    set(engineSoundIdle, m.idle);
}

// Sets wind and brake regardless of audioType, using the speed from the last physics step.
void Kadrel_CarControllerV3::Sounds() {
    auto* s = Kadrel_Settings::Instance();
    if (auto* wind = windSound.get()) {
        wind->volume = WindVolume(speed, s->maxWindSoundVolume);
        // A new random pitch on each call makes the wind flutter slightly.
        wind->pitch = eng::Random::Global().Range(0.9f, 1.0f);
    }
    if (auto* brake = brakeSound.get()) {
        auto *fl = FrontLeftWheelCollider.get(), *fr = FrontRightWheelCollider.get();
        // A missing wheel or collider counts as zero torque, and a missing front left one also as
        // zero revs, which silences the brake.
        float flT = fl && fl->wheelCollider ? fl->wheelCollider->brakeTorque : 0;
        float frT = fr && fr->wheelCollider ? fr->wheelCollider->brakeTorque : 0;
        float rpm = fl && fl->wheelCollider ? fl->wheelCollider->rpm() : 0;
        brake->volume = BrakeVolume(direction, flT, frT, brakeTorque, rpm, s->maxBrakeSoundVolume);
    }
}
