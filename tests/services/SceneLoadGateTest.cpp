/*
 * Exercises the gate that reports busy while tracked loads are pending and for two unscaled
 * seconds after a scene-loaded notice. Tests feed it operations and notices by hand and move the
 * virtual clock to either side of the window's end. The last case suspends a coroutine on the gate
 * and checks the exact frame on which it resumes.
 */
#include <memory>

#include "EngineFixture.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/SceneLoadGate.h"

using eng::Runtime;

namespace {

class SceneLoadGateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Runs after the engine reset, so each test starts idle with no pending loads.
        SceneLoadGate::Initialize();
    }
};

TEST_F(SceneLoadGateTest, IdleAtProcessStartUntilAnySceneLoads) {
    EXPECT_FALSE(SceneLoadGate::IsBusy());
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 0);
    SceneLoadGate::NotifySceneLoaded();
    EXPECT_TRUE(SceneLoadGate::IsBusy());
}

// The window counts unscaled time, so it passes while the loader holds time scale at 0.
TEST_F(SceneLoadGateTest, QuietWindowLastsTwoUnscaledSecondsAtAnyTimeScale) {
    for (float scale : {1.0f, 0.0f, 0.25f}) {
        SCOPED_TRACE(scale);
        eng::Time::SetTimeScale(scale);
        SceneLoadGate::NotifySceneLoaded();
        // 1.9 s and 2.05 s bracket the window's end. The scaled clock moves by 2.05, 0 and about
        // 0.51 s for the three scales, which shows that the window does not depend on it.
        double scaledBefore = eng::Time::time();
        Runtime::AdvanceSeconds(1.9f);
        EXPECT_TRUE(SceneLoadGate::IsBusy());
        Runtime::AdvanceSeconds(0.15f);
        EXPECT_FALSE(SceneLoadGate::IsBusy());
        EXPECT_NEAR(eng::Time::time() - scaledBefore, 2.05 * scale, 0.05);
    }
}

TEST_F(SceneLoadGateTest, TrackedLoadsKeepItBusyUntilTheLastCompletesThenTheWindowFollows) {
    auto a = std::make_shared<eng::AsyncOperation>();
    auto b = std::make_shared<eng::AsyncOperation>();
    SceneLoadGate::Track(a);
    SceneLoadGate::Track(b);
    // A null operation and one that is already complete add nothing to the count; a finished one
    // would otherwise stay pending with no completion left to release it.
    SceneLoadGate::Track(nullptr);
    auto done = std::make_shared<eng::AsyncOperation>();
    done->Complete();
    SceneLoadGate::Track(done);
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 2);

    // No scene has been announced yet, so after 5 s only the pending count can hold the gate busy.
    Runtime::AdvanceSeconds(5);
    EXPECT_TRUE(SceneLoadGate::IsBusy());
    a->Complete();
    SceneLoadGate::NotifySceneLoaded();
    Runtime::AdvanceSeconds(3);
    EXPECT_TRUE(SceneLoadGate::IsBusy()) << "one load still pending";
    // The two seconds run from the notice that follows the last completion, not from the earlier
    // one.
    b->Complete();
    SceneLoadGate::NotifySceneLoaded();
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 0);
    Runtime::AdvanceSeconds(1.9f);
    EXPECT_TRUE(SceneLoadGate::IsBusy());
    Runtime::AdvanceSeconds(0.15f);
    EXPECT_FALSE(SceneLoadGate::IsBusy());
}

TEST_F(SceneLoadGateTest, UntrackedLoadIsBusyOnlyAfterItLoads) {
    auto untracked = std::make_shared<eng::AsyncOperation>();
    Runtime::AdvanceSeconds(1);
    EXPECT_FALSE(SceneLoadGate::IsBusy()) << "while an untracked load runs";
    untracked->Complete();
    SceneLoadGate::NotifySceneLoaded();
    EXPECT_TRUE(SceneLoadGate::IsBusy());
}

TEST_F(SceneLoadGateTest, CompletionAfterARestartDoesNotTouchTheNewCount) {
    auto old = std::make_shared<eng::AsyncOperation>();
    SceneLoadGate::Track(old);
    // Initialize stands for the restart. Were the old operation's completion still counted, the
    // pending number would drop from 1 to 0 and open the gate with the fresh load running.
    SceneLoadGate::Initialize();
    auto fresh = std::make_shared<eng::AsyncOperation>();
    SceneLoadGate::Track(fresh);
    old->Complete();
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 1);
    EXPECT_TRUE(SceneLoadGate::IsBusy());
}

class GateWaiter : public eng::Behaviour {
public:
    // Stays -1 until the wait ends, so a routine that has not resumed can be told from one that
    // resumed on frame 0.
    long long idleFrame = -1;
    void Start() override { StartRoutine(Wait()); }
    eng::Routine Wait() {
        co_await SceneLoadGate::WaitUntilIdle();
        idleFrame = eng::Time::frameCount();
    }
};
ENG_COMPONENT(GateWaiter, eng::Behaviour);

TEST_F(SceneLoadGateTest, WaitUntilIdleEndsOnTheFirstIdleFrame) {
    eng::Time::SetTimeScale(0);
    SceneLoadGate::NotifySceneLoaded();
    auto* w = eng::GameObject::Create("Waiter")->AddComponent<GateWaiter>();
    // Two seconds are 60 frames of 1/30 s: after 59 the routine must still wait, and the 60th is
    // the one it records. Time scale 0 shows that the wait follows unscaled time.
    Runtime::AdvanceFrames(59, 1.0f / 30);
    EXPECT_EQ(w->idleFrame, -1);
    Runtime::AdvanceFrames(2, 1.0f / 30);
    EXPECT_EQ(w->idleFrame, 60);
}

}  // namespace
