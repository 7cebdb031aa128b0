/*
 * Checks the finish panel's parts: the reward spinner, the flying coins with their money counter,
 * and the star rating. Each fixture builds its objects in code and moves simulated time with
 * eng::Runtime, so results depend on the seconds advanced and not on the machine. Several tests
 * set the time scale to 0 first, because these animations must run while the game is paused. The
 * time scale is global, so those tests set it back to 1 at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/challenges/FinalPanelAnimator.h"
#include "game/challenges/FlyingCoinUI.h"
#include "game/challenges/RewardSpinnerUI.h"
#include "game/challenges/StarsRatingAnimator.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdmobManagerRewarded.h"

namespace {

struct AngleCase {
    float angle, multiplier;
};
class SpinnerZones : public EngineTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(SpinnerZones, TheNeedleAngleGivesItsMultiplier) {
    EXPECT_FLOAT_EQ(RewardSpinnerUI::GetMultiplierFromAngle(GetParam().angle), GetParam().multiplier) << GetParam().angle;
}
INSTANTIATE_TEST_SUITE_P(Table, SpinnerZones,
                         ::testing::Values(AngleCase{30, 3}, AngleCase{48, 3}, AngleCase{48.5f, 1.5f}, AngleCase{-16, 1.5f},
                                           AngleCase{-16.5f, 2}, AngleCase{-49, 2}, AngleCase{-50, 1.5f},
                                           AngleCase{390, 3}, AngleCase{27.5f, 3}, AngleCase{90, 1.5f}));

TEST(SpinnerRewards, RewardsRoundHalvesToEven) {
    EXPECT_EQ(RewardSpinnerUI::RewardFor(1000, 3), 3000);
    EXPECT_EQ(RewardSpinnerUI::RewardFor(1000, 2), 2000);
    EXPECT_EQ(RewardSpinnerUI::RewardFor(1000, 1.5f), 1500);
    // This case rules out cutting the fraction off; the next one rules out rounding halves up,
    // which would give 503.
    EXPECT_EQ(RewardSpinnerUI::RewardFor(333, 1.5f), 500);  // 499.5
    EXPECT_EQ(RewardSpinnerUI::RewardFor(335, 1.5f), 502);  // 502.5
}

class SpinnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = eng::GameObject::Create("Spinner");
        // The group is added before Awake runs, and no test assigns spinnerCanvasGroup: the
        // spinner has to find it by itself.
        go->AddComponent<eng::ui::CanvasGroup>();
        spinner = go->AddComponent<RewardSpinnerUI>();
        spinner->Awake();
        spinner->baseReward = 1000;
        spinner->OnSpinResolved += [this](float m, int r, int b) { resolved.push_back({m, r, b}); };
        spinner->OnRewardedUnavailable += [this] { ++unavailable; };
    }
    // Makes the ad manager with a hand-made ad, so `ready` alone decides whether a press can show
    // a video.
    AdmobManagerRewarded* Rewarded(bool ready) {
        auto* go = eng::GameObject::Create("Rewarded");
        auto* r = go->AddComponent<AdmobManagerRewarded>();
        r->rewardedAd = std::make_shared<AdmobManagerRewarded::RewardedAd>();
        r->rewardedAd->ready = ready;
        return r;
    }
    struct Result {
        float multiplier;
        int reward, bonus;
    };
    RewardSpinnerUI* spinner = nullptr;
    std::vector<Result> resolved;
    int unavailable = 0;
};

// The first press locks the needle and asks for the video, the second is ignored, and nothing is
// resolved until the video has paid.
TEST_F(SpinnerTest, AVideoThatPaysResolvesOnceAndTwoQuickPressesAskForOneVideo) {
    AdmobManagerRewarded* ads = Rewarded(true);
    spinner->StartSpin();
    eng::Runtime::AdvanceSeconds(0.6f);
    ASSERT_TRUE(spinner->isSpinning);
    spinner->OnPressReward();
    spinner->OnPressReward();
    EXPECT_EQ(ads->videosShown, 1);
    // The angle at the press depends on the frames run, so it is read here and the expected
    // multiplier is worked out from it.
    const float locked = spinner->currentAngle;
    eng::Runtime::AdvanceSeconds(1);
    EXPECT_FLOAT_EQ(spinner->currentAngle, locked) << "the needle holds while the video plays";
    EXPECT_TRUE(resolved.empty());
    // Setting this flag plays the part of the finished video; the spinner notices it on the next
    // frame and then clears it.
    ads->VideoCompleto = 1;
    Frame();
    ASSERT_EQ(resolved.size(), 1u);
    const float m = RewardSpinnerUI::GetMultiplierFromAngle(locked);
    EXPECT_FLOAT_EQ(resolved[0].multiplier, m);
    EXPECT_EQ(resolved[0].reward, RewardSpinnerUI::RewardFor(1000, m));
    // The bonus is what comes on top of the base reward: a multiplier of 3 gives reward 3000 and
    // bonus 2000.
    EXPECT_EQ(resolved[0].bonus, resolved[0].reward - 1000);
    EXPECT_EQ(ads->VideoCompleto, 0) << "ReiniciarTodo ran";
    // A press after the result must not ask for another video.
    spinner->OnPressReward();
    EXPECT_EQ(ads->videosShown, 1);
}

// A press with no ad ready ends the spin without a result: the listener is told once and the group
// fades to 0.2.
TEST_F(SpinnerTest, WithoutAVideoTheSpinnerDimsAndSaysSo) {
    Rewarded(false);
    spinner->StartSpin();
    Frame();
    spinner->OnPressReward();
    EXPECT_EQ(unavailable, 1);
    EXPECT_FLOAT_EQ(spinner->spinnerCanvasGroup->alpha, 0.2f);
    EXPECT_FALSE(spinner->isSpinning);
    EXPECT_TRUE(resolved.empty());
}

TEST_F(SpinnerTest, TheNeedleSwingsInRealTimeBetweenItsEnds) {
    eng::Time::SetTimeScale(0);
    spinner->StartSpin();
    eng::Runtime::AdvanceSeconds(1);
    EXPECT_LT(spinner->currentAngle, 60) << "moving at time scale 0";
    // 2.05 s after the start the needle is near its far end at -90; the 3 degrees of slack allow
    // for the frame steps.
    eng::Runtime::AdvanceSeconds(1.05f);
    EXPECT_NEAR(spinner->currentAngle, -90, 3);
    eng::Time::SetTimeScale(1);
}

class CoinPanelTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = eng::GameObject::Create("FinalPanel");
        panel = go->AddComponent<FinalPanelAnimator>();
        auto* money = eng::GameObject::Create("Money");
        money->transform()->SetParent(go->transform(), false);
        money->transform()->SetPosition({500, 300, 0});
        panel->moneyText = money->AddComponent<eng::ui::RichText>();
        auto* reward = eng::GameObject::Create("Reward");
        reward->transform()->SetParent(go->transform(), false);
        panel->rewardBaseText = reward->AddComponent<eng::ui::RichText>();
        auto* coins = eng::GameObject::Create("Coins");
        coins->transform()->SetParent(go->transform(), false);
        panel->flyingCoinsParent = coins->transform();
        // The coin template is built in memory, so no content file is needed. A test can clear the
        // reference to get a panel without coins.
        auto coin = std::make_shared<eng::Template>();
        coin->name = "Coin";
        coin->object = eng::Json::parse(R"({"name": "Coin", "components": [{"type": "CanvasGroup"}, {"type": "FlyingCoinUI"}]})");
        panel->flyingCoinTemplate.asset = coin;
    }
    // Coins in the pool that are not flying are inactive, so the active ones are those in flight;
    // empty handles are skipped.
    static int Flying(FinalPanelAnimator* p) {
        int n = 0;
        for (auto& c : p->coinPool) n += c && c->gameObject()->activeSelf();
        return n;
    }
    FinalPanelAnimator* panel = nullptr;
};

TEST_F(CoinPanelTest, TheCounterCountsUpAfterTheCoinsAlsoAtTimeScaleZero) {
    eng::Time::SetTimeScale(0);
    panel->SetCoinsVisualValue(500);
    panel->PlayBaseRewardCoinsTo(1500);
    // Short frames of 5 ms keep the measured moments exact; the tolerance of 0.02 s is four of
    // them.
    const float dt = 1.0f / 200;
    double t = 0;
    // -1 means not seen yet. A counter that does not move or does not arrive keeps it and fails
    // the checks below.
    double firstMove = -1, reached = -1;
    while (t < 3) {
        eng::Runtime::AdvanceFrames(1, dt);
        t += dt;
        if (firstMove < 0 && panel->displayedCoins != 500) firstMove = t;
        if (reached < 0 && panel->displayedCoins == 1500) reached = t;
    }
    // The counter waits for the coins before it moves: it starts near 1.3925 s and runs 0.75 s,
    // which gives the end at 2.1425 s.
    EXPECT_NEAR(firstMove, 1.3925, 0.02);
    // The count eases out over 0.75 s, so the last coins show a little before it ends at 2.1425 s.
    EXPECT_GT(reached, 2.0);
    EXPECT_LE(reached, 2.1425 + 0.02);
    EXPECT_EQ(panel->moneyText->text, FinalPanelAnimator::CoinsText(1500));
    eng::Time::SetTimeScale(1);
}

TEST_F(CoinPanelTest, FewOrManyCoinsFlyAsFourToTwenty) {
    EXPECT_EQ(FinalPanelAnimator::CoinsToFly(3), 4);
    EXPECT_EQ(FinalPanelAnimator::CoinsToFly(25), 20);
    // The number of coins comes from baseRewardCoinCount, held between 4 and 20. The amount passed
    // to PlayBaseRewardCoinsTo is just the counter's target.
    panel->baseRewardCoinCount = 25;
    panel->PlayBaseRewardCoinsTo(10);
    EXPECT_EQ(panel->coinPool.size(), 20u);
    EXPECT_EQ(Flying(panel), 20);
    eng::Runtime::AdvanceSeconds(3);
    EXPECT_EQ(Flying(panel), 0) << "landed back in the pool";
    panel->baseRewardCoinCount = 3;
    // Three coins are raised to 4, taken from the 20 already in the pool, so no new ones are made.
    panel->PlayBaseRewardCoinsTo(20);
    EXPECT_EQ(panel->coinPool.size(), 20u) << "the pool is reused";
    EXPECT_EQ(Flying(panel), 4);
}

TEST_F(CoinPanelTest, WithoutACoinTemplateTheCounterCountsAtOnce) {
    panel->flyingCoinTemplate.asset.reset();
    panel->SetCoinsVisualValue(0);
    panel->PlayBaseRewardCoinsTo(100);
    // 0.8 s covers the 0.75 s count but not the wait for coins, so the counter must have started
    // right away.
    eng::Runtime::AdvanceSeconds(0.8f);
    EXPECT_EQ(panel->displayedCoins, 100);
    EXPECT_EQ(Errors(), 0);
}

class CoinFlightTest : public EngineTest {};

TEST_F(CoinFlightTest, ACoinIsHiddenThenSeenThenLandsAndARestartDropsTheFirstCallback) {
    auto* go = eng::GameObject::Create("Coin");
    auto* group = go->AddComponent<eng::ui::CanvasGroup>();
    auto* coin = go->AddComponent<FlyingCoinUI>();
    coin->Awake();
    int first = 0, second = 0;
    eng::Time::SetTimeScale(0);
    // The coin waits 0.5 s, then flies for 1 s. At 0.45 s it is still waiting and hidden; at 0.75
    // s it is a quarter of the way and visible.
    coin->Play({0, 0, 0}, {100, 0, 0}, 0.5f, 1, [&](FlyingCoinUI*) { ++first; });
    eng::Runtime::AdvanceSeconds(0.45f, 0.01f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    eng::Runtime::AdvanceSeconds(0.3f, 0.01f);  // 0.75 s
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // The restart replaces the running flight and its callback. The first flight would have landed
    // 0.75 s from here, well within the next 1.2 s, so a callback that was kept would be counted.
    coin->Play({0, 0, 0}, {100, 0, 0}, 0.5f, 1, [&](FlyingCoinUI*) { ++second; });
    eng::Runtime::AdvanceSeconds(1.2f, 0.01f);  // 0.5 + 0.7 of the new flight
    EXPECT_FLOAT_EQ(group->alpha, 1) << "fully visible until 0.75 of the flight";
    // In total 1.55 s after the restart, just past the 1.5 s of wait and flight: the coin has
    // landed, called back once and switched itself off.
    eng::Runtime::AdvanceSeconds(0.35f, 0.01f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_NEAR(go->transform()->position().x, 100, 0.5f);
    eng::Time::SetTimeScale(1);
}

}  // namespace

namespace {

class StarsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = eng::GameObject::Create("Stars");
        // The animator stays inactive until its three images are in the list, so it first becomes
        // active with them in place.
        go->SetActive(false);
        stars = go->AddComponent<StarsRatingAnimator>();
        for (int i = 0; i < 3; ++i) {
            auto* s = eng::GameObject::Create("Star" + std::to_string(i));
            s->AddComponent<eng::ui::RectTransform>()->anchoredPosition = {100.0f * i, 0};
            stars->stars.push_back(s->AddComponent<eng::ui::Image>());
        }
        go->SetActive(true);
    }
    // Unlit stars stay visible too, so being active is not enough; a lit star is told by its
    // bright red channel.
    int Lit() const {
        int n = 0;
        for (auto& s : stars->stars) n += s->gameObject()->activeSelf() && s->color.r > 0.9f;
        return n;
    }
    StarsRatingAnimator* stars = nullptr;
};

TEST_F(StarsTest, MoreStarsThanThereAreLightThemAllAndFewerThanNoneLightNone) {
    struct Case { int play, lit; };
    // The cases share one animator, so each Play must also undo the last: after 5 lights all
    // three, -1 has to darken them again.
    for (Case c : {Case{5, 3}, Case{-1, 0}, Case{2, 2}}) {
        stars->Play(c.play);
        eng::Runtime::AdvanceSeconds(2);
        EXPECT_EQ(Lit(), c.lit) << c.play;
        for (auto& s : stars->stars) {
            EXPECT_TRUE(s->gameObject()->activeSelf());
            // Scale and height must end where they began, or repeated plays would slowly shift the
            // stars.
            EXPECT_NEAR(s->transform()->localScale().x, 1, 1e-3);
        }
        EXPECT_NEAR(stars->stars[2]->rectTransform()->anchoredPosition.y, 0, 1e-3) << "dropped home";
    }
    stars->HideAll();
    for (auto& s : stars->stars) EXPECT_FALSE(s->gameObject()->activeSelf());
}

}  // namespace
