// The launcher, the progress and the sequencer on the generated riding scene beside the city:
// launches from data with their timings, the world switch, releases, the chain into the next
// challenge, the pay-out once per run, and the launch faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/challenges/ChallengeProgressManager.h"
#include "game/challenges/ChallengeSequencer.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "game/challenges/FinalPanelAnimator.h"
#include "game/world/SceneReloader.h"
#include "sdk/Analytics.h"

namespace {

// Runs launches in this process on the real content, with a city scene loaded beside the riding
// scene. The tests look up running maps by their object name, including the "(Clone)" ending, and
// read many outcomes from log counts.
class ChallengeLaunchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The content folder is found from this environment variable, or from the working
        // directory when it is not set.
        const char* s = std::getenv("MOTOCITY_SOURCE");
        eng::Resources::SetRoot(std::string(s ? s : ".") + "/content");
        // Coins and stars live in memory only, so a test neither reads nor changes saved progress.
        eng::Prefs::OpenInMemory();
        // The riding scene is loaded first because a plain load replaces what is there; the world
        // is then added beside it. Both requests are flushed before the frames that let the scenes
        // start up.
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        eng::SceneManager::FlushPendingLoads();
        Frames(30);
        launcher = ChallengeLauncher::Instance.get();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // launcher without checking it.
        ASSERT_NE(launcher, nullptr);
    }
    // Thirty frames make one second, so Frames(60) is 2 s of game time while time is not stopped.
    static void Frames(int n) { eng::Runtime::AdvanceFrames(n, 1.0f / 30); }
    static std::shared_ptr<ChallengeData> Data(const char* path) { return eng::Resources::Load<ChallengeData>(path); }
    // Returns null when no object has that name, which the tests also use to prove that a map is
    // gone.
    static ChallengeController* Running(const char* map) {
        eng::GameObject* go = eng::GameObject::Find(map);
        return go ? go->GetComponent<ChallengeController>() : nullptr;
    }
    static bool Loaded(const char* scene) { return eng::Scenes::FindByName(scene).isLoaded(); }
    /// Puts the bike in the gate's trigger and lets two frames pass.
    static void Pass(ChallengeController* c, int gate) {
        // The bike must exist and the gate index must be valid; neither is checked here.
        auto* bike = eng::GameObject::Find("Player(Clone)");
        auto* body = bike->GetComponent<eng::Rigidbody>();
        eng::Vector3 at = c->checkpoints[gate]->position() + eng::Vector3{0, 0.3f, 0};
        // Body and transform are both moved so that they agree, and the speed is cleared so the
        // bike does not leave the trigger during the two frames.
        body->SetPosition(at);
        body->SetVelocity({});
        bike->transform()->SetPosition(at);
        Frames(2);
    }
    ChallengeLauncher* launcher = nullptr;
};

TEST_F(ChallengeLaunchTest, ALaunchLoadsBehindItsScreenWithTimeStoppedThenStarts) {
    launcher->LaunchChallenge(Data("challenges/data/TimeTrial1"), nullptr, "spot");
    // The pointer is kept because the same object is checked twice: shown after one frame, hidden
    // once the challenge has started.
    eng::GameObject* screen = launcher->loadingScreenUI.get();
    ASSERT_NE(screen, nullptr);
    Frames(1);
    EXPECT_TRUE(screen->activeSelf());
    // 0.8 s of the show and 0.1 s of black, in real time; then time stops and the load starts.
    const double start = eng::Time::unscaledTime();
    while (eng::Time::timeScale() != 0 && eng::Time::unscaledTime() - start < 2) Frames(1);
    // The loop above gives up after 2 s, so a launch that never stops time fails here instead of
    // hanging. The clock starts one frame after the launch and the stop is noticed only between
    // frames; a frame is 0.033 s, which the tolerance of 0.05 s covers.
    EXPECT_NEAR(eng::Time::unscaledTime() - start, 0.9, 0.05);
    // A count of 0 here and 1 ten frames later shows that the map is loaded only after time has
    // stopped.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "ChallengeLauncher: mapa challenges/maps/TimeTrial1 cargado en "), 0);
    Frames(10);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "ChallengeLauncher: mapa challenges/maps/TimeTrial1 cargado en "), 1);
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Low) << "restored";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(screen->activeSelf());
    ChallengeController* c = Running("TimeTrial1(Clone)");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(ChallengeController::IsInChallenge());
    EXPECT_EQ(c->GetLaunchSource(), "spot");
    EXPECT_TRUE(ChallengeLauncher::mapLoadedSinceRelease());
}

