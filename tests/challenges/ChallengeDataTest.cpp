/*
 * Pins the rules of the challenge data and its reward settings with literal values. Most cases
 * build the object in place, change a field or two and ask again, so they show that answers are
 * worked out from the current fields at each call. One case changes the active scene instead of
 * the data, and another builds the data from JSON to see which defaults survive loading.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/content/Asset.h"
#include "engine/core/Scene.h"
#include "game/challenges/ChallengeData.h"

namespace {

class ChallengeDataTest : public EngineTest {};

struct RaceCase {
    int place, stars, coins;
};
class RaceRewards : public ChallengeDataTest, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(RaceRewards, PayByPlaceOnlyWithStars) {
    ChallengeRewardSettings r;
    EXPECT_EQ(r.GetRaceReward(GetParam().place, GetParam().stars), GetParam().coins);
}
// A podium place pays its own sum only with at least one star: place 2 with 2 stars pays 1000, but
// with 0 stars it drops to 250. Place 4, place 0 and a star count of -1 end on the same 250.
INSTANTIATE_TEST_SUITE_P(Table, RaceRewards,
                         ::testing::Values(RaceCase{1, 3, 2000}, RaceCase{2, 2, 1000}, RaceCase{3, 1, 500},
                                           RaceCase{2, 0, 250}, RaceCase{4, 1, 250}, RaceCase{1, -1, 250},
                                           RaceCase{0, 3, 250}));

TEST_F(ChallengeDataTest, TimeTrialRewardsAndTheBestRewardByType) {
    ChallengeRewardSettings r;
    EXPECT_EQ(r.GetContrarelojReward(0), 250);
    EXPECT_EQ(r.GetContrarelojReward(1), 1000);
    // Three stars pay no more than one; a time trial distinguishes only between none and some.
    EXPECT_EQ(r.GetContrarelojReward(3), 1000);
    EXPECT_EQ(r.GetMaxRewardForType(ChallengeType::Race), 2000);
    EXPECT_EQ(r.GetMaxRewardForType(ChallengeType::Parkour), 2000);
    EXPECT_EQ(r.GetMaxRewardForType(ChallengeType::Contrareloj), 1000);
    // A type value cast from 7 gets the race maximum.
    EXPECT_EQ(r.GetMaxRewardForType(static_cast<ChallengeType>(7)), 2000);
    // The failure reward takes part in the maximum, so raising it to 1500, above the 1000 for a
    // win, makes it the answer.
    r.contrarelojFailReward = 1500;
    EXPECT_EQ(r.GetMaxRewardForType(ChallengeType::Contrareloj), 1500);
}

TEST_F(ChallengeDataTest, TheSceneToReloadIsNamedAtTheMomentOfTheCall) {
    ChallengeData d;
    d.sceneToReload = ChallengeScene::Port;
    EXPECT_EQ(d.GetSceneNameToReload(), "Port-New-V2");
    d.sceneToReload = ChallengeScene::CurrentScene;
    EXPECT_EQ(d.GetSceneNameToReload(), "Test");
    // The data stays untouched from here on: only the active scene changes, and the answer moves
    // from "Test" to "Riding".
    eng::Scene other = eng::Scenes::Create("Riding");
    eng::Scenes::SetActive(other);
    EXPECT_EQ(d.GetSceneNameToReload(), "Riding");
}

TEST_F(ChallengeDataTest, OnlyANamedWorldSceneIsASwitch) {
    ChallengeData d;
    // Two conditions must hold for a switch. The flag is already on by default, so it is the
    // default scene choice that keeps the answer false here.
    EXPECT_TRUE(d.reloadSceneBeforeChallenge);
    EXPECT_FALSE(d.SwitchesWorldScene()) << "the default must never reload the riding scene over the world";
    d.sceneToReload = ChallengeScene::OffRoad;
    EXPECT_TRUE(d.SwitchesWorldScene());
    d.reloadSceneBeforeChallenge = false;
    EXPECT_FALSE(d.SwitchesWorldScene());
}

TEST_F(ChallengeDataTest, AnAssetFileKeepsTheDefaultsItLeavesOut) {
    // The JSON omits the reload flag and both settings references; the flag must stay true and the
    // references empty.
    auto a = eng::LoadSettingsAsset(
        eng::Json::parse(R"({"type": "ChallengeData", "fields": {"challengeId": "tt_1", "challengeNumber": 4,
                             "challengeMap": {"path": "challenges/maps/TimeTrial1"}, "sceneToReload": "Industry"}})"),
        "challenges/TimeTrial1.json");
    auto* d = dynamic_cast<ChallengeData*>(a.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->challengeId, "tt_1");
    EXPECT_EQ(d->challengeNumber, 4);
    EXPECT_TRUE(d->HasMap());
    EXPECT_EQ(d->sceneToReload, ChallengeScene::Industry);
    EXPECT_TRUE(d->reloadSceneBeforeChallenge);
    EXPECT_FALSE(d->typeSettings);
    EXPECT_FALSE(d->rewardSettings);
}

TEST_F(ChallengeDataTest, TypeNamesAreTheAnalyticsValues) {
    EXPECT_EQ(ChallengeTypeName(ChallengeType::Race), "race");
    EXPECT_EQ(ChallengeTypeName(ChallengeType::Contrareloj), "contrareloj");
    EXPECT_EQ(ChallengeTypeName(ChallengeType::Parkour), "parkour");
}

}  // namespace
