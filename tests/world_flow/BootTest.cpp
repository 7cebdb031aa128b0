/*
 * Plays the boot sequence frame by frame and checks when the next scene starts to load, which
 * scene that is and what has been saved by then. A typical test sets preferences and scripted
 * service outcomes, calls Boot, waits with UntilLoadStarts and lets the load end with UntilIdle.
 * The order matters, because the boot scene acts on those settings as it runs. Preferences, the
 * fault script, the clock and the loader's flag are static state shared with the code under test.
 * Separate tests cover the real content and the consent dialog.
 */
#include <cmath>
#include <cstdlib>

#include "FlowTest.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/AdsConsent.h"
#include "game/services/ConsentDialog.h"
#include "game/world/BootComponents.h"
#include "game/world/LoadingManager.h"
#include "game/world/SceneLoader.h"
#include "sdk/FaultScript.h"

using eng::GameObject;
using eng::Prefs;
using eng::Runtime;
using eng::Time;

namespace {

// An empty variable counts as unset. The fallback is the working directory, so without the
// variable the tests must be started from the source root.
std::filesystem::path SourceDir() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return s && *s ? std::filesystem::path(s) : std::filesystem::current_path();
}

// The game's own boot scene, with small stand-ins for the scenes it leaves for.
class BootTest : public FlowTest {
protected:
    // The base set-up comes first, then the real boot scene and server file are copied in through
    // Write. A failed ASSERT here makes googletest skip the test body, so an unreadable file is
    // reported by name instead of as a boot that went wrong.
    void SetUp() override {
        FlowTest::SetUp();
        sdk::FaultScript::Clear();
        std::ifstream in(SourceDir() / "content/scenes/Boot.json", std::ios::binary);
        ASSERT_TRUE(in) << "content/scenes/Boot.json";
        Write("scenes/Boot.json", std::string(std::istreambuf_iterator<char>(in), {}));
        std::ifstream server(SourceDir() / "content/remote_config.json", std::ios::binary);
        ASSERT_TRUE(server) << "content/remote_config.json";
        Write("remote_config.json", std::string(std::istreambuf_iterator<char>(server), {}));
    }
    // The script is static, so an outcome left in it would reach the next test. It is cleared here
    // as well as in SetUp.
    void TearDown() override {
        sdk::FaultScript::Clear();
        FlowTest::TearDown();
    }
    // Writes the flags a finished first run leaves behind: Privacy skips the notice, and FirstGame
    // leads to the menu and holds back the starting grant. Call it before Boot.
    static void LaterRun() {
        Prefs::SetInt("Privacy", 1);
        Prefs::SetInt("FirstGame", 1);
    }
    // Opens scene 0 and keeps its manager, searching inactive objects too. The raw pointer is good
    // only while the boot scene is loaded, so tests read through it before the load ends.
    LoadingManager* Boot() {
        Open(0);
        manager = GameObject::FindObjectOfType<LoadingManager>(true);
        return manager;
    }
    GameObject* Notice() const { return manager->PrivacyPolicy.get(); }
    /// Frames of 1/30 s until the scene loader accepts a load or `limit` seconds pass; the time then.
    static double UntilLoadStarts(double limit) {
        while (!SceneLoader::IsLoading && Time::unscaledTime() < limit) Runtime::Tick(1.0f / 30.0f);
        // -1 marks a wait that ran out, which fails both the time comparisons and the checks for a
        // positive result. `limit` is a reading of the unscaled clock, not a duration, which is
        // why one caller passes accepted + 30.
        return SceneLoader::IsLoading ? Time::unscaledTime() : -1;
    }
    // Gives up after 300 frames, 10 s of game frames, without reporting it; callers check the
    // loaded scenes afterwards.
    static void UntilIdle() {
        for (int i = 0; i < 300 && SceneLoader::IsLoading; ++i) Runtime::Tick(1.0f / 30.0f);
    }
    // The ASSERT ends only this helper, not the calling test, and is the reason the helper returns
    // void.
    static void Press(const char* path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_TRUE(go) << path;
        go->GetComponent<eng::ui::Button>()->Press();
    }
    LoadingManager* manager = nullptr;
};

