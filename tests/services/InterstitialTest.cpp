// The interstitial manager on the interstitial stand-in: the cooldowns and the free-roam timer at
// 30 frames a second, the challenge and pause rules, the scene-load gate, callbacks waiting for one
// ad, and the load, retry, close and failure paths.
#include <gtest/gtest.h>

#include "ServiceTestKit.h"
#include "engine/prefs/Prefs.h"
#include "game/challenges/ChallengeController.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Analytics.h"
#include "sdk/Device.h"
#include "sdk/InterstitialAd.h"
#include "sdk/MainThread.h"

namespace {

class Interstitial : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        eng::Prefs::OpenInMemory();
        // Stored before the manager is added, so that it begins with the notice accepted; tests of
        // the opposite case set its Privacy field directly.
        eng::Prefs::SetInt("Privacy", 1);
        SceneLoadGate::Initialize();
        sdk::MainThread::Start();
        sdk::FaultScript::SetFact("interstitial.seconds", "3");
        auto* go = eng::GameObject::Create("AdmobInterstitial");
        m = go->AddComponent<AdmobManagerInterstitial>();
        Frame();
    }
    /// Loads an ad and waits for it.
    void Ready() {
        m->EnsureLoaded();
        // The load answers some frames later, so the loop allows it up to five. The fatal
        // assertion below leaves only this helper, and the calling test goes on after it.
        for (int i = 0; i < 5 && !m->AdReady(); ++i) Frame();
        ASSERT_TRUE(m->AdReady());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    int Shows() const { return sdk::InterstitialAd::Shows(); }
    AdmobManagerInterstitial* m = nullptr;
};

TEST_F(Interstitial, AShowAtFrameZeroBlocksRequestsForTheCooldownAndAllowsOneTheFrameAfter) {
    Ready();
    // The game type is static and selects the analytics event; 4 belongs to Intersticial_Garaje.
    AdmobManagerInterstitial::typeGame = 4;
    m->ShowInterstitial();
    EXPECT_TRUE(m->isShowing);
    // The cooldown timer doubles as its own flag: zero means idle, and a show sets it to 0.1 so
    // that it starts counting.
    EXPECT_FLOAT_EQ(m->timerLimit, 0.1f);
    EXPECT_EQ(sdk::Analytics::Count("Intersticial_Garaje"), 1);
    int frame = 0;
    auto step = [&] {
        Frame();
        ++frame;
    };
    while (frame < 160) step();  // the ad closes after 3 s and the next one loads 2 s later
    ASSERT_TRUE(m->AdReady());
    // Every request while the cooldown runs is refused; the first frame it is idle takes one.
    int shownAt = -1;
    // The bound of 800 frames ends the loop when no show ever comes.
    while (frame < 800 && shownAt < 0) {
        step();
        bool idle = m->timerLimit == 0;
        m->ShowInterstitial();
        if (m->isShowing) shownAt = frame;
        // A request is made on every frame, which also shows that a refused one does not restart
        // the cooldown; otherwise the timer would never get back to zero.
        EXPECT_EQ(m->isShowing, idle) << frame;
    }
    // 0.1 + frames / 30 must exceed 25: frame 747 or 748 depending on the last float rounding.
    EXPECT_GE(shownAt, 747);
    // 747 / 30 is 24.9, and with the initial 0.1 that is 25 on the nose, so rounding decides
    // whether the limit is exceeded. Frame 748 gives 25.03 and passes it in either case.
    EXPECT_LE(shownAt, 748);
}

TEST_F(Interstitial, TheFreeRoamTimerShowsOneAtNinetySecondsOnlyInFreeRoamWithPrivacyAccepted) {
    Ready();
    AdmobManagerInterstitial::typeGame = 0;
    // 2699 frames are 89.97 s, one frame short of the interval.
    Frames(30 * 89 + 29);
    EXPECT_EQ(Shows(), 0);
    EXPECT_NEAR(m->timerCity, 89.97f, 0.01f);
    Frames(3);
    EXPECT_EQ(Shows(), 1) << "shown on the frame the timer reaches 90 s";
    EXPECT_EQ(sdk::Analytics::Count("Intersticial_City"), 1);
    // The show resets the timer, and at most two of the three frames can have been added since,
    // about 0.07 s.
    EXPECT_LT(m->timerCity, 0.1f);

    AdmobManagerInterstitial::typeGame = 1;
    float before = m->timerCity;
    Frames(60);
    // The timer is held, not cleared, so free roam resumes from the time already collected.
    EXPECT_FLOAT_EQ(m->timerCity, before) << "no timer outside free roam";
    AdmobManagerInterstitial::typeGame = 0;
    m->Privacy = 0;
    Frames(60);
    EXPECT_FLOAT_EQ(m->timerCity, before) << "no timer before the privacy notice was accepted";
}

