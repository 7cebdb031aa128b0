/*
 * Checks the race HUD at two levels. The time and place texts are tested as plain functions
 * through value tables, while the panel itself is built in code and driven through the static
 * event hub. The tests never hand the panel to the hub: an enabled panel picks up what is sent,
 * and the results are read back from its labels and containers.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/challenges/ChallengeHUDEvents.h"
#include "game/challenges/RaceHUDPanel.h"

namespace {

struct TimeCase {
    float seconds;
    const char* text;
};
class HudTime : public EngineTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(HudTime, ReadsMinutesSecondsAndHundredths) {
    EXPECT_EQ(RaceHUDPanel::FormatTime(GetParam().seconds), GetParam().text);
}
// Parts are cut off, not rounded: 75.456 s gives 1 minute, 15 seconds and 45 hundredths, and
// 59.999 s stays at 59:99 instead of turning into a full minute. There is no hours part, so 3725 s
// reads as 62 minutes and 5 seconds.
INSTANTIATE_TEST_SUITE_P(Table, HudTime,
                         ::testing::Values(TimeCase{75.456f, "01:15:45"}, TimeCase{3725, "62:05:00"},
                                           TimeCase{59.999f, "00:59:99"}, TimeCase{0, "00:00:00"},
                                           TimeCase{9.5f, "00:09:50"}));

struct PlaceCase {
    int place;
    const char* text;
};
class HudPlace : public EngineTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(HudPlace, TakesItsOrdinalSuffix) { EXPECT_EQ(RaceHUDPanel::Ordinal(GetParam().place), GetParam().text); }
// Zero and negative places are formatted too, with the plain "th" ending, and not refused.
INSTANTIATE_TEST_SUITE_P(Table, HudPlace,
                         ::testing::Values(PlaceCase{1, "1st"}, PlaceCase{2, "2nd"}, PlaceCase{3, "3rd"},
                                           PlaceCase{11, "11th"}, PlaceCase{21, "21th"}, PlaceCase{0, "0th"},
                                           PlaceCase{-1, "-1th"}));

class HudPanelTest : public EngineTest {
protected:
    // The root stays inactive while the panel's fields are filled, so the panel first wakes with
    // its containers and labels in place. Activating it earlier would run its start-up on empty
    // fields.
    void SetUp() override {
        EngineTest::SetUp();
        root = eng::GameObject::Create("ChallengeCanvas");
        root->SetActive(false);
        panel = root->AddComponent<RaceHUDPanel>();
        laps = Child("Laps");
        positions = Child("Positions");
        panel->lapsContainer = laps;
        panel->positionsContainer = positions;
        panel->currentLapText = Label("Lap");
        panel->totalLapsText = Label("Laps total");
        panel->raceTimeText = Label("Time");
        root->SetActive(true);
    }
    eng::GameObject* Child(const std::string& name) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetParent(root->transform(), false);
        return go;
    }
    eng::ui::Text* Label(const std::string& name) { return Child(name)->AddComponent<eng::ui::Text>(); }
    eng::GameObject* root = nullptr;
    eng::GameObject *laps = nullptr, *positions = nullptr;
    RaceHUDPanel* panel = nullptr;
};

TEST_F(HudPanelTest, StartsWithItsCountersHiddenAndShowsWhatTheHubSends) {
    // SetUp never hides these containers; the panel does so itself when it is activated.
    EXPECT_FALSE(laps->activeSelf());
    EXPECT_FALSE(positions->activeSelf());
    ChallengeHUDEvents::SetLapsActive(true);
    ChallengeHUDEvents::UpdateLap(3, 2);
    ChallengeHUDEvents::UpdateTime(75.456f);
    EXPECT_TRUE(laps->activeSelf());
    EXPECT_EQ(panel->currentLapText->text, "3");
    EXPECT_EQ(panel->totalLapsText->text, "/2") << "shown as sent, not clamped";
    EXPECT_EQ(panel->raceTimeText->text, "01:15:45");
}

TEST_F(HudPanelTest, ADisabledPanelIgnoresTheHub) {
    // What is sent while the panel is disabled leaves no trace: the label stays empty and the
    // container hidden. Enabling it again makes it take the next update.
    panel->SetEnabled(false);
    ChallengeHUDEvents::UpdateTime(12);
    ChallengeHUDEvents::SetLapsActive(true);
    EXPECT_EQ(panel->raceTimeText->text, "");
    EXPECT_FALSE(laps->activeSelf());
    panel->SetEnabled(true);
    ChallengeHUDEvents::UpdateTime(12);
    EXPECT_EQ(panel->raceTimeText->text, "00:12:00");
}

TEST_F(HudPanelTest, TheResultTitleShowsOnlyTheTimeTrialHolder) {
    auto* race = Child("TitleRace");
    auto* trial = Child("TitleTrial");
    auto* raceLabel = eng::GameObject::Create("L");
    raceLabel->transform()->SetParent(race->transform(), false);
    // Only the race holder gets a label. The trial holder has none, and the error count at the end
    // shows that showing a title without a label is not logged as an error.
    raceLabel->AddComponent<eng::ui::RichText>();
    panel->finalPanelTitleRace = race;
    panel->finalPanelTitleContrarreloj = trial;
    ChallengeHUDEvents::SetFinalPanelType(ChallengeFinalType::ContrarrelojLose);
    EXPECT_FALSE(race->activeSelf());
    EXPECT_TRUE(trial->activeSelf());
    // The panel has no holder for this type, so both go dark, including the trial title shown a
    // moment ago.
    ChallengeHUDEvents::SetFinalPanelType(ChallengeFinalType::Parkour);
    EXPECT_FALSE(trial->activeSelf());
    EXPECT_FALSE(race->activeSelf());
    EXPECT_STREQ(RaceHUDPanel::TitleCode(ChallengeFinalType::Parkour), "finalPanel_parkour");
    // A value cast from 9 falls back to the race title code.
    EXPECT_STREQ(RaceHUDPanel::TitleCode(static_cast<ChallengeFinalType>(9)), "finalPanel_race");
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
