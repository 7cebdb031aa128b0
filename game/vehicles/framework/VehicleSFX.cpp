/*
 * Keeps looping and one-shot audio sources in step with the vehicle's state. `Start` finds the
 * vehicle, subscribes to its collision events and adds one member function to `updates_` for each
 * looping effect whose source is active; `Update` then runs that list every frame. Tyre loops are
 * kept by ground type and scrape loops by clip, both created on first use and then faded by their
 * update. Suspension knocks are checked in `FixedUpdate` and share `OtherEffectsSource` with hits
 * and the car's one-shots. `CarSFX::Start` runs the base `Start` first and appends its own
 * updates, so the base effects are processed before the car's.
 */
#include "game/vehicles/framework/VehicleSFX.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(VehicleSFX, eng::Behaviour);
ENG_COMPONENT(CarSFX, VehicleSFX);

namespace {
// Three clocks are in use, and a stored timestamp must be compared with the clock that wrote it:
// `Now` for hits and scrapes, `SinceLoad` for suspension knocks, `Real` for glass shards and turbo
// blow-off.
float Now() { return static_cast<float>(Time::time()); }
float SinceLoad() { return static_cast<float>(Time::timeSinceLevelLoad()); }
float Real() { return static_cast<float>(Time::unscaledTime()); }
// Changes the source only when its state differs from `on`, so it can be called every frame
// without restarting a loop that is already playing.
void PlayIf(AudioSource* s, bool on) {
    if (!s) return;
    if (on && !s->isPlaying()) s->Play();
    else if (!on && s->isPlaying()) s->Stop();
}
// True for a source that exists on an active object. `Start` uses it to decide which effects to
// register, so a source that is inactive then stays without its update or subscription even if it
// is activated later.
bool Live(AudioSource* s) { return s && s->gameObject()->activeInHierarchy(); }
}  // namespace

// ---------------------------------------------------------------- VehicleSFX

void VehicleSFX::Describe(TypeBuilder<VehicleSFX>& t) {
    using V = VehicleSFX;
    t.Field("LowSuspensionForce", &V::LowSuspensionForce)
        .Field("LowSuspensionClip", &V::LowSuspensionClip)
        .Field("MediumSuspensionForce", &V::MediumSuspensionForce)
        .Field("MediumSuspensionClip", &V::MediumSuspensionClip)
        .Field("HighSuspensionForce", &V::HighSuspensionForce)
        .Field("HighSuspensionClip", &V::HighSuspensionClip)
        .Field("MinTimeBetweenSuspensionSounds", &V::MinTimeBetweenSuspensionSounds)
        .Field("WheelsEffectSourceRef", &V::WheelsEffectSourceRef)
        .Field("GroundSounds", &V::GroundSounds)
        .Field("MinTimeBetweenCollisions", &V::MinTimeBetweenCollisions)
        .Field("DefaultMagnitudeDivider", &V::DefaultMagnitudeDivider)
        .Field("DefaultCollisionClip", &V::DefaultCollisionClip)
        .Field("CollisionEvents", &V::CollisionEvents)
        .Field("FrictionEffectSourceRef", &V::FrictionEffectSourceRef)
        .Field("PlayFrictionTime", &V::PlayFrictionTime)
        .Field("DefaultFrictionClip", &V::DefaultFrictionClip)
        .Field("FrictionEvents", &V::FrictionEvents)
        .Field("EasyShardsClip", &V::EasyShardsClip)
        .Field("MediumShardsClip", &V::MediumShardsClip)
        .Field("HardShardsClip", &V::HardShardsClip)
        .Field("OtherEffectsSource", &V::OtherEffectsSource);
}

