#pragma once
// Plays an animator controller: parameters, state machine per layer, cross-fades, IK goals
// recorded during the after-animation pass. Evaluated by the animation system each frame.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Avatar.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    int tagHash = 0;
    float normalizedTime = 0;  ///< whole part counts loops
    float length = 0;          ///< seconds
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const {
        int h = StringToHash(n);
        return h == fullPathHash || h == shortNameHash;
    }
    bool IsTag(std::string_view t) const { return StringToHash(t) == tagHash; }
};

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };
enum class AvatarIKHint { LeftKnee, RightKnee, LeftElbow, RightElbow };
enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };

struct IKGoalState {
    Vector3 position{0, 0, 0};
    Quaternion rotation = Quaternion::identity;
    float positionWeight = 0;
    float rotationWeight = 0;
};

struct IKHintState {
    Vector3 position{0, 0, 0};
    float positionWeight = 0;
};

struct LookAtState {
    Vector3 position{0, 0, 0};
    float weight = 0, bodyWeight = 0, headWeight = 1, eyesWeight = 0, clampWeight = 0.5f;
};

class Animator : public Behaviour {
public:
    std::string controller;  ///< registered name or file path of the controller
    std::string avatar;      ///< resource path of the humanoid avatar (the rig the IK kit solves); may be empty
    float speed = 1;
    bool applyRootMotion = false;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static void Describe(TypeBuilder<Animator>& t);
    void Awake() override;
    void OnEnable() override;

    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return ctrl_; }
    /// Starts every layer in its default state with default parameters.
    void SetRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> c);
    bool hasController() const { return ctrl_ != nullptr; }
    /// A controller is playing (parameters can be read).
    bool isInitialized() const { return ctrl_ != nullptr; }

    // Humanoid avatar.
    const std::shared_ptr<Avatar>& avatarAsset() const { return avatar_; }
    /// Gives the animator an avatar at run time; bone lookups start again.
    void SetAvatar(std::shared_ptr<Avatar> a);
    bool isHuman() const { return avatar_ && avatar_->isHuman(); }
    /// The descendant (this object included, inactive ones too) the avatar names for a role; none
    /// when not humanoid or when the model lacks it.
    Transform* GetBoneTransform(HumanBodyBones role) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float w);

    // Parameters; an unknown name logs one line and is ignored.
    void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v, name); }
    void SetFloat(int hash, float v) { SetFloat(hash, v, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name), name); }
    float GetFloat(int hash) const { return GetFloat(hash, {}); }
    void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v, name); }
    void SetInteger(int hash, int v) { SetInteger(hash, v, {}); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name), name); }
    int GetInteger(int hash) const { return GetInteger(hash, {}); }
    void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v, name); }
    void SetBool(int hash, bool v) { SetBool(hash, v, {}); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name), name); }
    bool GetBool(int hash) const { return GetBool(hash, {}); }
    void SetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), true, name); }
    void SetTrigger(int hash) { SetTriggerValue(hash, true, {}); }
    void ResetTrigger(std::string_view name) { SetTriggerValue(StringToHash(name), false, name); }
    void ResetTrigger(int hash) { SetTriggerValue(hash, false, {}); }
    bool HasParameter(std::string_view name) const;

    static constexpr float kNoTime = -1e30f;
    /// Jumps to a state (full path or short name). Without a time, the state that already plays
    /// keeps playing; a new one starts at 0. layer -1: the first layer that has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kNoTime);
    void Play(int stateHash, int layer = -1, float normalizedTime = kNoTime);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float fixedTimeOffset = 0);
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = kNoTime);
    bool HasState(int layer, int stateHash) const;

    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;

    // IK: set during OnAnimatorIK; the values hold for this frame and are recorded with it.
    void SetIKPosition(AvatarIKGoal g, const Vector3& p) { ik_[int(g)].position = p; }
    void SetIKRotation(AvatarIKGoal g, const Quaternion& q) { ik_[int(g)].rotation = q; }
    void SetIKPositionWeight(AvatarIKGoal g, float w) { ik_[int(g)].positionWeight = Mathf::Clamp01(w); }
    void SetIKRotationWeight(AvatarIKGoal g, float w) { ik_[int(g)].rotationWeight = Mathf::Clamp01(w); }
    Vector3 GetIKPosition(AvatarIKGoal g) const { return ik_[int(g)].position; }
    Quaternion GetIKRotation(AvatarIKGoal g) const { return ik_[int(g)].rotation; }
    float GetIKPositionWeight(AvatarIKGoal g) const { return ik_[int(g)].positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal g) const { return ik_[int(g)].rotationWeight; }
    void SetIKHintPosition(AvatarIKHint h, const Vector3& p) { hints_[int(h)].position = p; }
    void SetIKHintPositionWeight(AvatarIKHint h, float w) { hints_[int(h)].positionWeight = Mathf::Clamp01(w); }
    Vector3 GetIKHintPosition(AvatarIKHint h) const { return hints_[int(h)].position; }
    float GetIKHintPositionWeight(AvatarIKHint h) const { return hints_[int(h)].positionWeight; }
    /// The body (hips) position of the pose in the IK pass; setting it moves the body there.
    Vector3 bodyPosition() const;
    void SetBodyPosition(const Vector3& p);
    /// How far the IK pass moved the body this frame (world space).
    Vector3 bodyOffset() const { return bodyOffset_; }
    void SetLookAtPosition(const Vector3& p) { lookAt_.position = p; }
    void SetLookAtWeight(float w, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f) {
        lookAt_ = {lookAt_.position, Mathf::Clamp01(w), body, head, eyes, clamp};
    }
    const LookAtState& lookAt() const { return lookAt_; }
    /// The bone poses of what plays now on the base layer: each bone's turn and shift from the
    /// rest pose, the current and next states blended through a cross-fade.
    struct BonePose {
        std::string bone;
        Quaternion rotation;
        Vector3 offset;
    };
    void SamplePose(std::vector<BonePose>& out) const;
    /// Frame whose after-animation pass last set these goals.
    long long ikFrame() const { return ikFrame_; }

    /// Bindable forms for buttons and content.
    void PlayByName(const std::string& state);
    void SetTriggerByName(const std::string& name);

    /// Advances the state machines by dt seconds (the animation system calls this).
    void Evaluate(float dt);
    /// Called by the animation system just before the after-animation pass of each frame.
    void BeginIKPass();

