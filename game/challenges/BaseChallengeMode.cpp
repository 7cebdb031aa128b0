/*
 * Watches whether the player rides against the route and works out where to put the bike back.
 * CheckWrongDirection compares the bike's heading with the route direction at the nearest sampled
 * point and counts seconds in wrongDirectionTimer. When time is up it takes a pose from
 * TryGetPlayerRouteRespawn and passes it to the controller, which does the moving. The flag
 * wasGoingWrongWay pairs each start event with one cleared event. Initialize has to supply the
 * bike and body first, or the check returns at once.
 */
#include "game/challenges/BaseChallengeMode.h"

#include "engine/core/Time.h"
#include "game/bike/BikeControl.h"
#include "game/challenges/ChallengeController.h"

ENG_COMPONENT(BaseChallengeMode, eng::Behaviour);

using eng::Quaternion;
using eng::Vector3;

eng::Event<float> BaseChallengeMode::OnWrongWayStarted;
eng::Event<> BaseChallengeMode::OnWrongWayCleared;

void BaseChallengeMode::Describe(eng::TypeBuilder<BaseChallengeMode>& t) {
    t.Field("aiPath", &BaseChallengeMode::aiPath)
        .Field("wrongDirectionRespawnTime", &BaseChallengeMode::wrongDirectionRespawnTime)
        .Field("wrongDirectionMinSpeed", &BaseChallengeMode::wrongDirectionMinSpeed)
        .Field("wrongDirectionDotThreshold", &BaseChallengeMode::wrongDirectionDotThreshold)
        .Field("controller", &BaseChallengeMode::controller)
        .Field("playerBike", &BaseChallengeMode::playerBike)
        .Field("playerRigidbody", &BaseChallengeMode::playerRigidbody)
        .Field("checkpoints", &BaseChallengeMode::checkpoints)
        .Field("startingPosition", &BaseChallengeMode::startingPosition)
        .Field("isActive", &BaseChallengeMode::isActive)
        .Field("isStarted", &BaseChallengeMode::isStarted)
        .Field("wrongDirectionTimer", &BaseChallengeMode::wrongDirectionTimer)
        .Field("wasGoingWrongWay", &BaseChallengeMode::wasGoingWrongWay);
}

// Replaces the references only. Flags and wrong-way state stay as they are; Cleanup is what resets
// those.
void BaseChallengeMode::Initialize(ChallengeController* c, BikeControl* bike, eng::Rigidbody* body,
                                   const std::vector<eng::Handle<eng::Transform>>& cps, eng::Transform* start) {
    controller = c;
    playerBike = bike;
    playerRigidbody = body;
    checkpoints = cps;
    startingPosition = start;
}

void BaseChallengeMode::PauseChallenge() {
    eng::Time::SetTimeScale(0);
    if (BikeControl* b = playerBike.get()) b->activeControl = false;
}

void BaseChallengeMode::ResumeChallenge() {
    eng::Time::SetTimeScale(1);
    // A pause during the countdown also switches input off. Resuming then leaves it off, and the
    // controller turns it on when the countdown ends.
    if (BikeControl* b = playerBike.get(); b && isStarted) b->activeControl = true;
}

void BaseChallengeMode::Cleanup() {
    // Goes through the helper so that listeners told of a wrong-way start also hear of its end.
    ClearWrongWayState();
    isActive = false;
    isStarted = false;
}

void BaseChallengeMode::TriggerChallengeFinished() { OnChallengeFinished.Invoke(); }

// None means either an index out of range or a checkpoint whose transform is gone.
eng::Transform* BaseChallengeMode::CheckpointAt(int i) const {
    if (i < 0 || i >= static_cast<int>(checkpoints.size())) return nullptr;
    return checkpoints[i].get();
}

void BaseChallengeMode::HoldBike() {
    if (BikeControl* b = playerBike.get()) {
        b->activeControl = false;
        b->forceBrake = true;
    }
}