TEST_F(Interstitial, TheRetryRuleShowsEveryThirdRetryAndKeepsCountingWhileTheCooldownRuns) {
    Ready();
    EXPECT_FALSE(m->TryShowChallengeRetryInterstitial());
    EXPECT_FALSE(m->TryShowChallengeRetryInterstitial());
    EXPECT_TRUE(m->TryShowChallengeRetryInterstitial());
    // The show clears the counter, so the next one again needs three retries.
    EXPECT_EQ(m->challengeRetryCounter, 0);
    Frames(30 * 6);  // closed and reloaded, the cooldown still runs
    ASSERT_TRUE(m->AdReady());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(m->TryShowChallengeRetryInterstitial());
    // Refused retries still count, and the counter may go past three; the rule therefore has to
    // accept three or more, not exactly three.
    EXPECT_EQ(m->challengeRetryCounter, 4);
    // With the 6 s before, 26 s have passed since the show, just over the 25 s cooldown.
    Frames(30 * 20);
    EXPECT_TRUE(m->TryShowChallengeRetryInterstitial()) << "the first retry after the cooldown";
}

TEST_F(Interstitial, NinetySecondsOfChallengeTimeMakeTheFirstRetryShow) {
    Ready();
    ChallengeController::SetIsInChallengeForTests(true);
    m->NotifyChallengeStarted();
    Frames(30 * 91);
    EXPECT_GT(m->challengeTimer, 90);
    // This is only the first retry, so the count alone would refuse it; the 91 s of challenge time
    // decide. The show then sets that time back to zero.
    EXPECT_TRUE(m->TryShowChallengeRetryInterstitial());
    EXPECT_FLOAT_EQ(m->challengeTimer, 0);
}

TEST_F(Interstitial, ThePauseRuleRefusesInAChallengeAndWithoutPrivacy) {
    Ready();
    ChallengeController::SetIsInChallengeForTests(true);
    EXPECT_FALSE(m->CanShowPauseInterstitial());
    EXPECT_FALSE(m->TryShowPauseInterstitial());
    ChallengeController::SetIsInChallengeForTests(false);
    m->Privacy = 0;
    EXPECT_FALSE(m->CanShowPauseInterstitial());
    m->Privacy = 1;
    EXPECT_TRUE(m->TryShowPauseInterstitial());
    // A true result means that the show was accepted, not that the ad is already open.
    EXPECT_EQ(Shows(), 0) << "the show opens at the next frame";
    Frame();
    EXPECT_EQ(Shows(), 1);
}

TEST_F(Interstitial, ASceneLoadOneAndAHalfSecondsEarlierBlocksEveryRequest) {
    Ready();
    AdmobManagerInterstitial::typeGame = 0;
    // Already past the 90 s interval, so the free-roam timer asks for a show on every frame and
    // only the scene-load gate holds it back.
    m->timerCity = 95;
    SceneLoadGate::NotifySceneLoaded();
    // 45 frames are 1.5 s, inside the gate's 2 s; the 16 further on make 61 frames, or 2.03 s.
    Frames(45);
    m->ShowInterstitial();
    EXPECT_FALSE(m->TryShowChallengeFinalInterstitial());
    EXPECT_FALSE(m->TryShowPauseInterstitial());
    EXPECT_FALSE(m->isShowing);
    EXPECT_EQ(sdk::InterstitialAd::Shows(), 0);
    Frames(16);  // past 2 s: the free-roam timer, waiting past its interval, shows at once
    EXPECT_TRUE(m->isShowing);
}

TEST_F(Interstitial, CallbacksQueuedOnOneShowingAdAllRunAfterTheCloseInOrder) {
    Ready();
    std::vector<int> order;
    m->ShowInterstitialThen([&] { order.push_back(1); });
    ASSERT_TRUE(m->isShowing);
    m->ShowInterstitialThen([&] { order.push_back(2); });
    m->ShowInterstitialThen([&] { order.push_back(3); });
    // The callback of the call that opened the ad waits in the same queue as the two that came
    // later.
    EXPECT_EQ(m->pendingCallbacks(), 3u);
    Frames(30 * 2);
    EXPECT_TRUE(order.empty()) << "nothing before the close";
    // 60 frames reach 2 s of the ad's 3 s; these 40 bring the total to 3.33 s, past the close.
    Frames(40);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    Frames(60);
    // The queue is emptied when it runs, so later frames find nothing to repeat.
    EXPECT_EQ(order.size(), 3u) << "each once";

    // Within the cooldown and with no ad showing, the callback runs at once.
    bool now = false;
    // About 5.3 s after the show the cooldown refuses a new ad. The callback must still run, or a
    // caller that continues from it would be stuck.
    m->ShowInterstitialThen([&] { now = true; });
    EXPECT_TRUE(now);
}

