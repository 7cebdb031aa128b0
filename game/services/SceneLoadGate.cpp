/*
 * Holds a count of running scene loads and the time the last one ended, and answers from both
 * whether scene work is going on. Track raises the count and a completion callback lowers it,
 * NotifySceneLoaded stamps the clock, and IsBusy reads the two. The state is built at first use,
 * and Initialize puts it back to its starting values.
 */
#include "game/services/SceneLoadGate.h"

#include <algorithm>
#include <limits>

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

namespace {
struct State {
    // Minus infinity makes the elapsed time infinite, so no quiet window runs before the first
    // load.
    double lastSceneLoadedAt = -std::numeric_limits<double>::infinity();
    int pendingAsyncLoads = 0;
    // Completions of operations tracked before a reset must not touch the new count.
    int generation = 0;
};
State& S() {
    static State s;
    static bool reset = eng::StaticReset::Register([] { SceneLoadGate::Initialize(); });
    (void)reset;
    return s;
}
}  // namespace

void SceneLoadGate::Initialize() {
    auto& s = S();
    s.lastSceneLoadedAt = -std::numeric_limits<double>::infinity();
    s.pendingAsyncLoads = 0;
    ++s.generation;
}

void SceneLoadGate::NotifySceneLoaded() { S().lastSceneLoadedAt = eng::Time::unscaledTime(); }

void SceneLoadGate::Track(const std::shared_ptr<eng::AsyncOperation>& operation) {
    if (!operation || operation->isDone()) return;
    auto& s = S();
    ++s.pendingAsyncLoads;
    operation->OnCompleted([gen = s.generation](eng::AsyncOperation&) {
        auto& st = S();
        if (st.generation != gen) return;
        st.pendingAsyncLoads = std::max(0, st.pendingAsyncLoads - 1);
    });
}

bool SceneLoadGate::IsBusy() {
    auto& s = S();
    return s.pendingAsyncLoads > 0 || eng::Time::unscaledTime() - s.lastSceneLoadedAt < QuietWindowSeconds;
}

eng::WaitWhile SceneLoadGate::WaitUntilIdle() { return eng::WaitWhile{[] { return IsBusy(); }}; }

double SceneLoadGate::lastSceneLoadedAt() { return S().lastSceneLoadedAt; }
int SceneLoadGate::pendingAsyncLoads() { return S().pendingAsyncLoads; }
