#pragma once
// Sources, the listener and filters. With an OpenAL device the sound is heard; headless (no
// device, or MOTOCITY_AUDIO=null) the same playback state advances with real time so isPlaying
// and time read the same.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

namespace eng {

class AudioMixerGroup;

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0;   ///< 0 flat 2D, 1 fully positional
    float minDistance = 1;
    float maxDistance = 500;
    float dopplerLevel = 1;
    std::string outputAudioMixerGroup;  ///< group name, empty for none

    static void Describe(TypeBuilder<AudioSource>& t);
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Plays a clip over whatever plays, at volume * volumeScale; it cannot be stopped alone.
    void PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1);
    /// A temporary object "One shot audio" at the point, destroyed when the clip ends.
    static void PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float volume = 1);

    /// The clip or a one-shot is playing (not while paused).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// One-shots still sounding on this source.
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }
    /// Seconds into the clip.
    float time() const { return time_; }
    void SetTime(float t);
    AudioMixerGroup* mixerGroup() const;
    /// Volume after mute, mixer group and listener.
    float effectiveGain() const;

    /// Advances playback by dt real seconds (the audio system calls this each frame).
    void Advance(float dt);

private:
    void SyncDevice();
    void LogOnce(const std::string& line);
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float remaining;
        float volumeScale;
        unsigned source;
    };
    std::vector<OneShot> oneShots_;
    unsigned source_ = 0;
    std::vector<std::string> logged_;
};

class AudioListener : public Behaviour {
public:
    static void Describe(TypeBuilder<AudioListener>& t) {}
    /// Master volume, 0..1.
    static float volume();
    static void SetVolume(float v);
    /// Pauses every source's playback while set.
    static bool pause();
    static void SetPause(bool p);
    /// The first enabled listener (the one that hears), or null.
    static AudioListener* active();
    void OnEnable() override;
    void OnDisable() override;
};

/// Cut-off filters on the source of the same object: OpenAL EFX filters when the device has
/// them, state only otherwise (and headless).
class AudioLowPassFilter : public Behaviour {
public:
    float cutoffFrequency = 5000;
    float lowpassResonanceQ = 1;
    static void Describe(TypeBuilder<AudioLowPassFilter>& t);
};

class AudioHighPassFilter : public Behaviour {
public:
    float cutoffFrequency = 5000;
    float highpassResonanceQ = 1;
    static void Describe(TypeBuilder<AudioHighPassFilter>& t);
};

/// A clip field is written as its file path (generated clips are not saved).
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static std::string Kind() { return "AudioClip"; }
    static Json Save(const std::shared_ptr<AudioClip>& c, SaveContext&) { return c && !c->path().empty() ? Json(c->path()) : Json(); }
    static bool Load(std::shared_ptr<AudioClip>& c, const Json& j, LoadContext& ctx);
};

}  // namespace eng
