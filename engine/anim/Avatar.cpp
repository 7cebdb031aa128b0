/*
 * Looks up which bone of a model fills a body role, using two parallel lists: entry i of roles
 * belongs to entry i of boneNames. The enum value becomes its text form, BoneName scans for that
 * text, and isHuman repeats the scan for the thirteen roles it requires.
 */
#include "engine/anim/Avatar.h"

namespace eng {

ENG_ASSET(Avatar);

namespace {
// Indexed by enum value, so the order must match HumanBodyBones.
constexpr std::array<std::string_view, static_cast<int>(HumanBodyBones::LastBone)> kNames{
    "Hips", "Spine", "Chest", "Neck", "Head",
    "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand",
    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};
}

std::string_view HumanBoneName(HumanBodyBones b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < static_cast<int>(kNames.size()) ? kNames[i] : std::string_view{};
}

void Avatar::Describe(AssetBuilder<Avatar>& b) { b.Field("roles", &Avatar::roles).Field("boneNames", &Avatar::boneNames); }

std::string Avatar::BoneName(HumanBodyBones role) const {
    std::string_view want = HumanBoneName(role);
    // Entries past the shorter list are ignored; the first duplicate wins.
    for (size_t i = 0; i < roles.size() && i < boneNames.size(); ++i)
        if (roles[i] == want) return boneNames[i];
    return {};
}

bool Avatar::isHuman() const {
    using B = HumanBodyBones;
    // Spine, chest, neck and head may stay unmapped.
    for (B r : {B::Hips, B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::RightUpperArm, B::RightLowerArm, B::RightHand,
                B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, B::RightUpperLeg, B::RightLowerLeg, B::RightFoot})
        if (BoneName(r).empty()) return false;
    return true;
}

}  // namespace eng
