#pragma once
// Keyframe curves as serialised fields of the framework's settings (torque, steering, lean curves).
#include "engine/core/FieldCodec.h"
#include "engine/core/math/AnimationCurve.h"

namespace eng {

/// Curves are lists of keys, each [time, value] (flat tangents), [time, value, inTangent, outTangent]
/// or {"time", "value", "inTangent", "outTangent", "inWeight", "outWeight"}; keys are put in time order.
template <>
struct FieldCodec<AnimationCurve> {
    static std::string Kind() { return "AnimationCurve"; }
    static Json Save(const AnimationCurve& c, SaveContext&);
    static bool Load(AnimationCurve& c, const Json& j, LoadContext& ctx);
};

}  // namespace eng
