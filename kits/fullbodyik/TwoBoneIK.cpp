/*
 * Solves a two-bone limb with the law of cosines and turns its bones to match. SolveLimb measures
 * the bone lengths from the current pose, blends the goal, chooses a bend direction and asks
 * SolveTwoBone for the joint positions. AimBone then turns the upper bone before the middle one,
 * since turning the parent carries the child along. The end bone's rotation is written last.
 */
#include "kits/fullbodyik/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Mathf.h"

using eng::Quaternion;
using eng::Transform;
using eng::Vector3;

namespace ik {

namespace {
// Some direction across `n` (unit): `preferred` without its part along n, else any perpendicular.
Vector3 Across(const Vector3& n, const Vector3& preferred) {
    Vector3 b = preferred - n * Vector3::Dot(preferred, n);
    if (b.sqrMagnitude() > 1e-10f) return b.normalized();
    Vector3 other = std::fabs(n.y) < 0.9f ? Vector3::up : Vector3::forward;
    return Vector3::Cross(n, other).normalized();
}
}  // namespace

TwoBonePose SolveTwoBone(const Vector3& root, float upper, float lower, const Vector3& goal, const Vector3& bend) {
    TwoBonePose out;
    Vector3 d = goal - root;
    float dist = d.magnitude();
    Vector3 n = dist > 1e-6f ? d / dist : Vector3::forward;
    // The reach stops just short of straight and of fully folded: with bones of 3 and 2 it stays
    // between 1.00001 and 4.99995. The lower bound also keeps the division below away from zero
    // when both bones are equally long.
    float longest = (upper + lower) * 0.99999f, shortest = std::fabs(upper - lower) + 1e-5f;
    float reach = std::clamp(dist, shortest, std::max(shortest, longest));
    out.reached = dist <= upper + lower + 1e-4f && dist >= shortest - 1e-4f;
    // Cosine of the angle at the root. With upper 3, lower 4 and reach 5 it is (9 + 25 - 16) / 30
    // = 0.6, so mid lies 1.8 along the line and 2.4 across it.
    float cosA = std::clamp((upper * upper + reach * reach - lower * lower) / (2 * upper * reach), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    Vector3 b = Across(n, bend);
    out.mid = root + n * (upper * cosA) + b * (upper * sinA);
    out.end = root + n * reach;
    return out;
}

void AimBone(Transform* bone, const Vector3& childPos, const Vector3& targetChildPos) {
    if (!bone) return;
    Vector3 from = childPos - bone->position(), to = targetChildPos - bone->position();
    if (from.sqrMagnitude() < 1e-10f || to.sqrMagnitude() < 1e-10f) return;
    bone->SetRotation(Quaternion::FromToRotation(from, to) * bone->rotation());
}

void SolveLimb(Transform* upper, Transform* mid, Transform* end, const LimbGoal& goal) {
    if (!upper || !mid || !end) return;
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) return;
    const Vector3 root = upper->position(), m = mid->position(), e = end->position();
    const float a = Vector3::Distance(root, m), c = Vector3::Distance(m, e);
    if (a < 1e-4f || c < 1e-4f) return;
    // Read before the parents turn, so that without a rotation weight the end bone keeps its world
    // rotation.
    Quaternion endRot = end->rotation();
    if (goal.positionWeight > 0) {
        Vector3 target = Vector3::Lerp(e, goal.position, eng::Mathf::Clamp01(goal.positionWeight));
        // The bend as it stands; a hint turns it towards the hint's side.
        Vector3 line = e - root;
        Vector3 ln = line.sqrMagnitude() > 1e-10f ? line.normalized() : Vector3::forward;
        Vector3 bend = (m - root) - ln * Vector3::Dot(m - root, ln);
        bend = bend.sqrMagnitude() > 1e-10f ? bend.normalized() : Vector3::forward;
        if (goal.hintWeight > 0) {
            Vector3 toHint = goal.hint - root;
            // The hint is measured across the line to the blended target, because that is the line
            // the solver bends around.
            Vector3 tn = (target - root).sqrMagnitude() > 1e-10f ? (target - root).normalized() : ln;
            Vector3 hb = toHint - tn * Vector3::Dot(toHint, tn);
            if (hb.sqrMagnitude() > 1e-10f) bend = Vector3::Lerp(bend, hb.normalized(), eng::Mathf::Clamp01(goal.hintWeight));
        }
        TwoBonePose pose = SolveTwoBone(root, a, c, target, bend);
        AimBone(upper, m, pose.mid);
        // The end position is read again, as turning the upper bone has already moved it.
        AimBone(mid, end->position(), pose.end);
    }
    float rw = eng::Mathf::Clamp01(goal.rotationWeight);
    end->SetRotation(rw > 0 ? Quaternion::Slerp(endRot, goal.rotation, rw) : endRot);
}

}  // namespace ik