void VehicleSFX::Start() {
    started_ = true;
    VehicleController* v = gameObject()->GetComponentInParent<VehicleController>(true);
    if (!v) {
        Log::ErrorF("[{}] VehicleSFX without VehicleController in parent", gameObject()->name());
        // Disabling the component also tells `CarSFX::Start` that the base setup failed, as it
        // checks `enabled()` right after this method returns.
        SetEnabled(false);
        return;
    }
    vehicle_ = Handle<VehicleController>(v);
    // The callbacks capture a handle rather than `this` and resolve it on each call, so an event
    // that arrives when the component is gone ends at the null check.
    Handle<VehicleSFX> self(this);
    if (Live(OtherEffectsSource.get()))
        collisionSub_ = v->CollisionAction.Subscribe([self](VehicleController* veh, const Collision* c) {
            if (VehicleSFX* s = self.get(); s && c && s->isActiveAndEnabled()) s->PlayCollisionSound(veh, *c);
        });
    if (AudioSource* ref = WheelsEffectSourceRef.get(); Live(ref)) {
        ref->volume = 0;
        if (ref->clip) {
            // The ground whose idle clip is already on the reference source takes over that
            // source. Without this entry `UpdateWheels` would add a second source for the same
            // ground.
            for (auto& g : GroundSounds)
                if (g.IdleGroundClip == ref->clip) {
                    // Works on a copy, so the authored list keeps no runtime source, slip or wheel
                    // count.
                    GroundSound e = g;
                    e.Source = WheelsEffectSourceRef;
                    wheelSounds_[e.GroundType] = e;
                    break;
                }
        } else {
            ref->Stop();
        }
        updates_.push_back(&VehicleSFX::UpdateWheels);
    }
    if (AudioSource* ref = FrictionEffectSourceRef.get(); Live(ref)) {
        // Registers the reference source under its own clip, so a scrape that picks this clip
        // reuses it instead of adding another source.
        frictionSounds_[ref->clip.get()] = {FrictionEffectSourceRef, Now()};
        ref->Stop();
        updates_.push_back(&VehicleSFX::UpdateFrictions);
        staySub_ = v->CollisionStayAction.Subscribe([self](VehicleController* veh, const Collision* c) {
            VehicleSFX* s = self.get();
            // Contact below a speed of 1 is ignored, so a vehicle resting against something makes
            // no scraping sound.
            if (!s || !c || !s->isActiveAndEnabled() || !veh || veh->CurrentSpeed < 1) return;
            // Two bodies moving almost together do not scrape: at 20 and 17 in the same direction
            // the difference is 3, which is within the limit of 5. Contact without a rigidbody
            // skips this test.
            if (Rigidbody* other = c->rigidbody; other && veh->RB() &&
                                                 (veh->RB()->velocity() - other->velocity()).magnitude() <= 5)
                return;
            s->PlayFrictionSound(*c, c->relativeVelocity.magnitude());
        });
    }
}

void VehicleSFX::OnDestroy() {
    if (VehicleController* v = vehicle_.get()) {
        v->CollisionAction.Unsubscribe(collisionSub_);
        v->CollisionStayAction.Unsubscribe(staySub_);
    }
    // The sources are separate components, some of them added at run time, so their loops are
    // stopped here explicitly.
    for (auto& [t, g] : wheelSounds_)
        if (AudioSource* s = g.Source.get()) s->Stop();
    for (auto& [c, f] : frictionSounds_)
        if (AudioSource* s = f.Source.get()) s->Stop();
}

void VehicleSFX::Update() {
    // Runs in registration order: tyres, scraping, then whatever the car added.
    for (auto fn : updates_) (this->*fn)();
}

// Null until a wheel has touched this ground, apart from the entry `Start` may have seeded.
// Entries are not erased and map nodes do not move, so the pointer stays usable for the
// component's lifetime.
const VehicleSFX::GroundSound* VehicleSFX::WheelSound(::GroundType t) const {
    auto it = wheelSounds_.find(t);
    return it == wheelSounds_.end() ? nullptr : &it->second;
}

