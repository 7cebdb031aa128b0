/*
 * Drives a vehicle's visual effects from two sides: a per-frame pass over its wheels and callbacks
 * raised by the vehicle. Awake finds the vehicle, subscribes and records one trail slot per wheel;
 * the frame pass does nothing until that has set ok_. A skid trail circulates between a wheel's
 * slot in activeTrails_, a fade-out coroutine and the freeTrails_ queue, so trails are reused
 * instead of created for each skid. The car version builds on this: it runs the base Awake and
 * frame pass first, then adds its own callbacks and engine-driven emission.
 */
#include "game/vehicles/framework/VehicleVFX.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/core/Hierarchy.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/framework/DamageableObject.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(VehicleVFX, eng::Behaviour);
ENG_COMPONENT(CarVFX, VehicleVFX);

namespace {
Transform* EffectsHolder() {
    // Scene-wide: every vehicle's effects object sits under it.
    if (GameObject* h = GameObject::Find("Effects Holder")) return h->transform();
    return GameObject::Create("Effects Holder")->transform();
}
}  // namespace

void VehicleVFX::Describe(TypeBuilder<VehicleVFX>& t) {
    t.Field("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions)
        .Field("DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles)
        .Field("CollisionParticlesList", &VehicleVFX::CollisionParticlesList)
        .Field("TrailRef", &VehicleVFX::TrailRef);
}

void VehicleVFX::Awake() {
    // The referenced trail serves only as the template GetTrail copies, so it is hidden here;
    // GetTrail switches on the trails it hands out.
    if (TrailRenderer* t = TrailRef.get()) t->gameObject()->SetActive(false);
    VehicleController* v = gameObject()->GetComponentInParent<VehicleController>(true);
    if (!v) {
        Log::ErrorF("[{}] VehicleVFX without VehicleController in parent", gameObject()->name());
        SetEnabled(false);
        return;
    }
    vehicle_ = Handle<VehicleController>(v);
    // The callbacks capture a handle instead of `this`, so a call that arrives after this
    // component is gone resolves to null and does nothing.
    Handle<VehicleVFX> self(this);
    // Unlike the two collision callbacks, this one also runs while the component is disabled, so
    // trails laid earlier are still released on a reset.
    resetSub_ = v->BeforeResetVehicleAction.Subscribe([self] {
        if (VehicleVFX* s = self.get()) s->ResetAllTrails();
    });
    collisionSub_ = v->CollisionAction.Subscribe([self](VehicleController* veh, const Collision* c) {
        if (VehicleVFX* s = self.get(); s && c && s->isActiveAndEnabled()) s->PlayCollisionParticles(veh, *c);
    });
    staySub_ = v->CollisionStayAction.Subscribe([self](VehicleController* veh, const Collision* c) {
        if (VehicleVFX* s = self.get(); s && c && s->isActiveAndEnabled()) s->CollisionStay(veh, *c);
    });
    GameObject* parent = GameObject::Create(fmt::format("Effects for {}", v->gameObject()->name()), gameObject()->scene());
    parent->transform()->SetParent(EffectsHolder(), false);
    parentForEffects_ = Handle<Transform>(parent->transform());
    // The slots are filled once, from the wheels known now. A wheel added to the vehicle later
    // gets neither particles nor a trail.
    activeTrails_.clear();
    for (auto& w : v->Wheels) activeTrails_.push_back({w, {}});
    ok_ = true;
}

void VehicleVFX::OnDestroy() {
    if (VehicleController* v = vehicle_.get()) {
        v->BeforeResetVehicleAction.Unsubscribe(resetSub_);
        v->CollisionAction.Unsubscribe(collisionSub_);
        v->CollisionStayAction.Unsubscribe(staySub_);
    }
}

// Null means either that the wheel has no slot or that its slot holds no trail at the moment.
TrailRenderer* VehicleVFX::ActiveTrail(const Wheel* w) const {
    for (auto& [wh, t] : activeTrails_)
        if (wh.get() == w) return t.get();
    return nullptr;
}

void VehicleVFX::Update() { VehicleFrame(); }

void VehicleVFX::VehicleFrame() {
    VehicleController* v = vehicle_.get();
    if (!ok_ || !v) return;
    // One random value serves all wheels in this frame, so their puffs vary together from frame to
    // frame.
    const float q = Random::Global().value();
    const bool visible = v->VehicleIsVisible();
    for (auto& [h, trail] : activeTrails_) {
        Wheel* w = h.get();
        if (!w) continue;
        const bool slip = w->HasForwardSlip() || w->HasSideSlip();
        // 1. ground particles
        const GroundConfigRef& g = w->CurrentGroundConfig();
        // Visibility gates only the particles. The trail step below still runs for an unseen
        // vehicle, so a trail ends when its skid does.
        if (!w->IsDead() && g && visible) {
            ParticleSystem* ps = (slip ? g->SlipParticles : g->IdleParticles).get();
            if (ps) {
                float size = g->TemperatureDependent ? w->WheelTemperature : 1;
                // Rim speed is rpm x 2 pi / 60 x radius: 600 rpm on a 0.3 m wheel gives about 18.8
                // m/s. Taking the larger of this and the vehicle's speed lets a wheel spinning at
                // standstill emit too; 18.8 / 30 then scales the puff by about 0.63.
                float rim = w->Radius() * Mathf::PI * w->RPM() / 30;
                float speed = g->SpeedDependent ? Mathf::Clamp01(std::fmax(v->CurrentSpeed, rim) / 30) : 1;
                const WheelHit& hit = w->GetHit();
                ParticleSystem::EmitParams p;
                p.position = Vector3(w->Position.x, hit.point.y, w->Position.z);
                Vector3 body = v->RB() ? v->RB()->velocity() : Vector3::zero;
                p.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip + body;
                float k = q * size * speed;
                // Only the size has a floor. With k = 0.3, a start size of 2 would shrink to 0.6
                // and is raised to 1, while a lifetime of 2 s does drop to 0.6 s.
                p.startSize = std::fmax(k * ps->startSize, 1.0f);
                p.startLifetime = k * ps->startLifetime;
                p.startColor = ps->startColor;
                ps->Emit(p, 1);
            }
        }
        // 2. trail
        UpdateTrail(w, slip && !w->IsDead() && !w->StopEmitFX && w->IsGrounded());
    }
}

void VehicleVFX::UpdateTrail(Wheel* wheel, bool hasSlip) {
    for (auto& [h, trail] : activeTrails_) {
        if (h.get() != wheel) continue;
        TrailRenderer* t = trail.get();
        Transform* view = wheel->WheelView.get();
        float radius = wheel->WheelCollider() ? wheel->WheelCollider()->radius : 0;
        // The trail point lies one radius below the wheel centre, lifted slightly to stay clear of
        // the ground: a radius of 0.35 gives 0.05 - 0.35 = -0.30 m along the wheel's up axis.
        Vector3 at = (view ? view->position() : wheel->transform()->position()) +
                     wheel->transform()->up() * (OffsetHitHeightForTrail - radius);
        if (hasSlip && !t) {
            t = GetTrail(at);
            if (t) {
                t->transform()->SetParent(wheel->transform(), true);
                trail = Handle<TrailRenderer>(t);
            }
        } else if (hasSlip && t) {
            t->transform()->SetPosition(at);
        } else if (!hasSlip && t) {
            // The coroutine takes its own copy of the handle before the slot is emptied. A new
            // skid can therefore start on another trail while this one is still fading.
            StartRoutine(WaitVisibleTrail(trail));
            trail = {};
        }
        return;
    }
}

TrailRenderer* VehicleVFX::GetTrail(const Vector3& startPos) {
    TrailRenderer* t = nullptr;
    // Queued handles can outlive their trails, so dead ones are dropped until a live trail turns
    // up or the queue runs out.
    while (!freeTrails_.empty() && !t) {
        t = freeTrails_.front().get();
        freeTrails_.pop_front();
    }
    if (!t) {
        TrailRenderer* ref = TrailRef.get();
        if (!ref) return nullptr;
        GameObject* copy = Instantiate(ref->gameObject(), parentForEffects_.get(), false);
        t = copy ? copy->GetComponent<TrailRenderer>() : nullptr;
        if (!t) return nullptr;
    }
    t->transform()->SetPosition(startPos);
    t->gameObject()->SetActive(true);
    // Clearing comes after the move; otherwise a reused trail could draw a streak from its last
    // place to the new one.
    t->Clear();
    return t;
}

Routine VehicleVFX::WaitVisibleTrail(Handle<TrailRenderer> trail) {
    TrailRenderer* t = trail.get();
    if (!t) co_return;
    // Moving the trail off the wheel, with its world position kept, leaves the mark on the ground
    // while the vehicle drives on.
    t->transform()->SetParent(parentForEffects_.get(), true);
    co_await WaitForSeconds{t->time};
    // The trail may have been destroyed during the wait, so the handle is resolved again before
    // the trail is hidden and queued for reuse.
    if (TrailRenderer* x = trail.get()) {
        x->Clear();
        x->gameObject()->SetActive(false);
        freeTrails_.push_back(trail);
    }
}

void VehicleVFX::SetTrailAsFree(TrailRenderer* trail) {
    if (trail) StartRoutine(WaitVisibleTrail(Handle<TrailRenderer>(trail)));
}

void VehicleVFX::ResetAllTrails() {
    for (auto& [w, trail] : activeTrails_)
        if (trail.get()) {
            StartRoutine(WaitVisibleTrail(trail));
            trail = {};
        }
}

void VehicleVFX::CollisionStay(VehicleController* v, const Collision& c) {
    // A lasting contact needs some speed to give sparks. Against another rigidbody the relative
    // velocity must also exceed 5: two cars touching at 20 and 17 in the same direction differ by
    // 3 and give none.
    if (!v || v->CurrentSpeed < 1) return;
    if (Rigidbody* other = c.rigidbody; other && v->RB() && (v->RB()->velocity() - other->velocity()).magnitude() <= 5) return;
    PlayCollisionParticles(v, c);
}

// The absolute value makes the normal's direction irrelevant. An impact at 10 m/s, 60 degrees off
// the normal, scores 5, while a pure scrape scores about 0. No contacts or no relative speed also
// gives 0, which avoids a division by zero.
float VehicleVFX::ImpactStrength(const Collision& c) {
    if (c.contacts.empty()) return 0;
    float v = c.relativeVelocity.magnitude();
    if (v <= 0) return 0;
    return v * std::fabs(Vector3::Dot(c.relativeVelocity / v, c.GetContact(0).normal));
}

// The first matching entry wins, so list order matters. The lower bound is included and the upper
// one is not: with ranges 0-5 and 5-20, a strength of 5 picks the second. A matching entry without
// particles yields null, not the default.
ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float strength) const {
    for (auto& e : CollisionParticlesList)
        if (MaskExtentions::LayerInMask(e.CollisionLayer, layer) && e.MinMagnitudeCollision <= strength && strength < e.MaxMagnitudeCollision)
            return e.Particles.get();
    return DefaultCollisionParticles.get();
}

void VehicleVFX::PlayCollisionParticles(VehicleController* v, const Collision& c) {
    float now = static_cast<float>(Time::time());
    // First hits and lasting contacts share this timer, so a long scrape can also hold back the
    // effect of a new hit for MinTimeBetweenCollisions.
    if (!v || !v->VehicleIsVisible() || now - lastCollisionTime_ < MinTimeBetweenCollisions) return;
    lastCollisionTime_ = now;
    int layer = c.gameObject ? c.gameObject->layer() : 0;
    ParticleSystem* ps = GetParticlesForCollision(layer, ImpactStrength(c));
    if (!ps) return;
    for (const ContactPoint& cp : c.contacts) {
        ps->transform()->SetPosition(cp.point);
        for (auto* child : ps->gameObject()->GetComponentsInChildren<ParticleSystem>(false)) child->Play();
    }
}

// ---------------------------------------------------------------- CarVFX

void CarVFX::Describe(TypeBuilder<CarVFX>& t) {
    t.Field("ExhaustParticles", &CarVFX::ExhaustParticles)
        .Field("BackFireParticles", &CarVFX::BackFireParticles)
        .Field("BoostParticles", &CarVFX::BoostParticles)
        .Field("EngineHealth75Particles", &CarVFX::EngineHealth75Particles)
        .Field("EngineHealth50Particles", &CarVFX::EngineHealth50Particles)
        .Field("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
}

void CarVFX::Awake() {
    VehicleVFX::Awake();
    // A failed base Awake leaves vehicle_ unset, so nothing below may run.
    if (!ok_) return;
    CarController* car = dynamic_cast<CarController*>(vehicle_.get());
    if (!car) {
        Log::ErrorF("[{}] VehicleVFX without VehicleController in parent", gameObject()->name());
        SetEnabled(false);
        ok_ = false;
        return;
    }
    car_ = Handle<CarController>(car);
    for (auto* h : {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
        if (ParticleSystem* p = h->get()) p->gameObject()->SetActive(false);
    Handle<CarVFX> self(this);
    // The health callback works even while this component is disabled, which keeps the smoke
    // objects in step with the engine's health.
    if (DamageableObject* e = car->EngineDamageableObject.get())
        healthSub_ = e->OnChangeHealthAction.Subscribe([self](float d) {
            if (CarVFX* s = self.get()) s->OnChangeHealthEngine(d);
        });
    backFireSub_ = car->BackFireAction.Subscribe([self] {
        if (CarVFX* s = self.get(); s && s->isActiveAndEnabled()) s->OnBackFire();
    });
    startSub_ = car->OnStartEngineAction.Subscribe([self](float d) {
        if (CarVFX* s = self.get(); s && s->isActiveAndEnabled()) s->OnStartEngine(d);
    });
}

void CarVFX::OnDestroy() {
    VehicleVFX::OnDestroy();
    if (CarController* car = car_.get()) {
        car->BackFireAction.Unsubscribe(backFireSub_);
        car->OnStartEngineAction.Unsubscribe(startSub_);
        if (DamageableObject* e = car->EngineDamageableObject.get()) e->OnChangeHealthAction.Unsubscribe(healthSub_);
    }
}

void CarVFX::Update() {
    VehicleFrame();
    CarController* car = car_.get();
    if (!ok_ || !car) return;
    // Emission is one particle per system per frame, so its density follows the frame rate.
    if (!ExhaustParticles.empty() && car->EngineLoad >= 0.1f)
        for (auto& p : ExhaustParticles)
            if (ParticleSystem* s = p.get()) s->Emit(1);
    if (car->InBoost && car->CurrentAcceleration > 0)
        for (auto& p : BoostParticles)
            if (ParticleSystem* s = p.get()) s->Emit(1);
}

void CarVFX::OnChangeHealthEngine(float) {
    CarController* car = car_.get();
    DamageableObject* e = car ? car->EngineDamageableObject.get() : nullptr;
    if (!e) return;
    const float h = e->HealthPercent;
    // The first band is exclusive, but the lower two overlap: 0.6 shows only the 75 effect, 0.4
    // only the 50 one, and 0.2 both 50 and 25. Above 0.75 all are off, so a repair clears the
    // smoke.
    if (ParticleSystem* p = EngineHealth75Particles.get()) p->gameObject()->SetActive(h > 0.5f && h <= 0.75f);
    if (ParticleSystem* p = EngineHealth50Particles.get()) p->gameObject()->SetActive(h <= 0.5f);
    if (ParticleSystem* p = EngineHealth25Particles.get()) p->gameObject()->SetActive(h <= 0.25f);
}

void CarVFX::OnBackFire() {
    for (auto& p : BackFireParticles)
        if (ParticleSystem* s = p.get()) s->Emit(1);
}

void CarVFX::OnStartEngine(float delay) {
    if (!ExhaustParticles.empty()) StartRoutine(StartPuffs(delay));
}

// Stays quiet for the first half of the delay, then puffs once per frame during the second: a
// delay of 2 s means 1 s of waiting and 1 s of puffs. A zero delay emits nothing.
Routine CarVFX::StartPuffs(float delay) {
    co_await WaitForSeconds{delay / 2};
    float t = 0;
    while (t < delay / 2) {
        for (auto& p : ExhaustParticles)
            if (ParticleSystem* s = p.get()) s->Emit(1);
        t += Time::deltaTime();
        co_await NextFrame{};
    }
}
