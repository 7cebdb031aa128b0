#pragma once
// A small engine-sound synthesiser: fed with rpm, speed, throttle, gear shifts and reverse, it
// plays two looping engine tones (a soft low-rpm one and a bright high-rpm one) pitched by rpm,
// cross-faded by rpm and loudened by throttle, plus a reverse whine. The tones are generated as
// PCM once, when an audio device is open; headless nothing is generated and nothing is heard, but
// the pitch and volume values are kept up to date the same way.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class EngineSynth : public eng::Behaviour {
public:
    // Fed each frame.
    float maxRPMLimit = 7000;     ///< rpm at which the high tone takes over fully
    float carMaxSpeed = 250;      ///< km/h
    float carCurrentSpeed = 0;    ///< km/h
    float engineCurrentRPM = 0;
    bool isShifting = false;
    bool gasPedalPressing = false;
    bool isReversing = false;

    // Set-up (the look of the sound): a V-twin chopper and a four-cylinder sport bike differ here.
    int cylinders = 4;            ///< firing pulses per two revolutions
    float idleRPM = 900;
    float referenceRPM = 3000;    ///< rpm the tones are generated at (pitch 1)
    float brightness = 0.5f;      ///< 0..1, share of upper harmonics
    float roughness = 0.2f;       ///< 0..1, cycle-to-cycle irregularity
    float masterVolume = 0.8f;
    float offThrottleVolume = 0.45f;  ///< share of the volume with the throttle closed
    float shiftDip = 0.5f;            ///< share of the volume kept during a gear shift

    static void Describe(eng::TypeBuilder<EngineSynth>& t);
    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// One second (a whole number of firing cycles) of a tone at `referenceRPM`, mono at `rate`.
    /// `bright` 0 gives the low tone, 1 the high one.
    static std::vector<float> RenderTone(int cylinders, float referenceRPM, float brightness, float roughness,
                                         float bright, int rate, unsigned seed);

    /// Current pitch and volumes (0..1) the sources are given; readable headless.
    float pitch() const { return pitch_; }
    float lowVolume() const { return low_; }
    float highVolume() const { return high_; }
    float reverseVolume() const { return reverse_; }

private:
    void EnsureSources();
    eng::Handle<eng::AudioSource> lowSource_, highSource_, reverseSource_;
    bool generated_ = false;
    float pitch_ = 1, low_ = 0, high_ = 0, reverse_ = 0, gain_ = 0;
};