// Runs in two passes: the wheels first add their count and slip to the entry of the ground they
// stand on, then every entry is faded towards its target and its counters are cleared for the next
// frame.
void VehicleSFX::UpdateWheels() {
    VehicleController* v = vehicle_.get();
    AudioSource* ref = WheelsEffectSourceRef.get();
    if (!v || !ref) return;
    // 1. every living wheel counts on its ground
    for (auto& h : v->Wheels) {
        Wheel* w = h.get();
        // Dead wheels add nothing, so a ground touched only by them fades out. A wheel with no
        // ground config counts as `Default`.
        if (!w || w->IsDead()) continue;
        ::GroundType type = w->CurrentGroundConfig() ? w->CurrentGroundConfig()->GroundType : ::GroundType::Default;
        auto it = wheelSounds_.find(type);
        if (it == wheelSounds_.end()) {
            // With no authored sounds there is nothing to copy, so the wheel is skipped and no
            // source is created.
            if (GroundSounds.empty()) continue;
            // Each ground type gets its own copy of its entry (or of the first): a shared one would
            // leave a looping source playing with no entry to stop it.
            GroundSound e = GroundSounds.front();
            for (auto& g : GroundSounds)
                if (g.GroundType == type) {
                    e = g;
                    break;
                }
            // The new source sits on the reference's object and takes over its spatial blend. It
            // starts stopped and at zero volume, so the sound fades in rather than jumping to full
            // level.
            auto* src = ref->gameObject()->AddComponent<AudioSource>();
            src->playOnAwake = ref->playOnAwake;
            src->spatialBlend = ref->spatialBlend;
            src->loop = true;
            src->Stop();
            src->volume = 0;
            e.Source = Handle<AudioSource>(src);
            e.Slip = 0;
            e.WheelsCount = 0;
            it = wheelSounds_.emplace(type, e).first;
        }
        it->second.WheelsCount += 1;
        // The strongest slip among the wheels on this ground decides, so one skidding wheel is
        // enough to switch the clip.
        it->second.Slip = std::fmax(it->second.Slip, w->SlipNormalized);
    }
    // 2.-3.
    const float s = Mathf::Clamp01(v->CurrentSpeed / 30);
    const float dt = Time::deltaTime();
    for (auto& [type, g] : wheelSounds_) {
        AudioSource* src = g.Source.get();
        if (!src) continue;
        // From 0.9 the slip clip replaces the rolling one. Its volume is slip minus 0.5, so slip
        // 0.9 gives 0.4 and slip 1 gives 0.5, while rolling volume grows with speed and is full at
        // 30.
        const bool slipping = g.Slip >= 0.9f;
        const Clip& clip = slipping ? g.SlipGroundClip : g.IdleGroundClip;
        float target = slipping ? Mathf::Clamp01(g.Slip - 0.5f) : Mathf::Clamp01(v->CurrentSpeed / 30);
        if (clip && src->clip != clip) src->clip = clip;
        // A ground that no wheel touches, a standing vehicle or a missing clip fades to silence.
        // The source keeps its previous clip meanwhile, so the fade remains audible.
        if (g.WheelsCount == 0 || s == 0 || !clip) target = 0;
        // Closes a share of the gap each frame: with dt 0.02 the share is 0.2, so a volume of 0
        // heading for 0.5 becomes 0.1. The clamp prevents overshoot in frames longer than 0.1 s.
        src->volume += (target - src->volume) * Mathf::Clamp01(dt * 10);
        src->pitch = 0.7f + 0.5f * Mathf::Clamp01(src->volume);
        // Must be cleared after use, or the maximum and the count would carry over and the ground
        // would keep sounding after the wheels leave it.
        g.Slip = 0;
        g.WheelsCount = 0;
        PlayIf(src, !Mathf::Approximately(src->volume, 0) && src->volume > 0);
    }
}

// Tests the strongest level first. A level without a clip falls through to the next one down, so
// with the default limits a strength of 0.7 and no high clip plays the medium one.
VehicleSFX::Clip VehicleSFX::KnockClip(float v) const {
    if (v >= HighSuspensionForce && HighSuspensionClip) return HighSuspensionClip;
    if (v >= MediumSuspensionForce && MediumSuspensionClip) return MediumSuspensionClip;
    if (v >= LowSuspensionForce && LowSuspensionClip) return LowSuspensionClip;
    return nullptr;
}

