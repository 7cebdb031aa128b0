/*
 * Exercises changing the main scene, with an optional second scene added on top and an optional
 * loading screen that covers the change. The fixture swaps the plain menu for one with two kinds
 * of loading screen and opens it. Tests then request a load and tick until the loader is idle.
 * They check which scenes remain, what became of the screen, and whether time scale, loading
 * priority and pending memory releases ended as they should. The last group drives the same loader
 * through the ChangeScene component.
 */
#include <regex>

#include "FlowTest.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/MemoryJanitor.h"
#include "game/world/SceneLoader.h"

using eng::GameObject;
using eng::Runtime;
using eng::Time;
using eng::ui::Canvas;

namespace {

// A menu-like scene: a canvas scaled for 1920x1080 with the loading screen inside it, and a root
// canvas that is a loading screen by itself.
constexpr const char* kMenuWithScreens = R"({"scene": "Menu", "objects": [
  {"name": "MenuCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 2}},
      {"type": "CanvasScaler", "fields": {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}}],
   "children": [{"name": "Panel", "components": [{"type": "RectTransform"}]},
                {"name": "LoadingScreen", "active": false,
                 "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [10, 20], "sizeDelta": [300, 40]}},
                                {"type": "Image"}]}]},
  {"name": "FadeCanvas", "active": false, "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 5}}]}
]})";

// Starts in the menu with time running at normal speed, so a load that stops time and puts it back
// has a known value to return to.
class SceneLoaderTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Must come before the scene is opened; the plain menu written by the base fixture has no
        // canvas or screens to lift.
        Write("scenes/Menu.json", kMenuWithScreens);
        Open(1);
        Time::SetTimeScale(1);
    }
    // Searches the roots of the active scene only and returns inactive ones too. A canvas that has
    // been moved to the kept scene is no longer found here.
    static GameObject* Root(const std::string& name) {
        for (auto* r : eng::SceneManager::GetActiveScene().GetRootGameObjects())
            if (r->name() == name) return r;
        return nullptr;
    }
    // Child 0 is Panel and child 1 the loading screen. Fetch it before requesting a load, because
    // a covered load takes it out of this canvas.
    static GameObject* InnerScreen() { return Root("MenuCanvas")->transform()->GetChild(1)->gameObject(); }
    /// Frames until the loader is idle (at most 5 s of frames).
    static int RunLoad() {
        int frames = 0;
        // The limit keeps a load that never ends from hanging the test. Reaching it is not
        // reported here, so tests notice it by IsLoading or by the scenes.
        while (SceneLoader::IsLoading && frames < 150) {
            Runtime::Tick(1.0f / 30.0f);
            ++frames;
        }
        return frames;
    }
    // Matches success only: the failure message begins "SceneLoader: la escena", which does not
    // contain this text.
    const FlowLine* DoneLine() const { return LineWith("SceneLoader: escena"); }
};