AIPath::RoutePoint BaseChallengeMode::GetClosestRoutePointToPlayer() {
    AIPath* path = aiPath.get();
    BikeControl* bike = playerBike.get();
    if (!path || !bike || path->Length <= 0) return {};
    const Vector3 at = bike->transform()->position();
    const float length = path->Length;
    // Samples run from 0 up to, but not including, the end. A route of length 1000 gives steps of
    // 5 and a last sample at 995, so the result can be about 2.5 along the route from the true
    // nearest point.
    const float step = length / kRouteSamples;
    float best = 0, bestSqr = 0;
    bool any = false;
    for (int k = 0; k < kRouteSamples; ++k) {
        const float d = step * static_cast<float>(k);
        // Guards against rounding that reaches the end, and the negated form also stops on a
        // length that isn't a number.
        if (!(d < length)) break;
        // The position alone: the direction of every sample would double the cost.
        float left, right, limit;
        const float sqr = (path->GetRoutePosition(d, left, right, limit) - at).sqrMagnitude();
        // The first sample is taken unconditionally, as bestSqr holds no real distance yet. On a
        // tie the earlier sample stays.
        if (!any || sqr < bestSqr) {
            best = d;
            bestSqr = sqr;
            any = true;
        }
    }
    return path->GetRoutePoint(best);
}

void BaseChallengeMode::CheckWrongDirection() {
    BikeControl* bike = playerBike.get();
    eng::Rigidbody* body = playerRigidbody.get();
    if (!isActive || !isStarted || !aiPath || !body || !bike) return;

    // Slowing down ends the episode and zeroes the timer; it doesn't merely pause the count.
    if (body->velocity().magnitude() < wrongDirectionMinSpeed) {
        ClearWrongWayState();
        return;
    }
    const AIPath::RoutePoint closest = GetClosestRoutePointToPlayer();
    // Riding square to the route gives 0 and straight against it -1, so with the default of -0.5
    // only the second counts. The negation also treats a result that isn't a number as the right
    // way.
    if (!(Vector3::Dot(closest.Direction, bike->transform()->forward()) < wrongDirectionDotThreshold)) {
        ClearWrongWayState();
        return;
    }
    if (!wasGoingWrongWay) {
        wasGoingWrongWay = true;
        OnWrongWayStarted.Invoke(wrongDirectionRespawnTime);
    }
    wrongDirectionTimer += eng::Time::deltaTime();
    if (wrongDirectionTimer < wrongDirectionRespawnTime) return;

    // The episode is closed before the respawn. If no pose or controller is found, a bike still
    // facing the wrong way simply opens a new episode next frame.
    wrongDirectionTimer = 0;
    wasGoingWrongWay = false;
    OnWrongWayCleared.Invoke();
    Vector3 position;
    Quaternion rotation;
    if (TryGetPlayerRouteRespawn(position, rotation))
        if (ChallengeController* c = controller.get()) c->RespawnPlayerAt(position, rotation);
}

void BaseChallengeMode::ClearWrongWayState() {
    wrongDirectionTimer = 0;
    if (wasGoingWrongWay) {
        wasGoingWrongWay = false;
        OnWrongWayCleared.Invoke();
    }
}

bool BaseChallengeMode::TryGetPlayerRouteRespawn(Vector3& position, Quaternion& rotation) {
    // Both outputs are written before the first exit, so a caller that gets false still holds
    // defined values.
    position = Vector3::zero;
    rotation = Quaternion::identity;
    BikeControl* bike = playerBike.get();
    if (!aiPath || !bike) return false;
    const AIPath::RoutePoint closest = GetClosestRoutePointToPlayer();
    position = closest.Position;

    // Dropping the height keeps the bike upright on slopes. A nearly vertical route direction
    // leaves almost nothing, so the bike's own heading is tried next and then the world's forward;
    // normalizing a near-zero vector would give no usable direction.
    auto level = [](Vector3 v) { return Vector3{v.x, 0, v.z}; };
    Vector3 heading = level(closest.Direction);
    if (heading.sqrMagnitude() < 0.0001f) heading = level(bike->transform()->forward());
    if (heading.sqrMagnitude() < 0.0001f) heading = Vector3::forward;
    heading = heading.normalized();
    rotation = Quaternion::LookRotation(heading, Vector3::up);
    // Runs before the caller has moved the bike, so an override still sees it at its old place.
    OnPlayerRespawnedOnPath();
    return true;
}