void VehicleSFX::FixedUpdate() {
    VehicleController* v = vehicle_.get();
    AudioSource* other = OtherEffectsSource.get();
    // No knocks are played during the first half second after the level loads.
    if (!v || !other || SinceLoad() < 0.5f) return;
    if (!LowSuspensionClip && !MediumSuspensionClip && !HighSuspensionClip) return;
    // Only the wheel with the largest suspension change is used, so landing on several wheels at
    // once gives one knock.
    Wheel* best = nullptr;
    for (auto& h : v->Wheels)
        if (Wheel* w = h.get(); w && !w->IsDead() && (!best || w->SuspensionPosDiff > best->SuspensionPosDiff)) best = w;
    if (!best || !best->WheelCollider()) return;
    // A change of 0.25 on a suspension distance of 0.2 gives strength 0.5, which picks the medium
    // clip by default and plays at volume 0.9.
    float strength = best->SuspensionPosDiff * best->WheelCollider()->suspensionDistance * 10;
    Clip clip = KnockClip(strength);
    if (!clip) return;
    // The minimum gap is kept per clip, so a hard knock can still follow a soft one at once.
    auto it = lastPlaySoundTime_.find(clip.get());
    if (it != lastPlaySoundTime_.end() && SinceLoad() - it->second < MinTimeBetweenSuspensionSounds) return;
    other->PlayOneShot(clip, Mathf::Clamp01(strength + 0.4f));
    lastPlaySoundTime_[clip.get()] = SinceLoad();
}

void VehicleSFX::PlayCollisionSound(VehicleController* v, const Collision& c) {
    AudioSource* other = OtherEffectsSource.get();
    // Unlike the knocks, all hits share one timer, whichever clip they use. Its start value far in
    // the past lets the first hit through.
    if (!v || !other || !v->VehicleIsVisible() || Now() - lastCollisionTime_ < MinTimeBetweenCollisions) return;
    lastCollisionTime_ = Now();
    float strength = c.relativeVelocity.magnitude();
    // Against another rigidbody the strength is the difference of the two bodies' current
    // velocities; otherwise the collision's own relative velocity is used.
    if (Rigidbody* rb = c.rigidbody; rb && v->RB()) strength = (v->RB()->velocity() - rb->velocity()).magnitude();
    int layer = c.gameObject ? c.gameObject->layer() : 0;
    Clip clip = DefaultCollisionClip;
    float divider = DefaultMagnitudeDivider;
    // The first matching event wins, so the list order matters where ranges overlap. The lower
    // bound is included and the upper one is not.
    for (auto& e : CollisionEvents)
        if (MaskExtentions::LayerInMask(e.CollisionMask, layer) && e.MinMagnitudeCollision <= strength && strength < e.MaxMagnitudeCollision) {
            clip = e.AudioClip;
            // The upper end of the range also scales the volume: in a 5 to 20 event a hit of 10
            // plays at 0.5. An open-ended range would divide by infinity and be silent, hence the
            // default divider.
            divider = std::isinf(e.MaxMagnitudeCollision) ? DefaultMagnitudeDivider : e.MaxMagnitudeCollision;
            break;
        }
    // The cap of 40 keeps wide ranges loud enough: with a maximum of 100, a hit of 30 plays at
    // 0.75 instead of 0.3. A divider of zero or less plays at full volume.
    float d = Mathf::Clamp(divider, 0.0f, 40.0f);
    if (clip) other->PlayOneShot(clip, d > 0 ? Mathf::Clamp01(strength / d) : 1);
}

