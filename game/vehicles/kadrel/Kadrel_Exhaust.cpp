/*
 * Drives the flame particles, a sound and a lens flare from the player bike's throttle and engine
 * speed. Start looks up the bike, the flare and the sound source once, and Update then runs Flame
 * and, where there is a flare, Flare. flameTime links the frames: throttle resets it, burning adds
 * to it, and past half a second the flame goes out.
 */
#include "game/vehicles/kadrel/Kadrel_Exhaust.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Random.h"
#include "engine/render/Camera.h"
#include "game/bike/BikeControl.h"
#include "game/vehicles/kadrel/Kadrel_CreateAudioSource.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

ENG_COMPONENT(Kadrel_Exhaust, eng::Behaviour);

void Kadrel_Exhaust::Describe(eng::TypeBuilder<Kadrel_Exhaust>& t) {
    using E = Kadrel_Exhaust;
    t.Field("flame", &E::flame)
        .Field("flareBrightness", &E::flareBrightness)
        .Field("finalFlareBrightness", &E::finalFlareBrightness)
        .Field("flameTime", &E::flameTime)
        .Field("flameColor", &E::flameColor)
        .Field("boostFlameColor", &E::boostFlameColor)
        .Field("previewFlames", &E::previewFlames);
}

void Kadrel_Exhaust::Start() {
    KadrelSettingsInstance = Kadrel_Settings::Instance();
    // 1. No particle effects: no exhaust at all.
    if (KadrelSettingsInstance->dontUseAnyParticleEffects) {
        eng::Destroy(gameObject());
        // The object is already marked for destruction, so no sound source is made for it.
        return;
    }
    // 2. The player bike.
    if (auto* bike = eng::GameObject::Find("Player(Clone)")) bikeController = bike->GetComponent<BikeControl>();
    // 3. Sound and flare.
    if (flame) {
        const auto& clips = KadrelSettingsInstance->exhaustFlameClips;
        flameSource = Kadrel_CreateAudioSource::NewAudioSource(gameObject(), "Exhaust Flame AudioSource", 10, 25, 1,
                                                              clips.empty() ? nullptr : clips.front(), false, false, false);
        lensFlare = GetComponentInChildren<eng::LensFlare>();
    }
}

void Kadrel_Exhaust::Update() {
    Flame(eng::Time::deltaTime());
    if (lensFlare) Flare();
}

void Kadrel_Exhaust::Flame(float dt) {
    auto* f = flame.get();
    auto* bike = bikeController.get();
    if (!f || !bike) return;
    auto* src = flameSource.get();
    auto* flare = lensFlare.get();
    // Held throttle resets the time every frame, so the flame lasts as long as the revs do. After
    // release it runs on for about 0.5 s, some 25 frames at 0.02 s, and stays out until the
    // throttle is pressed again.
    if (bike->accelFwd >= 0.25f) flameTime = 0;
    if (bike->motorRPM >= 4000 && flameTime <= 0.5f) {
        flameTime += dt;
        f->emissionEnabled = true;
        f->startColor = bike->accelFwd >= 1.5f ? boostFlameColor : flameColor;
        // A new clip is picked only once the last has ended, so sounds are not cut off by each
        // frame of flame. Indexing relies on Range leaving out its upper bound.
        if (src && !src->isPlaying()) {
            const auto& clips = KadrelSettingsInstance->exhaustFlameClips;
            if (!clips.empty()) src->clip = clips[eng::Random::Global().Range(0, static_cast<int>(clips.size()))];
            src->Play();
        }
        if (flare) flare->brightness = 0.3f;
    } else {
        f->emissionEnabled = false;
        if (src && src->isPlaying()) src->Stop();
        if (flare) flare->brightness = 0;
    }
}

void Kadrel_Exhaust::Flare() {
    // Without the scene manager's main camera the step waits a frame.
    auto* cam = Kadrel_SceneManager::Instance()->activeMainCamera.get();
    if (!cam) return;
    eng::Vector3 to = cam->transform()->position() - transform()->position();
    float d = to.magnitude();
    eng::Vector3 fwd = transform()->forward();
    // The angle is taken only between vectors with a length, as a zero vector has no direction; 0
    // then skips the update below and keeps the previous value.
    float a = d > 0 && fwd.magnitude() > 0 ? eng::Vector3::Angle(fwd, to) : 0;
    // Brightness falls with distance and with the angle off the exhaust's axis: with
    // flareBrightness 1, 4 m and 45 degrees give about 0.25, and 90 degrees gives almost 0.
    if (a != 0 && d > 0) finalFlareBrightness = flareBrightness * (4 / d) * ((100 - 1.11f * a) / 100) * 0.5f;
}
