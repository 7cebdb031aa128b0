#pragma once
// Full-body IK for a biped model: body and shoulder effectors that pull the hips and the upper
// body toward targets by their weights, and the limbs' goals and hints of the model's animator
// (hands, feet, knees, elbows) solved as two-bone chains. Every solver runs once a frame after
// the behaviours' IK callbacks; a disabled solver still serves its animator's goals (that is the
// humanoid animator's own IK), only the effectors stop.
#include <array>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Transform.h"

struct IKEffector {
    eng::Handle<eng::Transform> target;  ///< where the effector pulls; none pulls nowhere
    float positionWeight = 0;            ///< 0..1
};

class FullBodyBipedIK : public eng::Behaviour {
public:
    /// The bones, found by AutoDetectReferences (by the avatar, else by the usual name endings).
    struct References {
        eng::Handle<eng::Transform> pelvis, spine;
        eng::Handle<eng::Transform> leftUpperArm, leftForearm, leftHand, rightUpperArm, rightForearm, rightHand;
        eng::Handle<eng::Transform> leftThigh, leftCalf, leftFoot, rightThigh, rightCalf, rightFoot;
    };
    References references;
    bool referencesDetected = false;
    IKEffector bodyEffector, leftShoulderEffector, rightShoulderEffector;
    eng::Handle<eng::Animator> animator;  ///< the animator whose goals the limbs follow; found above when unset

private:
    struct RestPose {
        eng::Handle<eng::Transform> bone;
        eng::Vector3 position;
        eng::Quaternion rotation;
    };
    std::vector<RestPose> rest_;

public:

    static void Describe(eng::TypeBuilder<FullBodyBipedIK>& t);
    void Awake() override;
    void OnDestroy() override;

    /// Finds the bones under this object; true when every limb and the hips were found.
    bool AutoDetectReferences();
    /// The model's pose as built (its clip's pose, since our riding clips hold one pose): each
    /// frame in the animation phase, while the animator plays, the bones go back to it before the
    /// IK moves them, so nothing left by the last frame's IK or by a ragdoll stays.
    void RecordPose();
    void RestorePose();
    /// One frame's pass: the animator's body offset, then (when enabled) the effectors, then the
    /// limbs' goals. Called by the IK system; callable directly in tests.
    void Solve();
};