TEST_F(Interstitial, AFailureToShowRunsTheCallbacksReleasesTheAdAndLoadsAgain) {
    Ready();
    Script("interstitial.show", sdk::Outcome::Failure, 0, "no fill at show");
    int called = 0;
    m->ShowInterstitialThen([&] { ++called; });
    m->ShowInterstitialThen([&] { ++called; });
    Frames(2);
    // A failed show releases the waiting callbacks just as a close does, including the one added
    // by the second call.
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(m->isShowing);
    EXPECT_EQ(CountOf("Interstitial ad failed to open full screen content with error : no fill at show"), 1);
    EXPECT_EQ(CountOf("Destroying interstitial ad."), 1);
    Script("interstitial.show", sdk::Outcome::Success);
    // The first backoff step is 2 s plus up to 20 %, so 2.4 s at most, which leaves time for the
    // load itself.
    Frames(30 * 3);
    EXPECT_TRUE(m->AdReady()) << "a retry after the backoff's first step";
}

TEST_F(Interstitial, FailedLoadsRetryAtTheBackoffStepsAndAFillResetsThem) {
    Script("interstitial.load", sdk::Outcome::Failure, 0, "No fill");
    m->EnsureLoaded();
    Frames(30 * 20);
    // 2, 4, 8 s (each plus up to 20 %): at least three retries and at most four in 20 s.
    int loads = sdk::InterstitialAd::Loads();
    // Even the longest steps, 2.4 + 4.8 + 9.6 = 16.8 s, fit into the 20 s, so the first load and
    // three retries are certain.
    EXPECT_GE(loads, 4);
    EXPECT_LE(loads, 5);
    EXPECT_EQ(CountOf("Interstitial ad failed to load an ad with error : No fill"), loads);
    EXPECT_GE(m->retries(), 3);
    Script("interstitial.load", sdk::Outcome::Success);
    // Long enough for the retry that is already waiting to come due and be filled.
    Frames(30 * 40);
    EXPECT_TRUE(m->AdReady());
    EXPECT_EQ(m->retries(), 0);
}

TEST_F(Interstitial, ANullAdWithoutErrorLogsAndRetries) {
    sdk::FaultScript::SetFact("interstitial.fill", "null");
    m->EnsureLoaded();
    Frames(2);
    EXPECT_EQ(CountOf("Unexpected error: Interstitial load event fired with null ad and null error."), 1);
    // The loading flag must be cleared on this path as well, because EnsureLoaded does nothing
    // while it is set.
    EXPECT_FALSE(m->IsLoading());
    EXPECT_EQ(m->retries(), 1);
}

TEST_F(Interstitial, EnsureLoadedDoesNothingOfflineWhileLoadingOrWithAShowableAd) {
    sdk::Device::SetInternetReachability(sdk::Reachability::NotReachable);
    m->EnsureLoaded();
    EXPECT_EQ(sdk::InterstitialAd::Loads(), 0);
    sdk::Device::SetInternetReachability(sdk::Reachability::ViaLocalAreaNetwork);
    // A one-second answer keeps the first load under way while the second call arrives.
    Script("interstitial.load", sdk::Outcome::Slow, 1);
    m->EnsureLoaded();
    m->EnsureLoaded();
    EXPECT_EQ(sdk::InterstitialAd::Loads(), 1);
    Frames(40);
    ASSERT_TRUE(m->AdReady());
    m->EnsureLoaded();
    EXPECT_EQ(sdk::InterstitialAd::Loads(), 1);
}

TEST_F(Interstitial, AGameTypeOutsideTheTableShowsWithoutAnEventAndSaysSo) {
    Ready();
    // The type has to be checked before it selects an event. The ad does not depend on the event
    // and is shown anyway.
    AdmobManagerInterstitial::typeGame = 7;
    long before = static_cast<long>(sdk::Analytics::Events().size());
    m->ShowInterstitial();
    EXPECT_TRUE(m->isShowing);
    EXPECT_EQ(static_cast<long>(sdk::Analytics::Events().size()), before);
    EXPECT_EQ(CountOf("game type 7 is outside 0..5"), 1);
}

}  // namespace
