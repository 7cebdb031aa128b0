#pragma once
// The OpenAL device behind the sources, or nothing (the null backend). Internal to engine/audio.
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {

class AudioClip;

struct SourceParams {
    float gain = 1, pitch = 1;
    bool loop = false;
    bool positional = false;
    Vector3 position{0, 0, 0};
    float minDistance = 1, maxDistance = 500, doppler = 1;
    /// Cut-offs in Hz from the filter components; 0 for none.
    float lowPassCutoff = 0, highPassCutoff = 0;
};

class AudioDevice {
public:
    /// Opens the device on first use; false means the null backend.
    static bool Active();
    static unsigned NewSource();
    static void DeleteSource(unsigned s);
    static void Apply(unsigned s, const SourceParams& p);
    /// True when the device filters (OpenAL EFX); otherwise filters are state only.
    static bool Filters();
    static void Play(unsigned s, AudioClip& clip, float offsetSeconds);
    static void Stop(unsigned s);
    static void Pause(unsigned s);
    static void Resume(unsigned s);
    static void SetListener(const Vector3& position, const Quaternion& rotation, float gain);
};

}  // namespace eng
