#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
struct Device {
    bool tried = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::set<unsigned> sources;
};
Device& D() {
    static Device d;
    // Sources belong to components that a reset drops without callbacks.
    static bool reg = StaticReset::Register([] {
        if (d.context) {
            for (unsigned s : d.sources) {
                ALuint id = s;
                alSourceStop(id);
                alDeleteSources(1, &id);
            }
        }
        d.sources.clear();
    });
    (void)reg;
    return d;
}
}  // namespace

bool AudioDevice::Active() {
    Device& d = D();
    if (d.tried) return d.context != nullptr;
    d.tried = true;
    const char* mode = std::getenv("MOTOCITY_AUDIO");
    if (mode && std::strcmp(mode, "null") == 0) {
        Log::Info("Audio: null backend (MOTOCITY_AUDIO=null)");
        return false;
    }
    d.device = alcOpenDevice(nullptr);
    if (!d.device) {
        Log::Info("Audio: no output device, using the null backend");
        return false;
    }
    d.context = alcCreateContext(d.device, nullptr);
    if (!d.context || !alcMakeContextCurrent(d.context)) {
        Log::Warning("Audio: could not create an OpenAL context, using the null backend");
        if (d.context) alcDestroyContext(d.context);
        alcCloseDevice(d.device);
        d.context = nullptr;
        d.device = nullptr;
        return false;
    }
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    return true;
}

unsigned AudioDevice::NewSource() {
    if (!Active()) return 0;
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    D().sources.insert(id);
    return id;
}

void AudioDevice::DeleteSource(unsigned s) {
    if (!s || !Active() || !D().sources.erase(s)) return;
    ALuint id = s;
    alSourceStop(id);
    alDeleteSources(1, &id);
}

void AudioDevice::Apply(unsigned s, const SourceParams& p) {
    if (!s || !Active()) return;
    alSourcef(s, AL_GAIN, p.gain);
    alSourcef(s, AL_PITCH, p.pitch > 0.01f ? p.pitch : 0.01f);
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s, AL_SOURCE_RELATIVE, p.positional ? AL_FALSE : AL_TRUE);
    Vector3 pos = p.positional ? p.position : Vector3(0, 0, 0);
    alSource3f(s, AL_POSITION, pos.x, pos.y, -pos.z);
    alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
    alSourcef(s, AL_ROLLOFF_FACTOR, p.positional ? 1.0f : 0.0f);
}

void AudioDevice::Play(unsigned s, AudioClip& clip, float offsetSeconds) {
    if (!s || !Active() || clip.samples() == 0 || clip.channels() < 1 || clip.channels() > 2) return;
    if (!clip.deviceBuffer || clip.deviceBufferStale) {
        if (!clip.deviceBuffer) {
            ALuint b = 0;
            alGenBuffers(1, &b);
            clip.deviceBuffer = b;
        }
        std::vector<int16_t> pcm(clip.data().size());
        for (size_t i = 0; i < pcm.size(); ++i) {
            float v = clip.data()[i];
            v = v < -1 ? -1 : (v > 1 ? 1 : v);
            pcm[i] = static_cast<int16_t>(v * 32767.0f);
        }
        alSourcei(s, AL_BUFFER, 0);
        alBufferData(clip.deviceBuffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        clip.deviceBufferStale = false;
    }
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(clip.deviceBuffer));
    alSourcef(s, AL_SEC_OFFSET, offsetSeconds);
    alSourcePlay(s);
}

void AudioDevice::Stop(unsigned s) {
    if (s && Active()) alSourceStop(s);
}
void AudioDevice::Pause(unsigned s) {
    if (s && Active()) alSourcePause(s);
}
void AudioDevice::Resume(unsigned s) {
    if (s && Active()) alSourcePlay(s);
}

void AudioDevice::SetListener(const Vector3& p, const Quaternion& r, float gain) {
    if (!Active()) return;
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    // OpenAL is right-handed: flip z of our left-handed vectors.
    Vector3 f = r * Vector3::forward, u = r * Vector3::up;
    float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
    alListenerf(AL_GAIN, gain);
}

}  // namespace eng