TEST_F(ChallengeLaunchTest, DataNamingThePortSwitchesTheWorldFirst) {
    // A copy is edited, not the loaded asset, which other users of the same pointer would
    // otherwise see changed.
    auto data = std::make_shared<ChallengeData>(*Data("challenges/data/TimeTrial1"));
    data->sceneToReload = ChallengeScene::Port;
    launcher->LaunchChallenge(data, nullptr, "levels_panel");
    Frames(90);
    // Only the world is exchanged: the port takes the place of the city, while the riding scene
    // stays loaded throughout.
    EXPECT_TRUE(Loaded("Port-New-V2"));
    EXPECT_FALSE(Loaded("MyCity"));
    EXPECT_TRUE(Loaded("Riding"));
    ASSERT_NE(Running("TimeTrial1(Clone)"), nullptr);
    EXPECT_TRUE(ChallengeController::IsInChallenge());
}

TEST_F(ChallengeLaunchTest, TheEndReleasesTheMapOneFrameLater) {
    launcher->LaunchChallenge(Data("challenges/data/TimeTrial1"), nullptr, "spot");
    Frames(60);
    ChallengeController* c = Running("TimeTrial1(Clone)");
    ASSERT_NE(c, nullptr);
    c->EndChallenge();
    // Ending the challenge only asks for the release. The flag still holds in the same frame and
    // falls in the next one.
    EXPECT_TRUE(ChallengeLauncher::mapLoadedSinceRelease());
    Frames(1);
    EXPECT_FALSE(ChallengeLauncher::mapLoadedSinceRelease());
    // A few more frames let the map object disappear before it is searched for.
    Frames(5);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "fin de prueba"), 1);
    EXPECT_EQ(Running("TimeTrial1(Clone)"), nullptr);
}

TEST_F(ChallengeLaunchTest, AWonTimeTrialPaysOnceSavesItsStarAndChainsIntoTheNext) {
    // A known balance makes the pay-out readable: 500 plus the 1000 for a won time trial gives
    // 1500.
    eng::Prefs::SetInt("coins", 500);
    launcher->LaunchChallenge(Data("challenges/data/TimeTrial1"), nullptr, "spot");
    Frames(60);
    ChallengeController* c = Running("TimeTrial1(Clone)");
    ASSERT_NE(c, nullptr);
    // 260 frames are about 8.7 s, enough for the 8 s of intro. The assertion below makes sure the
    // run is open before the gates are taken.
    Frames(260);  // the intro: 4 s of banner, 4 s of countdown
    auto* seq = c->gameObject()->GetComponent<ChallengeSequencer>();
    ASSERT_TRUE(seq->IsCountdownFinished());
    // The gates are passed in index order, and the third one wins the run.
    for (int gate = 0; gate < 3; ++gate) Pass(c, gate);
    EXPECT_EQ(c->GetEarnedStars(), 1);
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 1500);
    // The finish has already played by itself, so this second call must change neither the coins
    // nor the event count.
    seq->PlayFinishSequence();
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 1500) << "once per run";
    EXPECT_EQ(sdk::Analytics::Count("challenge_finish"), 1);
    EXPECT_EQ(eng::Prefs::GetInt("challenge_stars_city_time_trial_1"), 1);
    FinalPanelAnimator* panel = seq->finalPanelAnimator.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->nextChallengeButtonSlot->activeSelf()) << "TimeTrial2 comes next";
    EXPECT_FALSE(panel->retryButtonSlot->activeSelf()) << "a won time trial offers no retry";
    // The coins are saved at once, but the panel still shows 500. The label catches up with the
    // saved 1500 during the 80 frames below.
    EXPECT_EQ(panel->moneyText->text, FinalPanelAnimator::CoinsText(500)) << "the counter starts at the old balance";
    Frames(80);  // the coins fly, then the counter counts
    EXPECT_EQ(panel->moneyText->text, FinalPanelAnimator::CoinsText(1500));

    // The message may already have been logged by the first launch, so the check below compares
    // with this count instead of expecting a fixed number.
    const int releasesBefore = eng::Log::Count(eng::LogLevel::Info, "mapa de la prueba anterior");
    panel->nextChallengeButton->Press();
    // Eight frames are about 0.27 s, long enough for the fade but short enough to catch the
    // transition while it is still going on.
    Frames(8);  // the collect fade's 0.15 s, then the current challenge ends
    EXPECT_TRUE(ChallengeLauncher::IsTransitioningToNextChallenge());
    // The old map is handed over to the next launch, which releases it once. A release at the end
    // as well would log "fin de prueba".
    EXPECT_TRUE(ChallengeLauncher::mapLoadedSinceRelease()) << "no release at the end of a chained challenge";
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "fin de prueba"), 0);
    Frames(60);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "mapa de la prueba anterior"), releasesBefore + 1);
    EXPECT_NE(Running("TimeTrial2(Clone)"), nullptr);
    EXPECT_EQ(Running("TimeTrial1(Clone)"), nullptr);
    EXPECT_TRUE(ChallengeController::IsInChallenge());
    // The transition flag must fall once the next map runs; left up, it would make the end of that
    // challenge look like another link in the chain.
    EXPECT_FALSE(ChallengeLauncher::IsTransitioningToNextChallenge());
    EXPECT_EQ(Running("TimeTrial2(Clone)")->GetLaunchSource(), "next_challenge");
}