// Checks in two stages: first what the request sets up before any frame has run, then what is left
// once the load is over.
TEST_F(SceneLoaderTest, CoveredLoadLiftsTheScreenAndLoadsBothScenes) {
    GameObject* screen = InnerScreen();
    // The screen is destroyed along with the cover, so its raw pointer must not be used after the
    // load; the handle reads as null instead.
    eng::Handle<GameObject> screenHandle(screen);
    SceneLoader::LoadWithZone(2, 3, screen);

    // The screen now sits on a kept top-most canvas with a black backdrop behind it.
    GameObject* cover = GameObject::Find("LoadingCover");
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->scene(), eng::Scenes::DontDestroyOnLoad());
    auto* canvas = cover->GetComponent<Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->sortingOrder, LoadingCover::SortingOrder);
    EXPECT_EQ(canvas->renderMode, eng::ui::RenderMode::ScreenSpaceOverlay);
    auto* scaler = cover->GetComponent<eng::ui::CanvasScaler>();
    ASSERT_TRUE(scaler);
    // Same values as the scaler of the menu canvas the screen came from. With others, the lifted
    // screen would change size the moment it moved.
    EXPECT_EQ(scaler->referenceResolution, (eng::Vector2{1920, 1080})) << "keeps its on-screen size";
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_TRUE(cover->GetComponent<LoadingCover>());
    // Order matters: the backdrop is child 0 and the screen child 1, so the screen is drawn over
    // the black and not hidden by it.
    ASSERT_EQ(cover->transform()->childCount(), 2);
    GameObject* backdrop = cover->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(backdrop->name(), "Backdrop");
    auto* rt = backdrop->GetComponent<eng::ui::RectTransform>();
    // Anchors at opposite corners with zero offsets stretch the backdrop over the whole canvas at
    // any resolution.
    EXPECT_EQ(rt->anchorMin, (eng::Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax, (eng::Vector2{1, 1}));
    EXPECT_EQ(rt->offsetMin(), (eng::Vector2{0, 0}));
    EXPECT_EQ(rt->offsetMax(), (eng::Vector2{0, 0}));
    EXPECT_EQ(backdrop->GetComponent<eng::ui::Image>()->color, (eng::Color{0, 0, 0, 1}));
    EXPECT_EQ(cover->transform()->GetChild(1)->gameObject(), screen);
    EXPECT_TRUE(screen->activeInHierarchy());
    EXPECT_EQ(screen->GetComponent<eng::ui::RectTransform>()->anchoredPosition, (eng::Vector2{10, 20}))
        << "local layout kept";

    // Time stands still and loads run at high priority; the gate sees them.
    EXPECT_TRUE(SceneLoader::IsLoading);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::High);
    // Two scenes were asked for, but only one load is counted at this point.
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 1);

    RunLoad();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    // The riding scene stays active; adding the zone afterwards must not take that role from it.
    EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex(), 2);
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    EXPECT_FALSE(screenHandle.get()) << "the screen goes with the cover";
    // The clock was stopped during the load and runs again at its earlier speed; loading priority
    // and the gate's count are back to their idle values too.
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Normal);
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 0);
    const FlowLine* done = DoneLine();
    ASSERT_TRUE(done) << Dump();
    EXPECT_TRUE(std::regex_match(done->text, std::regex(R"(SceneLoader: escena 2 \+ zona 3 cargada en \d+\.\d\d s\.)")))
        << done->text;
    EXPECT_TRUE(GameObject::Find("SceneLoader")) << "the runner is kept";
}

// A screen with a canvas of its own needs no wrapper. It is switched on, kept across the load and
// raised to the cover's sorting order, and the backdrop goes in as its first child.
TEST_F(SceneLoaderTest, RootCanvasScreenBecomesTheCoverItself) {
    GameObject* fade = Root("FadeCanvas");
    SceneLoader::LoadWithZone(2, 3, fade);
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    EXPECT_TRUE(fade->activeSelf());
    EXPECT_EQ(fade->scene(), eng::Scenes::DontDestroyOnLoad());
    EXPECT_EQ(fade->GetComponent<Canvas>()->sortingOrder, LoadingCover::SortingOrder);
    EXPECT_TRUE(fade->GetComponent<LoadingCover>());
    EXPECT_EQ(fade->transform()->GetChild(0)->gameObject()->name(), "Backdrop");
    eng::Handle<GameObject> h(fade);
    RunLoad();
    EXPECT_FALSE(h.get());
}

// A load that lacks either the zone or the screen. The last field is a regular expression for the
// whole completion line.
struct UncoveredCase {
    const char* name;
    int zone;
    bool screen;
    std::vector<std::string> scenes;
    const char* line;
};
class UncoveredLoads : public SceneLoaderTest, public ::testing::WithParamInterface<UncoveredCase> {};

// A cover needs both a screen and a zone. Without one there is nothing to hide a release behind,
// so memory pressure seen during the load stays pending after it.
TEST_P(UncoveredLoads, NoCoverAndNoDeferredRelease) {
    const auto& c = GetParam();
    GameObject* screen = c.screen ? InnerScreen() : nullptr;
    SceneLoader::LoadWithZone(2, c.zone, screen);
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    eng::Resources::RaiseLowMemory();  // during the load: kept for later
    RunLoad();
    EXPECT_EQ(LoadedNames(), c.scenes);
    EXPECT_EQ(CountOf("[MemoryJanitor]"), 0);
    EXPECT_TRUE(MemoryJanitor::HasPending());
    ASSERT_TRUE(DoneLine()) << Dump();
    // The two patterns differ in the "+ zona 3" part, which is written only when a zone was
    // requested.
    EXPECT_TRUE(std::regex_match(DoneLine()->text, std::regex(c.line))) << DoneLine()->text;
}