private:
    struct LayerState {
        int current = -1, next = -1;
        float time = 0, nextTime = 0;  // normalised
        float transitionElapsed = 0, transitionDuration = 0;
        float weight = 1;
        bool inTransition = false;
    };
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    int Param(int hash, std::string_view name, AnimatorControllerParameterType want) const;
    void SetFloat(int hash, float v, std::string_view name);
    float GetFloat(int hash, std::string_view name) const;
    void SetInteger(int hash, int v, std::string_view name);
    int GetInteger(int hash, std::string_view name) const;
    void SetBool(int hash, bool v, std::string_view name);
    bool GetBool(int hash, std::string_view name) const;
    void SetTriggerValue(int hash, bool v, std::string_view name);
    int ResolveLayer(int stateHash, int layer, std::string_view nameForLog) const;
    void StartTransition(int layer, int dest, float seconds, float offset);
    bool ConditionsHold(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    float StateSpeed(const AnimatorState& s) const;
    AnimatorStateInfo Info(int layer, int state, float time) const;
    void ApplyFade();
    void ApplyCurves();
    void LogOnce(const std::string& line) const;
    const AnimatorControllerLayer& L(int layer) const { return ctrl_->source()->layers[layer]; }

    std::shared_ptr<RuntimeAnimatorController> ctrl_;
    std::vector<LayerState> layers_;
    std::vector<ParamValue> params_;
    std::array<IKGoalState, 4> ik_{};
    std::array<IKHintState, 4> hints_{};
    Vector3 bodyOffset_{0, 0, 0};
    std::shared_ptr<Avatar> avatar_;
    mutable std::array<Handle<Transform>, static_cast<int>(HumanBodyBones::LastBone)> bones_{};
    LookAtState lookAt_;
    long long ikFrame_ = -1;
    mutable std::vector<std::string> logged_;
};

}  // namespace eng
