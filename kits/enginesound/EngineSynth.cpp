/*
 * Turns rpm, speed and pedal state into sound through three looping sources whose clips are
 * computed in memory. EnsureSources creates the sources and, once an audio device is active, fills
 * them and starts playback; Update calls it every frame before writing pitch and volume, so a
 * device that opens late is still picked up. OnDisable stops the sources and clears generated_,
 * which makes the next EnsureSources render again from the current settings.
 */
#include "kits/enginesound/EngineSynth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"

using namespace eng;

ENG_COMPONENT(EngineSynth, eng::Behaviour);

namespace {
// Serves as sample rate and as clip length, so each clip lasts one second. Four cylinders at 3000
// rpm give a 100 Hz base, and even twelve harmonics end at 1200 Hz, far below the 11025 Hz limit.
constexpr int kRate = 22050;

/// Deterministic noise in -1..1.
float Noise(unsigned& s) {
    // Unsigned overflow wraps by definition and is part of the generator. Bits 8 to 23 are used
    // because the lowest bits of such a sequence repeat quickly; 0 maps to -1 and 65535 to 1.
    s = s * 1664525u + 1013904223u;
    return static_cast<float>((s >> 8) & 0xFFFF) / 32767.5f - 1.0f;
}
}  // namespace

void EngineSynth::Describe(TypeBuilder<EngineSynth>& t) {
    t.Field("maxRPMLimit", &EngineSynth::maxRPMLimit)
        .Field("carMaxSpeed", &EngineSynth::carMaxSpeed)
        .Field("carCurrentSpeed", &EngineSynth::carCurrentSpeed)
        .Field("engineCurrentRPM", &EngineSynth::engineCurrentRPM)
        .Field("isShifting", &EngineSynth::isShifting)
        .Field("gasPedalPressing", &EngineSynth::gasPedalPressing)
        .Field("isReversing", &EngineSynth::isReversing)
        .Field("cylinders", &EngineSynth::cylinders)
        .Field("idleRPM", &EngineSynth::idleRPM)
        .Field("referenceRPM", &EngineSynth::referenceRPM)
        .Field("brightness", &EngineSynth::brightness)
        .Field("roughness", &EngineSynth::roughness)
        .Field("masterVolume", &EngineSynth::masterVolume)
        .Field("offThrottleVolume", &EngineSynth::offThrottleVolume)
        .Field("shiftDip", &EngineSynth::shiftDip);
}

std::vector<float> EngineSynth::RenderTone(int cyl, float refRPM, float bright0, float rough, float bright, int rate,
                                           unsigned seed) {
    cyl = std::max(cyl, 1);
    // Firing frequency of a four-stroke: rpm / 60 revolutions, a pulse per cylinder every two.
    int cycles = std::max(1, static_cast<int>(std::lround(refRPM / 60.0f * cyl / 2.0f)));
    float b = Mathf::Clamp01(bright0 * 0.5f + bright * 0.5f);
    // At brightness 0.5 the low tone gets b = 0.25 and 5 harmonics, the high tone b = 0.75 and 9.
    // The same b flattens the falloff of the upper harmonics: exponent 1.35 against 0.85.
    int harmonics = 3 + static_cast<int>(b * 9);
    std::vector<float> out(rate);
    // Per-cycle amplitude jitter makes the combustion uneven, as a real engine is.
    std::vector<float> jitter(cycles);
    for (auto& j : jitter) j = 1.0f + rough * 0.5f * Noise(seed);
    const float twoPi = 2.0f * Mathf::PI;
    float peak = 0;
    for (int i = 0; i < rate; ++i) {
        float phase = static_cast<float>(i) * cycles / rate;  // cycles elapsed
        // The cap keeps the index inside jitter should float rounding lift the last phase up to
        // cycles.
        int cycle = std::min(static_cast<int>(phase), cycles - 1);
        float frac = phase - std::floor(phase);
        float s = 0;
        for (int h = 1; h <= harmonics; ++h) {
            float amp = std::pow(1.0f / h, 1.6f - b);
            s += amp * std::sin(twoPi * h * phase);
        }
        // The exhaust pop: a sharp decaying pulse at the start of each firing cycle.
        s += (0.6f + b) * std::exp(-frac * 14.0f) * std::sin(twoPi * 3 * frac);
        // Harmonics and pop both cross zero at a cycle boundary, so changing to the next cycle's
        // jitter there makes no step.
        s *= jitter[cycle];
        s += rough * 0.15f * Noise(seed);
        out[i] = s;
        peak = std::max(peak, std::fabs(s));
    }
    if (peak > 0)
        for (auto& v : out) v = v / peak * 0.9f;
    return out;
}

