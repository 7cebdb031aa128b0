// The rider's crash: the hold-off, the fall as a ragdoll with one impulse, the put-back and ResetBike.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "game/bike/BikeCamera.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "kits/fullbodyik/FullBodyBipedIK.h"

using namespace eng;

namespace {
// A push away from `centre` fading to nothing at `radius`, the centre lowered by `upwards`.
void ExplosionForce(Rigidbody& rb, float force, Vector3 centre, float radius, float upwards) {
    centre.y -= upwards;
    Vector3 d = rb.worldCenterOfMass() - centre;
    float distance = d.magnitude();
    if (distance > radius) return;
    Vector3 dir = distance > 1e-5f ? d / distance : Vector3::up;
    rb.AddForce(dir * (force * (1 - distance / radius)));
}

// A lying ragdoll's spheres roll on and its limbs jitter against their hinge limits at about a
// tenth of a radian a second for a long while, above the default sleep threshold, so the rider
// never fell asleep and cost the physics step every step until the reset. Rolling damping and a
// threshold at which a part shows no motion let it settle and sleep within seconds.
constexpr float kRagdollSleepThreshold = 0.3f;
constexpr float kRagdollAngularDrag = 3.0f;

Quaternion UprightWithYaw(const Quaternion& q) { return Quaternion::Euler(0, q.eulerAngles().y, 0); }
}  // namespace

void BikeAnimation::CrashFrame(float dt) {
    BikeControl* b = BikeScript.get();
    Rigidbody* rb = bikeRigidbody.get();
    TestCollision* tc = TestColl.get();
    CollInt = tc ? tc->collisionint : 0;

    if (rb && rb->angularDrag == 1.0f) {
        StartTimer = 1;
        Timer += dt;
    } else if (StartTimer == 1) {
        Timer += dt;
    }
    if (Timer >= 4) {
        Timer = 0;
        StartTimer = 0;
    }
    timer = Mathf::MoveTowards(timer, 0, dt);

    bool falling = StartTimer == 0 && ((CollInt == 1 && b && b->speed > speedColl) || crash == 1);
    if (falling) {
        valorNormalizado = 0;
        Transform* p = player.get();
        if (p && p->parent()) {
            if (auto* s = crashSound.get(); s && s->clip) s->Play();
            p->SetParent(nullptr, true);
            if (!interstitial.get())
                if (GameObject* go = GameObject::Find("AdmobInterstitial"))
                    interstitial = Handle<AdmobManagerInterstitial>(go->GetComponent<AdmobManagerInterstitial>());
            if (auto* ads = interstitial.get()) ads->ShowAdInterstitialFall();
        }
        DisableRagdoll(true);
        if (Animator* a = animator.get(); a && a->enabled()) a->SetEnabled(false);
        if (b && !b->crash && rb) {
            auto& random = Random::Global();
            Vector3 at = b->transform()->position() + Vector3(random.Range(-1.0f, 1.0f), -0.5f, random.Range(-1.0f, 1.0f));
            ExplosionForce(*rb, rb->mass * 200, at, 10, 3);
        }
        if (b) b->crash = true;
        timer = RestTime;
    }
    if (timer == 0) PutBack();
}

void BikeAnimation::ParentToMainBody() {
    Transform* p = player.get();
    Transform* body = MainBody();
    if (!p) return;
    if (body && p->parent() != body) p->SetParent(body, false);
    { p->SetLocalPosition(myPosition); p->SetLocalRotation(myRotation); }
}

void BikeAnimation::PutBack() {
    if (Animator* a = animator.get(); a && !a->enabled()) a->SetEnabled(true);
    DisableRagdoll(false);
    ParentToMainBody();
    BikeControl* b = BikeScript.get();
    if (b && b->crash) {
        if (Rigidbody* rb = bikeRigidbody.get()) {
            rb->AddForce(Vector3::up * 10000.0f, ForceMode::Force);
            rb->MoveRotation(UprightWithYaw(transform()->rotation()));
        }
        b->crash = false;
        // The rider's own flag goes with the bike's: left at 1 it would throw the rider again
        // the moment a hold-off ends.
        crash = 0;
        SetEffectorWeights(0);
    }
}

void BikeAnimation::DisableRagdoll(bool active) {
    // A kinematic ragdoll riding along costs the physics step four times over (eleven bodies
    // teleported every step): while it is not physical its bodies also leave the world.
    for (auto& h : ragdollBodies_)
        if (Rigidbody* r = h.get()) {
            if (r->isKinematic == active) r->isKinematic = !active;
            if (active) {
                r->sleepThreshold = std::max(r->sleepThreshold, kRagdollSleepThreshold);
                r->angularDrag = std::max(r->angularDrag, kRagdollAngularDrag);
            }
            if (r->enabled() != active) r->SetEnabled(active);
        }
    for (auto& h : ragdollColliders_)
        if (Collider* c = h.get(); c && c->enabled() != active) c->SetEnabled(active);
    if (!active) {
        ragdollActive = false;
        RefreshIKManagerEnabled();
        oneTimeRigidbody = false;
        return;
    }
    ragdollActive = true;
    RefreshIKManagerEnabled();
    Rigidbody* bikeRb = bikeRigidbody.get();
    if (bikeRb && !oneTimeRigidbody) {
        BikeControl* b = BikeScript.get();
        float kmh = b ? b->kmHora : 0;
        Vector3 impulse = bikeRb->transform()->forward() * std::max(kmh, 50.0f);
        for (auto& h : rigidbodiesDelRagdoll)
            if (Rigidbody* r = h.get()) r->AddForce(impulse, ForceMode::Impulse);
        oneTimeRigidbody = true;
    }
}

void BikeAnimation::ResetBike() {
    timer = 0;
    if (auto* ads = interstitial.get()) ads->HideRestartPanel();
    if (Animator* a = animator.get(); a && !a->enabled()) a->SetEnabled(true);
    DisableRagdoll(false);
    ParentToMainBody();
    BikeControl* b = BikeScript.get();
    if (b && b->crash) {
        crash = 0;
        if (TestCollision* tc = TestColl.get()) tc->collisionint = 0;
        if (Rigidbody* rb = bikeRigidbody.get()) {
            rb->SetVelocity(Vector3::zero);
            rb->MoveRotation(UprightWithYaw(transform()->rotation()));
        }
        Transform* bikeT = b->transform();
        bikeT->SetRotation(Quaternion::Euler(0, bikeT->localEulerAngles().y, 0));
        b->crash = false;
    }
    RiderReset.Invoke();
}