void VehicleSFX::PlayFrictionSound(const Collision& c, float strength) {
    // Weak contact returns before the timestamp is renewed, so a scrape already playing fades out.
    if (strength < 1) return;
    AudioSource* ref = FrictionEffectSourceRef.get();
    if (!ref) return;
    int layer = c.collider && c.collider->gameObject() ? c.collider->gameObject()->layer() : 0;
    Clip clip = DefaultFrictionClip;
    for (auto& e : FrictionEvents)
        if (MaskExtentions::LayerInMask(e.CollisionMask, layer) && e.MinMagnitudeCollision <= strength && strength < e.MaxMagnitudeCollision) {
            clip = e.AudioClip;
            break;
        }
    currentFrictionClip_ = clip;
    // Each clip has its own source, so when the surface changes the old scrape fades out while the
    // new one plays.
    auto it = frictionSounds_.find(clip.get());
    if (it == frictionSounds_.end()) {
        auto* src = ref->gameObject()->AddComponent<AudioSource>();
        src->clip = clip;
        src->loop = true;
        src->playOnAwake = false;
        src->spatialBlend = ref->spatialBlend;
        src->Stop();
        it = frictionSounds_.emplace(clip.get(), FrictionSoundData{Handle<AudioSource>(src), Now()}).first;
    }
    if (AudioSource* s = it->second.Source.get(); s && !s->isPlaying()) s->Play();
    // Each accepted contact restarts the fade window. Volume and pitch are left to
    // `UpdateFrictions`.
    it->second.LastFrictionTime = Now();
}

// Fades linearly to zero over `PlayFrictionTime`: with 0.5 s, 0.25 s after contact and a speed
// factor of 0.5, the volume is 0.25. The check avoids dividing by zero.
float VehicleSFX::FrictionVolume(float e, float s) const { return PlayFrictionTime > 0 ? s * (1 - e / PlayFrictionTime) : 0; }

void VehicleSFX::UpdateFrictions() {
    VehicleController* v = vehicle_.get();
    if (!v) return;
    const float s = Mathf::Clamp01(v->CurrentSpeed / 30);
    for (auto& [clip, f] : frictionSounds_) {
        AudioSource* src = f.Source.get();
        if (!src || !src->isPlaying()) continue;
        float e = Now() - f.LastFrictionTime;
        // Once the window has passed the source stops and later passes skip it, until
        // `PlayFrictionSound` starts it again.
        if (e > PlayFrictionTime) {
            src->pitch = 0;
            src->volume = 0;
            src->Stop();
        } else {
            // Pitch runs from 0.4 at standstill to 1.2 at speed 30 and above.
            src->pitch = 0.4f + 0.8f * s;
            src->volume = FrictionVolume(e, s);
        }
    }
}

void VehicleSFX::PlayGlassShards(GlassShardsType type, const Vector3& position) {
    Clip clip;
    // Points at the timer of the chosen kind, so one kind does not hold back another. `None`
    // returns before the pointer is read.
    float* last = nullptr;
    switch (type) {
        case GlassShardsType::Easy: clip = EasyShardsClip, last = &easyLast_; break;
        case GlassShardsType::Medium: clip = MediumShardsClip, last = &mediumLast_; break;
        case GlassShardsType::Hard: clip = HardShardsClip, last = &hardLast_; break;
        case GlassShardsType::None: return;
    }
    if (Real() - *last < 0.5f) return;
    *last = Real();
    // Played at the break position, not through the vehicle's sources.
    if (clip) AudioSource::PlayClipAtPoint(clip, position);
}

void VehicleSFX::AddStudioListiner() {
    // Looks the vehicle up itself, so it also works before `Start` has run.
    if (!vehicle_.get()) vehicle_ = Handle<VehicleController>(gameObject()->GetComponentInParent<VehicleController>(true));
    VehicleController* v = vehicle_.get();
    if (!v) return;
    AudioListener* l = v->GetComponent<AudioListener>();
    if (!l) l = v->gameObject()->AddComponent<AudioListener>();
    l->SetEnabled(true);
}

// Removes whatever listener it finds on the vehicle, including one that `AddStudioListiner` did
// not create. It does nothing while `vehicle_` is unset.
void VehicleSFX::RemoveStudioListiner() {
    if (VehicleController* v = vehicle_.get())
        if (AudioListener* l = v->GetComponent<AudioListener>()) Destroy(l);
}

