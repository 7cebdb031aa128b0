#pragma once
// A humanoid avatar: which bone of a model plays which body role. Content file:
// {"type": "Avatar", "fields": {"roles": ["Hips", ...], "boneNames": ["Bip01 Pelvis", ...]}}.
// An animator given an avatar finds each role's bone by name among its descendants.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace eng {

enum class HumanBodyBones {
    Hips, Spine, Chest, Neck, Head,
    LeftUpperArm, LeftLowerArm, LeftHand, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot, RightUpperLeg, RightLowerLeg, RightFoot,
    LastBone
};

/// The role's name as avatar files write it ("LeftUpperArm"); empty for LastBone.
std::string_view HumanBoneName(HumanBodyBones b);

class Avatar : public Asset {
public:
    std::vector<std::string> roles;      ///< HumanBodyBones names
    std::vector<std::string> boneNames;  ///< the model's transform name for each role
    static void Describe(AssetBuilder<Avatar>& b);
    /// The bone name for a role; empty when the avatar does not map it.
    std::string BoneName(HumanBodyBones role) const;
    /// True when it maps the limbs and hips (what humanoid IK needs).
    bool isHuman() const;
};

}  // namespace eng