TEST_F(BootTest, FirstRunWaitsForThePrivacyNoticeThenRidesIntoTheCity) {
    ASSERT_TRUE(Boot());
    // The steps straddle the 1 s mark: hidden at 0.95 s, shown at 1.05 s, fully opaque by 2.15 s.
    Runtime::AdvanceSeconds(0.95);
    EXPECT_EQ(Time::targetFrameRate(), 30);
    EXPECT_EQ(eng::Screen::sleepTimeout(), eng::SleepTimeout::NeverSleep);
    EXPECT_FALSE(Notice()->activeSelf());
    Runtime::AdvanceSeconds(0.1);
    EXPECT_TRUE(Notice()->activeInHierarchy()) << "the notice appears at 1 s";
    Runtime::AdvanceSeconds(1.1);
    EXPECT_FLOAT_EQ(manager->PrivacyPolicyCanvasGroup.get()->alpha, 1);

    // Nothing loads, whatever the wait, until the notice is accepted.
    Runtime::AdvanceSeconds(60);
    EXPECT_FALSE(SceneLoader::IsLoading);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Boot"}));
    EXPECT_FALSE(manager->LoadingParent.get()->activeSelf());
    EXPECT_EQ(CountOf("SceneLoader"), 0);

    Press("Canvas/PrivacyPolicy/AceptButton");
    // Taken right after the press, so the minute spent waiting above does not count towards the
    // delay measured below.
    const double accepted = Time::unscaledTime();
    EXPECT_EQ(Prefs::GetInt("Privacy"), 1);
    // The running ad manager must learn of the acceptance at once, not just find it in the
    // preferences on a later run.
    auto* ads = GameObject::Find("AdmobInterstitial")->GetComponent<AdmobManagerInterstitial>();
    EXPECT_EQ(ads->Privacy, 1);
    EXPECT_EQ(AdmobManagerInterstitial::typeGame, 0);
    EXPECT_FALSE(manager->AceptButton.get()->interactable);

    // A 1 s fade, then 4 s of bar before the load (remote configuration ready, no consent needed).
    double start = UntilLoadStarts(accepted + 30);
    // The tolerance of 0.05 s is one and a half frames of 1/30 s.
    EXPECT_NEAR(start - accepted, 5.0, 0.05) << Dump();
    EXPECT_FALSE(Notice()->activeSelf());
    GameObject* cover = GameObject::Find("Canvas");
    ASSERT_TRUE(cover) << "the boot canvas is the loading cover";
    EXPECT_EQ(cover->GetComponent<eng::ui::Canvas>()->sortingOrder, LoadingCover::SortingOrder);

    // The starting grant must already be saved when the load begins. An unset integer preference
    // reads as 0, so the value 1 in the keys below shows that they were written.
    EXPECT_EQ(Prefs::GetInt("coins"), 5000);
    EXPECT_EQ(Prefs::GetString("classCar"), "D");
    EXPECT_EQ(Prefs::GetInt("FirstGame"), 1);
    for (const char* key : {"firstCoins", "distanciasSuperadas", "multiplica", "multiplicaM"})
        EXPECT_EQ(Prefs::GetInt(key), 1) << key;
    EXPECT_EQ(CountOf("GUARDANDO"), 1);

    UntilIdle();
    Runtime::AdvanceFrames(1);
    // The riding scene is the active one and the city is loaded beside it, which gives the order
    // of the names.
    EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex(), 2);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_FALSE(GameObject::Find("Canvas"));
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    EXPECT_EQ(CountOf("SceneLoader: escena 2 + zona 3 cargada en"), 1) << Dump();
    // The service objects must outlive the boot scene that created them.
    for (const char* kept : {"AdmobBanner", "AdmobInterstitial", "Rewarded", "Firebase"})
        EXPECT_TRUE(GameObject::Find(kept)) << kept;
    // Game time stands still during a load, so the loader has to set the scale back when it is
    // done.
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(BootTest, LaterRunsSkipTheNoticeAndGoToTheMenuAlone) {
    LaterRun();
    // An amount unlike the first-run 5000, so a grant made by mistake would show.
    Prefs::SetInt("coins", 120);
    Boot();
    Runtime::AdvanceSeconds(1.5);
    EXPECT_EQ(manager->Privacy, 1);
    EXPECT_FALSE(Notice()->activeSelf());
    EXPECT_TRUE(manager->LoadingParent.get()->activeInHierarchy());
    // Measured from the start of the boot: with no notice to fade out, only the 4 s bar remains.
    EXPECT_NEAR(UntilLoadStarts(30), 4.0, 0.05);
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    UntilIdle();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(Prefs::GetInt("coins"), 120);
    EXPECT_EQ(CountOf("GUARDANDO"), 0);
}

