#pragma once
// Two-bone limbs (arm: upper arm, forearm, hand; leg: thigh, calf, foot) posed so that the end
// bone reaches a goal, bending in the plane of a pole (elbow or knee hint) direction.
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace ik {

struct TwoBonePose {
    eng::Vector3 mid;   ///< where the middle joint (elbow, knee) goes
    eng::Vector3 end;   ///< where the end (hand, foot) goes: the goal, or as near as the limb reaches
    bool reached = true;
};

/// Joint positions for a limb rooted at `root` with bone lengths `upper` and `lower` reaching
/// `goal`; the middle joint bends towards `bend` (any direction not along the limb; the part
/// across the limb counts). A goal out of reach is met as far as the straightened limb goes; one
/// closer than the lengths allow is pushed out to the folded limb's length.
TwoBonePose SolveTwoBone(const eng::Vector3& root, float upper, float lower, const eng::Vector3& goal, const eng::Vector3& bend);

/// Turns `bone` in world space (the turn applied before its rotation) so that a child at
/// `childPos` would come to `targetChildPos`; nothing for degenerate directions.
void AimBone(eng::Transform* bone, const eng::Vector3& childPos, const eng::Vector3& targetChildPos);

/// A limb's goal for one frame, as an animator's IK pass sets it.
struct LimbGoal {
    eng::Vector3 position;
    eng::Quaternion rotation = eng::Quaternion::identity;
    float positionWeight = 0;
    float rotationWeight = 0;
    eng::Vector3 hint;        ///< where the middle joint should point
    float hintWeight = 0;
};

/// Poses the three bones toward the goal: the end position blends from where it is by the
/// position weight, its rotation by the rotation weight; the bend keeps the current plane unless a
/// hint is weighted in. Missing bones or zero-length bones leave the limb alone.
void SolveLimb(eng::Transform* upper, eng::Transform* mid, eng::Transform* end, const LimbGoal& goal);

}  // namespace ik
