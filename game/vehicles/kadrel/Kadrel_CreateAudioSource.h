#pragma once
// The package's audio-source helper: sources under the object's "All Audio Sources" child.
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

class Kadrel_CreateAudioSource {
public:
    /// A new object `name` under `go`'s "All Audio Sources" (made when missing) at `go`'s pose, with a
    /// source: distances, volume, clip and loop as given, doppler 0.5, fully positional unless both
    /// distances are 0; plays at once with `playNow`; destroyed after the clip with `destroyAfterFinished`.
    static eng::AudioSource* NewAudioSource(eng::GameObject* go, const std::string& name, float minDistance, float maxDistance,
                                            float volume, std::shared_ptr<eng::AudioClip> clip, bool loop, bool playNow,
                                            bool destroyAfterFinished);
    /// A low-pass filter at `frequency` on the source's object; nothing for a missing source.
    static void NewLowPassFilter(eng::AudioSource* source, float frequency);
    /// A high-pass filter at `frequency` with resonance `level`; nothing for a missing source.
    static void NewHighPassFilter(eng::AudioSource* source, float frequency, float level);
};