// One scripted service outcome and its effect on the start of the load. `loadAt` is in unscaled
// seconds from the boot: the bar takes 4 s, and a service that never answers adds its own limit.
struct WaitCase {
    const char* name;
    std::vector<std::pair<const char*, sdk::Outcome>> calls;
    const char* consentStatus;  // null: the stand-in's default (not required)
    double loadAt;
    const char* gaveUp;         // the one line of a wait that gave up, or null
};
class BootWaits : public BootTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(BootWaits, TheLoadStartsAfterTheBarAndTheServiceWaits) {
    const auto& c = GetParam();
    // Scripted before Boot, because the services make their calls while the boot scene runs.
    for (auto& [call, outcome] : c.calls) sdk::FaultScript::Set(call, {outcome, 0, "scripted"});
    if (c.consentStatus) sdk::FaultScript::SetFact("consent.status", c.consentStatus);
    LaterRun();
    Boot();
    double at = UntilLoadStarts(120);
    EXPECT_NEAR(at, c.loadAt, 0.05) << Dump();
    // A wait that gave up must say so exactly once; in the other cases no such line may appear for
    // any service.
    if (c.gaveUp) EXPECT_EQ(CountOf(c.gaveUp), 1) << Dump();
    else EXPECT_EQ(CountOf("no answer after"), 0) << Dump();
}

