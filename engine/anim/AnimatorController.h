#pragma once
// Animator controllers as content files: parameters, layers of states and the transitions
// between them. JSON layout:
// {"name": "Bike", "parameters": [{"name": "Speed", "type": "Float", "default": 0}, ...],
//  "layers": [{"name": "Base Layer", "defaultState": "Idle", "weight": 1,
//    "states": [{"name": "Idle", "tag": "", "clip": "idle", "length": 1, "speed": 1,
//                "speedParameter": "", "loop": true, "canvasGroupAlpha": [0, 1],
//                "transitions": [{"to": "Run", "hasExitTime": false, "exitTime": 1,
//                                 "duration": 0.25, "fixedDuration": true, "offset": 0,
//                                 "conditions": [{"parameter": "Go", "mode": "If", "threshold": 0}]}]}],
//    "anyStateTransitions": [...]}]}
// Condition modes: If, IfNot, Greater, Less, Equals, NotEqual. A transition without conditions
// leaves at its exit time.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {

/// Stable 32-bit hash of a state, tag or parameter name (CRC-32).
int StringToHash(std::string_view name);

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  ///< index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateTransition {
    int destination = -1;  ///< state index in the layer
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0.25f;
    bool fixedDuration = true;
    float offset = 0;  ///< normalised start time in the destination
    std::vector<AnimatorCondition> conditions;
};

/// A float parameter driven by a state: (normalised time, value) keys, linear between them.
struct AnimatorCurve {
    int parameter = -1;  ///< index into the controller's parameters (a float)
    std::vector<std::pair<float, float>> keys;
    float Sample(float t) const;
};

/// A state's hold on one bone: a local turn (and shift) from the model's rest pose, scaled by a
/// float parameter when one is named (an additive pose such as a tuck).
struct AnimatorBonePose {
    std::string bone;
    Quaternion rotation = Quaternion::identity;
    Vector3 offset{0, 0, 0};
    int weightParameter = -1;
};

struct AnimatorState {
    std::string name;
    std::string fullPath;  ///< "Layer.State"
    int nameHash = 0, fullPathHash = 0, tagHash = 0;
    std::string tag;
    std::string clip;      ///< clip name, which an override controller may replace
    float length = 1;      ///< seconds of the clip
    float speed = 1;
    int speedParameter = -1;
    bool loop = false;
    std::optional<std::pair<float, float>> canvasGroupAlpha;  ///< alpha from, to over the state
    std::vector<AnimatorStateTransition> transitions;
    std::vector<AnimatorCurve> curves;  ///< "curves": {"Param": [[t, v], ...]}
    /// "pose": [{"bone": name, "euler": [x, y, z], "offset": [x, y, z], "weight": "Param"}]
    std::vector<AnimatorBonePose> pose;
    const AnimatorCurve* FindCurve(int parameter) const {
        for (const auto& c : curves)
            if (c.parameter == parameter) return &c;
        return nullptr;
    }
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;
    int FindState(int hash) const;  ///< by full path or short name hash; -1 if none
};

class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;
    std::string name;
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimatorControllerLayer> layers;

    /// Parses a controller; errors are logged with the source name and the bad part skipped.
    static std::shared_ptr<RuntimeAnimatorController> FromJson(const nlohmann::json& j, const std::string& source);
    /// Reads a controller file; null with an error line when missing or malformed. Cached by path.
    static std::shared_ptr<RuntimeAnimatorController> Load(const std::string& path);
    /// Controllers by name for content that refers to one (checked before files).
    static void Register(const std::string& name, std::shared_ptr<RuntimeAnimatorController> c);

    int FindParameter(int hash) const;
    /// The controller whose states are played (itself; an override returns its base).
    virtual const RuntimeAnimatorController* source() const { return this; }
    /// Length of a clip, after overrides.
    virtual float ClipLength(const AnimatorState& s) const { return s.length; }
    virtual std::string ClipName(const AnimatorState& s) const { return s.clip; }
};

/// Replaces clips of a base controller by name, each with its own length.
class AnimatorOverrideController : public RuntimeAnimatorController {
public:
    struct Clip {
        std::string name;
        float length = 1;
    };
    std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController;  ///< the base
    std::map<std::string, Clip> overrides;                                 ///< original clip name -> replacement

    explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base);
    void SetOverride(const std::string& originalClip, Clip replacement) { overrides[originalClip] = std::move(replacement); }
    int overridesCount() const { return static_cast<int>(overrides.size()); }
    const RuntimeAnimatorController* source() const override;
    float ClipLength(const AnimatorState& s) const override;
    std::string ClipName(const AnimatorState& s) const override;
};

}  // namespace eng
