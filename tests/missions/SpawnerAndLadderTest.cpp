/*
 * Checks how preference keys become missions: which templates the spawner creates, and which keys
 * the challenge ladder writes. Both parts are table-driven, with one row per starting state. The
 * spawner rows fill three slots and look for the clones by name, while the ladder rows save a
 * level, take one step and read the keys back. The last tests cover the gift level, the start from
 * the menu and a sweep over all levels. Everything passes through the in-memory preferences that
 * the fixture opens for each test.
 */
#include "engine/core/Transform.h"
#include "game/missions/CreateRaces.h"
#include "game/missions/DesafioSelector.h"
#include "game/missions/MissionLadder.h"
#include "tests/missions/MissionFixture.h"

using eng::Prefs;

namespace {

// One row of the spawner table: the three selector keys, the clones that must exist afterwards,
// and the log lines expected. Here warnings leaves out errors, which have their own count.
struct SpawnCase {
    const char* name;
    int timeTrial, radar, parkour;
    std::vector<std::string> created;
    int warnings, errors;
};

class SpawnTest : public MissionTest, public ::testing::WithParamInterface<SpawnCase> {};

}  // namespace

TEST_P(SpawnTest, SelectorKeysCreateTheirMissionsAtTheTemplatePoses) {
    const auto& c = GetParam();
    Prefs::SetInt("TimeTrialInt", c.timeTrial);
    Prefs::SetInt("RadarInt", c.radar);
    Prefs::SetInt("ParkourInt", c.parkour);
    auto* go = eng::GameObject::Create("CreateRaces");
    // The object is inactive while the component is added, since otherwise the spawner would run
    // before its slots hold any template.
    go->SetActive(false);
    auto* races = go->AddComponent<CreateRaces>();
    races->Race2.asset = Template("Race2", {100, 3.5f, -100}, 90);
    races->RadarChallenge3.asset = Template("RadarChallenge3", {170, 3.5f, -160}, 180);
    races->Parkour1.asset = Template("Parkour1", {-900, 10, 900}, 0);
    go->SetActive(true);  // creation runs now, with the slots filled
    // All three names are checked in every row, so a mission that was created without being asked
    // for fails as well as one that is missing.
    for (const auto& name : {"Race2(Clone)", "RadarChallenge3(Clone)", "Parkour1(Clone)"}) {
        bool expected = std::find(c.created.begin(), c.created.end(), name) != c.created.end();
        EXPECT_EQ(eng::GameObject::Find(name) != nullptr, expected) << name;
    }
    // Rows that do not create Race2 skip the pose check; whether it should exist was settled in
    // the loop above.
    if (auto* race = eng::GameObject::Find("Race2(Clone)")) {
        EXPECT_NEAR(race->transform()->position().x, 100, 1e-3);
        EXPECT_NEAR(race->transform()->eulerAngles().y, 90, 1e-2);
    }
    // Warnings() counts errors too, so they are subtracted. In the empty-slot row both counters
    // stand at 1, which leaves 0 plain warnings.
    EXPECT_EQ(Warnings() - Errors(), c.warnings);
    EXPECT_EQ(Errors(), c.errors);
}