// Leaves an existing listener as it is, without enabling it as `AddStudioListiner` does.
void SoundHelper::TryAddAudioListiner(GameObject* go) {
    if (go && !go->GetComponent<AudioListener>()) go->AddComponent<AudioListener>();
}

// ---------------------------------------------------------------- CarSFX

void CarSFX::Describe(TypeBuilder<CarSFX>& t) {
    using C = CarSFX;
    t.Field("EngineSourceRef", &C::EngineSourceRef)
        .Field("StartEngineClip", &C::StartEngineClip)
        .Field("StopEngineClip", &C::StopEngineClip)
        .Field("LowEngineClip", &C::LowEngineClip)
        .Field("MediumEngineClip", &C::MediumEngineClip)
        .Field("HighEngineClip", &C::HighEngineClip)
        .Field("MinEnginePitch", &C::MinEnginePitch)
        .Field("MaxEnginePitch", &C::MaxEnginePitch)
        .Field("TurboSource", &C::TurboSource)
        .Field("TurboBlowOffClip", &C::TurboBlowOffClip)
        .Field("MaxBlowOffVolume", &C::MaxBlowOffVolume)
        .Field("MinTimeBetweenBlowOffSounds", &C::MinTimeBetweenBlowOffSounds)
        .Field("MaxTurboVolume", &C::MaxTurboVolume)
        .Field("MinTurboPith", &C::MinTurboPith)
        .Field("MaxTurboPith", &C::MaxTurboPith)
        .Field("BoostSource", &C::BoostSource)
        .Field("BackFireClips", &C::BackFireClips)
        .Field("SpeedWindSource", &C::SpeedWindSource)
        .Field("WindSoundStartSpeed", &C::WindSoundStartSpeed)
        .Field("WindSoundMaxSpeed", &C::WindSoundMaxSpeed)
        .Field("WindSoundStartPitch", &C::WindSoundStartPitch)
        .Field("WindSoundMaxPitch", &C::WindSoundMaxPitch);
}