// The limits add to the bar: 4 + 2 = 6 s for the configuration and 4 + 60 = 64 s for the consent
// form. A failed request counts as an answer, so that case still loads at 4 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootWaits,
    ::testing::Values(WaitCase{"ReadyAndNoConsentNeeded", {}, nullptr, 4.0, nullptr},
                      WaitCase{"RemoteConfigurationNeverReady", {{"app.checkDependencies", sdk::Outcome::Never}}, nullptr, 6.0,
                               "[RemoteConfig] no answer after 2.0 s"},
                      WaitCase{"ConsentRequiredAndUnanswered", {{"consent.form", sdk::Outcome::Never}}, "required", 64.0,
                               "[Consent] no answer after 60.0 s"},
                      WaitCase{"ConsentRequestFails", {{"consent.update", sdk::Outcome::Failure}}, nullptr, 4.0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// `step` is the length of each frame in seconds.
struct BarCase {
    const char* name;
    float step;
};
class LoadingBar : public BootTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LoadingBar, LabelIsTheWholePercentageAndNeverPastAHundred) {
    // Remote configuration never ready: the boot stays 2 s past the bar, so the bar runs to its end.
    sdk::FaultScript::Set("app.checkDependencies", {sdk::Outcome::Never});
    LaterRun();
    Boot();
    // Handles read as null once their object is destroyed, so the check inside the loop catches a
    // label that goes too early.
    eng::Handle<eng::ui::Image> bar = manager->Slider;
    eng::Handle<eng::ui::Text> label = manager->LoadingPercentage;
    ASSERT_TRUE(bar.get() && label.get());
    int frames = 0;
    // The loop ends with the completion line. The cap of 400 frames is over 13 s even at 1/30 s a
    // frame, so a bar that never finishes fails the checks below instead of hanging.
    while (CountOf("Carga completada.") == 0 && frames++ < 400) {
        Runtime::Tick(GetParam().step);
        ASSERT_TRUE(label.get());
        // The frame that completes the bar is left to the exact checks after the loop.
        if (CountOf("Carga completada.") > 0) break;
        float fill = bar.get()->fillAmount;
        // Rounded down, so a fill of 0.999 shows 99% and the label cannot claim 100% early; the
        // minimum caps a fill above 1.
        int percent = std::min(100, static_cast<int>(std::floor(fill * 100)));
        EXPECT_EQ(label.get()->text, std::to_string(percent) + "%") << "fill " << fill;
    }
    EXPECT_EQ(label.get()->text, "100%");
    EXPECT_FLOAT_EQ(bar.get()->fillAmount, 1);
    EXPECT_EQ(CountOf("Carga completada."), 1);
    // Shows that the bar reached its end by itself, not because a load had already begun.
    EXPECT_FALSE(SceneLoader::IsLoading);
}

TEST_F(BootTest, TheBarFinishesInUnscaledTimeOnceALoadIsUnderWay) {
    // A load that starts before the bar has run out stops game time; the bar still reaches its
    // end and says so, instead of standing below 100 % until the scene goes.
    LaterRun();
    Boot();
    eng::Handle<eng::ui::Image> bar = manager->Slider;
    for (int i = 0; i < 60; ++i) Runtime::Tick(1.0f / 30.0f);  // 2 s of the 4 s bar
    ASSERT_LT(bar.get()->fillAmount, 0.9f);
    SceneLoader::IsLoading = true;  // as the loader stands while a load runs
    Time::SetTimeScale(0);
    // 75 frames are 2.5 s, more than the 2 s of bar left. With the time scale at 0, only unscaled
    // time can carry it there.
    for (int i = 0; i < 75; ++i) Runtime::Tick(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(bar.get()->fillAmount, 1);
    EXPECT_EQ(CountOf("Carga completada."), 1) << Dump();
    // Both values are static and were set by hand, so they are put back for the tests that follow.
    SceneLoader::IsLoading = false;
    Time::SetTimeScale(1);
}

// At 0.3 s a frame, 13 frames make 3.9 s and the 14th makes 4.2 s, so the 4 s bar is overshot and
// has to be held at 100%.
INSTANTIATE_TEST_SUITE_P(Cases, LoadingBar,
                         ::testing::Values(BarCase{"ThirtyFps", 1.0f / 30.0f}, BarCase{"LongFramesOvershoot", 0.3f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootTest, PrivacyLinkOpensThePolicyAddress) {
    Boot();
    // The notice with its link appears at 1 s, so the press has to wait until just after that.
    Runtime::AdvanceSeconds(1.1);
    Press("Canvas/PrivacyPolicy/PrivacyLink");
    ASSERT_EQ(eng::Application::openedURLs().size(), 1u);
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(eng::Application::openedURLs()[0].rfind("https://", 0), 0u);
}

TEST_F(BootTest, TheFirstRunGrantIsGuardedByFirstCoinsAlone) {
    Boot();
    // Set after Boot and just before the direct call, so nothing the boot does can change the
    // starting point. The guard protects the coins and suppresses the log line, but classCar is
    // still written back from A to D.
    Prefs::SetInt("firstCoins", 1);
    Prefs::SetInt("coins", 42);
    Prefs::SetString("classCar", "A");
    manager->SaveInitData();
    EXPECT_EQ(Prefs::GetInt("coins"), 42);
    EXPECT_EQ(Prefs::GetString("classCar"), "D");
    EXPECT_EQ(CountOf("GUARDANDO"), 0);
}

// Loading the boot scene again creates a second set of the objects that were kept from the first
// visit; the newcomers have to go, leaving one of each name.
TEST_F(BootTest, ReturningToTheBootSceneKeepsOneOfEachKeptObject) {
    LaterRun();
    Boot();
    UntilLoadStarts(30);
    UntilIdle();
    SceneLoader::Load(0);
    UntilIdle();
    Runtime::AdvanceFrames(1);
    for (const char* kept : {"AdmobBanner", "AdmobInterstitial", "Rewarded", "Firebase"}) {
        int n = 0;
        for (auto* go : GameObject::All())
            n += go->name() == kept;
        EXPECT_EQ(n, 1) << kept;
    }
}

// `viewport` is in fractions of the window: x, y, width, height.
struct AspectCase {
    const char* name;
    int width, height;
    eng::Rect viewport;
};
class LetterboxCamera : public BootTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(LetterboxCamera, FitsSixteenByNine) {
    const auto& c = GetParam();
    // The window gets its size before the boot, so the camera finds it when the scene starts.
    eng::Screen::OnWindowResized(c.width, c.height);
    Boot();
    Runtime::AdvanceFrames(1);
    auto* camera = GameObject::Find("Main Camera")->GetComponent<eng::Camera>();
    EXPECT_NEAR(camera->rect.x, c.viewport.x, 1e-3);
    EXPECT_NEAR(camera->rect.y, c.viewport.y, 1e-3);
    EXPECT_NEAR(camera->rect.width, c.viewport.width, 1e-3);
    EXPECT_NEAR(camera->rect.height, c.viewport.height, 1e-3);
}

// 1024 by 768 is 1.333 wide; divided by 16:9 (1.778) that gives a height of 0.75, with bars of (1
// - 0.75) / 2 = 0.125 above and below. The 2:1 window is too wide, so its width shrinks to 1.778 /
// 2 = 0.8889 with 0.0556 at each side.
INSTANTIATE_TEST_SUITE_P(Cases, LetterboxCamera,
                         ::testing::Values(AspectCase{"Exact", 1280, 720, {0, 0, 1, 1}},
                                           AspectCase{"FourByThree", 1024, 768, {0, 0.125f, 1, 0.75f}},
                                           AspectCase{"TwoByOne", 1440, 720, {0.0556f, 0, 0.8889f, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootTest, TimedOverlaysRemoveThemselves) {
    auto* fake = GameObject::Create("Fake")->AddComponent<FakeLoading>();
    auto* intro = GameObject::Create("Intro")->AddComponent<InitialMoment>();
    // Held by handle because the raw pointers dangle once the overlays remove themselves.
    eng::Handle<GameObject> f(fake->gameObject()), i(intro->gameObject());
    // The checks bracket each lifetime: the first overlay goes between 1.4 and 1.6 s, the second
    // between 3.9 and 4.1 s.
    Runtime::AdvanceSeconds(1.4);
    EXPECT_TRUE(f.get());
    Runtime::AdvanceSeconds(0.2);
    EXPECT_FALSE(f.get());
    Runtime::AdvanceSeconds(2.3);  // 3.9 s
    EXPECT_TRUE(i.get());
    Runtime::AdvanceSeconds(0.2);
    EXPECT_FALSE(i.get());
}

// The real content: the generated boot scene leads into the generated riding scene and city.
TEST(BootContent, FirstRunEndsInTheRidingSceneWithTheCity) {
    // This test has no fixture, so it resets the static state itself, here and again at the end.
    eng::StaticReset::ResetAll();
    eng::Resources::SetRoot((SourceDir() / "content").string());
    // Only the notice is marked as accepted. FirstGame stays unset, so the run still counts as a
    // first one: it gets the 5000 coins and goes to the city instead of the menu.
    eng::Prefs::SetInt("Privacy", 1);
    eng::SceneManager::LoadScene(0);
    eng::SceneManager::FlushPendingLoads();
    // At most 600 frames, or 20 s, for the riding scene to become active, then up to 10 s more for
    // the loader to finish.
    for (int i = 0; i < 30 * 20 && eng::SceneManager::GetActiveScene().buildIndex() != 2; ++i) Runtime::Tick(1.0f / 30.0f);
    for (int i = 0; i < 300 && SceneLoader::IsLoading; ++i) Runtime::Tick(1.0f / 30.0f);
    std::vector<std::string> names;
    for (auto s : eng::Scenes::Loaded()) names.push_back(s.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_FALSE(GameObject::Find("Canvas"));
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 5000);
    eng::StaticReset::ResetAll();
}

}  // namespace

namespace {

class ConsentDialogTest : public FlowTest {};

TEST_F(ConsentDialogTest, TheDesktopDialogAnswersOnceAndGoes) {
    std::vector<bool> answers;
    ConsentDialog::Show([&](bool c) { answers.push_back(c); });
    GameObject* dialog = GameObject::Find("ConsentDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetComponent<eng::ui::Canvas>()->sortingOrder, ConsentDialog::SortingOrder);
    GameObject::Find("ConsentDialog/Panel/Decline")->GetComponent<eng::ui::Button>()->Press();
    // Pressed before any frame has run, while the dialog can still be found. The second press must
    // not add an answer, so only the refusal is recorded.
    GameObject::Find("ConsentDialog/Panel/Accept")->GetComponent<eng::ui::Button>()->Press();
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_FALSE(GameObject::Find("ConsentDialog"));
}

}  // namespace

// One outcome for one service call; whatever it is, the boot must still reach the menu.
struct ServiceFaultCase {
    const char* name;
    const char* call;
    sdk::Outcome outcome;
    const char* line;  // the one line that says what happened to the service (null: nothing to say)
};
class BootWithAFaultyService : public BootTest, public ::testing::WithParamInterface<ServiceFaultCase> {};

TEST_P(BootWithAFaultyService, ReachesThePlayableSceneWithOneClearLine) {
    const auto& c = GetParam();
    // "none" is no service call but marks the case without a script. The message text comes back
    // in the expected lines, as in "AdmobUMP: scripted fault".
    if (std::string(c.call) != "none") sdk::FaultScript::Set(c.call, {c.outcome, 3.0f, "scripted fault"});
    // The form is shown only when consent is required, so without this fact the scripted form call
    // would never be made.
    if (std::string(c.call).rfind("consent.form", 0) == 0) sdk::FaultScript::SetFact("consent.status", "required");
    LaterRun();
    Boot();
    // 120 s leaves room for the longest wait, the 64 s of an unanswered consent; the -1 of a
    // timeout fails the comparison.
    ASSERT_GT(UntilLoadStarts(120), 0) << Dump();
    UntilIdle();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Menu"})) << Dump();
    if (c.line) EXPECT_EQ(CountOf(c.line), 1) << Dump();
    // Unconfigured revenue credentials and the shipped server file are a normal set-up.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "Mintegral"), 0) << Dump();
    // A slow or silent service must not be reported as a failed download; only cases scripted to
    // fail may log that line.
    if (c.outcome != sdk::Outcome::Failure) EXPECT_EQ(CountOf("la descarga ha fallado"), 0) << Dump();
}

// Where the line is null, the case checks only that the menu is reached and the lines ruled out
// above stay absent.
INSTANTIATE_TEST_SUITE_P(
    Services, BootWithAFaultyService,
    ::testing::Values(
        ServiceFaultCase{"NothingScripted", "none", sdk::Outcome::Success, "Remote Config: descarga terminada"},
        ServiceFaultCase{"DependenciesFail", "app.checkDependencies", sdk::Outcome::Failure, "Could not resolve all Firebase dependencies"},
        ServiceFaultCase{"DependenciesSlow", "app.checkDependencies", sdk::Outcome::Slow, "Remote Config: descarga terminada"},
        ServiceFaultCase{"DependenciesNever", "app.checkDependencies", sdk::Outcome::Never, "[RemoteConfig] no answer after 2.0 s"},
        ServiceFaultCase{"FetchFails", "remoteconfig.fetch", sdk::Outcome::Failure, "Remote Config: la descarga ha fallado. scripted fault"},
        ServiceFaultCase{"FetchSlow", "remoteconfig.fetch", sdk::Outcome::Slow, "Remote Config: descarga terminada"},
        ServiceFaultCase{"FetchNever", "remoteconfig.fetch", sdk::Outcome::Never, nullptr},
        ServiceFaultCase{"ConsentFails", "consent.update", sdk::Outcome::Failure, "AdmobUMP: scripted fault"},
        ServiceFaultCase{"ConsentSlow", "consent.update", sdk::Outcome::Slow, nullptr},
        ServiceFaultCase{"ConsentNever", "consent.update", sdk::Outcome::Never, "[Consent] no answer after 60.0 s"},
        ServiceFaultCase{"ConsentFormNever", "consent.form", sdk::Outcome::Never, "[Consent] no answer after 60.0 s"},
        ServiceFaultCase{"AttributionFails", "attribution.init", sdk::Outcome::Failure, "Singular: initialisation failed: scripted fault"},
        ServiceFaultCase{"AttributionNever", "attribution.init", sdk::Outcome::Never, nullptr},
        ServiceFaultCase{"AnalyticsFails", "analytics.send", sdk::Outcome::Failure, nullptr},
        ServiceFaultCase{"AnalyticsNever", "analytics.send", sdk::Outcome::Never, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
