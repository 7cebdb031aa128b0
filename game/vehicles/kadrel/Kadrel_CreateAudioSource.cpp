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
    o->transform()->SetParent(holder, false);
    o->transform()->SetPosition(go->transform()->position());
    o->transform()->SetRotation(go->transform()->rotation());
    auto* s = o->AddComponent<eng::AudioSource>();
    s->minDistance = minDistance;
    s->maxDistance = maxDistance;
    s->volume = volume;
    s->clip = clip;
    s->loop = loop;
    s->dopplerLevel = 0.5f;
    s->spatialBlend = minDistance == 0 && maxDistance == 0 ? 0.0f : 1.0f;
    if (playNow) {
        s->playOnAwake = true;
        s->Play();
    }
    if (destroyAfterFinished) eng::Destroy(o, clip ? clip->length() : 0.0f);
    return s;
}