void CarSFX::Start() {
    // Must come first, since it sets `vehicle_`, which the cast below depends on.
    VehicleSFX::Start();
    if (!enabled()) return;
    CarController* car = dynamic_cast<CarController*>(vehicle_.get());
    if (!car) {
        Log::ErrorF("[{}] CarSFX without CarController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    car_ = Handle<CarController>(car);
    // 2. boost and turbo
    if (AudioSource* b = BoostSource.get()) {
        // Whether boost is used is decided once, here. The cast stores a `CarSFX` method in the
        // base class's list, which is valid because `Update` calls it on this same object.
        if (!car->Engine.EnableBoost || !b->gameObject()->activeInHierarchy()) b->Stop();
        else updates_.push_back(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateBoost));
    }
    if (AudioSource* t = TurboSource.get()) {
        if (!car->Engine.EnableTurbo || !t->gameObject()->activeInHierarchy()) t->Stop();
        else updates_.push_back(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateTurbo));
    }
    // 3. events
    Handle<CarSFX> self(this);
    backFireSub_ = car->BackFireAction.Subscribe([self] {
        CarSFX* s = self.get();
        // The check for an empty list has to precede the random pick, which would have no valid
        // index.
        if (!s || !s->isActiveAndEnabled() || s->BackFireClips.empty()) return;
        AudioSource* o = s->OtherEffectsSource.get();
        const Clip& c = s->BackFireClips[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(s->BackFireClips.size())))];
        if (o && c) o->PlayOneShot(c);
    });
    startSub_ = car->OnStartEngineAction.Subscribe([self](float) {
        if (CarSFX* s = self.get(); s && s->StartEngineClip)
            if (AudioSource* o = s->OtherEffectsSource.get()) o->PlayOneShot(s->StartEngineClip);
    });
    stopSub_ = car->OnStopEngineAction.Subscribe([self] {
        if (CarSFX* s = self.get(); s && s->StopEngineClip)
            if (AudioSource* o = s->OtherEffectsSource.get()) o->PlayOneShot(s->StopEngineClip);
    });
    // 4. the engine loops
    if (AudioSource* ref = EngineSourceRef.get(); Live(ref)) {
        // Missing clips are left out and the rest keep their low-to-high order, so an index in
        // this list is also the index of its rpm band.
        std::vector<Clip> loops;
        for (const Clip& c : {LowEngineClip, MediumEngineClip, HighEngineClip})
            if (c) loops.push_back(c);
        // Each value is the upper rpm edge of a loop's band. A single loop keeps the default edge
        // of 1 and so plays at full volume at any rpm.
        if (loops.size() == 3) EngineSourcesRanges = {0.3f, 0.6f, 1.0f};
        else if (loops.size() == 2) EngineSourcesRanges = {0.3f, 1.0f};
        EngineSources.clear();
        bool refUsed = false;
        for (size_t i = 0; i < loops.size(); ++i) {
            AudioSource* src = nullptr;
            // The loop whose clip is already on the reference source uses it. `refUsed` keeps two
            // loops with the same clip from sharing one source.
            if (ref->clip == loops[i] && !refUsed) {
                src = ref;
                refUsed = true;
                ref->transform()->SetAsLastSibling();
            } else {
                GameObject* go = GameObject::Create("Engine source", ref->gameObject()->scene());
                // The new object becomes a sibling at the same local position, so all loops are
                // heard from the same place.
                go->transform()->SetParent(ref->transform()->parent(), false);
                go->transform()->SetLocalPosition(ref->transform()->localPosition());
                src = go->AddComponent<AudioSource>();
                src->loop = true;
                src->spatialBlend = ref->spatialBlend;
                src->minDistance = ref->minDistance;
                src->maxDistance = ref->maxDistance;
                src->volume = ref->volume;
                src->clip = loops[i];
                src->Play();
            }
            src->gameObject()->SetName(fmt::format("Engine source ({})", i));
            EngineSources.emplace_back(src);
        }
        if (!refUsed) Destroy(ref);
        if (!car->EngineIsOn) {
            if (EngineSources.empty()) ref->pitch = 0;
            for (auto& s : EngineSources)
                if (AudioSource* a = s.get()) a->pitch = 0;
        }
        updates_.push_back(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateEngine));
    }
    if (Live(SpeedWindSource.get())) updates_.push_back(static_cast<void (VehicleSFX::*)()>(&CarSFX::UpdateWindEffect));
}

// Full volume inside the band, fading in over the 0.2 below it and out over the 0.3 above it. With
// edges 0.3, 0.6 and 1 at r = 0.5, the low loop is at about 0.33, the medium at 1 and the high at
// 0.5. An index without a band is silent.
float CarSFX::EngineLoopVolume(int i, float r, const std::vector<float>& bands) {
    if (i < 0 || i >= static_cast<int>(bands.size())) return 0;
    if (i > 0 && r < bands[static_cast<size_t>(i - 1)]) return Mathf::Clamp01((r - bands[static_cast<size_t>(i - 1)] + 0.2f) / 0.2f);
    if (r > bands[static_cast<size_t>(i)]) return Mathf::Clamp01(1 - (r - bands[static_cast<size_t>(i)]) / 0.3f);
    return 1;
}

