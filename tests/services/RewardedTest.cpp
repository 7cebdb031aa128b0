// The rewarded-video manager on its stand-in: one payment per video over many polled frames, an
// early close that pays nothing, rewards from the SDK's thread or before Show returns, failures and
// stale loads; the menu's coins button; the impact resistance after an ad.
#include <gtest/gtest.h>

#include "ServiceTestKit.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/AdmobManagerRewarded.h"
#include "game/services/RewardedOffers.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Analytics.h"
#include "sdk/MainThread.h"
#include "sdk/RewardedAd.h"

namespace {

// Wires a rewarded manager to an interstitial manager, with each scripted video lasting two
// seconds. Frames are 1/30 s, so 30 of them make a second in the counts below.
class Rewarded : public ServiceTest {
protected:
    void SetUp() override {
        // The base set-up clears the fault script, so it has to run before the facts set here.
        ServiceTest::SetUp();
        eng::Prefs::OpenInMemory();
        SceneLoadGate::Initialize();
        sdk::MainThread::Start();
        sdk::FaultScript::SetFact("rewarded.seconds", "2");
        auto* ads = eng::GameObject::Create("AdmobInterstitial");
        inter = ads->AddComponent<AdmobManagerInterstitial>();
        auto* go = eng::GameObject::Create("Rewarded");
        // The object stays inactive while it is wired, so the manager finds its interstitial
        // handle already set when it is activated.
        go->SetActive(false);
        r = go->AddComponent<AdmobManagerRewarded>();
        r->interstitial = eng::Handle<AdmobManagerInterstitial>(inter);
        go->SetActive(true);
        Frame();
    }
    void TearDown() override {
        // SDK threads are joined first, so none is still delivering a callback while the base
        // class resets the engine's statics.
        sdk::RewardedAd::JoinThreads();
        ServiceTest::TearDown();
    }
    void Ready() {
        // Gives the load up to five frames to arrive. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        r->EnsureLoaded();
        for (int i = 0; i < 5 && !r->IsVideoReady(); ++i) Frame();
        ASSERT_TRUE(r->IsVideoReady());
    }
    RewardedButtonMoney* Button() {
        auto* go = eng::GameObject::Create("RewardedButton");
        auto* b = go->AddComponent<RewardedButtonMoney>();
        Frame();
        return b;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    AdmobManagerInterstitial* inter = nullptr;
    AdmobManagerRewarded* r = nullptr;
};

TEST_F(Rewarded, TheMenuButtonPaysItsOfferOnceOverThreeHundredPolledFramesAndCountsUp) {
    eng::Prefs::SetInt("coins", 1000);
    Ready();
    auto* b = Button();
    b->showAd();
    // 300 frames are 10 s against a 2 s video, so the button goes on polling a finished reward for
    // many frames; a second payment would show as 2000 coins instead of 1500.
    Frames(300);
    EXPECT_EQ(r->VideoCompleto, 1);
    // This flag is 1 after a paid video as well as after an early close, so only VideoCompleto
    // tells whether a reward was earned.
    EXPECT_EQ(r->VideoIncompleto, 1);
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 1500);
    EXPECT_EQ(sdk::Analytics::Count("Rewarded_Menu_Dinero"), 1);
    ASSERT_EQ(sdk::Analytics::Count("earn_virtual_currency"), 1);
    EXPECT_GT(inter->timerLimit, 0) << "a reward starts the interstitial cooldown";
    // Clearing the flags must not pay again: the balance is checked once more ten frames later.
    b->resetAll();
    Frames(10);
    EXPECT_EQ(r->VideoCompleto, 0);
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 1500);
}

TEST_F(Rewarded, AnEarlyClosePaysNothing) {
    eng::Prefs::SetInt("coins", 1000);
    sdk::FaultScript::SetFact("rewarded.closeEarly", "true");
    Ready();
    auto* b = Button();
    b->showAd();
    Frames(120);
    EXPECT_EQ(r->VideoCompleto, 0);
    EXPECT_EQ(r->VideoIncompleto, 1);
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 1000);
}

