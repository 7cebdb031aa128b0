#pragma once
// Keyframed curve: cubic Hermite between keys, or a cubic Bezier when a side is weighted.
// Outside the key range the curve holds its first / last value.
#include <vector>

namespace eng {

/// Which tangents of a key carry a weight (otherwise the weight is 1/3, the plain Hermite shape).
enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   ///< slope arriving at the key (value per time); infinite: step
    float outTangent = 0.0f;  ///< slope leaving the key; infinite: hold the value until the next key
    float inWeight = 1.0f / 3.0f;   ///< share of the previous segment's duration the in handle reaches back
    float outWeight = 1.0f / 3.0f;  ///< share of the next segment's duration the out handle reaches forward
    WeightedMode weightedMode = WeightedMode::None;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
    /// Weighted key: both weights given and used.
    constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_, float inWeight_, float outWeight_)
        : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_), inWeight(inWeight_),
          outWeight(outWeight_), weightedMode(WeightedMode::Both) {}

    constexpr bool operator==(const Keyframe& o) const = default;
};

class AnimationCurve {
public:
    /// Keys in ascending time. Add them through AddKey or the constructor, or call SortKeys after
    /// editing the vector directly.
    std::vector<Keyframe> keys;

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k);

    /// The curve at time t; 0 for an empty curve.
    float Evaluate(float t) const;
    /// Inserts a key in time order; returns its index, or -1 when a key already sits at that time.
    int AddKey(const Keyframe& key);
    /// Key with flat tangents.
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Restores time order after direct edits of keys (stable for equal times).
    void SortKeys();
    /// Number of keys.
    int length() const { return static_cast<int>(keys.size()); }

    /// Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    /// Ease in and out (flat tangents at both ends).
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

    bool operator==(const AnimationCurve& o) const = default;
};

}  // namespace eng