// Key 7 names no time trial and gives a warning, while key 1 names one whose slot this test leaves
// empty and gives an error.
INSTANTIATE_TEST_SUITE_P(
    Missions, SpawnTest,
    ::testing::Values(SpawnCase{"TimeTrial2AndSpeedTrap3", 2, 3, 0, {"Race2(Clone)", "RadarChallenge3(Clone)"}, 0, 0},
                      SpawnCase{"TimeTrial2Only", 2, 0, 0, {"Race2(Clone)"}, 0, 0},
                      SpawnCase{"TimeTrial7CreatesNothing", 7, 0, 0, {}, 1, 0},
                      SpawnCase{"EmptySlotCreatesNothing", 1, 0, 0, {}, 0, 1},
                      SpawnCase{"NoKeysFreeRide", 0, 0, 0, {}, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

namespace {

struct LadderCase {
    const char* name;
    int level;        // saved "Modo_Desafio" before the step
    bool giftTaken;
    int tt, pk, rd, zone;  // keys after the step (zone -1: not written)
    bool ends;        // the ladder ends in the boot scene
};

class LadderTest : public MissionTest, public ::testing::WithParamInterface<LadderCase> {};

}  // namespace

TEST_P(LadderTest, TheStepWritesTheNextLevelsRowOrEndsTheLadder) {
    const auto& c = GetParam();
    Prefs::SetInt("Modo_Desafio", c.level);
    Prefs::SetInt("Moto_Desafio_1", c.giftTaken ? 1 : 0);
    // The values -1 and 9 are markers. A zone still at -1 shows that the step wrote none, and a
    // time trial key still at 9 would show that an old mission had not been cleared.
    Prefs::SetInt("zoneMap", -1);
    Prefs::SetInt("TimeTrialInt", 9);
    auto* selector = eng::GameObject::Create("DesafioSelector")->AddComponent<DesafioSelector>();
    selector->SelectDesafio();
    // The saved level goes up by one in every row, even where the ladder ends.
    EXPECT_EQ(Prefs::GetInt("Modo_Desafio"), c.level + 1);
    EXPECT_EQ(Prefs::GetInt("TimeTrialInt"), c.tt);
    EXPECT_EQ(Prefs::GetInt("ParkourInt"), c.pk);
    EXPECT_EQ(Prefs::GetInt("RadarInt"), c.rd);
    EXPECT_EQ(Prefs::GetInt("zoneMap"), c.zone);
    EXPECT_EQ(selector->noRestart, c.ends);
    EXPECT_EQ(selector->timer > 0, c.ends);
}

// Saved level 5 appears twice, because the step to level 6 depends on the gift: without it the
// ladder ends and no zone is written, with it Parkour 2 starts in zone 5.
INSTANTIATE_TEST_SUITE_P(
    Missions, LadderTest,
    ::testing::Values(LadderCase{"FromNothingToTimeTrial1", 0, false, 1, 0, 0, 3, false},
                      LadderCase{"Level2IsSpeedTrap1", 1, false, 0, 0, 1, 3, false},
                      LadderCase{"Level3IsParkour1OffRoad", 2, false, 0, 1, 0, 5, false},
                      LadderCase{"Level6WithoutTheGiftEnds", 5, false, 0, 0, 0, -1, true},
                      LadderCase{"Level6WithTheGiftIsParkour2", 5, true, 0, 2, 0, 5, false},
                      LadderCase{"Level10IsTimeTrial4", 9, false, 4, 0, 0, 5, false},
                      LadderCase{"Level11Ends", 10, false, 0, 0, 0, -1, true},
                      LadderCase{"Level12RestartsIntoFreeRide", 11, false, 0, 0, 0, -1, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(MissionTest, TheLevel5GiftOwnsBike7AndEntersParkour2OffRoad) {
    Prefs::SetInt("Modo_Desafio", 5);
    auto* selector = eng::GameObject::Create("DesafioSelector")->AddComponent<DesafioSelector>();
    // Taking the gift gives the same level, parkour and zone as the table's step from 5 with the
    // gift taken. It also records the gift and the ownership of bike 7.
    selector->NextPruebaEnLa5();
    EXPECT_EQ(Prefs::GetInt("Modo_Desafio"), 6);
    EXPECT_EQ(Prefs::GetInt("ParkourInt"), 2);
    EXPECT_EQ(Prefs::GetInt("zoneMap"), 5);
    EXPECT_EQ(Prefs::GetInt("Moto_Desafio_1"), 1);
    EXPECT_EQ(Prefs::GetInt("unlockCar7"), 1);
}

TEST_F(MissionTest, ALadderLevelChosenInTheMenuStartsThatLevelOnce) {
    Prefs::SetInt("Modo_Desafio", 4);
    EXPECT_TRUE(ladder::StartChosenLevel());
    EXPECT_EQ(Prefs::GetInt("TimeTrialInt"), 2);
    EXPECT_EQ(Prefs::GetInt("zoneMap"), 3);
    EXPECT_FALSE(ladder::StartChosenLevel()) << "a mission key is set now";
    Prefs::SetInt("TimeTrialInt", 0);
    // The mission key was cleared just above, so the refusal now comes from the level itself: 11
    // has no mission to start.
    Prefs::SetInt("Modo_Desafio", 11);
    EXPECT_FALSE(ladder::StartChosenLevel());
    EXPECT_EQ(Prefs::GetInt("TimeTrialInt"), 0);
}

TEST_F(MissionTest, EveryLadderLevelWritesAWorldSceneIndex) {
    for (int level = ladder::FirstLevel; level <= ladder::LastLevel; ++level) {
        // The levels are written one after another with no clearing between them, so each has to
        // zero the keys it does not use. A time trial key left over under a speed trap level would
        // make the sum below 2.
        ladder::WriteLevel(level);
        int zone = Prefs::GetInt("zoneMap");
        EXPECT_TRUE(zone >= 3 && zone <= 6) << "level " << level;
        int keys = (Prefs::GetInt("TimeTrialInt") != 0) + (Prefs::GetInt("ParkourInt") != 0) + (Prefs::GetInt("RadarInt") != 0);
        EXPECT_EQ(keys, 1) << "level " << level;
    }
}
