/*
 * Carries resets noticed in physics steps over to the frame: SampleFixed or NotifyReset raises a
 * flag, and Sample reports it once and clears it. The landing predictor works beside it, answering
 * from a cached time and walking a falling arc of short raycasts only when that time is stale. Its
 * result is handed to Sample as an argument, so it has to be asked first in a frame.
 */
#include "game/bike/rider/BikeTrickSensor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/challenges/ChallengeController.h"

using namespace eng;

namespace {
constexpr float kDeg = 57.29578f;
// Rounding can leave the dot product of two unit vectors just above 1, where asin would give NaN;
// the clamp turns that into 90 degrees.
float AsinDeg(float v) { return std::asin(std::clamp(v, -1.0f, 1.0f)) * kDeg; }
}  // namespace

BikeTrickSensor::BikeTrickSensor(BikeControl* bike, Rigidbody* body, BikeAnimation* bikeAnimation, Animator* animator)
    : bike_(bike), body_(body), bikeAnimation_(bikeAnimation), animator_(animator) {}

void BikeTrickSensor::SampleFixed() {
    Rigidbody* rb = body_.get();
    if (!rb) return;
    Vector3 p = rb->position();
    if (hasPreviousPosition) {
        // At 30 m/s and a 0.02 s step, 0.6 m of movement is explained by the velocity; only a
        // remainder above 1 m counts as a teleport. The first step has nothing to compare with and
        // just stores the position.
        Vector3 predicted = previousPosition + rb->velocity() * Time::fixedDeltaTime();
        if ((p - predicted).sqrMagnitude() > kTeleportDistance * kTeleportDistance) resetPending = true;
    }
    previousPosition = p;
    hasPreviousPosition = true;
}

BikeTrickSignals BikeTrickSensor::Sample(float deltaTime, float timeToLand) {
    BikeTrickSignals s;
    s.DeltaTime = deltaTime;
    s.TimeToLand = timeToLand;
    BikeControl* b = bike_.get();
    WheelCollider* front = b ? b->ruedaDelantera.get() : nullptr;
    WheelCollider* rear = b ? b->ruedaTrasera.get() : nullptr;
    s.FrontGrounded = front && front->isGrounded();
    s.RearGrounded = rear && rear->isGrounded();
    if (b) {
        s.WheelieHeld = b->shifting && !b->stoppie && !b->burnout;
        s.BurnoutHeld = b->burnout;
        s.Kmh = b->kmHora;
        s.Reversing = b->currentGear <= 0 && b->Backward;
        s.ControlActive = b->activeControl;
        s.Braking = b->IsBraking();
        Vector3 fwd = b->transform()->forward();
        s.PitchWorldDeg = AsinDeg(fwd.y);
        Vector3 n = Vector3::up;
        WheelHit hit;
        // On a 10 degree climb with the bike along the slope, the world pitch is 10 and the pitch
        // to the ground 0. With the rear wheel in the air the normal stays world up and both
        // pitches agree.
        if (s.RearGrounded && rear->GetGroundHit(hit)) n = hit.normal;
        n = n.sqrMagnitude() < 1e-6f ? Vector3::up : n.normalized();
        s.PitchToGroundDeg = AsinDeg(Vector3::Dot(fwd, n));
    }
    BikeAnimation* rider = bikeAnimation_.get();
    s.Crashed = (b && b->crash) || (rider && rider->crash == 1);
    Animator* a = animator_.get();
    s.AnimatorReady = a && a->isActiveAndEnabled() && a->isInitialized() && a->avatarAsset() != nullptr;
    s.FirstPerson = CameraSwitch::IsFirstPersonActive;
    s.InChallenge = ChallengeController::IsInChallenge();
    s.ResetThisFrame = resetPending;
    // Several physics steps may fall between two frames; the flag holds until here, so their
    // resets merge into one reported frame.
    resetPending = false;
    return s;
}

LandingPredictor::LandingPredictor(BikeControl* bike, Rigidbody* body)
    : rearWheel_(bike ? bike->ruedaTrasera.get() : nullptr), body_(body) {
    if (WheelCollider* w = rearWheel_.get()) mask = w->groundMask.value;
    // Gravity's y is negative, so this is a positive downward pull: -9.81 gives 13.81.
    effectiveGravity = kExtraGravity - Physics::gravity().y;
}

float LandingPredictor::TimeToLand(float now, bool bothWheelsAirborne) {
    if (!bothWheelsAirborne || !rearWheel_.get()) {
        hasCache = false;
        return std::numeric_limits<float>::infinity();
    }
    // A time of 0.8 s swept at 10.00 reads 0.74 at 10.06. Infinity stays infinity until the next
    // sweep.
    if (hasCache && now - cachedAt < kRefresh) return std::max(0.0f, cachedTimeToLand - (now - cachedAt));
    cachedTimeToLand = Sweep();
    cachedAt = now;
    hasCache = true;
    return cachedTimeToLand;
}

float LandingPredictor::Sweep() {
    WheelCollider* w = rearWheel_.get();
    Rigidbody* rb = body_.get();
    if (!w || !rb) return std::numeric_limits<float>::infinity();
    Vector3 centre;
    Quaternion rot;
    w->GetWorldPose(centre, rot);
    Vector3 start = centre - rb->transform()->up() * w->radius;
    Vector3 v = rb->velocity();
    Vector3 prev = start;
    // The small margin keeps rounding from dropping the last step at 3 s, so a sweep casts at most
    // 60 rays.
    for (int i = 1; i * kStep <= kHorizon + 0.0001f; ++i) {
        float t = i * kStep;
        Vector3 p = start + v * t + Vector3::down * (0.5f * effectiveGravity * t * t);
        Vector3 seg = p - prev;
        float len = seg.magnitude();
        if (len >= 0.00001f) {
            ++raysCast;
            RaycastHit hit;
            // Each ray starts where the last ended, leaving no gap in the arc. A hit 40% along the
            // segment that ends at 0.5 s gives 0.45 + 0.02 = 0.47 s.
            if (Physics::Raycast(prev, seg / len, hit, len, mask, QueryTriggerInteraction::Ignore))
                return t - kStep + kStep * (hit.distance / len);
        }
        prev = p;
    }
    return std::numeric_limits<float>::infinity();
}

std::string LandingPredictor::SelfHitLayers(Transform* bikeRoot) const {
    std::string out;
    if (!bikeRoot) return out;
    for (auto* c : bikeRoot->gameObject()->GetComponentsInChildren<Collider>(false)) {
        // Casts do not meet wheel colliders: they are casts themselves.
        if (!c->enabled() || c->isTrigger || dynamic_cast<WheelCollider*>(c)) continue;
        int layer = c->gameObject()->layer();
        // The range test comes first because shifting by a layer outside 0..31 is undefined.
        if (layer < 0 || layer >= 32 || !(mask & (1 << layer))) continue;
        if (!out.empty()) out += ", ";
        out += c->gameObject()->name() + " (" + Layers::LayerToName(layer) + ")";
    }
    return out;
}
