/*
 * Holds the clock that the frame loop advances. While inFixedStep is set, both deltas read as the
 * fixed step and time() as fixed time; otherwise they give the frame's values.
 */
#include "engine/core/Time.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

Time::State& Time::state() {
    static State s;
    static bool registered = StaticReset::Register([] { Time::Reset(); });
    (void)registered;
    return s;
}

void Time::Reset() { state() = State{}; }

float Time::deltaTime() { return state().inFixedStep ? state().fixedDeltaTime : state().deltaTime; }
float Time::unscaledDeltaTime() { return state().inFixedStep ? state().fixedDeltaTime : state().unscaledDeltaTime; }
double Time::time() { return state().inFixedStep ? state().fixedTime : state().time; }

void Time::SetFixedDeltaTime(float dt) {
    // The negated test refuses NaN too. A zero step would never let fixed time catch up.
    if (!(dt > 0)) {
        Log::WarningF("Time: fixed step {} refused; it must be positive", dt);
        return;
    }
    state().fixedDeltaTime = dt;
}

void Time::SetTimeScale(float s) {
    if (!(s >= 0)) {
        Log::WarningF("Time: time scale {} refused; it must be zero or more", s);
        return;
    }
    state().timeScale = s;
}

void Time::SetMaximumDeltaTime(float s) {
    // Zero, negative and NaN values are ignored without a warning.
    if (s > 0) state().maximumDeltaTime = s;
}

}  // namespace eng
