#pragma once
// Game time as the frame loop sees it. Scaled time stops at time scale 0; unscaled time always runs.

namespace eng {

class Time {
public:
    /// Scaled seconds of this frame (the fixed step length inside a physics step).
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return state().fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt);
    static float timeScale() { return state().timeScale; }
    static void SetTimeScale(float s);
    static float maximumDeltaTime() { return state().maximumDeltaTime; }
    static void SetMaximumDeltaTime(float s);
    /// Scaled seconds since start (the fixed time inside a physics step).
    static double time();
    static double unscaledTime() { return state().unscaledTime; }
    static double fixedTime() { return state().fixedTime; }
    static double realtimeSinceStartup() { return state().unscaledTime; }
    static double timeSinceLevelLoad() { return time() - state().levelLoadTime; }
    static long long frameCount() { return state().frameCount; }
    static bool inFixedTimeStep() { return state().inFixedStep; }
    static int targetFrameRate() { return state().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { state().targetFrameRate = fps; }
    /// A single scene load restarts time since level load.
    static void MarkLevelLoad() { state().levelLoadTime = state().time; }

    struct State {
        float deltaTime = 0, unscaledDeltaTime = 0;
        float fixedDeltaTime = 0.02f, timeScale = 1, maximumDeltaTime = 1.0f / 3.0f;
        double time = 0, unscaledTime = 0, fixedTime = 0, levelLoadTime = 0, accumulator = 0;
        long long frameCount = 0;
        bool inFixedStep = false;
        int targetFrameRate = -1;
    };
    static State& state();
    static void Reset();
};

}  // namespace eng
