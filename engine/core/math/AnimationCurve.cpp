/*
 * Evaluates a curve through time-sorted keys, each with tangents and optional weights. Evaluate
 * clamps outside the key range, finds the two keys around t by binary search and hands them to
 * EvaluateSegment. That uses a cubic Hermite when neither facing side is weighted, and otherwise
 * solves a Bezier for its parameter before reading the value. The search depends on sorted keys,
 * which the constructor and AddKey maintain; code that edits key times directly must call
 * SortKeys.
 */
#include "engine/core/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// At one third on both sides BezierTime(u) equals u, so the Bezier gives the same curve as the
// Hermite form.
constexpr double kDefaultWeight = 1.0 / 3.0;

bool Has(WeightedMode mode, WeightedMode side) { return (static_cast<int>(mode) & static_cast<int>(side)) != 0; }

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Bezier in normalised time with handles at w0 and 1 - w1; monotonic for weights in 0..1.
double BezierTime(double u, double w0, double w1) {
    double v = 1.0 - u;
    return 3.0 * v * v * u * w0 + 3.0 * v * u * u * (1.0 - w1) + u * u * u;
}

// Derivative of BezierTime with respect to u, used for the Newton step.
double BezierTimeSlope(double u, double w0, double w1) {
    double v = 1.0 - u;
    return 3.0 * v * v * w0 + 6.0 * v * u * (1.0 - w1 - w0) + 3.0 * u * u * w1;
}

// The curve parameter u at which the Bezier reaches normalised time s: Newton's method kept
// inside a shrinking bracket, bisecting where the slope is flat.
double SolveBezierTime(double s, double w0, double w1) {
    // Time rises with u, so the root stays between lo and hi. Starting at s is already exact for
    // default weights.
    double lo = 0.0, hi = 1.0, u = s;
    for (int i = 0; i < 32; ++i) {
        double err = BezierTime(u, w0, w1) - s;
        if (std::fabs(err) < 1e-9) break;
        if (err > 0.0) hi = u; else lo = u;
        double slope = BezierTimeSlope(u, w0, w1);
        // On a flat slope, -1 is a deliberate out-of-range value that makes the next line bisect.
        double next = slope > 1e-12 ? u - err / slope : -1.0;
        u = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    }
    return u;
}

float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t) {
    // Positive, because Evaluate passes neighbours with k0.time <= t < k1.time.
    double dt = static_cast<double>(k1.time) - k0.time;
    // An infinite tangent means a step: hold the left value across the segment.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    double s = (t - static_cast<double>(k0.time)) / dt;
    double p0 = k0.value, p1 = k1.value;
    bool weighted = Has(k0.weightedMode, WeightedMode::Out) || Has(k1.weightedMode, WeightedMode::In);
    if (!weighted) {
        // Tangents are value per unit of time, so they are scaled to the 0..1 segment. Keys (0,0)
        // and (2,4) with slope 2 give m0 = m1 = 4; at t = 1 the terms are 0.5 - 0.5 + 2 = 2, on
        // the straight line.
        double m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
        double s2 = s * s, s3 = s2 * s;
        return static_cast<float>((2.0 * s3 - 3.0 * s2 + 1.0) * p0 + (s3 - 2.0 * s2 + s) * m0 +
                                  (-2.0 * s3 + 3.0 * s2) * p1 + (s3 - s2) * m1);
    }
    // Clamping keeps time monotonic, so the solver has a single answer. A side without its own
    // weight uses one third.
    double w0 = Has(k0.weightedMode, WeightedMode::Out) ? Clamp01(k0.outWeight) : kDefaultWeight;
    double w1 = Has(k1.weightedMode, WeightedMode::In) ? Clamp01(k1.inWeight) : kDefaultWeight;
    double u = SolveBezierTime(s, w0, w1);
    // Each handle lies on its key's tangent line, a weighted fraction of the segment away from the
    // key.
    double c0 = p0 + w0 * dt * k0.outTangent;
    double c1 = p1 - w1 * dt * k1.inTangent;
    double v = 1.0 - u;
    return static_cast<float>(v * v * v * p0 + 3.0 * v * v * u * c0 + 3.0 * v * u * u * c1 + u * u * u * p1);
}

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) { SortKeys(); }

// Stable, so keys with equal times keep their given order.
void AnimationCurve::SortKeys() { std::stable_sort(keys.begin(), keys.end(), EarlierKey); }

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (std::isnan(t) || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The first key later than t. The checks above leave t strictly inside the range, so both this
    // key and the one before it exist.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Keyframe& k) { return time < k.time; });
    return EvaluateSegment(*(next - 1), *next, t);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys.begin(), keys.end(), key, EarlierKey);
    // A time already taken is refused with -1 and the curve is unchanged. Otherwise the new index
    // is returned: adding time 2 to keys at 0, 1 and 3 gives 2.
    if (at != keys.end() && at->time == key.time) return -1;
    auto index = at - keys.begin();
    keys.insert(at, key);
    return static_cast<int>(index);
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero, so the slope falls back to 0.
    float slope = timeEnd != timeStart ? (valueEnd - valueStart) / (timeEnd - timeStart) : 0.0f;
    return AnimationCurve({Keyframe(timeStart, valueStart, slope, slope), Keyframe(timeEnd, valueEnd, slope, slope)});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve({Keyframe(timeStart, valueStart), Keyframe(timeEnd, valueEnd)});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

}  // namespace eng
