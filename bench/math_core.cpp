// Per-frame maths the game runs many times a frame: rotations, matrices, curves, noise.
#include <benchmark/benchmark.h>

#include "engine/core/math/Math.h"

using namespace eng;

// Each result becomes the next input, so every pass depends on the one before and the conversion
// can't be computed once and reused.
static void BM_EulerRoundTrip(benchmark::State& state) {
    Vector3 angles(12, 200, -35);
    for (auto _ : state) {
        angles = Quaternion::Euler(angles).eulerAngles();
        benchmark::DoNotOptimize(angles);
    }
}
BENCHMARK(BM_EulerRoundTrip);

static void BM_TrsInverse(benchmark::State& state) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 1});
    for (auto _ : state) {
        // The inverse replaces m, so passes alternate between the TRS matrix and its inverse; the
        // scale has no zero, so both exist.
        m = m.inverse();
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_TrsInverse);

static void BM_CurveEvaluate(benchmark::State& state) {
    Keyframe a(0, 0, -0.8f, -0.8f, 0, 0.8f), b(1, 1, -1.4f, -1.4f, 0.7f, 0.1f);
    // Argument 0 turns weighting off on both keys, argument 1 keeps what the constructor set, so
    // the two runs compare the same key values.
    if (state.range(0) == 0) a.weightedMode = b.weightedMode = WeightedMode::None;
    AnimationCurve curve({a, b});
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.001f;
        // Wrapping keeps the samples between the keys at 0 and 1.
        if (t > 1) t = 0;
    }
}
BENCHMARK(BM_CurveEvaluate)->Arg(0)->Arg(1)->ArgName("weighted");

static void BM_PerlinNoise(benchmark::State& state) {
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Mathf::PerlinNoise(t, 0.37f));
        t += 0.013f;
    }
}
BENCHMARK(BM_PerlinNoise);

static void BM_SmoothDampVector(benchmark::State& state) {
    Vector3 p, v;
    for (auto _ : state) {
        // v carries the velocity from one call to the next.
        p = Vector3::SmoothDamp(p, {10, 0, -4}, v, 0.25f, 1.0f / 60);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SmoothDampVector);

BENCHMARK_MAIN();
