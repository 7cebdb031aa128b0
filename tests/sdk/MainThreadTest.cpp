/*
 * Checks that callbacks from futures and posted actions run on the main thread, driven by the
 * frame loop and not by the code that completes or posts them. Scripted calls are checked the same
 * way for the time and result of their answer. Nothing is delivered until a test advances frames,
 * so the tests hand over the work, advance, and then look at what ran.
 */
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "sdk/FaultScript.h"
#include "sdk/Future.h"
#include "sdk/MainThread.h"

using eng::Runtime;

namespace {

class MainThreadTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::FaultScript::Clear();
    }
};

TEST_F(MainThreadTest, ContinuationsRunOnTheMainThreadInALaterFrameNeverInline) {
    sdk::Future<int> f;
    std::vector<long long> ranAt;
    f.ContinueWithOnMainThread([&](const sdk::Future<int>& r) {
        EXPECT_EQ(r.Result(), 7);
        EXPECT_TRUE(sdk::MainThread::IsMainThread());
        ranAt.push_back(eng::Time::frameCount());
    });
    // The thread has its own copy of the future, which shares its state with f. Joining first
    // makes sure the result is set, so the empty list below proves that the callback did not run
    // inline.
    std::thread([f]() mutable { f.SetResult(7); }).join();
    EXPECT_TRUE(ranAt.empty());
    f.SetResult(8);  // the first completion wins
    Runtime::AdvanceFrames(1);
    ASSERT_EQ(ranAt.size(), 1u);

    // Added after completion: still posted, not run in the call.
    f.ContinueWithOnMainThread([&](const sdk::Future<int>&) { ranAt.push_back(eng::Time::frameCount()); });
    EXPECT_EQ(ranAt.size(), 1u);
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(ranAt.size(), 2u);
}

TEST_F(MainThreadTest, FaultedFutureCarriesItsError) {
    sdk::Future<bool> f;
    f.SetError({"boom", true});
    EXPECT_TRUE(f.IsFaulted());
    // Reading the result of a faulted future gives false here and does not throw.
    EXPECT_FALSE(f.Result());
    EXPECT_EQ(f.Error().message, "boom");
    EXPECT_TRUE(f.Error().argumentOutOfRange);
}

// Between test cases the frame loop drops its systems; the pump must hook itself in again.
TEST_F(MainThreadTest, PumpHooksInAgainAfterAReset) {
    for (int round = 0; round < 2; ++round) {
        int runs = 0;
        sdk::MainThread::Post([&] { ++runs; });
        Runtime::AdvanceFrames(1);
        EXPECT_EQ(runs, 1) << "round " << round;
        eng::StaticReset::ResetAll();
    }
}

TEST_F(MainThreadTest, ActionsPostedWhileDrainingWaitForTheNextFrame) {
    std::vector<int> order;
    sdk::MainThread::Post([&] {
        order.push_back(1);
        // If one drain also ran actions posted during it, an action that posts itself again would
        // never let the frame end.
        sdk::MainThread::Post([&] { order.push_back(2); });
    });
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(order, std::vector<int>{1});
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// A negative answersAt means that no answer may come.
struct OutcomeCase { const char* name; sdk::Outcome outcome; float delay; double answersAt; bool ok; };
class ScriptedOutcomes : public MainThreadTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ScriptedOutcomes, EveryCallAnswersAsScripted) {
    const auto& c = GetParam();
    sdk::FaultScript::Set("test.call", {c.outcome, c.delay, "scripted error"});
    double at = -1;
    bool ok = false;
    std::string error;
    sdk::FaultScript::Run("test.call", [&](bool good, const sdk::CallScript& s) {
        at = eng::Time::unscaledTime();
        ok = good;
        error = s.error;
    });
    Runtime::AdvanceSeconds(10, 0.1f);
    // The start value of -1 remains if the callback never runs, which is what Never expects.
    // Otherwise the answer may be late by one 0.1 s step, with a little room for rounding.
    EXPECT_NEAR(at, c.answersAt, 0.11);
    EXPECT_EQ(ok, c.ok);
    if (c.answersAt >= 0 && !c.ok) {
        EXPECT_EQ(error, "scripted error");
    }
}

// SlowFailure shows that a delay also holds back a failure, not only a slow success.
INSTANTIATE_TEST_SUITE_P(Outcomes, ScriptedOutcomes, ::testing::Values(
    OutcomeCase{"Success", sdk::Outcome::Success, 0, 0.1, true},
    OutcomeCase{"Failure", sdk::Outcome::Failure, 0, 0.1, false},
    OutcomeCase{"SlowFailure", sdk::Outcome::Failure, 2, 2.0, false},
    OutcomeCase{"Slow", sdk::Outcome::Slow, 3, 3.0, true},
    OutcomeCase{"Never", sdk::Outcome::Never, 0, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