TEST_F(Rewarded, ARewardFromTheSdkThreadOrBeforeShowReturnsIsKept) {
    for (const char* where : {"sdk", "inline"}) {
        sdk::FaultScript::SetFact("rewarded.rewardThread", where);
        Ready();
        r->ShowRewardBasedVideo();
        // Joining before each frame makes sure a reward raised on the SDK's thread has been handed
        // over by the time the frame runs.
        for (int i = 0; i < 120 && r->VideoCompleto == 0; ++i) {
            sdk::RewardedAd::JoinThreads();
            Frame();
        }
        EXPECT_EQ(r->VideoCompleto, 1) << where;
        // Four seconds let the video close and its replacement load. If VideoCompleto were still 1
        // after ReiniciarTodo, the wait loop of the second pass would end at once and prove
        // nothing.
        Frames(120);
        r->ReiniciarTodo();
        Frames(3);
    }
}

TEST_F(Rewarded, VideoCargadoIsOneExactlyWhileAShowableVideoIsHeld) {
    EXPECT_EQ(r->VideoCargado, 0);
    Ready();
    EXPECT_EQ(r->VideoCargado, 1);
    r->ShowRewardBasedVideo();
    EXPECT_EQ(r->VideoCargado, 0) << "a shown video cannot be shown again";
    // 150 frames are 5 s, one more than the 4 s that playing and reloading take.
    Frames(150);  // played 2 s, closed, reloaded 2 s later
    EXPECT_EQ(r->VideoCargado, 1);
    r->DestroyAd();
    EXPECT_EQ(r->VideoCargado, 0);
}

TEST_F(Rewarded, AShowFailureLogsAndLoadsAgainAtOnce) {
    Ready();
    Script("rewarded.show", sdk::Outcome::Failure, 0, "internal");
    // Counted after Ready, so the difference below is only the load that the failed show causes.
    // Two frames are too short for the 2 s wait that follows a normal close.
    int loads = sdk::RewardedAd::Loads();
    r->ShowRewardBasedVideo();
    Frames(2);
    EXPECT_EQ(CountOf("Rewarded ad failed to open full screen content with error : internal"), 1);
    EXPECT_EQ(sdk::RewardedAd::Loads(), loads + 1);
    EXPECT_EQ(r->VideoCompleto, 0);
}

TEST_F(Rewarded, LoadsNeverOverlapAStaleCompletionIsIgnored) {
    // Each load takes 0.5 s, or 15 frames. The second starts after three frames and is due around
    // frame 18, so 30 more frames cover both completions.
    Script("rewarded.load", sdk::Outcome::Slow, 0.5f);
    r->LoadAd();
    Frames(3);
    r->LoadAd();  // the first load is still in flight
    Frames(30);
    EXPECT_TRUE(r->IsVideoReady());
    EXPECT_EQ(sdk::RewardedAd::Loads(), 2);
    EXPECT_FALSE(r->IsLoading());
}

TEST_F(Rewarded, ARewardArrivingAfterTheManagerIsGoneDoesNothing) {
    Ready();
    r->ShowRewardBasedVideo();
    // The manager goes while its video is playing, and the 4 s that follow take in the moment the
    // reward would have come.
    eng::Destroy(r->gameObject());
    Frames(120);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Rewarded, ImpactResistanceDoublesAtTheFirstCheckAfterAnInterstitial) {
    auto* bikeObject = eng::GameObject::Create("Player(Clone)");
    // Both components are in place before activation, so neither starts without the other.
    bikeObject->SetActive(false);
    auto* bike = bikeObject->AddComponent<BikeControl>();
    bikeObject->AddComponent<PostAdImpactResistance>();
    bikeObject->SetActive(true);
    Frame();
    EXPECT_FLOAT_EQ(bike->impactResistance, 1);
    // A cooldown above zero is the sign of a shown interstitial that the resistance component
    // reacts to.
    inter->timerLimit = 0.1f;  // an interstitial was shown
    // 61 frames are just over 2 s, and the doubling has to show by then. The 780 frames after it
    // are 26 s, by which time the value is back to 1.
    Frames(61);
    EXPECT_FLOAT_EQ(bike->impactResistance, 2);
    Frames(30 * 26);
    EXPECT_FLOAT_EQ(bike->impactResistance, 1);
}

}  // namespace
