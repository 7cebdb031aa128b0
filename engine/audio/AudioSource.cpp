/*
 * Plays clips on game objects and keeps a playback clock of its own, so state reads the same with
 * or without a device. Enabling a source adds it to the shared AudioSystem, which calls Advance on
 * the listed sources at the end of each frame and then places the device listener. Play, Stop,
 * Pause and SetTime change the clock and the device source together. One-shots run beside the main
 * clip, each with its own device source and countdown. The filter components only hold settings,
 * which SyncDevice reads from the same object.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace eng {

namespace {
// Advances every source with real time once per frame and moves the device listener.
class AudioSystem : public EngineSystem {
public:
    std::vector<Handle<AudioSource>> sources;
    std::vector<Handle<AudioListener>> listeners;
    bool registered = false;
    float volume = 1;
    bool paused = false;

    void OnEndOfFrame() override {
        // Unscaled time keeps sound independent of the game's time scale. While paused dt is 0,
        // and Advance returns at once.
        float dt = paused ? 0.0f : Time::unscaledDeltaTime();
        // Disabled sources stay in the list; an entry leaves only when its handle no longer
        // resolves.
        std::erase_if(sources, [](const Handle<AudioSource>& h) { return !h.get(); });
        // Iterating over a copy keeps the loop valid if the list changes while sources advance.
        auto list = sources;
        for (auto& h : list)
            if (AudioSource* s = h.get()) s->Advance(dt);
        if (AudioListener* l = AudioListener::active())
            AudioDevice::SetListener(l->transform()->position(), l->transform()->rotation(), volume);
    }
    void Ensure() {
        if (registered) return;
        registered = true;
        Runtime::AddSystem(this);
    }
};
AudioSystem& Sys() {
    static AudioSystem s;
    static bool reg = StaticReset::Register([] {
        s.sources.clear();
        s.listeners.clear();
        // Lets the next source that is enabled register the system again.
        s.registered = false;
        s.volume = 1;
        s.paused = false;
    });
    (void)reg;
    return s;
}
}  // namespace

bool FieldCodec<std::shared_ptr<AudioClip>>::Load(std::shared_ptr<AudioClip>& c, const Json& j, LoadContext& ctx) {
    // Null is what Save writes for no clip or a clip without a path, so it clears the field and
    // counts as success.
    if (j.is_null()) {
        c.reset();
        return true;
    }
    if (!j.is_string()) {
        ctx.Error("expected a clip path");
        return false;
    }
    // A clip is a resource like any other: named under the content root and kept inside it.
    c = AudioClip::Load(j.get<std::string>());
    return true;  // a missing or refused clip is logged by the loader; the source stays silent
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("dopplerLevel", &AudioSource::dopplerLevel)
        .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup);
    t.Method("Play", &AudioSource::Play).Method("Stop", &AudioSource::Stop).Method("Pause", &AudioSource::Pause);
    t.Method("UnPause", &AudioSource::UnPause);
}
ENG_COMPONENT(AudioSource, eng::Behaviour);

void AudioSource::LogOnce(const std::string& line) {
    if (std::find(logged_.begin(), logged_.end(), line) != logged_.end()) return;
    logged_.push_back(line);
    Log::Warning(line, gameObject());
}

void AudioSource::OnEnable() {
    auto& s = Sys();
    s.Ensure();
    Handle<AudioSource> h(this);
    // OnDisable does not take the source off the list, so enabling it again would add a second
    // entry and run its clock at double speed.
    if (std::find(s.sources.begin(), s.sources.end(), h) == s.sources.end()) s.sources.push_back(h);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // One-shots end for good here, while the main device source is kept for the next enable and
    // freed in OnDestroy.
    for (auto& o : oneShots_) AudioDevice::DeleteSource(o.source);
    oneShots_.clear();
}

void AudioSource::OnDestroy() {
    AudioDevice::DeleteSource(source_);
    source_ = 0;
}

AudioMixerGroup* AudioSource::mixerGroup() const {
    // Looked up by name on each call, so a group created later is picked up; an unknown name acts
    // like no group.
    return outputAudioMixerGroup.empty() ? nullptr : AudioMixer::FindGroup(outputAudioMixerGroup);
}

float AudioSource::effectiveGain() const {
    if (mute) return 0;
    float g = Mathf::Clamp01(volume);
    if (auto* grp = mixerGroup()) g *= grp->gain();
    // Volume 0.5 through a group at -20 dB (gain 0.1) with master volume 0.5 gives 0.025.
    return g * Sys().volume;
}

void AudioSource::SyncDevice() {
    if (!AudioDevice::Active()) return;
    // Created on first use; if the device had none to give, the id stays 0 and the next sync asks
    // again.
    if (!source_) source_ = AudioDevice::NewSource();
    SourceParams p;
    // The master volume is left out because SetListener applies it as listener gain; including it
    // would count it twice.
    p.gain = mute ? 0 : Mathf::Clamp01(volume) * (mixerGroup() ? mixerGroup()->gain() : 1.0f);
    p.pitch = pitch;
    p.loop = loop;
    // The blend is a switch on the device: 0.5 is still flat, anything above is fully positional.
    p.positional = spatialBlend > 0.5f;
    p.position = transform()->position();
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.doppler = dopplerLevel;
    // A missing or disabled filter leaves the cut-off at 0, which Apply takes as no filter.
    if (auto* lp = GetComponent<AudioLowPassFilter>(); lp && lp->enabled()) p.lowPassCutoff = lp->cutoffFrequency;
    if (auto* hp = GetComponent<AudioHighPassFilter>(); hp && hp->enabled()) p.highPassCutoff = hp->cutoffFrequency;
    AudioDevice::Apply(source_, p);
}

void AudioSource::Play() {
    if (!clip) {
        LogOnce("AudioSource on " + gameObject()->name() + ": Play without a clip");
        return;
    }
    // Only a warning: the clip still plays, without any group gain.
    if (!outputAudioMixerGroup.empty() && !mixerGroup())
        LogOnce("AudioSource on " + gameObject()->name() + ": unknown mixer group \"" + outputAudioMixerGroup + "\"");
    playing_ = true;
    paused_ = false;
    time_ = 0;
    // The sync must precede the device play, since it creates the source and sets its parameters.
    SyncDevice();
    AudioDevice::Play(source_, *clip, 0);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    AudioDevice::Stop(source_);
}

void AudioSource::Pause() {
    // Without this check an idle source would become paused, and a one-shot started later would
    // never count down.
    if (!playing_ && oneShots_.empty()) return;
    paused_ = true;
    AudioDevice::Pause(source_);
    for (auto& o : oneShots_) AudioDevice::Pause(o.source);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Resuming is a plain play on the device, so a main clip that had ended would start over
    // without this check.
    if (playing_) AudioDevice::Resume(source_);
    for (auto& o : oneShots_) AudioDevice::Resume(o.source);
}

void AudioSource::SetTime(float t) {
    if (!clip) return;
    time_ = Mathf::Clamp(t, 0.0f, clip->length());
    // The device cannot follow time_ by itself, so a running clip is restarted at the new offset.
    if (playing_ && !paused_) AudioDevice::Play(source_, *clip, time_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) {
        LogOnce("AudioSource on " + gameObject()->name() + ": PlayOneShot without a clip");
        return;
    }
    // A 2 second clip at pitch 2 lasts 1 second; the 0.01 floor avoids dividing by zero. Pitch,
    // volume and position are taken now, and later changes to the source do not reach this
    // one-shot.
    OneShot o{c, c->length() / std::max(0.01f, std::fabs(pitch)), volumeScale, 0};
    if (AudioDevice::Active()) {
        o.source = AudioDevice::NewSource();
        SourceParams p;
        p.gain = effectiveGain() / Sys().volume * volumeScale;
        p.pitch = pitch;
        p.positional = spatialBlend > 0.5f;
        p.position = transform()->position();
        p.minDistance = minDistance;
        p.maxDistance = maxDistance;
        AudioDevice::Apply(o.source, p);
        AudioDevice::Play(o.source, *c, 0);
    }
    oneShots_.push_back(o);
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float volume) {
    if (!c) {
        Log::Warning("AudioSource.PlayClipAtPoint without a clip");
        return;
    }
    auto* go = GameObject::Create("One shot audio");
    go->transform()->SetPosition(position);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = c;
    s->volume = volume;
    s->spatialBlend = 1;
    // Started by hand because the clip is assigned only after the component has been added.
    s->Play();
    // The pitch is still its default of 1, so the clip's length is also its playing time.
    Destroy(go, c->length());
}

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::Advance(float dt) {
    if (paused_ || dt <= 0) return;
    if (playing_ && clip) {
        // Carries field changes and movement to the device each frame, but only while the main
        // clip plays.
        if (AudioDevice::Active()) SyncDevice();
        float len = clip->length();
        // This clock, not the device, decides when a clip ends: 0.5 seconds at pitch 2 moves it by
        // 1 second.
        time_ += dt * std::fabs(pitch);
        if (time_ >= len) {
            // A 2 second loop that reaches 2.3 continues at 0.3. An empty clip must not get here,
            // as fmod by zero gives NaN, so it ends even when looping.
            if (loop && len > 0) time_ = std::fmod(time_, len);
            else {
                playing_ = false;
                time_ = 0;
            }
        }
    }
    for (auto& o : oneShots_) o.remaining -= dt;
    std::erase_if(oneShots_, [](const OneShot& o) {
        if (o.remaining > 0) return false;
        // The device source has to be released before the entry goes, since the entry holds the
        // only copy of its id.
        AudioDevice::DeleteSource(o.source);
        return true;
    });
}

ENG_COMPONENT(AudioListener, eng::Behaviour);

float AudioListener::volume() { return Sys().volume; }
// NaN would pass through into every gain, so it becomes full volume instead.
void AudioListener::SetVolume(float v) { Sys().volume = std::isnan(v) ? 1.0f : Mathf::Clamp01(v); }
bool AudioListener::pause() { return Sys().paused; }
void AudioListener::SetPause(bool p) { Sys().paused = p; }
namespace {
// Enabled listeners in the order they were enabled; asked for every frame, so no scene search.
std::vector<AudioListener*>& Listeners() {
    // Raw pointers, valid because OnDisable removes them; a reset runs no such callbacks, so it
    // clears the list itself.
    static std::vector<AudioListener*> v;
    static bool reset = StaticReset::Register([] { v.clear(); });
    (void)reset;
    return v;
}
}  // namespace

void AudioListener::OnEnable() { Listeners().push_back(this); }
void AudioListener::OnDisable() { std::erase(Listeners(), this); }
// When the first listener is disabled, the one enabled next after it takes over.
AudioListener* AudioListener::active() { return Listeners().empty() ? nullptr : Listeners().front(); }

void AudioLowPassFilter::Describe(TypeBuilder<AudioLowPassFilter>& t) {
    t.Field("cutoffFrequency", &AudioLowPassFilter::cutoffFrequency)
        .Field("lowpassResonanceQ", &AudioLowPassFilter::lowpassResonanceQ);
}
ENG_COMPONENT(AudioLowPassFilter, eng::Behaviour);

void AudioHighPassFilter::Describe(TypeBuilder<AudioHighPassFilter>& t) {
    t.Field("cutoffFrequency", &AudioHighPassFilter::cutoffFrequency)
        .Field("highpassResonanceQ", &AudioHighPassFilter::highpassResonanceQ);
}
ENG_COMPONENT(AudioHighPassFilter, eng::Behaviour);

}  // namespace eng
