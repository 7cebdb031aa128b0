/*
 * Reads the rider animator's float parameters by name hash, behind a check that the controller has
 * them. Each getter asks IsAvailable first, which settles its answer at the first call that finds
 * the animator initialised and keeps it. Contact weights and grip rolls are judged apart, so a
 * controller without rolls still delivers weights.
 */
#include "game/bike/rider/RiderContactWeights.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Mathf.h"

using namespace eng;

namespace {
struct Hashes {
    int leftHand = StringToHash("IKW_LeftHand"), rightHand = StringToHash("IKW_RightHand");
    int leftFoot = StringToHash("IKW_LeftFoot"), rightFoot = StringToHash("IKW_RightFoot");
    int trickPose = StringToHash("TrickPose");
    int rollLeft = StringToHash("IKR_LeftHand"), rollRight = StringToHash("IKR_RightHand");
};
const Hashes& H() {
    static const Hashes h;
    return h;
}
}  // namespace

bool RiderContactWeights::IsAvailable() {
    if (validated_) return available_;
    Animator* a = animator_.get();
    if (!a || !a->isInitialized()) return false;
    // Set before the result is known, so a failed check is not repeated and its error is logged
    // once.
    validated_ = true;
    const Hashes& h = H();
    int weights = 0, rolls = 0;
    for (const auto& p : a->runtimeAnimatorController()->source()->parameters) {
        if (p.type != AnimatorControllerParameterType::Float) continue;
        if (p.nameHash == h.leftHand || p.nameHash == h.rightHand || p.nameHash == h.leftFoot || p.nameHash == h.rightFoot ||
            p.nameHash == h.trickPose)
            ++weights;
        if (p.nameHash == h.rollLeft || p.nameHash == h.rollRight) ++rolls;
    }
    // All five must be floats: with one absent or of another type the count is 4 and every weight
    // falls back.
    available_ = weights == 5;
    rollsAvailable_ = rolls == 2;
    if (!available_)
        Log::Error("[Trucos piloto] El controlador del piloto no tiene los parámetros de contacto (IKW_*, TrickPose). "
                   "Se usan pesos 1, como sin trucos.",
                   a->gameObject());
    return available_;
}

float RiderContactWeights::Get(AvatarIKGoal goal) {
    Animator* a = animator_.get();
    if (!IsAvailable() || !a) return 1;
    const Hashes& h = H();
    int hash = goal == AvatarIKGoal::LeftHand ? h.leftHand : goal == AvatarIKGoal::RightHand ? h.rightHand
             : goal == AvatarIKGoal::LeftFoot ? h.leftFoot : h.rightFoot;
    return Mathf::Clamp01(a->GetFloat(hash));
}

float RiderContactWeights::TrickPoseWeight() {
    Animator* a = animator_.get();
    if (!IsAvailable() || !a) return 0;
    return Mathf::Clamp01(a->GetFloat(H().trickPose));
}

float RiderContactWeights::GripRoll(AvatarIKGoal hand) {
    Animator* a = animator_.get();
    if (!IsAvailable() || !rollsAvailable_ || !a) return 0;
    float roll = a->GetFloat(hand == AvatarIKGoal::LeftHand ? H().rollLeft : H().rollRight);
    // A roll of 20 at pose weight 0.25 gives 5. The roll itself is not clamped and keeps its sign.
    return roll * TrickPoseWeight();
}