// The last argument names the instances after their case, so a failure reads "ScreenWithoutZone"
// and not a bare index.
INSTANTIATE_TEST_SUITE_P(
    Cases, UncoveredLoads,
    ::testing::Values(UncoveredCase{"ScreenWithoutZone", SceneLoader::NoZone, true, {"Riding"},
                                    R"(SceneLoader: escena 2 cargada en \d+\.\d\d s\.)"},
                      UncoveredCase{"ZoneWithoutScreen", 3, false, {"Riding", "MyCity"},
                                    R"(SceneLoader: escena 2 \+ zona 3 cargada en \d+\.\d\d s\.)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The time scale before the load, an optional change made in the middle of it, and the value
// expected afterwards.
struct ScaleCase {
    const char* name;
    float before;
    float setDuringLoad;  // < 0: nobody touches it
    float after;
};
class TimeScaleAroundLoads : public SceneLoaderTest, public ::testing::WithParamInterface<ScaleCase> {};

// The loader puts the earlier scale back only if it still finds 0 at the end. Half goes 0.5, 0,
// 0.5. ChangedDuringLoad goes 1, 0, 2 and keeps the 2, since somebody else set it meanwhile.
TEST_P(TimeScaleAroundLoads, RestoredOnlyWhenStillStopped) {
    const auto& c = GetParam();
    Time::SetTimeScale(c.before);
    SceneLoader::Load(2);
    EXPECT_EQ(Time::timeScale(), 0);
    if (c.setDuringLoad >= 0) Time::SetTimeScale(c.setDuringLoad);
    RunLoad();
    EXPECT_FLOAT_EQ(Time::timeScale(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeScaleAroundLoads,
                         ::testing::Values(ScaleCase{"Half", 0.5f, -1, 0.5f}, ScaleCase{"Paused", 0, -1, 0},
                                           ScaleCase{"ChangedDuringLoad", 1, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second request is not queued: it logs a warning and the first load runs on unchanged, which
// the single completion line confirms.
TEST_F(SceneLoaderTest, ASecondRequestDuringALoadIsDroppedWithAWarning) {
    SceneLoader::LoadWithZone(2, 3, nullptr);
    SceneLoader::Load(0);
    EXPECT_EQ(CountOf("SceneLoader: ya hay un cambio de escena en marcha; se ignora la carga de 0."), 1);
    RunLoad();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_EQ(CountOf("SceneLoader: escena"), 1);
}

// Two pressure signals arrive during one covered load. They merge into a single release that
// carries the first reason and finishes before the cover is removed.
TEST_F(SceneLoaderTest, PressureDuringACoveredLoadReleasesOnceUnderTheCover) {
    SceneLoader::LoadWithZone(2, 3, InnerScreen());
    eng::Resources::RaiseLowMemory();
    eng::Application::memoryUsageChanged.Invoke(eng::ApplicationMemoryUsage::Critical);
    bool coverUpAtRelease = false;
    size_t seen = 0;
    while (SceneLoader::IsLoading) {
        Runtime::Tick(1.0f / 30.0f);
        // Looks only at lines added by the tick just made, so the cover is checked in the same
        // frame in which the release was logged.
        for (; seen < lines.size(); ++seen)
            if (lines[seen].text.find("[MemoryJanitor]") != std::string::npos)
                coverUpAtRelease = GameObject::Find("LoadingCover") != nullptr;
    }
    EXPECT_EQ(CountOf("[MemoryJanitor]"), 1) << Dump();
    EXPECT_EQ(CountOf("[MemoryJanitor] SceneLoader (pendiente: aviso de memoria baja): assets sin uso liberados en"), 1);
    EXPECT_TRUE(coverUpAtRelease);
    // The release consumed the stored reason; if it stayed, the next covered load would release
    // again without new pressure.
    EXPECT_FALSE(MemoryJanitor::HasPending());
}

// Accepting a new load must not discard the reason left by the previous one, since that reason is
// what triggers the release under the next cover.
TEST_F(SceneLoaderTest, APendingReleaseSurvivesTheNextLoadsAcceptance) {
    SceneLoader::Load(1);  // the menu alone: no cover, so no release at its end
    eng::Resources::RaiseLowMemory();
    RunLoad();
    ASSERT_TRUE(MemoryJanitor::HasPending());
    SceneLoader::LoadWithZone(2, 3, InnerScreen());
    EXPECT_TRUE(MemoryJanitor::HasPending());
    RunLoad();
    EXPECT_EQ(CountOf("[MemoryJanitor] SceneLoader (pendiente: aviso de memoria baja)"), 1) << Dump();
}

// Two ways for the main scene to fail: an index outside the four-entry build list, and a listed
// scene whose file cannot be parsed.
struct FailedCase {
    const char* name;
    int scene;
    bool brokenFile;
};
class FailedMainLoads : public SceneLoaderTest, public ::testing::WithParamInterface<FailedCase> {};

// A failed main load has to undo all it set up: time scale, priority and the lifted screen. The
// zone must not be loaded either, as it would land on top of the menu.
TEST_P(FailedMainLoads, KeepTheCurrentSceneAndSayWhy) {
    const auto& c = GetParam();
    // JSON that breaks off after the key, so the scene is in the build list but its file cannot be
    // read as a scene.
    if (c.brokenFile) Write("scenes/Riding.json", "{\"scene\": ");
    // A value other than 1 tells a restored scale from one merely reset to the default.
    Time::SetTimeScale(0.5f);
    GameObject* screen = InnerScreen();
    eng::Handle<GameObject> screenHandle(screen);
    SceneLoader::LoadWithZone(c.scene, 3, screen);
    RunLoad();
    EXPECT_FALSE(SceneLoader::IsLoading);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Menu"})) << "no world scene on top of the old one";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Normal);
    EXPECT_EQ(CountOf("cargada en"), 0) << Dump();
    EXPECT_EQ(CountOf(fmt::format("SceneLoader: la escena {} no se ha podido cargar", c.scene)), 1) << Dump();
    // The screen belongs to the scene that stays: back in place, switched off, not destroyed.
    Runtime::AdvanceFrames(1);
    ASSERT_TRUE(screenHandle.get());
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(screen->transform()->parent(), Root("MenuCanvas")->transform());
    // Back in second place behind Panel. The sibling position counts as well as the parent,
    // because it decides the drawing order within the canvas.
    EXPECT_EQ(screen->transform()->GetSiblingIndex(), 1);
    EXPECT_FALSE(GameObject::Find("LoadingCover"));
    EXPECT_FALSE(GameObject::Find("Backdrop"));
    SceneLoader::Load(3);  // the loader takes the next request
    EXPECT_TRUE(SceneLoader::IsLoading);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedMainLoads,
                         ::testing::Values(FailedCase{"NotInTheBuild", 9, false}, FailedCase{"BrokenFile", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike a screen nested in a canvas, a root canvas stays switched on after the failure. Its scene
// and sorting order return to what they were, and the added component and backdrop are removed.
TEST_F(SceneLoaderTest, ARootCanvasScreenOfAFailedLoadReturnsToItsSceneStillShown) {
    GameObject* fade = Root("FadeCanvas");
    eng::Handle<GameObject> h(fade);
    // Remembered before the request, because the canvas reports the kept scene while the load
    // runs.
    eng::Scene menu = fade->scene();
    SceneLoader::LoadWithZone(9, 3, fade);
    ASSERT_EQ(fade->scene(), eng::Scenes::DontDestroyOnLoad()) << "kept across the load while it runs";
    RunLoad();
    Runtime::AdvanceFrames(1);
    ASSERT_TRUE(h.get());
    // The canvas is the staying scene's own UI: hidden, or left in the keep-across-loads scene,
    // it would leave the player on a scene without its interface.
    EXPECT_EQ(fade->scene(), menu);
    EXPECT_TRUE(fade->activeSelf());
    // 5 is the order given in the menu file, so the raised value used for covering has been
    // undone.
    EXPECT_EQ(fade->GetComponent<Canvas>()->sortingOrder, 5);
    EXPECT_FALSE(fade->GetComponent<LoadingCover>());
    EXPECT_FALSE(GameObject::Find("Backdrop"));
    SceneLoader::Load(2);  // the next load replaces the scene and the canvas with it
    RunLoad();
    Runtime::AdvanceFrames(1);
    EXPECT_FALSE(h.get());
}

// Nothing was lifted here, as there is no zone, yet the loader still switches the screen off on
// failure. Otherwise the player would be stuck behind it in a scene that stays.
TEST_F(SceneLoaderTest, AFailedUncoveredLoadSwitchesOffTheCallersScreen) {
    GameObject* screen = InnerScreen();
    screen->SetActive(true);  // as the caller does before it asks for the load
    SceneLoader::LoadWithZone(9, SceneLoader::NoZone, screen);
    RunLoad();
    EXPECT_FALSE(SceneLoader::IsLoading);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(screen->transform()->parent(), Root("MenuCanvas")->transform());
    EXPECT_EQ(CountOf("SceneLoader: la escena 9 no se ha podido cargar"), 1) << Dump();
}

// Reaches the loader through the ChangeScene component, as the menu's buttons would, and so also
// covers the saved keys it writes.
class ChangeSceneTest : public SceneLoaderTest {
protected:
    ChangeScene* Add() {
        auto* go = GameObject::Create("ChangeScene");
        auto* c = go->AddComponent<ChangeScene>();
        // Assigned before any frame runs, so the screen is in place before the tests call a load
        // method.
        c->LoadingScreen = eng::Handle<GameObject>(InnerScreen());
        return c;
    }
};

TEST_F(ChangeSceneTest, DriveFromTheMenuLoadsTheCityUnderTheMenusScreen) {
    // A leftover value, there to show that the component clears the key by itself within its first
    // frame.
    eng::Prefs::SetInt("RaceInt", 4);
    ChangeScene* c = Add();
    Runtime::AdvanceFrames(1);
    EXPECT_EQ(eng::Prefs::GetInt("RaceInt"), 0);
    c->LevelLoader(2);
    // A repeated press: the first call has already started the load, so this one only produces the
    // warning.
    c->LevelLoader(2);
    EXPECT_EQ(CountOf("ya hay un cambio de escena en marcha; se ignora la carga de 2."), 1);
    EXPECT_TRUE(GameObject::Find("LoadingCover"));
    RunLoad();
    // Only index 2 was passed, so the city in this list was added by the component because the
    // load started in the menu.
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
}

// Covers the saved selection keys first and then a load that adds a scene to the menu instead of
// replacing it.
TEST_F(ChangeSceneTest, KeysAndChallengeLoads) {
    ChangeScene* c = Add();
    // Starts from non-zero values so that the reset is visible.
    for (const char* k : {"TimeTrialInt", "RadarInt", "ParkourInt", "TutorialInt", "Modo_Desafio", "ChristmasMode"})
        eng::Prefs::SetInt(k, 3);
    c->noSelectChallenge();
    for (const char* k : {"TimeTrialInt", "RadarInt", "ParkourInt", "TutorialInt", "Modo_Desafio", "ChristmasMode"})
        EXPECT_EQ(eng::Prefs::GetInt(k, -1), 0) << k;
    c->RaceSelector(2);
    EXPECT_EQ(eng::Prefs::GetInt("RaceInt"), 2);
    c->SelectChallengeLevelScene(3);
    RunLoad();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Menu", "MyCity"}));
}

// From the riding scene the component loads just the scene it is given. The completion line has no
// zone part, which confirms that none was requested.
TEST_F(ChangeSceneTest, OutsideTheMenuNoZoneIsAdded) {
    Open(2);
    // Built by hand without a screen, because the helper looks for the menu's canvas and the menu
    // is not loaded here.
    auto* c = GameObject::Create("ChangeScene")->AddComponent<ChangeScene>();
    c->LevelLoader(1);
    RunLoad();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(CountOf("SceneLoader: escena 1 cargada en"), 1) << Dump();
}

}  // namespace
