/*
 * Tests routines, which are coroutines owned by a component, along with the fixed-step loop and
 * events. The small coroutines at the top report through references to a test's log or counter.
 * Tests start them on host, advance frames or seconds, and check how far they got. The last two
 * tests use no fixture, so they call StaticReset themselves to leave no shared state behind.
 */
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
class Host : public Behaviour {};
ENG_COMPONENT(Host, Behaviour);

class Routines_ : public EngineTest {
protected:
    Host* host = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Host>();
    }
};

Routine Steps(std::vector<std::string>& log) {
    log.push_back("a");
    co_await WaitUntil{[] { return true; }};  // already satisfied: no suspension
    log.push_back("b");
    co_await NextFrame{};
    log.push_back("c");
}

// Has no end of its own: it runs until it is stopped or its owner is deactivated. The coroutine
// keeps count as a reference, so the caller's variable must outlive each resumption.
Routine Ticker(int& count, float period, bool realTime) {
    for (;;) {
        if (realTime) co_await WaitForSecondsRealtime{period};
        else co_await WaitForSeconds{period};
        ++count;
    }
}

Routine Child(std::vector<std::string>& log) {
    co_await WaitFrames{2};
    log.push_back("child done");
}

Routine Parent(std::vector<std::string>& log) {
    co_await Child(log);
    log.push_back("parent resumed");
}

// Takes the shared_ptr by value, so the coroutine's own copy keeps the operation alive while it
// waits.
Routine AwaitOp(std::shared_ptr<AsyncOperation> op, bool& done) {
    co_await op;
    done = true;
}
}  // namespace

TEST_F(Routines_, RunsSynchronouslyToTheFirstRealWait) {
    host->StartRoutine(Steps(log));
    // "b" is there without a frame having run, because a wait whose condition already holds does
    // not suspend. NextFrame is the first to do so.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Routines_, ScaledWaitsFreezeAtTimeScaleZeroWhileRealTimeWaitsRun) {
    int scaled = 0, real = 0;
    host->StartRoutine(Ticker(scaled, 1.0f, false));
    host->StartRoutine(Ticker(real, 1.0f, true));
    Runtime::AdvanceSeconds(2.0f);
    EXPECT_EQ(scaled, 2);
    EXPECT_EQ(real, 2);
    Time::SetTimeScale(0);
    Runtime::AdvanceSeconds(3.0f);
    EXPECT_EQ(scaled, 2);
    // Two ticks from before the freeze plus three during it; real time is not scaled.
    EXPECT_EQ(real, 5);
}

TEST_F(Routines_, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
    int count = 0;
    host->StartRoutine(Ticker(count, 0.1f, false));
    host->SetEnabled(false);
    Runtime::AdvanceSeconds(0.5f);
    // Half a second holds five waits of 0.1 s. The bound of 4 leaves room for one lost to frame
    // rounding.
    EXPECT_GE(count, 4) << "a disabled behaviour keeps its routines";
    int before = count;
    host->gameObject()->SetActive(false);
    // Switched on again at once, to show that stopped routines are not picked up again by
    // reactivation.
    host->gameObject()->SetActive(true);
    Runtime::AdvanceSeconds(0.5f);
    EXPECT_EQ(count, before) << "deactivating the object stops them";
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(Routines_, StopByHandleAndStopAll) {
    int a = 0, b = 0;
    RoutineHandle ha = host->StartRoutine(Ticker(a, 0.1f, false));
    host->StartRoutine(Ticker(b, 0.1f, false));
    EXPECT_TRUE(ha.running());
    host->StopRoutine(ha);
    EXPECT_FALSE(ha.running());
    Runtime::AdvanceSeconds(0.35f);
    EXPECT_EQ(a, 0);
    // 0.35 s holds three periods of 0.1 s. Routine a was stopped before its first one ended, so it
    // stays at 0.
    EXPECT_EQ(b, 3);
    host->StopAllRoutines();
    Runtime::AdvanceSeconds(0.35f);
    EXPECT_EQ(b, 3);
}

TEST_F(Routines_, AParentWaitingOnAChildResumesInTheFrameTheChildEnds) {
    host->StartRoutine(Parent(log));
    Frame();
    EXPECT_TRUE(log.empty());
    // The child's two-frame wait ends here, and the parent goes on in this same frame instead of
    // one later.
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"child done", "parent resumed"}));
}

