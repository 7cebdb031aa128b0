/*
 * Wraps the OpenAL device, its context and its sources behind static calls that do nothing audible
 * when no device could be opened. The calls share the state in D() and go through Active(), which
 * opens the device on first use. A caller takes a source id from NewSource, pushes gain, position
 * and cut-offs with Apply, then starts it with Play. Id 0 stands for no source and is ignored
 * throughout. Samples are uploaded when a clip is first played and the buffer stays with the clip,
 * so later plays reuse it.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <map>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
// The sources set holds the ids NewSource gave out that are not yet deleted. A source has at most
// one entry in filters, made when it first needs a cut-off.
struct Device {
    bool tried = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::set<unsigned> sources;
    std::map<unsigned, ALuint> filters;  // per source
    LPALGENFILTERS genFilters = nullptr;
    LPALDELETEFILTERS deleteFilters = nullptr;
    LPALFILTERI filteri = nullptr;
    LPALFILTERF filterf = nullptr;
};
Device& D() {
    static Device d;
    // Sources belong to components that a reset drops without callbacks.
    static bool reg = StaticReset::Register([] {
        // The reset leaves the device, the context and the tried flag alone, so the device stays
        // open and is not probed again.
        if (d.context) {
            for (unsigned s : d.sources) {
                ALuint id = s;
                alSourceStop(id);
                alDeleteSources(1, &id);
            }
        }
        d.sources.clear();
        if (d.deleteFilters)
            for (auto& [src, f] : d.filters) d.deleteFilters(1, &f);
        d.filters.clear();
    });
    (void)reg;
    return d;
}
}  // namespace

bool AudioDevice::Active() {
    Device& d = D();
    if (d.tried) return d.context != nullptr;
    // Set before the attempt, so a failure is final: later calls return false without trying
    // again.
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
    if (alcIsExtensionPresent(d.device, "ALC_EXT_EFX")) {
        d.genFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        d.deleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        d.filteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        d.filterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        // Apply and Filters() test genFilters alone, so clearing it when one entry point is absent
        // switches the whole filter path off.
        if (!d.genFilters || !d.deleteFilters || !d.filteri || !d.filterf) d.genFilters = nullptr;
    }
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

bool AudioDevice::Filters() { return Active() && D().genFilters; }

void AudioDevice::DeleteSource(unsigned s) {
    // An id missing from the set was already deleted, perhaps by a reset while a component still
    // held it, so the call ends here.
    if (!s || !Active() || !D().sources.erase(s)) return;
    if (auto it = D().filters.find(s); it != D().filters.end()) {
        alSourcei(s, AL_DIRECT_FILTER, AL_FILTER_NULL);
        D().deleteFilters(1, &it->second);
        D().filters.erase(it);
    }
    ALuint id = s;
    alSourceStop(id);
    alDeleteSources(1, &id);
}

void AudioDevice::Apply(unsigned s, const SourceParams& p) {
    if (!s || !Active()) return;
    alSourcef(s, AL_GAIN, p.gain);
    // OpenAL wants a positive pitch; zero, negative and NaN values all fail the comparison and
    // become 0.01.
    alSourcef(s, AL_PITCH, p.pitch > 0.01f ? p.pitch : 0.01f);
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s, AL_SOURCE_RELATIVE, p.positional ? AL_FALSE : AL_TRUE);
    // A flat source sits at the origin relative to the listener with no rolloff, so moving the
    // listener does not change it.
    Vector3 pos = p.positional ? p.position : Vector3(0, 0, 0);
    alSource3f(s, AL_POSITION, pos.x, pos.y, -pos.z);
    alSourcef(s, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(s, AL_MAX_DISTANCE, p.maxDistance);
    alSourcef(s, AL_ROLLOFF_FACTOR, p.positional ? 1.0f : 0.0f);
    alSourcef(s, AL_DOPPLER_FACTOR, p.doppler);
    Device& d = D();
    if (!d.genFilters) return;
    if (p.lowPassCutoff <= 0 && p.highPassCutoff <= 0) {
        alSourcei(s, AL_DIRECT_FILTER, AL_FILTER_NULL);
        return;
    }
    ALuint& f = d.filters[s];
    // The map inserts 0 for a new source, which marks a filter still to be generated; later calls
    // reuse the object.
    if (!f) d.genFilters(1, &f);
    // EFX filters are shelves: the cut-off maps to the gain of the band it removes.
    constexpr float kNyquist = 22050.0f;
    // A low-pass at 5000 Hz gives hf = 5000 / 22050, about 0.23, so highs are cut strongly; a
    // high-pass at 5000 Hz gives lf of about 0.77. A low-pass at or above 22050 Hz stays at 1 and
    // cuts nothing.
    float hf = p.lowPassCutoff > 0 ? std::fmin(1.0f, p.lowPassCutoff / kNyquist) : 1.0f;
    float lf = p.highPassCutoff > 0 ? std::fmax(0.0f, 1.0f - p.highPassCutoff / kNyquist) : 1.0f;
    if (p.lowPassCutoff > 0 && p.highPassCutoff > 0) {
        d.filteri(f, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
        d.filterf(f, AL_BANDPASS_GAINHF, hf);
        d.filterf(f, AL_BANDPASS_GAINLF, lf);
    } else if (p.lowPassCutoff > 0) {
        d.filteri(f, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        d.filterf(f, AL_LOWPASS_GAINHF, hf);
    } else {
        d.filteri(f, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
        d.filterf(f, AL_HIGHPASS_GAINLF, lf);
    }
    // OpenAL copies the filter's settings when it is attached, so it has to be attached again
    // after each change.
    alSourcei(s, AL_DIRECT_FILTER, static_cast<ALint>(f));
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
            // Clamping first keeps loud samples from overflowing 16 bits: 1.5 becomes 1 and is
            // stored as 32767.
            v = v < -1 ? -1 : (v > 1 ? 1 : v);
            pcm[i] = static_cast<int16_t>(v * 32767.0f);
        }
        alSourcei(s, AL_BUFFER, 0);
        alBufferData(clip.deviceBuffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
        clip.deviceBufferStale = false;
    }
    // OpenAL refuses a new buffer on a playing or paused source, so stop comes first. The offset
    // refers to the attached buffer and must follow it.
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
    // OpenAL expects the forward vector first and the up vector second.
    float orient[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orient);
    alListenerf(AL_GAIN, gain);
}

}  // namespace eng
