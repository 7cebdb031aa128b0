/*
 * Plays the race intro on a hand-built canvas and samples it at chosen moments. With default
 * settings the mission banner fills the first 4 s and the countdown the next 4, after which the
 * sequence raises its completion event and returns the input. The fixture wires a fade, a
 * countdown, a banner, a sound and a HUD into one sequence controller, and the tests step time and
 * look at what is shown. Other cases cover a longer banner, a stop halfway, a missing bike and the
 * banner's width.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/challenges/ChallengeIntroParts.h"
#include "game/challenges/RaceSequenceController.h"

namespace {

class IntroTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The intro refuses to run without an object of this name, so each test starts with one.
        eng::GameObject::Create("Player(Clone)");
        canvas = eng::GameObject::Create("Canvas");
        // The controller finds this canvas group by its path, so the names KadrelCanvas and Main
        // and their parenting matter. The pair must exist before the test reads mainCanvas.
        auto* main = eng::GameObject::Create("KadrelCanvas")->AddComponent<eng::ui::RectTransform>();
        auto* mainChild = Ui("Main", main);
        hudGroup = mainChild->gameObject()->AddComponent<eng::ui::CanvasGroup>();
        intro = eng::GameObject::Create("Intro");
        // The intro, fade, countdown and banner objects are each kept inactive until their
        // references are set, so that their start-up code meets complete fields.
        intro->SetActive(false);
        seq = intro->AddComponent<RaceSequenceController>();
        auto* fadeGo = Ui("Fade");
        auto* fadeImg = fadeGo->gameObject()->AddComponent<eng::ui::Image>();
        auto* fadeHolder = eng::GameObject::Create("FadeHolder");
        fadeHolder->SetActive(false);
        auto* fade = fadeHolder->AddComponent<UIFade>();
        fade->fadeImage = fadeImg;
        fadeHolder->SetActive(true);
        seq->fade = fade;
        auto* cdGo = eng::GameObject::Create("Countdown");
        cdGo->SetActive(false);
        countdown = cdGo->AddComponent<CountdownAnimator>();
        // Walks over the addresses of the four image fields so that each one receives an image of
        // its own; sharing one would make the digit checks meaningless.
        for (auto* slot : {&countdown->img3, &countdown->img2, &countdown->img1, &countdown->imgGO})
            *slot = Ui("Digit")->gameObject()->AddComponent<eng::ui::Image>();
        cdGo->SetActive(true);
        seq->countdownAnimator = countdown;
        auto* bannerGo = Ui("Banner");
        bannerGo->gameObject()->SetActive(false);
        banner = bannerGo->gameObject()->AddComponent<MissionIntroPanel>();
        auto* label = Ui("Text", bannerGo);
        banner->missionText = label->gameObject()->AddComponent<eng::ui::RichText>();
        banner->missionText->fontSize = 20;
        banner->backgroundRect = Ui("Background", bannerGo);
        bannerGo->gameObject()->SetActive(true);
        seq->missionIntroPanel = banner;
        sound = eng::GameObject::Create("SoundCountdown");
        sound->SetActive(false);
        seq->SoundCountdown = sound;
        hud = eng::GameObject::Create("RaceHUD");
        seq->raceHUD = hud;
        // Any behaviour stands for the player's input.
        input = eng::GameObject::Create("Input")->AddComponent<RaceSequenceController>();
        seq->playerController = input;
        intro->SetActive(true);
        // Counts the event instead of setting a flag, so a second completion would show up as 2.
        seq->OnIntroCompleted += [this] { ++completed; };
    }
    // Without a parent the element goes under the shared canvas, which therefore has to be created
    // first.
    eng::ui::RectTransform* Ui(const std::string& name, eng::ui::RectTransform* parent = nullptr) {
        auto* go = eng::GameObject::Create(name);
        auto* r = go->AddComponent<eng::ui::RectTransform>();
        go->transform()->SetParent(parent ? parent->transform() : canvas->transform(), false);
        return r;
    }
    // Steps of 0.01 s keep the sampled moments within a frame of the times noted beside them.
    static void Seconds(float s) { eng::Runtime::AdvanceSeconds(s, 0.01f); }
    bool Shown(const eng::Handle<eng::ui::Image>& i) const { return i->gameObject()->activeSelf(); }

    eng::GameObject *canvas = nullptr, *intro = nullptr, *sound = nullptr, *hud = nullptr;
    RaceSequenceController* seq = nullptr;
    RaceSequenceController* input = nullptr;
    CountdownAnimator* countdown = nullptr;
    MissionIntroPanel* banner = nullptr;
    eng::ui::CanvasGroup* hudGroup = nullptr;
    int completed = 0;
};

TEST_F(IntroTest, TheDefaultIntroGivesControlAfterEightSeconds) {
    ASSERT_EQ(seq->mainCanvas.get(), hudGroup) << "found by its path";
    banner->PlayWithText("Reach every checkpoint");
    seq->missionCode = "";  // keep the text above
    seq->PlayRaceIntro();
    EXPECT_FALSE(input->enabled());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 0);
    // The samples sit just past a boundary: at 1.02 s the banner has finished sliding in, and its
    // x position is back at 0.
    Seconds(1.02f);
    EXPECT_NEAR(banner->panelRect->anchoredPosition.x, 0, 1);
    Seconds(2.0f);  // 3.02
    EXPECT_NEAR(banner->panelRect->anchoredPosition.x, 0, 1) << "holds to 3 s";
    Seconds(1.0f);  // 4.02
    EXPECT_FALSE(banner->gameObject()->activeSelf()) << "gone right by 4 s";
    // Each picture owns one second from 4 s on: 3 until 5 s, 2 until 6, 1 until 7, then GO.
    // Sampling at the half second keeps clear of the changes.
    Seconds(0.48f);  // 4.5
    EXPECT_TRUE(Shown(countdown->img3));
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_TRUE(sound->activeSelf());
    Seconds(1.0f);  // 5.5
    EXPECT_FALSE(Shown(countdown->img3));
    EXPECT_TRUE(Shown(countdown->img2));
    Seconds(1.0f);  // 6.5
    EXPECT_TRUE(Shown(countdown->img1));
    Seconds(1.0f);  // 7.5
    EXPECT_TRUE(Shown(countdown->imgGO));
    EXPECT_EQ(completed, 0);
    // GO is already hidden just before 8 s, yet the input is still off: control depends on the end
    // of the sequence, not on the last picture.
    Seconds(0.45f);  // 7.95
    EXPECT_FALSE(Shown(countdown->imgGO));
    EXPECT_FALSE(input->enabled());
    Seconds(0.1f);  // 8.05
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(input->enabled());
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Race started"), 1);
    EXPECT_TRUE(sound->activeSelf());
    // The sound object outlives the completion for a moment, being still active at 8.05 s and off
    // by 8.55 s.
    Seconds(0.5f);
    EXPECT_FALSE(sound->activeSelf());
    EXPECT_NEAR(hudGroup->alpha, 1, 1e-3);
}

TEST_F(IntroTest, ALongerMissionDelaysTheCountdown) {
    // The countdown follows the mission's length: with 6 s it starts between the samples at 5.9 s
    // and 6.1 s, and its 4 s end at 10 s, just before the last check at 10.1 s.
    seq->missionDuration = 6;
    seq->PlayRaceIntro();
    Seconds(5.9f);
    EXPECT_FALSE(Shown(countdown->img3));
    Seconds(0.2f);
    EXPECT_TRUE(Shown(countdown->img3));
    Seconds(4);
    EXPECT_EQ(completed, 1);
}

TEST_F(IntroTest, StoppingDuringTheCountdownRestoresEverythingAndGivesControlBack) {
    seq->PlayRaceIntro();
    Seconds(5.5f);
    ASSERT_TRUE(Shown(countdown->img2));
    seq->StopSequence();
    for (auto* i : {&countdown->img3, &countdown->img2, &countdown->img1, &countdown->imgGO}) EXPECT_FALSE(Shown(*i));
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FLOAT_EQ(hudGroup->alpha, 1);
    EXPECT_TRUE(input->enabled()) << "an intro cut short gives the input back";
    EXPECT_FALSE(sound->activeSelf());
    // Runs on to 9.5 s, past the normal end at 8 s, to show that nothing left over from the
    // stopped intro completes later.
    Seconds(4);
    EXPECT_EQ(completed, 0);
}

TEST_F(IntroTest, WithoutTheBikeTheIntroSaysSoAndRaisesNothing) {
    eng::Destroy(eng::GameObject::Find("Player(Clone)"));
    // Destruction takes effect with the frame, so one must pass before the intro looks for the
    // bike.
    Frame();
    seq->PlayRaceIntro();
    Seconds(9);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "RaceSequenceController: no se encontr"), 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(seq->sequenceRunning);
}

struct WidthCase {
    int chars;
    float width;
};
class BannerWidth : public IntroTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(BannerWidth, TheBackgroundFitsTheTextWithinItsLimits) {
    banner->PlayWithText(std::string(GetParam().chars, 'x'));  // 20 px font: 10 px a character headless
    EXPECT_FLOAT_EQ(banner->backgroundRect->sizeDelta.x, GetParam().width);
}
// At 10 px a character, 20 characters need 200 px and are raised to the minimum of 500. Ninety
// need 900 px and get 1020, which is 120 px more than the text. Two hundred need 2000 px and are
// held at 1400.
INSTANTIATE_TEST_SUITE_P(Table, BannerWidth,
                         ::testing::Values(WidthCase{20, 500}, WidthCase{90, 1020}, WidthCase{200, 1400}));

}  // namespace
