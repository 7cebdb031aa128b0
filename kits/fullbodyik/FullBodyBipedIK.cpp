/*
 * Poses a biped each frame in two passes driven by one shared IKSystem. OnAnimate first puts the
 * bones back to the pose recorded in Awake plus the animator's sampled clip; OnAfterIK then runs
 * Solve, which moves the pelvis, bends the spine and finally bends the four limbs toward the
 * animator's IK goals. Solve adds to whatever pose it finds, so it depends on the reset having run
 * in the same frame. Components join the system's list in Awake and leave it in OnDestroy.
 */
#include "kits/fullbodyik/FullBodyBipedIK.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "kits/fullbodyik/TwoBoneIK.h"

using namespace eng;

ENG_COMPONENT(FullBodyBipedIK, eng::Behaviour);

namespace {

class IKSystem : public EngineSystem {
public:
    // Handles read as null once their component is gone; OnAnimate skips such entries and
    // OnAfterIK erases them.
    std::vector<Handle<FullBodyBipedIK>> solvers;
    bool added = false;
    void OnAnimate(float) override {
        for (auto& h : solvers) {
            auto* s = h.get();
            if (!s || !s->gameObject()->activeInHierarchy()) continue;
            Animator* a = s->animator.get();
            if (!a) {
                a = s->GetComponentInParent<Animator>(true);
                s->animator = Handle<Animator>(a);
            }
            // Solve tests the animator in the same way, so with the animator off the bones are
            // neither reset nor solved and keep their last pose.
            if (a && a->isActiveAndEnabled()) s->RestorePose();
        }
    }
    void OnAfterIK() override {
        std::erase_if(solvers, [](const Handle<FullBodyBipedIK>& h) { return !h.get(); });
        for (auto& h : solvers)
            if (auto* s = h.get(); s && s->gameObject()->activeInHierarchy()) s->Solve();
    }
};
IKSystem& Sys() {
    static IKSystem s;
    // The static initialiser registers the reset once, on the first call. Clearing added there
    // lets the next Awake add the system again.
    static bool reg = StaticReset::Register([] {
        if (s.added) Runtime::RemoveSystem(&s);
        s.solvers.clear();
        s.added = false;
    });
    (void)reg;
    return s;
}

bool EndsWith(const std::string& s, const char* suffix) {
    std::string_view e(suffix);
    // The size test comes first because the subtraction would wrap around for a name shorter than
    // the suffix.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

Transform* FindEnding(Transform* root, const char* suffix) {
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (EndsWith(t->gameObject()->name(), suffix)) return t;
        // Children are pushed in reverse so that the first child is popped first. The search is
        // thus depth-first in hierarchy order, and the earliest match wins when several names
        // share the ending.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

}  // namespace

void FullBodyBipedIK::Describe(TypeBuilder<FullBodyBipedIK>& t) {
    t.Field("animator", &FullBodyBipedIK::animator).Field("referencesDetected", &FullBodyBipedIK::referencesDetected);
}

// Takes every descendant, not just the bones, but not this object's own transform. Objects
// attached below later are missing from rest_ and are left alone by RestorePose.
void FullBodyBipedIK::RecordPose() {
    rest_.clear();
    std::vector<Transform*> stack(transform()->children().begin(), transform()->children().end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        rest_.push_back({Handle<Transform>(t), t->localPosition(), t->localRotation()});
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

// Every recorded transform is written back, so a local position or rotation that other code sets
// below this object lasts only until the next reset. Without an animator the sampled pose is empty
// and the plain rest pose returns.
void FullBodyBipedIK::RestorePose() {
    // The animator's clip pose on top of the rest pose.
    static thread_local std::vector<Animator::BonePose> pose;
    pose.clear();
    if (Animator* a = animator.get()) a->SamplePose(pose);
    for (const RestPose& r : rest_) {
        Transform* t = r.bone.get();
        if (!t) continue;
        Vector3 p = r.position;
        Quaternion q = r.rotation;
        for (const auto& bp : pose)
            if (bp.bone == t->gameObject()->name()) {
                p += bp.offset;
                // Multiplying on the right applies the clip's rotation within the bone's rested
                // frame. Entries are matched by object name, and several for one bone add up.
                q = q * bp.rotation;
            }
        if (t->localPosition() != p) t->SetLocalPosition(p);
        if (t->localRotation() != q) t->SetLocalRotation(q);
    }
}

void FullBodyBipedIK::Awake() {
    // Must come before the first Solve, since the pose found here becomes the base of all later
    // frames.
    RecordPose();
    auto& s = Sys();
    s.solvers.push_back(Handle<FullBodyBipedIK>(this));
    if (!s.added) {
        s.added = true;
        Runtime::AddSystem(&s);
    }
}

void FullBodyBipedIK::OnDestroy() {
    auto& s = Sys();
    // Empty handles go too, as the component's own handle may already read as null during
    // destruction.
    std::erase_if(s.solvers, [this](const Handle<FullBodyBipedIK>& h) { return h.get() == this || !h.get(); });
}

// Fills each reference from the humanoid mapping or, failing that, by name ending, and overwrites
// what was there. Solve calls it every frame until it succeeds; with referencesDetected already
// true it leaves the references as they are.
bool FullBodyBipedIK::AutoDetectReferences() {
    if (!animator.get()) animator = Handle<Animator>(GetComponentInParent<Animator>(true));
    Animator* a = animator.get();
    using B = HumanBodyBones;
    struct Slot {
        Handle<Transform>* ref;
        B role;
        const char* suffix;
    };
    References& r = references;
    const Slot slots[] = {
        {&r.pelvis, B::Hips, " Pelvis"},           {&r.spine, B::Spine, " Spine"},
        {&r.leftUpperArm, B::LeftUpperArm, " L UpperArm"},   {&r.leftForearm, B::LeftLowerArm, " L Forearm"},
        {&r.leftHand, B::LeftHand, " L Hand"},     {&r.rightUpperArm, B::RightUpperArm, " R UpperArm"},
        {&r.rightForearm, B::RightLowerArm, " R Forearm"}, {&r.rightHand, B::RightHand, " R Hand"},
        {&r.leftThigh, B::LeftUpperLeg, " L Thigh"}, {&r.leftCalf, B::LeftLowerLeg, " L Calf"},
        {&r.leftFoot, B::LeftFoot, " L Foot"},     {&r.rightThigh, B::RightUpperLeg, " R Thigh"},
        {&r.rightCalf, B::RightLowerLeg, " R Calf"}, {&r.rightFoot, B::RightFoot, " R Foot"}};
    bool all = true;
    for (const Slot& s : slots) {
        Transform* t = a && a->isHuman() ? a->GetBoneTransform(s.role) : nullptr;
        // A mapped bone outside this object's hierarchy is turned down, because RestorePose would
        // not reset it. The leading space in a suffix matters: "Bip01 Spine" matches " Spine",
        // while "Bip01 Spine1" does not.
        if (!t || !t->IsChildOf(transform())) t = FindEnding(transform(), s.suffix);
        *s.ref = Handle<Transform>(t);
        // The spine is optional: without it only the shoulder step in Solve is skipped.
        if (!t && s.role != B::Spine) all = false;
    }
    referencesDetected = all;
    return all;
}

void FullBodyBipedIK::Solve() {
    Animator* a = animator.get();
    if (!a) {
        a = GetComponentInParent<Animator>(true);
        animator = Handle<Animator>(a);
    }
    if (!referencesDetected) AutoDetectReferences();
    // Goals count only when the animator's IK ran in this very frame; older ones are ignored.
    if (!a || !a->isActiveAndEnabled() || a->ikFrame() != Time::frameCount()) return;
    References& r = references;
    Transform* pelvis = r.pelvis.get();

    // Added to the current position, so without the reset an offset of 0.1 would grow to 1.0
    // within ten frames.
    if (pelvis && a->bodyOffset().sqrMagnitude() > 0) pelvis->SetPosition(pelvis->position() + a->bodyOffset());

    // Disabling the component turns off just the body and shoulder effectors; the animator's body
    // offset and limb goals still apply.
    if (enabled()) {
        if (Transform* t = bodyEffector.target.get(); t && pelvis && bodyEffector.positionWeight > 0)
            pelvis->SetPosition(Vector3::Lerp(pelvis->position(), t->position(), Mathf::Clamp01(bodyEffector.positionWeight)));
        Transform* spine = r.spine.get();
        Transform *ls = r.leftUpperArm.get(), *rs = r.rightUpperArm.get();
        float wl = Mathf::Clamp01(leftShoulderEffector.positionWeight), wr = Mathf::Clamp01(rightShoulderEffector.positionWeight);
        if (spine && ls && rs && (wl > 0 || wr > 0)) {
            // Read after the pelvis has moved, since that carries the shoulders along. A shoulder
            // without a target keeps its place: if only the left one is pulled, by 0.2, the middle
            // is aimed 0.1 further.
            Vector3 l = ls->position(), rr = rs->position();
            Vector3 lt = leftShoulderEffector.target.get() ? Vector3::Lerp(l, leftShoulderEffector.target->position(), wl) : l;
            Vector3 rt = rightShoulderEffector.target.get() ? Vector3::Lerp(rr, rightShoulderEffector.target->position(), wr) : rr;
            // The spine bends so the shoulders' middle moves toward the targets' middle.
            ik::AimBone(spine, (l + rr) * 0.5f, (lt + rt) * 0.5f);
        }
    }

    auto goal = [&](AvatarIKGoal g, AvatarIKHint h) {
        ik::LimbGoal lg;
        lg.position = a->GetIKPosition(g);
        lg.rotation = a->GetIKRotation(g);
        lg.positionWeight = a->GetIKPositionWeight(g);
        lg.rotationWeight = a->GetIKRotationWeight(g);
        lg.hint = a->GetIKHintPosition(h);
        lg.hintWeight = a->GetIKHintPositionWeight(h);
        return lg;
    };
    // Limbs come last because moving the pelvis or spine afterwards would drag hands and feet off
    // their goals.
    ik::SolveLimb(r.leftThigh.get(), r.leftCalf.get(), r.leftFoot.get(), goal(AvatarIKGoal::LeftFoot, AvatarIKHint::LeftKnee));
    ik::SolveLimb(r.rightThigh.get(), r.rightCalf.get(), r.rightFoot.get(), goal(AvatarIKGoal::RightFoot, AvatarIKHint::RightKnee));
    ik::SolveLimb(r.leftUpperArm.get(), r.leftForearm.get(), r.leftHand.get(), goal(AvatarIKGoal::LeftHand, AvatarIKHint::LeftElbow));
    ik::SolveLimb(r.rightUpperArm.get(), r.rightForearm.get(), r.rightHand.get(), goal(AvatarIKGoal::RightHand, AvatarIKHint::RightElbow));
}