TEST_F(Routines_, WaitsOnAnAsyncOperation) {
    auto op = std::make_shared<AsyncOperation>();
    bool done = false;
    host->StartRoutine(AwaitOp(op, done));
    Frame();
    EXPECT_FALSE(done);
    op->Complete();
    Frame();
    EXPECT_TRUE(done);
}

TEST_F(Routines_, FourSecondsOfThirtiethsEndOnTheHundredTwentiethFrame) {
    int count = 0;
    host->StartRoutine(Ticker(count, 4.0f, false));
    // 4 s at 30 frames a second is 120 frames, so after 119 the wait must still be open. Rounding
    // errors that pile up over the frames would show here as one frame too early or too late.
    Runtime::AdvanceFrames(119);
    EXPECT_EQ(count, 0);
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(count, 1);
}

TEST_F(Routines_, AnInactiveOwnerCannotStartARoutine) {
    host->gameObject()->SetActive(false);
    EXPECT_FALSE(host->StartRoutine(Steps(log)));
    // Steps logs "a" before its first wait, so an empty log means that its body was not entered at
    // all.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Warnings(), 1);
}

TEST(FrameLoop, PhysicsStepsFollowScaledTimeAndStopAtZero) {
    StaticReset::ResetAll();
    struct Counter : EngineSystem {
        int steps = 0;
        void OnFixedStep(float) override { ++steps; }
    } c;
    Runtime::AddSystem(&c);
    Runtime::AdvanceFrames(30, 1.0f / 30.0f);  // 1 s
    // A physics step is 0.02 s: 1 s gives 50 steps, and the next second at half speed adds 25. At
    // scale 0 none are added, yet the frame count goes on to 90.
    EXPECT_EQ(c.steps, 50);
    Time::SetTimeScale(0.5f);
    Runtime::AdvanceFrames(30, 1.0f / 30.0f);
    EXPECT_EQ(c.steps, 75);
    Time::SetTimeScale(0);
    Runtime::AdvanceFrames(30, 1.0f / 30.0f);
    EXPECT_EQ(c.steps, 75);
    EXPECT_EQ(Time::frameCount(), 90);
    Time::SetTimeScale(1);
    Runtime::Tick(2.0f);  // a stall: the frame is capped at 1/3 s
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    // The system is a local variable that the loop holds by pointer, so it has to be removed
    // before the test returns.
    Runtime::RemoveSystem(&c);
    StaticReset::ResetAll();
}

TEST(Events, ARaiseSurvivesHandlersThatUnsubscribeOrSubscribe) {
    // Static, so it outlives the test while its handlers hold references to the test's locals. The
    // reset at the end drops those handlers.
    static Event<int> ev;
    std::vector<std::string> calls;
    Subscription second;
    // The handler captures first while first is still being initialised. That works because it
    // runs only at Invoke, when the assignment is done.
    Subscription first = ev.Subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        ev.Unsubscribe(first);
        ev.Unsubscribe(second);  // removed during the raise: not called after
        // Added during the raise of 1, so it is first called for the raise of 2.
        ev.Subscribe([&](int) { calls.push_back("late"); });
    });
    second = ev.Subscribe([&](int) { calls.push_back("second"); });
    ev.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    ev.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "late"}));
    StaticReset::ResetAll();
    EXPECT_EQ(ev.Count(), 0u);
    ev.Invoke(3);  // nobody listens: nothing happens
}