TEST_F(ChallengeLaunchTest, AMapThatDoesNotLoadCancelsTheLaunch) {
    auto data = std::make_shared<ChallengeData>();
    data->name = "Broken";
    // The data passes the launcher's first check because a path is given, so the failure comes
    // only when the map is loaded, with the screen up and time stopped.
    data->challengeMap.path = "Maps/Nope";
    launcher->LaunchChallenge(data, nullptr, "spot");
    Frames(60);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error,
                              "ChallengeLauncher: no se ha podido cargar el mapa Resources/Maps/Nope de la prueba Broken."),
              1);
    // A cancelled launch has to undo what it changed: the time scale, the screen and the loading
    // priority. A time scale left at 0 would freeze the game.
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(launcher->loadingScreenUI->activeSelf());
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Low);
    EXPECT_FALSE(ChallengeController::IsInChallenge());
}

TEST_F(ChallengeLaunchTest, AMapPathOutsideTheContentIsRefused) {
    auto data = std::make_shared<ChallengeData>();
    data->name = "Escape";
    // The path climbs out of the content folder. It must end as a failed load with the usual
    // error, and with time running again.
    data->challengeMap.path = "../../etc/passwd";
    launcher->LaunchChallenge(data, nullptr, "spot");
    Frames(60);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "no se ha podido cargar el mapa Resources/../../etc/passwd"), 1);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(ChallengeController::IsInChallenge());
}

TEST_F(ChallengeLaunchTest, NoDataOrNoMapIsOneWarningAndNothingShows) {
    launcher->LaunchChallenge(nullptr, nullptr, "spot");
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "ChallengeLauncher: challengeData is null."), 1);
    // Data without a map is a different case from null data and has its own warning text.
    launcher->LaunchChallenge(std::make_shared<ChallengeData>(), nullptr, "spot");
    // 40 frames are about 1.3 s, longer than the 0.9 s lead-in, so a launch that had begun would
    // have stopped time by now.
    Frames(40);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "ChallengeLauncher: challengeData o challengeMap missing."), 1);
    EXPECT_FALSE(launcher->loadingScreenUI->activeSelf());
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(ChallengeLaunchTest, AWorldSwitchThatNeverEndsCancelsTheLaunchInsteadOfFreezing) {
    auto data = std::make_shared<ChallengeData>(*Data("challenges/data/TimeTrial1"));
    data->sceneToReload = ChallengeScene::Port;
    // The limit of 1 s fits well inside the 120 frames, or 4 s, that the test waits.
    launcher->worldSwitchTimeout = 1;
    // A switch that never reports back: the reloader is stopped.
    SceneReloader* reloader = SceneReloader::Shared();
    launcher->sceneReloader = reloader;
    // With the component and its object both off, the reloader gets no frames to finish the
    // switch, so the launcher's own limit has to end the wait.
    reloader->SetEnabled(false);
    reloader->gameObject()->SetActive(false);
    launcher->LaunchChallenge(data, nullptr, "spot");
    Frames(120);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "se cancela la prueba"), 1);
    EXPECT_EQ(Running("TimeTrial1(Clone)"), nullptr) << "no orphan map";
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_FALSE(launcher->loadingScreenUI->activeSelf());
    EXPECT_FALSE(ChallengeController::IsInChallenge());
}

}  // namespace
