/*
 * Turns riding signals into pose values that change smoothly over time. Lean and tuck close a
 * share of the gap to their target each step, the knee hint is computed afresh from the hang-off
 * shift, and the reach assist keeps a shift between frames that Measure updates and BodyOffset
 * turns into world axes.
 */
#include "game/bike/tricks/RiderTrickModels.h"

#include <algorithm>
#include <cmath>
#include <limits>

using eng::Transform;
using eng::Vector3;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// The share of the remaining gap closed in dt: 0 for no time, about 0.63 when dt equals seconds.
// Callers keep seconds at 0.001 or more, which rules out a division by zero.
float Blend(float dt, float seconds) { return Clamp01(1 - std::exp(-dt / seconds)); }
}  // namespace

LeanModel::LeanModel(float responseSeconds) : responseSeconds_(std::max(0.001f, responseSeconds)) {}

float LeanModel::Step(float lean01, bool allowed, float deltaTime) {
    float target = allowed ? std::clamp(lean01, -1.0f, 1.0f) : 0.0f;
    Value += (target - Value) * Blend(deltaTime, responseSeconds_);
    return Value;
}

float TuckModel::Target(float kmh, bool allowed) const {
    if (!allowed) return 0;
    float span = tuning_.fullKmh - tuning_.startKmh;
    // Equal start and full speeds give no tuck instead of dividing by zero. With 50 and 150 km/h,
    // 75 km/h gives t = 0.25, eased to about 0.16 of maxTuck.
    float t = span == 0 ? 0 : Clamp01((kmh - tuning_.startKmh) / span);
    return t * t * (3 - 2 * t) * tuning_.maxTuck;
}

float TuckModel::Step(float kmh, bool allowed, float deltaTime) {
    float target = Target(kmh, allowed);
    float tc = std::max(0.001f, target > Value ? tuning_.tuckInSeconds : tuning_.tuckOutSeconds);
    Value += (target - Value) * Blend(deltaTime, tc);
    return Value;
}

float OutsideKneeHint::Weight(float shift01, bool rightLeg) {
    float x = rightLeg ? -shift01 : shift01;
    // Shifts up to 0.02 are ignored and 0.25 gives full weight; 0.135 lies midway and gives 0.5.
    float t = Clamp01((x - 0.02f) / 0.23f);
    return t * t * (3 - 2 * t);
}

Vector3 OutsideKneeHint::Position(const Vector3& peg, const Transform* frame, bool rightLeg) {
    Vector3 local(rightLeg ? 0.04f : -0.04f, 0.45f, 0.28f);
    return peg + (frame ? frame->TransformDirection(local) : local);
}

bool RiderReachAssist::Arm::Usable() const { return Upper && Fore && Hand && Weight >= kLeastHandWeight; }

float RiderReachAssist::Arm::Excess(Vector3& direction) const {
    Vector3 d = Target - Upper->position();
    float len = d.magnitude();
    direction = len > 0.00001f ? d / len : Vector3::zero;
    float reach = Vector3::Distance(Upper->position(), Fore->position()) + Vector3::Distance(Fore->position(), Hand->position());
    return len - kReachFraction * reach;
}

void RiderReachAssist::Measure(const Arm& left, const Arm& right, const Transform* pelvis, float deltaTime) {
    Vector3 push = Vector3::zero;
    int pushing = 0, usable = 0;
    float slack = std::numeric_limits<float>::max();
    for (const Arm* arm : {&left, &right}) {
        if (!arm->Usable()) continue;
        ++usable;
        Vector3 dir;
        float excess = arm->Excess(dir);
        if (excess > 0) {
            push += dir * excess;
            ++pushing;
        } else {
            slack = std::min(slack, -excess);
        }
    }
    if (usable == 0) return;
    const Transform* frame = frame_.get();
    Vector3 target;
    if (pushing > 0) {
        Vector3 local = frame ? frame->InverseTransformDirection(push / static_cast<float>(pushing)) : push / static_cast<float>(pushing);
        target = {0, shiftLocal.y + local.y, shiftLocal.z + local.z};
    } else {
        // With both hands in reach the body slides back to neutral, but by no more than the
        // smallest slack, so easing one arm cannot overstretch the other.
        Vector3 relaxed = Vector3::MoveTowards(shiftLocal, Vector3::zero, slack);
        target = {0, relaxed.y, relaxed.z};
    }
    float pelvisHeight = 0;
    if (pelvis) pelvisHeight = frame ? Vector3::Dot(pelvis->position() - frame->position(), frame->up()) : pelvis->position().y;
    // The measured height already contains the current shift, so that is taken out first. A pelvis
    // at 0.20 with no shift may drop 0.08, down to the seated height.
    float h = pelvisHeight - shiftLocal.y - kSeatedPelvisHeight;
    target.y = std::clamp(target.y, -std::clamp(h, 0.0f, kMaxDown), kMaxUp);
    target.z = std::clamp(target.z, -kMaxBackward, kMaxForward);
    shiftLocal = Vector3::MoveTowards(shiftLocal, target, kShiftSpeed * deltaTime);
}

Vector3 RiderReachAssist::BodyOffset() const {
    const Transform* frame = frame_.get();
    return frame ? frame->TransformDirection(shiftLocal) : shiftLocal;
}
