/*
 * Checks the HUD switcher and the screen fade on a bare scene built by hand. Most HUD tests write
 * preference keys first and then call Build(), because the switcher reads those keys as soon as
 * its manager is switched on. They then compare which objects are active, the reward group's alpha
 * and the number of logged warnings. The fade test needs only a panel and steps time across the
 * moments at which the fade's state has to change.
 */
#include "engine/ui/Canvas.h"
#include "game/missions/DisableUI.h"
#include "game/missions/FadeOff.h"
#include "game/missions/MissionHud.h"
#include "tests/missions/MissionFixture.h"

using eng::GameObject;
using eng::Prefs;

namespace {

class HudTest : public MissionTest {
protected:
    /// The shared HUD list as plain objects, the pause buttons, and the switcher on "THE MANAGER".
    DisableUI* Build() {
        for (const auto& e : missionhud::kObjects) {
            auto* go = GameObject::Create(std::string(e.name));
            if (e.name == "TextCountdown") go->AddComponent<eng::ui::Text>();
        }
        auto* manager = GameObject::Create("THE MANAGER");
        // The manager stays off while its slots are filled, so the switcher's start-up code finds
        // every pointer set when SetActive(true) runs it.
        manager->SetActive(false);
        auto* ui = manager->AddComponent<DisableUI>();
        ui->NormalPause = GameObject::Create("ButtonPause");
        ui->RacePause = GameObject::Create("ButtonPauseRace");
        ui->PanelPause = GameObject::Create("PanelPause");
        ui->PanelChristmas = GameObject::Create("PanelChristmas");
        ui->PanelChristmas->SetActive(false);
        auto* group = GameObject::Create("DistanceReward");
        ui->DistanceReward = group->AddComponent<eng::ui::CanvasGroup>();
        manager->SetActive(true);
        Frame();
        return ui;
    }
    // Find passes over inactive objects, so a hidden object and one that was never created both
    // read as not active.
    static bool Active(const char* name) { return GameObject::Find(name) != nullptr; }
};

}  // namespace

TEST_F(HudTest, FreeRideHidesTheMissionHudButTheMissionMarksAndShowsTheFreeRidePause) {
    auto* ui = Build();
    for (const char* hidden : {"PanelFinish", "InfoRace", "WrongWay", "TextCountdown", "TutorialPanel", "PanelRadar", "ButtonPauseRace"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    for (const char* shown : {"BrujulasMisiones", "MarcasMisiones", "ButtonPause"}) EXPECT_TRUE(Active(shown)) << shown;
    EXPECT_FALSE(ui->inMission());
    EXPECT_FALSE(ui->PanelPause->activeSelf());
    // Build() creates every object the free ride looks up, so a warning here means the shared list
    // and the switcher disagree.
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(HudTest, TheTutorialKeyGivesTheMissionHudAndKeepsTheTutorialPanel) {
    Prefs::SetInt("TutorialInt", 1);
    auto* ui = Build();
    EXPECT_TRUE(ui->inMission());
    EXPECT_TRUE(Active("TutorialPanel"));
    EXPECT_TRUE(Active("PanelFinish")) << "in a mission the scene's HUD stays as it is";
    EXPECT_TRUE(Active("ButtonPauseRace"));
    EXPECT_FALSE(Active("ButtonPause"));
    EXPECT_EQ(ui->DistanceReward->alpha, 0);
}

TEST_F(HudTest, ATimeTrialHidesTheTutorialPanelAndTheChristmasPanelShowsInEitherMode) {
    Prefs::SetInt("TimeTrialInt", 3);
    Prefs::SetInt("ChristmasMode", 1);
    auto* ui = Build();
    EXPECT_FALSE(Active("TutorialPanel"));
    EXPECT_TRUE(ui->PanelChristmas->activeSelf());
}

TEST_F(HudTest, LeavingAMissionRestoresTheFreeRidePauseAndTheMapComesBackTwoSecondsLater) {
    // A speed trap key puts the switcher in mission mode, which gives leaveChallenge() something
    // to undo.
    Prefs::SetInt("RadarInt", 2);
    auto* ui = Build();
    ui->leaveChallenge();
    EXPECT_TRUE(ui->NormalPause->activeSelf());
    EXPECT_FALSE(ui->RacePause->activeSelf());
    EXPECT_EQ(ui->DistanceReward->alpha, 1);
    // 1.9 s and then 0.2 s more bracket the two-second mark: the timer must still run at 1.9 s and
    // read exactly zero by 2.1 s.
    Seconds(1.9f);
    EXPECT_GT(ui->timerActivar, 0);
    Seconds(0.2f);
    EXPECT_EQ(ui->timerActivar, 0);
}

TEST_F(HudTest, AHudObjectMissingFromTheSceneIsOneLineEachAndNoCrash) {
    auto* manager = GameObject::Create("THE MANAGER");
    manager->AddComponent<DisableUI>();
    Frame();
    // Every name the free ride looks up, plus the tutorial panel, is reported once.
    EXPECT_EQ(Warnings(), 26);
}

TEST_F(MissionTest, TwoFadeRequestsASecondApartGiveOneFadeThatEndsThreeAndAHalfSecondsAfterTheFirst) {
    auto* panel = GameObject::Create("PanelButtons");
    auto* fade = GameObject::Create("FadeOff")->AddComponent<FadeOff>();
    fade->PanelButtons = panel;
    EXPECT_TRUE(fade->startTimer2);
    Seconds(1.1f);
    EXPECT_FALSE(fade->startTimer2);
    fade->FadeON();
    Frame();
    EXPECT_FALSE(panel->activeSelf());
    Seconds(1);
    // This request comes about 1.03 s into the first fade. After 2.4 s more, at 3.43 s, the fade
    // still runs, and at 3.63 s it is over. Had the request restarted it, the end would have moved
    // to about 4.5 s.
    fade->startFade = 1;  // the missions' own way of asking
    Seconds(2.4f);
    EXPECT_EQ(fade->startFade, 1);
    Seconds(0.2f);
    EXPECT_EQ(fade->startFade, 0);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(fade->oneTime);
}