void CarSFX::UpdateEngine() {
    CarController* car = car_.get();
    if (!car) return;
    const float range = car->MaxRPM() - car->MinRPM();
    // With 1000 to 7000 rpm, 4000 gives r = 0.5, which is pitch 1 with the default limits. The
    // check covers equal limits.
    const float r = range != 0 ? Mathf::Clamp01((car->EngineRPM - car->MinRPM()) / range) : 0;
    const float pitch = MinEnginePitch + (MaxEnginePitch - MinEnginePitch) * r;
    AudioSource* ref = EngineSourceRef.get();
    if (car->EngineIsOn) {
        if (EngineSources.empty()) {
            if (Live(ref)) ref->pitch = pitch;
            return;
        }
        for (size_t i = 0; i < EngineSources.size(); ++i) {
            AudioSource* s = EngineSources[i].get();
            if (!s) continue;
            // All loops get the same pitch, so they stay in tune while they cross-fade.
            s->pitch = pitch;
            s->volume = EngineLoopVolume(static_cast<int>(i), r, EngineSourcesRanges);
            bool audible = !Mathf::Approximately(s->volume, 0) && s->volume > 0;
            // Silent loops are stopped, and started again when their band comes near.
            PlayIf(s, audible);
        }
        return;
    }
    // With the engine off the pitch follows the falling rpm: at half of `MinRPM` the default
    // target is 0.25. `MoveTowards` limits the change to 1 per second.
    const float target = MinEnginePitch * (car->MinRPM() != 0 ? Mathf::Clamp01(car->EngineRPM / car->MinRPM()) : 0);
    const float step = Time::deltaTime();
    if (EngineSources.empty()) {
        if (ref) ref->pitch = Mathf::MoveTowards(ref->pitch, target, step);
        return;
    }
    for (size_t i = 0; i < EngineSources.size(); ++i) {
        AudioSource* s = EngineSources[i].get();
        if (!s) continue;
        // Only the lowest loop sounds while the engine runs down. The others stop here and are
        // restarted by the branch above once the engine is on.
        if (i == 0) {
            s->pitch = Mathf::MoveTowards(s->pitch, target, step);
        } else {
            s->pitch = target;
            if (s->isPlaying()) s->Stop();
        }
    }
}

void CarSFX::UpdateTurbo() {
    CarController* car = car_.get();
    AudioSource* t = TurboSource.get();
    if (!car || !Live(t)) return;
    float k = Mathf::Clamp01(car->CurrentTurbo);
    t->volume = MaxTurboVolume * k;
    t->pitch = MinTurboPith + (MaxTurboPith - MinTurboPith) * k;
    // Blow-off needs turbo above 0.2 together with either a released throttle or a gear change.
    // The timer keeps it from firing every frame while that lasts.
    if (car->CurrentTurbo > 0.2f && (car->CurrentAcceleration < 0.2f || car->ChangeGearTimer > 0) &&
        Real() - lastBlowOffTime_ > MinTimeBetweenBlowOffSounds) {
        lastBlowOffTime_ = Real();
        if (AudioSource* o = OtherEffectsSource.get(); o && TurboBlowOffClip) o->PlayOneShot(TurboBlowOffClip, MaxBlowOffVolume * car->CurrentTurbo);
    }
}

void CarSFX::UpdateBoost() {
    CarController* car = car_.get();
    AudioSource* b = BoostSource.get();
    if (!car || !Live(b)) return;
    PlayIf(b, car->InBoost);
}

void CarSFX::UpdateWindEffect() {
    CarController* car = car_.get();
    AudioSource* w = SpeedWindSource.get();
    if (!car || !w) return;
    // Checked every frame, so the wind stops as soon as the car is no longer the player's.
    if (!car->IsPlayerVehicle) {
        if (w->isPlaying()) w->Stop();
        return;
    }
    // With the default 20 to 100 range, speed 60 gives a = 0.5 and so pitch 0.95. Equal limits
    // give 0 instead of a division by zero.
    float a = WindSoundMaxSpeed != WindSoundStartSpeed
                  ? Mathf::Clamp01((car->CurrentSpeed - WindSoundStartSpeed) / (WindSoundMaxSpeed - WindSoundStartSpeed))
                  : 0;
    // Below the start speed the loop is turned down to zero volume but not stopped.
    if (a > 0 && !w->isPlaying()) w->Play();
    w->volume = a;
    w->pitch = WindSoundStartPitch + a * (WindSoundMaxPitch - WindSoundStartPitch);
}
