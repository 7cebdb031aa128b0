#pragma once
// How firmly each hand and foot stays on the bike while a trick pose plays, read from the rider
// animator's curve-driven parameters. Without those parameters every weight is 1, as without tricks.
#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"

class RiderContactWeights {
public:
    explicit RiderContactWeights(eng::Animator* animator) : animator_(animator) {}
    /// Inspects the animator's parameters once it is initialised (false until then, tried again).
    bool IsAvailable();
    /// 0..1 for a hand or foot; 1 when not available.
    float Get(eng::AvatarIKGoal goal);
    /// 0..1; 0 when not available.
    float TrickPoseWeight();
    /// The grip roll of a hand (AvatarIKGoal::LeftHand or RightHand) times the trick pose weight.
    float GripRoll(eng::AvatarIKGoal hand);

private:
    eng::Handle<eng::Animator> animator_;
    bool validated_ = false, available_ = false, rollsAvailable_ = false;
};
