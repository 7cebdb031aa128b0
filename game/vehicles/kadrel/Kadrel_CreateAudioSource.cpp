/*
 * Builds audio sources as separate child objects, so that one vehicle can carry many, and adds
 * filters to them afterwards. NewAudioSource finds or makes the shared holder, then configures the
 * new source while its object is inactive. The filter helpers take the pointer it returns,
 * including the null it gives for a missing object.
 */
#include "game/vehicles/kadrel/Kadrel_CreateAudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"

eng::AudioSource* Kadrel_CreateAudioSource::NewAudioSource(eng::GameObject* go, const std::string& name, float minDistance,
                                                          float maxDistance, float volume, std::shared_ptr<eng::AudioClip> clip,
                                                          bool loop, bool playNow, bool destroyAfterFinished) {
    if (!go) return nullptr;
    eng::Transform* holder = go->transform()->Find("All Audio Sources");
    if (!holder) {
        auto* h = eng::GameObject::Create("All Audio Sources", go->scene());
        h->transform()->SetParent(go->transform(), false);
        holder = h->transform();
    }
    auto* o = eng::GameObject::Create(name, go->scene());
    o->SetActive(false);  // set up before it wakes, so that it plays only as asked
    o->transform()->SetParent(holder, false);
    // The world pose is set after parenting, so an offset of the holder does not shift the sound.
    o->transform()->SetPosition(go->transform()->position());
    o->transform()->SetRotation(go->transform()->rotation());
    auto* s = o->AddComponent<eng::AudioSource>();
    s->minDistance = minDistance;
    s->maxDistance = maxDistance;
    s->volume = volume;
    s->clip = clip;
    s->loop = loop;
    s->dopplerLevel = 0.5f;
    // Both distances at 0 mean a flat, unpositioned sound; 10 and 25, or 0 and 25, give a fully
    // positional one.
    s->spatialBlend = minDistance == 0 && maxDistance == 0 ? 0.0f : 1.0f;
    // A source without a clip has nothing to play yet; the car gives it one later or leaves it silent.
    s->playOnAwake = playNow && clip != nullptr;
    o->SetActive(true);
    // Without a clip the delay is 0, so a caller that asks for destruction must not keep the
    // returned pointer.
    if (destroyAfterFinished) eng::Destroy(o, clip ? clip->length() : 0.0f);
    return s;
}

void Kadrel_CreateAudioSource::NewLowPassFilter(eng::AudioSource* source, float frequency) {
    if (!source) return;
    source->gameObject()->AddComponent<eng::AudioLowPassFilter>()->cutoffFrequency = frequency;
}

void Kadrel_CreateAudioSource::NewHighPassFilter(eng::AudioSource* source, float frequency, float level) {
    if (!source) return;
    auto* f = source->gameObject()->AddComponent<eng::AudioHighPassFilter>();
    f->cutoffFrequency = frequency;
    f->highpassResonanceQ = level;
}
