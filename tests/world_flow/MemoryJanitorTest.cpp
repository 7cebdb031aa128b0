/*
 * Checks when unused assets are released and under which reason, judged mostly by the log line a
 * finished release writes. Tests either call the janitor directly or raise the engine's memory
 * events, then advance frames or seconds and count the lines. One fixture opens a scene first so
 * that the event handlers are active; the other starts without a scene to show what happens before
 * that.
 */
#include <regex>

#include "FlowTest.h"
#include "engine/platform/Application.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/MemoryJanitor.h"
#include "game/world/SceneLoader.h"

using eng::ApplicationMemoryUsage;
using eng::Runtime;

namespace {

class MemoryJanitorTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        Open(0);  // the handlers listen once a scene has loaded
    }
    // Relies on the tag appearing only in lines about finished releases, so a release still in
    // flight is not counted.
    int Releases() const { return CountOf("[MemoryJanitor]"); }
};

// The second call gets the operation already running, and its own reason "segundo" is dropped. One
// operation means one log line, under "primero".
TEST_F(MemoryJanitorTest, OneReleaseAtATimeLoggedWithTheFirstReason) {
    auto a = MemoryJanitor::UnloadNow("primero");
    auto b = MemoryJanitor::UnloadNow("segundo");
    EXPECT_EQ(a, b);
    Runtime::AdvanceFrames(3);
    ASSERT_TRUE(a->isDone());
    EXPECT_EQ(Releases(), 1) << Dump();
    const FlowLine* line = LineWith("[MemoryJanitor]");
    ASSERT_TRUE(line);
    // The whole line has to match; only the milliseconds are left open because they vary from run
    // to run.
    EXPECT_TRUE(std::regex_match(line->text, std::regex(R"(\[MemoryJanitor\] primero: assets sin uso liberados en \d+ ms)")))
        << line->text;
    // Once done, the next call starts a new release.
    EXPECT_NE(MemoryJanitor::UnloadNow("tercero"), a);
}

// Starting a release consumes the pending reason, but joining one that already runs does not.
// Pressure reported after the start therefore remains for a later release.
TEST_F(MemoryJanitorTest, PendingReasonStaysWhileAReleaseIsInFlight) {
    MemoryJanitor::MarkPending("aviso de memoria baja");
    auto running = MemoryJanitor::UnloadNow("cambio de zona");  // clears the pending reason
    EXPECT_FALSE(MemoryJanitor::HasPending());
    MemoryJanitor::MarkPending("memoria crítica");
    EXPECT_EQ(MemoryJanitor::UnloadIfPending("SceneLoader"), running);
    EXPECT_EQ(MemoryJanitor::pendingReason(), "memoria crítica");
}

// With no reason marked the call returns null, so callers must be ready for a missing operation.
TEST_F(MemoryJanitorTest, NothingPendingStartsNothing) {
    EXPECT_EQ(MemoryJanitor::UnloadIfPending("SceneLoader"), nullptr);
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(Releases(), 0);
}

TEST_F(MemoryJanitorTest, PressureDuringALoadIsDeferredFirstReasonWins) {
    // Setting the flag by hand is enough to make the handlers defer, with no real scene change to
    // wait for.
    SceneLoader::IsLoading = true;
    eng::Resources::RaiseLowMemory();
    eng::Application::memoryUsageChanged.Invoke(ApplicationMemoryUsage::Critical);
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(Releases(), 0);
    // The critical event came second; its own reason would have been "memoria crítica", but the
    // stored one is not overwritten.
    EXPECT_EQ(MemoryJanitor::pendingReason(), "aviso de memoria baja");
}

// Requests arrive at 0 s, 30 s and about 61.1 s. The second falls inside the minute and is
// ignored. The third passes because the minute counts from the last release, not from the last
// request, which was only 31.1 s earlier.
TEST_F(MemoryJanitorTest, PressureOutsideLoadsReleasesAtMostOncePerMinute) {
    eng::Resources::RaiseLowMemory();  // the first request always releases
    Runtime::AdvanceSeconds(30);
    eng::Resources::RaiseLowMemory();
    Runtime::AdvanceSeconds(31.1);
    EXPECT_EQ(Releases(), 1) << Dump();
    EXPECT_FALSE(MemoryJanitor::HasPending()) << "a throttled request is not kept";
    eng::Resources::RaiseLowMemory();  // 61 s after the first
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(Releases(), 2) << Dump();
    EXPECT_EQ(CountOf("aviso de memoria baja: assets sin uso liberados"), 2);
}

// Pressure comes at 0 s and 61 s with a direct call at 50 s between them. If that call restarted
// the minute, the last request would be only 11 s into it and would be refused.
TEST_F(MemoryJanitorTest, CallerReleasesDoNotMoveTheThrottle) {
    eng::Resources::RaiseLowMemory();
    Runtime::AdvanceSeconds(50);
    MemoryJanitor::UnloadNow("fin de prueba");
    Runtime::AdvanceSeconds(11);
    eng::Resources::RaiseLowMemory();
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(CountOf("aviso de memoria baja: assets"), 2) << Dump();
}

// The lower levels are sent first and must leave no line, so the single line at the end can only
// come from the critical one.
TEST_F(MemoryJanitorTest, OnlyCriticalMemoryUsageReleases) {
    for (auto level : {ApplicationMemoryUsage::Unknown, ApplicationMemoryUsage::Low, ApplicationMemoryUsage::Medium,
                       ApplicationMemoryUsage::High})
        eng::Application::memoryUsageChanged.Invoke(level);
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(Releases(), 0);
    eng::Application::memoryUsageChanged.Invoke(ApplicationMemoryUsage::Critical);
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(CountOf("[MemoryJanitor] memoria crítica: assets sin uso liberados"), 1) << Dump();
}

// Opens no scene in SetUp, unlike the fixture above, so a test can observe the state before the
// first load.
class ProcessStartTest : public FlowTest {};

// The same event is raised before and after the first scene load, and the final count of one shows
// that the early one had no effect of its own.
TEST_F(ProcessStartTest, MemoryHandlersListenOnlyAfterTheFirstSceneLoaded) {
    eng::Resources::RaiseLowMemory();
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(CountOf("[MemoryJanitor]"), 0);
    Open(0);
    eng::Resources::RaiseLowMemory();
    Runtime::AdvanceFrames(3);
    EXPECT_EQ(CountOf("[MemoryJanitor] aviso de memoria baja"), 1) << Dump();
}

TEST_F(ProcessStartTest, EverySceneLoadReachesTheLoadGate) {
    Open(1);
    // Lets the quiet window opened by the first load run out; otherwise a busy gate later would
    // prove nothing about the second load.
    Runtime::AdvanceSeconds(3);
    EXPECT_FALSE(SceneLoadGate::IsBusy());
    // Goes straight to the engine's scene manager, so the gate has to notice loads that
    // SceneLoader did not start.
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    Runtime::AdvanceFrames(1);
    EXPECT_TRUE(SceneLoadGate::IsBusy()) << "an additive load opens the quiet window too";
    // The tolerance leaves room for the time that passes between the load and the end of the
    // frame.
    EXPECT_NEAR(SceneLoadGate::lastSceneLoadedAt(), eng::Time::unscaledTime(), 0.05);
}

}  // namespace
