/*
 * Drives AI vehicles along a path in three layers: the base binds to the vehicle and handles
 * trigger zones, the positioning layer tracks how far along the path the vehicle is, and the race
 * layer turns that into throttle, steering and handbrake. In each physics step the race layer
 * updates progress, checks for a fall, then either backs up or drives forward and refreshes its
 * obstacle rays. The driving code reads the hits of an earlier step, as the rays run after it.
 * StartUp must succeed first, since it supplies the path, configuration and ray origins.
 */
#include "game/vehicles/ai/AIControl.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Random.h"
#include "engine/physics/Physics.h"
#include "game/vehicles/framework/BikeController.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

ENG_ASSET(BaseAIConfigAsset);
ENG_ASSET(RaceAIConfigAsset);
ENG_COMPONENT(BaseAIControl, eng::Behaviour);
ENG_COMPONENT(PositioningAIControl, BaseAIControl);
ENG_COMPONENT(RaceAIControl, PositioningAIControl);

void BaseAIConfigAsset::Describe(AssetBuilder<BaseAIConfigAsset>& b) { b.Field("AIConfig", &BaseAIConfigAsset::AIConfig); }
void RaceAIConfigAsset::Describe(AssetBuilder<RaceAIConfigAsset>& b) {
    b.Field("AIConfig", &RaceAIConfigAsset::AIConfig).Field("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
}

// ---------------------------------------------------------------- BaseAIControl

void BaseAIControl::Describe(TypeBuilder<BaseAIControl>& t) { t.Field("AIConfigAsset", &BaseAIControl::AIConfigAsset); }

// Gives null both for an unset asset and for one of another type, so callers test a single case.
BaseAIConfigAsset* BaseAIControl::ConfigAsset() const { return dynamic_cast<BaseAIConfigAsset*>(AIConfigAsset.get()); }

void BaseAIControl::Awake() {
    // The vehicle takes its driver at its own creation; binding here too covers either order.
    if (auto* car = GetComponent<CarController>()) car->SetCarControl(this);
}

void BaseAIControl::Bind() {
    Car = Handle<CarController>(GetComponent<CarController>());
    if (CarController* c = Car.get()) c->SetCarControl(this);
    // The clamp keeps the shift within 32 bits; layer 8, for example, gives the mask 256.
    AiDetectionMask = 1 << Mathf::Clamp(B::GameSettings().LayerForAiDetection.value, 0, 31);
    if (BaseAIConfigAsset* a = ConfigAsset()) BaseAIConfig = a->AIConfig;
    else Log::Error("AIConfigAsset is Null");
}

void BaseAIControl::StartUp() {
    started_ = true;
    Bind();
}

// Leaving a zone that can boost ends the boost before the new zone makes its own draw. A
// probability of 0.3 turns the boost on in about 30 % of entries; null just clears the zone.
void BaseAIControl::SetActiveTrigger(AITrigger* t) {
    if (AITrigger* old = ActiveTrigger.get(); old && old->BoostProbability > 0 && BoostValue) BoostValue = false;
    ActiveTrigger = Handle<AITrigger>(t);
    if (t && t->BoostProbability > 0 && Random::Global().value() < t->BoostProbability) BoostValue = true;
}

void BaseAIControl::OnTriggerEnter(Collider* other) {
    if (!other) return;
    AITrigger* t = other->gameObject()->GetComponent<AITrigger>();
    // Another contact with the current zone is ignored, so the boost is drawn once per entry.
    if (t && t != ActiveTrigger.get()) SetActiveTrigger(t);
}

void BaseAIControl::OnTriggerExit(Collider* other) {
    // Where zones overlap, the vehicle may enter the second before leaving the first; the late
    // exit from the first must not clear the second.
    if (other && ActiveTrigger.get() && other->gameObject() == ActiveTrigger->gameObject()) SetActiveTrigger(nullptr);
}

// ---------------------------------------------------------------- PositioningAIControl

void PositioningAIControl::Describe(TypeBuilder<PositioningAIControl>& t) {
    t.Field("AIPath", &PositioningAIControl::Path).Property<float>(
        "ProgressDistance", [](const PositioningAIControl& c) { return c.ProgressDistance; },
        [](PositioningAIControl& c, const float& v) { c.ProgressDistance = v; });
}

// A looped path has no end, and without a path nothing counts as finished.
bool PositioningAIControl::Finished() const {
    AIPath* p = Path.get();
    return p && !p->LoopedPath && ProgressDistance >= p->Length;
}

// Gives the path only if it has at least two points and a positive, finite length. The stepping
// code goes through this check, so it can rely on a real length.
AIPath* PositioningAIControl::UsablePath() const {
    AIPath* p = Path.get();
    return p && p->PointsCount >= 2 && p->Length > 0 && std::isfinite(p->Length) ? p : nullptr;
}

// Settles path, then configuration, then binding, and ends by finding the starting progress. Each
// failure sets disabledByStartUp_, which the derived StartUp reads to know that it must not go on.
void PositioningAIControl::StartUp() {
    started_ = true;
    const std::string& name = gameObject()->name();
    if (!Path.get()) Path = AIPath::FirstPath;
    if (!Path.get()) {
        Log::Error("AIPath not found");
        disabledByStartUp_ = true;
        SetEnabled(false);
        return;
    }
    if (!UsablePath()) {
        // Following a path without a length would divide by it; the driver stands down instead.
        Log::ErrorF("[AI] '{}': its path '{}' has {} waypoint(s) and a length of {:.2f} m; the driver is switched off", name,
                    Path->gameObject()->name(), Path->PointsCount, Path->Length);
        disabledByStartUp_ = true;
        SetEnabled(false);
        return;
    }
    // The path's configuration is only a fallback; one set on the driver wins.
    if (!AIConfigAsset.get()) AIConfigAsset = Path->AIConfigAsset;
    if (!ConfigAsset()) {
        Log::Error("AIConfig not found");
        disabledByStartUp_ = true;
        SetEnabled(false);
        return;
    }
    Bind();
    AIPath* p = UsablePath();
    const Vector3 pos = transform()->position();
    float best = std::numeric_limits<float>::max(), bestD = 0;
    // Samples the whole path every 0.5 and keeps the closest point by squared distance. The end
    // test follows the sampling, so the end is covered too: a length of 10.2 is sampled up to
    // 10.5. On a tie the smaller distance stays.
    for (float d = 0;; d += 0.5f) {
        float dist = (p->GetRoutePoint(d).Position - pos).sqrMagnitude();
        if (dist < best) {
            best = dist;
            bestD = d;
        }
        if (d >= p->Length) break;
    }
    ProgressDistance = bestD;
    ProgressPoint = p->GetRoutePoint(ProgressDistance);
}

void PositioningAIControl::PhysicsStep() {
    AIPath* p = UsablePath();
    if (!p) return;
    const float dt = Time::fixedDeltaTime();
    const float speed = Car.get() ? Car->CurrentSpeed : 0;
    const Vector3 pos = transform()->position();
    // Capped so a far-off vehicle cannot stall a step; the progress catches up over the next steps.
    for (int i = 0; i < 1000 && Vector3::Dot(ProgressPoint.Direction, ProgressPoint.Position - pos) < 0; ++i) {
        if (Finished()) break;
        // The step is at least 0.5, so a standing vehicle still catches up: speed 20 at 0.02 s
        // would give only 0.4.
        ProgressDistance += std::fmax(0.5f, speed * dt);
        ProgressPoint = p->GetRoutePoint(ProgressDistance);
    }
    SpeedLimit = ProgressPoint.SpeedLimit;
}

// ---------------------------------------------------------------- RaceAIControl

void RaceAIControl::Describe(TypeBuilder<RaceAIControl>& t) {
    t.Field("AllowAutoRestart", &RaceAIControl::AllowAutoRestart)
        .Property<float>("CurrentHorizontalOffset", [](const RaceAIControl& c) { return c.CurrentHorizontalOffset; },
                         [](RaceAIControl& c, const float& v) { c.CurrentHorizontalOffset = v; });
}

// Share of the speed range left for a bend: an angle of 30 with a factor of 90 gives 0.67, and
// straight ahead gives 1. A factor of 0 turns slowing for bends off and avoids the division.
float RaceAIControl::SpeedFactor(float lookAngle, float lookAngleFactor) {
    if (lookAngleFactor == 0) return 1;
    return std::fmin(1.0f, std::fabs(1 - lookAngle / lookAngleFactor));
}

// Blends from the minimum speed towards the limit, then clamps. With a minimum of 20, a limit of
// 100 and a factor of 0.5 the result is 60, or 50 if that is the maximum. The minimum is applied
// last and so wins over a lower limit.
float RaceAIControl::WantedSpeed(const ::BaseAIConfig& c, float speedLimit, float lookAngle) {
    float w = c.MinSpeed + SpeedFactor(lookAngle, c.LookAngleSppedFactor) * (speedLimit - c.MinSpeed);
    return std::fmax(std::fmin(w, c.MaxSpeed), c.MinSpeed);
}

// Close behind another vehicle the speed lies between its speed and the wanted one, as
// aggressiveness sets, and rises to the wanted speed with distance. Wanted 100, ahead 60 and
// aggressiveness 0.5 give 80 at a distance of 2 or less; with a hit distance of 20, a gap of 12
// gives 90. The result never exceeds the wanted speed.
float RaceAIControl::FollowSpeed(float wanted, float aheadSpeed, float distance, float aggressiveness, float hitDistance) {
    float a = aheadSpeed + (wanted - aheadSpeed) * Mathf::Clamp01(aggressiveness);
    float t = hitDistance > 0 ? Mathf::Clamp01((distance - 2) / hitDistance) : 1;
    float b = a + (wanted - a) * t;
    return std::fmin(wanted, b);
}

// Ray origins in the vehicle's local space: front left, front right and front centre for the main
// rays, rear left and rear right for the additional ones. Other methods rely on this index order.
void RaceAIControl::ComputeHitPoints(const Bounds& b) {
    const float w = b.extents.x, l = b.extents.z, h = RaceAIConfig.HitPointHeight;
    MainHitPoints[0] = {-(RaceAIConfig.OffsetForMainHitPoints + w), h, l};
    MainHitPoints[1] = {RaceAIConfig.OffsetForMainHitPoints + w, h, l};
    MainHitPoints[2] = {b.center.x, h, l + 1};
    AdditionalHitPoints[0] = {-(w + RaceAIConfig.OffsetForAdditionalHitPoints), h, -l};
    AdditionalHitPoints[1] = {w + RaceAIConfig.OffsetForAdditionalHitPoints, h, -l};
}

void RaceAIControl::StartUp() {
    PositioningAIControl::StartUp();
    if (disabledByStartUp_) return;
    if (auto* a = dynamic_cast<RaceAIConfigAsset*>(AIConfigAsset.get())) RaceAIConfig = a->RaceAIConfig;
    else RaceAIConfig = ::RaceAIConfig{};
    // Needs the vehicle that Bind has just found; without one, default bounds are used.
    ComputeHitPoints(Car.get() ? Car->Bounds : Bounds{});
}

// Folds the 0 to 360 roll into a tilt from upright, the same for either side: 350 becomes 170 and
// then 10, 10 becomes 190 and then 10, and upside down gives 180.
float RaceAIControl::RollAngle() const {
    float z = transform()->rotation().eulerAngles().z;
    z = std::fmod(z + 180.0f, 360.0f);
    if (z < 0) z += 360;
    return std::fabs(z - 180.0f);
}

void RaceAIControl::PhysicsStep() {
    AIPath* p = UsablePath();
    if (!p) return;
    const float dt = Time::fixedDeltaTime();
    if (!p->LoopedPath) {
        // At the end of an open path the vehicle is held with the handbrake, and the early return
        // skips the fall check, rays and driving.
        HandBrakeValue = ProgressDistance >= p->Length;
        if (HandBrakeValue) {
            HorizontalValue = 0;
            SetVertical(0);
            return;
        }
    } else {
        HandBrakeValue = false;
    }
    // Must come before ForwardStep, which uses the progress and speed limit set here.
    PositioningAIControl::PhysicsStep();
    if (FallenCheck(dt)) return;
    if (Reverse) {
        BackUpStep(dt);
    } else {
        ForwardStep(dt);
        MainRays();
        AdditionalRays();
    }
}

// Returns true when the step must not drive any further: during a crash, or after a fall has just
// been handled. Until the tilt has lasted for the delay it returns false, so the driver goes on
// trying. Coming back below the roll angle restarts the count.
bool RaceAIControl::FallenCheck(float dt) {
    if (!AllowAutoRestart || RaceAIConfig.FallenBikeResetRollAngle <= 0) {
        FallenResetTimer = 0;
        return false;
    }
    auto* bike = dynamic_cast<BikeController*>(Car.get());
    if (bike && bike->InCrash) {
        FallenResetTimer = 0;
        return true;
    }
    const float roll = RollAngle();
    if (roll < RaceAIConfig.FallenBikeResetRollAngle) {
        FallenResetTimer = 0;
        return false;
    }
    FallenResetTimer += dt;
    if (FallenResetTimer < RaceAIConfig.FallenBikeDetectionDelay) return false;
    // Inputs and the reverse state are cleared first, so the vehicle does not resume with the
    // commands from before the fall.
    HorizontalValue = 0;
    SetVertical(0);
    HandBrakeValue = false;
    Reverse = false;
    ReverseTimer = 0;
    FallenResetTimer = 0;
    // A bike is sent into its crash and not reset in this method; other vehicles are reset on the
    // spot.
    if (bike) {
        bike->TriggerCrash();
        Log::InfoF("AI vehicle fallen (roll {:.1f} degrees) - rider ragdolling, reset queued", roll);
    } else if (CarController* c = Car.get()) {
        c->ResetVehicle();
        Log::InfoF("AI vehicle auto-restarted due to fallen roll angle ({:.1f} degrees)", roll);
    }
    return true;
}

void RaceAIControl::ForwardStep(float dt) {
    AIPath* p = UsablePath();
    CarController* car = Car.get();
    if (!p || !car) return;
    const ::BaseAIConfig& c = BaseAIConfig;
    const float speed = car->CurrentSpeed;
    Transform* tr = transform();
    // Both look-ahead points move further out with speed: an offset of 5 and a factor of 0.2 at
    // speed 30 reach 11 past the progress point. One is steered at, the other only measures the
    // coming bend.
    TargetPoint = p->GetRoutePoint(ProgressDistance + c.OffsetToTargetPoint + c.SpeedFactorToTargetPoint * speed);
    TurnPredictionPoint = p->GetRoutePoint(ProgressDistance + c.OffsetTurnPrediction + c.SpeedFactorToTurnPrediction * speed);
    Vector3 look = tr->InverseTransformPoint(TurnPredictionPoint.Position);
    look.y = 0;
    const float lookAngle = look.sqrMagnitude() > 1e-8f ? std::fabs(Vector3::SignedAngle(Vector3::forward, look, Vector3::up)) : 0;
    float wanted = WantedSpeed(c, SpeedLimit, lookAngle);
    if (Rigidbody* ahead = AheadRB)
        wanted = FollowSpeed(wanted, ahead->velocity().magnitude(), DistanceToAheadCollider, RaceAIConfig.Aggressiveness,
                             RaceAIConfig.ObstacleHitDistance);
    const float goal = std::fmin(SpeedLimit, wanted);
    // The input is the relative gap to the goal: goal 60 at speed 50 gives 0.2, goal 30 at speed
    // 60 gives -0.5. Near standstill the division is avoided with full throttle, or none if the
    // goal is 0.
    SetVertical(speed > 1e-4f ? Mathf::Clamp(goal / speed - 1, -1.0f, 1.0f) : (goal > 0 ? 1.0f : 0.0f));

    // Sideways target from the last ray refresh.
    float e = CurrentHorizontalOffset;
    const bool fl = MainHits[0].collider, fr = MainHits[1].collider, fc = MainHits[2].collider;
    if (fl && fr) {
        if (c.OffsetToTargetPoint != 0)
            e = MainHits[0].distance < MainHits[1].distance ? TargetPoint.OvertakeZoneRight : -TargetPoint.OvertakeZoneLeft;
        else
            e = -TargetPoint.OvertakeZoneLeft;
    } else if (fl) {
        e = TargetPoint.OvertakeZoneRight;
    } else if (fr) {
        e = -TargetPoint.OvertakeZoneLeft;
    } else if (fc) {
        // Only the centre is blocked: the vehicle stays on the side it has already moved to, and
        // goes left from the middle.
        e = CurrentHorizontalOffset > 0 ? TargetPoint.OvertakeZoneRight : -TargetPoint.OvertakeZoneLeft;
    } else if (!AdditionalHits[0].collider && CurrentHorizontalOffset > 0) {
        e = 0;
    } else if (!AdditionalHits[1].collider && CurrentHorizontalOffset < 0) {
        e = 0;
    }
    // The closer the obstacle, the faster the sidestep: at 5 of a hit distance of 20 the rate is
    // 0.75, while with no body ahead it is 0.2.
    const float r = AheadRB && RaceAIConfig.ObstacleHitDistance > 0 ? 1 - DistanceToAheadCollider / RaceAIConfig.ObstacleHitDistance : 0.2f;
    CurrentHorizontalOffset = Mathf::MoveTowards(CurrentHorizontalOffset, e, r * dt * RaceAIConfig.ChangeHorizontalOffsetSpeed);
    // The zones vary along the path, so an offset that fitted before may now be too wide.
    CurrentHorizontalOffset = Mathf::Clamp(CurrentHorizontalOffset, -TargetPoint.OvertakeZoneLeft, TargetPoint.OvertakeZoneRight);
    Vector3 dir = TargetPoint.Direction.sqrMagnitude() > 1e-8f ? TargetPoint.Direction.normalized() : tr->forward();
    HorizontalOffset = Vector3::Cross(tr->up(), dir) * CurrentHorizontalOffset;

    Vector3 aim = tr->InverseTransformPoint(TargetPoint.Position + HorizontalOffset);
    aim.y = 0;
    const float steerAngle = aim.sqrMagnitude() > 1e-8f ? Vector3::SignedAngle(Vector3::forward, aim, Vector3::up) : 0;
    const float maxSteer = car->Steer.MaxSteerAngle != 0 ? car->Steer.MaxSteerAngle : 1;
    // Steering is weakened at low speed: speed 5 of a full-steering speed of 20 leaves a quarter
    // of the input.
    const float full = RaceAIConfig.MinSpeedForFullSteering > 0 ? Mathf::Clamp01(speed / RaceAIConfig.MinSpeedForFullSteering) : 1;
    HorizontalValue = Mathf::Clamp(steerAngle / maxSteer * c.SetSteerAngleMultiplayer, -1.0f, 1.0f) * full;

    // Stuck: pushing on but not moving.
    const bool stuck = Vertical() > 0.1f && speed < 1;
    if (!stuck) {
        ReverseTimer = 0;
        return;
    }
    ReverseTimer += dt;
    if (ReverseTimer < c.ReverseWaitTime) return;
    // With no recent reverse, the vehicle backs up with both inputs negated once; they hold
    // because ForwardStep does not run meanwhile. Getting stuck again soon after means backing up
    // did not help, so the vehicle is reset if that is allowed.
    if (Time::time() - LastReverseTime > c.BetweenReverseTimeForReset) {
        HorizontalValue = -HorizontalValue;
        SetVertical(-Vertical());
        // BackUpStep uses the same timer to measure the time spent reversing, so it has to start
        // at 0.
        ReverseTimer = 0;
        Reverse = true;
    } else if (AllowAutoRestart) {
        HorizontalValue = 0;
        SetVertical(0);
        car->ResetVehicle();
        ReverseTimer = 0;
        Log::Info("AI vehicle auto-restarted due to being stuck");
    } else {
        ReverseTimer = 0;
        Reverse = true;
    }
}

// Leaves the inputs untouched and only waits out the reverse time. The end time is stored for the
// check in ForwardStep, which sets fresh inputs in the next step.
void RaceAIControl::BackUpStep(float dt) {
    if (ReverseTimer < BaseAIConfig.ReverseTime) {
        ReverseTimer += dt;
        return;
    }
    LastReverseTime = Time::time();
    Reverse = false;
    ReverseTimer = 0;
}

void RaceAIControl::MainRays() {
    const double now = Time::time();
    // Between refreshes the old hits, the body ahead and its distance stay in force.
    if (now - LastMainHitsTime < RaceAIConfig.MainHitDellayTime) return;
    LastMainHitsTime = now;
    AheadRB = nullptr;
    DistanceToAheadCollider = std::numeric_limits<float>::max();
    Transform* tr = transform();
    const float len = RaceAIConfig.ObstacleHitDistance;
    for (int i = 0; i < 3; ++i) {
        const Vector3 o = tr->TransformPoint(MainHitPoints[i]);
        // The side rays slant by their origin's negated x: x -0.5, factor 2 and length 20 give a
        // direction of (1, 0, 20), from the left towards the middle.
        const Vector3 d = tr->TransformDirection(Vector3(-MainHitPoints[i].x * RaceAIConfig.OffsetForMainHitDirections, 0, len).normalized());
        RaycastHit hit;
        // A miss stores an empty hit, because ForwardStep takes a set collider as blocked. The
        // centre ray, which starts further forward, has half the length.
        MainHits[i] = Physics::Raycast(o, d, hit, i == 2 ? len * 0.5f : len, AiDetectionMask, QueryTriggerInteraction::Collide) ? hit
                                                                                                                              : RaycastHit{};
        if (MainHits[i].collider && MainHits[i].distance < DistanceToAheadCollider) {
            DistanceToAheadCollider = MainHits[i].distance;
            AheadRB = MainHits[i].rigidbody;
        }
    }
}

void RaceAIControl::AdditionalRays() {
    const double now = Time::time();
    if (now - LastAdditionalHitsTime < RaceAIConfig.AdditionalHitDellayTime) return;
    LastAdditionalHitsTime = now;
    Transform* tr = transform();
    // The rays start at the rear, so the vehicle's length is added to make them reach as far past
    // the nose as the obstacle distance.
    const float len = RaceAIConfig.ObstacleHitDistance + (Car.get() ? Car->Bounds.size().z : 0);
    for (int i = 0; i < 2; ++i) {
        RaycastHit hit;
        AdditionalHits[i] = Physics::Raycast(tr->TransformPoint(AdditionalHitPoints[i]), tr->forward(), hit, len, AiDetectionMask,
                                             QueryTriggerInteraction::Collide)
                                ? hit
                                : RaycastHit{};
    }
}