void EngineSynth::EnsureSources() {
    auto make = [&](Handle<AudioSource>& h) {
        if (h.get()) return;
        auto* s = gameObject()->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->volume = 0;
        h = Handle<AudioSource>(s);
    };
    make(lowSource_);
    make(highSource_);
    make(reverseSource_);
    // Without a device the sources still exist but stay empty, and the next call tries again.
    if (generated_ || !AudioDevice::Active()) return;
    generated_ = true;
    unsigned seed = 1234u + static_cast<unsigned>(cylinders) * 77u;
    auto low = AudioClip::Create("EngineLow", RenderTone(cylinders, referenceRPM, brightness, roughness, 0, kRate, seed), 1, kRate);
    auto high = AudioClip::Create("EngineHigh", RenderTone(cylinders, referenceRPM, brightness, roughness, 1, kRate, seed + 1), 1, kRate);
    // The reverse whine: a plain gear tone.
    std::vector<float> whine(kRate);
    // 600 whole periods fit the one-second clip, so its end meets its start without a click.
    for (int i = 0; i < kRate; ++i) whine[i] = 0.5f * std::sin(2.0f * Mathf::PI * 600.0f * i / kRate);
    auto rev = AudioClip::Create("EngineReverse", std::move(whine), 1, kRate);
    lowSource_->clip = low;
    highSource_->clip = high;
    reverseSource_->clip = rev;
    for (auto* s : {lowSource_.get(), highSource_.get(), reverseSource_.get()}) s->Play();
}

void EngineSynth::Start() { EnsureSources(); }

void EngineSynth::Update() {
    EnsureSources();
    float rpm = std::max(engineCurrentRPM, 0.0f);
    // At a reference of 3000, 1500 rpm plays at pitch 0.5; below 600 and above 9000 rpm the pitch
    // no longer follows.
    pitch_ = Mathf::Clamp(rpm / std::max(referenceRPM, 1.0f), 0.2f, 3.0f);
    float span = std::max(maxRPMLimit - idleRPM, 1.0f);
    float x = Mathf::Clamp01((rpm - idleRPM) / span);
    float load = gasPedalPressing ? 1.0f : offThrottleVolume;
    float target = masterVolume * load * (isShifting ? shiftDip : 1.0f);
    // Volume changes are eased so that a shift or a throttle blip does not click.
    gain_ = Mathf::MoveTowards(gain_, target, Time::deltaTime() * 6.0f);
    // The two shares add up to gain_: at the default limits 3950 rpm gives x = 0.5 and equal
    // volumes.
    low_ = gain_ * (1 - x);
    high_ = gain_ * x;
    float speedShare = carMaxSpeed > 0 ? Mathf::Clamp01(std::fabs(carCurrentSpeed) / carMaxSpeed) : 0;
    reverse_ = isReversing ? masterVolume * 0.3f : 0;
    if (auto* s = lowSource_.get()) { s->pitch = pitch_; s->volume = low_; }
    if (auto* s = highSource_.get()) { s->pitch = pitch_; s->volume = high_; }
    if (auto* s = reverseSource_.get()) { s->pitch = 0.8f + speedShare * 4.0f; s->volume = reverse_; }
}

void EngineSynth::OnDisable() {
    for (auto* s : {lowSource_.get(), highSource_.get(), reverseSource_.get()})
        if (s) s->Stop();
    generated_ = false;
}
