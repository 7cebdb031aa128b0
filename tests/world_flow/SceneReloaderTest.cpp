// Switching the world scene beside the riding base scene: order of loads, unloads, release and
// callback; failures that keep the current world.
#include <algorithm>

#include "FlowTest.h"
#include "game/world/MemoryJanitor.h"
#include "game/world/SceneReloader.h"

using eng::Runtime;
using eng::SceneManager;

namespace {

// A test adds world scenes beside Riding, starts a switch and ticks frames. Two records fill up
// meanwhile: `unloads` from the engine's event and `results` from the switch callbacks, so the
// order of the work and its outcome can be checked apart.
class SceneReloaderTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Riding is 2 and the world scenes 3 to 6, as in the game; "Broken" is listed but has no file.
        std::string list = R"({"scenes": [)";
        // The position in this list is the build index, counted from 0: Riding is 2, MyCity 3,
        // Port-New-V2 6 and Broken 8. Open(2) and the tests that switch by index rely on it, so a
        // new name belongs at the end.
        for (const char* n : {"Boot", "Menu", "Riding", "MyCity", "Industry", "OffRoad", "Port-New-V2", "CityProps", "Broken"}) {
            // Only before the first entry does the text end in '[', so that entry gets no comma
            // and each later one does. Doubled braces are how fmt writes a literal brace.
            list += fmt::format(R"({}{{"name": "{}", "file": "scenes/{}.json"}})", list.back() == '[' ? "" : ",", n, n);
            if (std::string(n) != "Broken")
                Write(fmt::format("scenes/{}.json", n), fmt::format(R"({{"scene": "{0}", "objects": [{{"name": "{0}Root"}}]}})", n));
        }
        Write("build_list.json", list + "]}");
        Open(2);
        // A handle to this very object: after a switch it tells whether the object opened here
        // still lives, which a new look-up by name could not tell from a reloaded copy.
        riding = eng::Handle<eng::GameObject>(eng::GameObject::Find("RidingRoot"));
        // Subscribed after Open(2), so `unloads` starts with what the test itself causes.
        unloadedSub_ = SceneManager::sceneUnloaded.Subscribe([this](eng::Scene s) {
            unloads.push_back({s.name(), eng::Time::frameCount()});
        });
    }
    void TearDown() override {
        // The handler captures this fixture while the event is static and outlives it, so it has
        // to go before the fixture does.
        SceneManager::sceneUnloaded.Unsubscribe(unloadedSub_);
        FlowTest::TearDown();
    }
    static void Add(const std::string& world) {
        // The load is only queued here; the flush completes it, so a switch started on the next
        // line already finds this world loaded.
        SceneManager::LoadScene(world, eng::LoadSceneMode::Additive);
        SceneManager::FlushPendingLoads();
    }
    /// Starts a switch whose callbacks are counted.
    void Switch(const std::string& name) {
        // Each call appends, so comparing `results` with {true} checks the value and also that
        // there was exactly one callback.
        SceneReloader::Shared()->ReloadScene(name, [this](bool ok) { results.push_back(ok); });
    }
    void SwitchByIndex(int index) {
        SceneReloader::Shared()->ReloadSceneByIndex(index, [this](bool ok) { results.push_back(ok); });
    }
    /// Frames until the callback came (at most 200).
    int RunToCallback() {
        // The limit of 200 frames, about 6.7 seconds at 1/30 each, lets a missing callback fail an
        // expectation instead of hanging the run. `results` is not cleared here, so a second use
        // in one test would return 0 at once.
        int n = 0;
        while (results.empty() && n < 200) Runtime::Tick(1.0f / 30), ++n;
        return n;
    }
    /// The reloader's and the janitor's lines, in order.
    std::vector<std::string> SwitchLines() const {
        std::vector<std::string> out;
        // rfind with position 0 tests for a prefix. The janitor's line is cut at ": assets sin
        // uso", so what follows need not match; where that text is absent, find gives npos and
        // substr keeps the whole line.
        for (auto& l : lines)
            if (l.text.rfind("SceneReloader", 0) == 0 || l.text.rfind("[MemoryJanitor]", 0) == 0)
                out.push_back(l.text.substr(0, l.text.find(": assets sin uso")));
        return out;
    }

    struct Unload {
        std::string scene;
        long long frame;
    };
    std::vector<Unload> unloads;
    std::vector<bool> results;
    eng::Handle<eng::GameObject> riding;

private:
    eng::Subscription unloadedSub_;
};

TEST_F(SceneReloaderTest, SharedIsOneKeptObjectForgottenAtProcessStart) {
    SceneReloader* r = SceneReloader::Shared();
    EXPECT_EQ(SceneReloader::Shared(), r);
    EXPECT_EQ(r->gameObject()->name(), "SceneReloader");
    EXPECT_EQ(r->gameObject()->scene(), eng::Scenes::DontDestroyOnLoad());
    // This order differs from the build list, where Port-New-V2 comes last of the four. Unloads
    // follow this one.
    EXPECT_EQ(r->worldScenes, (std::vector<std::string>{"MyCity", "Port-New-V2", "Industry", "OffRoad"}));
    Open(1);
    EXPECT_EQ(SceneReloader::Shared(), r) << "kept across a single load";
    // Drops the remembered instance, so the next Shared() has to supply a different object.
    SceneReloader::ResetStaticState();
    EXPECT_NE(SceneReloader::Shared(), r);
}

TEST_F(SceneReloaderTest, CityToPortLoadsThenUnloadsThenReleasesThenCallsBackOnce) {
    Add("MyCity");
    Switch("Port-New-V2");
    RunToCallback();
    // Frames past the callback give a second callback or a late log line the chance to show up in
    // the checks below.
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(SwitchLines(), (std::vector<std::string>{
                                 "SceneReloader: loading scene Port-New-V2",
                                 "SceneReloader: scene loaded Port-New-V2",
                                 "SceneReloader: unloading unused world scene MyCity",
                                 "[MemoryJanitor] SceneReloader Port-New-V2",
                                 "SceneReloader: scene switch complete Port-New-V2",
                             }))
        << Dump();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "Port-New-V2"}));
    EXPECT_TRUE(riding) << "the riding base scene is never reloaded";
    EXPECT_EQ(Errors(), 0) << Dump();
}

TEST_F(SceneReloaderTest, OtherWorldScenesUnloadOneAfterTheOtherInListOrder) {
    // Loaded in another order than the list's: the list decides.
    Add("OffRoad");
    Add("Industry");
    Add("MyCity");
    Switch("Port-New-V2");
    RunToCallback();
    // An assertion, because the lines below index three elements.
    ASSERT_EQ(unloads.size(), 3u) << Dump();
    // The world list is MyCity, Port-New-V2, Industry, OffRoad; without the target Port-New-V2 it
    // gives the order expected here.
    EXPECT_EQ(unloads[0].scene, "MyCity");
    EXPECT_EQ(unloads[1].scene, "Industry");
    EXPECT_EQ(unloads[2].scene, "OffRoad");
    EXPECT_GE(unloads[1].frame - unloads[0].frame, 2) << "the next unload starts a frame after the last ended";
    EXPECT_GE(unloads[2].frame - unloads[1].frame, 2);
    // Three unloads share one release.
    EXPECT_EQ(CountOf("[MemoryJanitor] SceneReloader Port-New-V2"), 1);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "Port-New-V2"}));
}

// The switch to the loaded world scene waits the one frame of its algorithm, not two.
TEST_F(SceneReloaderTest, TheLoadedWorldSceneIsSkippedAndCallsBackAfterOneFrame) {
    Add("MyCity");
    Switch("MyCity");
    EXPECT_TRUE(results.empty()) << "never called back from inside the call";
    EXPECT_TRUE(LineWith("SceneReloader: scene MyCity already loaded. Skipping load."));
    // A single tick instead of RunToCallback, which would also accept a later callback.
    Runtime::Tick(1.0f / 30);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_TRUE(unloads.empty());
    EXPECT_EQ(CountOf("[MemoryJanitor]"), 0) << "no release without an unload or a pending reason";
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
}

TEST_F(SceneReloaderTest, APendingReasonIsReleasedEvenWithoutAnUnload) {
    Add("MyCity");
    // MyCity is already loaded, so the switch unloads nothing and this mark is the only cause for
    // a release. The release line carries the switch's name, and the mark is gone afterwards.
    MemoryJanitor::MarkPending("aviso de memoria baja");
    Switch("MyCity");
    RunToCallback();
    EXPECT_EQ(CountOf("[MemoryJanitor] SceneReloader MyCity"), 1) << Dump();
    EXPECT_FALSE(MemoryJanitor::HasPending());
}

TEST_F(SceneReloaderTest, ANameOutsideTheWorldListLoadsAndEveryWorldSceneGoes) {
    Add("MyCity");
    Add("Industry");
    // CityProps is in the build list but not in the reloader's world list, so no world scene
    // counts as the target and both loaded ones go. Riding is not in the world list either, which
    // is why it stays.
    Switch("CityProps");
    RunToCallback();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "CityProps"}));
}

TEST_F(SceneReloaderTest, ByIndexSwitchesToAWorldSceneThatIsNotLoadedYet) {
    Add("MyCity");
    // Index 6 is Port-New-V2. It is not loaded at this point, so its name cannot come from the
    // loaded scenes.
    SwitchByIndex(6);
    RunToCallback();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "Port-New-V2"}));
}

// Each failure: one error line, one callback with false, and the city stays.
struct BadSwitch {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    std::string scene;  // switch by name, or by `index` when empty
    int index;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadSwitch. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadSwitch& c, std::ostream* os) { *os << c.name; }

class SceneReloaderBadInput : public SceneReloaderTest, public ::testing::WithParamInterface<BadSwitch> {};

TEST_P(SceneReloaderBadInput, OneLineAFailureCallbackAndTheCurrentWorldStays) {
    Add("MyCity");
    const BadSwitch& c = GetParam();
    // An empty scene name selects the index path, so the index 0 in the cases with a name is never
    // used.
    if (c.scene.empty()) SwitchByIndex(c.index);
    else Switch(c.scene);
    EXPECT_TRUE(results.empty()) << "never called back from inside the call";
    RunToCallback();
    // A late second callback, or an unload that starts after the failure, would appear within
    // these frames.
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(CountOf(c.line), 1) << Dump();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_FALSE(LineWith("switch complete"));
    EXPECT_FALSE(LineWith("unloading unused world scene"));
    EXPECT_TRUE(riding);
    // The three other cases must log exactly one error in total; for Broken only its own failure
    // line is counted, above.
    if (c.scene != "Broken") EXPECT_EQ(Errors(), 1) << Dump();
}

// The build list has nine entries, so valid indices run from 0 to 8; 99 and -1 lie on either side
// of that range.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneReloaderBadInput,
    ::testing::Values(BadSwitch{"UnknownName", "Nope", 0, "SceneReloader: failed to load scene Nope"},
                      BadSwitch{"IndexPastTheList", "", 99, "Scene with build index 99 is not valid!"},
                      BadSwitch{"NegativeIndex", "", -1, "Scene with build index -1 is not valid!"},
                      // Listed, but its file is missing: the load ends without a scene.
                      BadSwitch{"SceneFileMissing", "Broken", 0, "SceneReloader: failed to load scene Broken"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two switches at once (which callers must not do) unload the same city: the engine refuses the
// second request, and that switch does not claim to be complete.
TEST_F(SceneReloaderTest, AnUnloadTheEngineRefusesIsNotACompletedSwitch) {
    Add("MyCity");
    std::vector<std::pair<std::string, bool>> done;
    // Both switches start before any frame runs, so both find MyCity loaded and both want it gone.
    // The callbacks write to the local `done`, not to `results`, so the outcome can be told apart
    // by scene.
    SceneReloader::Shared()->ReloadScene("Port-New-V2", [&](bool ok) { done.push_back({"Port-New-V2", ok}); });
    SceneReloader::Shared()->ReloadScene("Industry", [&](bool ok) { done.push_back({"Industry", ok}); });
    // A fixed number of frames, since RunToCallback watches `results`, which stays empty here.
    Runtime::AdvanceFrames(60);
    ASSERT_EQ(done.size(), 2u) << Dump();
    // Sorting by name makes the check independent of which switch calls back first: Industry lands
    // at 0 and Port-New-V2 at 1.
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done[0], (std::pair<std::string, bool>{"Industry", false}));
    EXPECT_EQ(done[1], (std::pair<std::string, bool>{"Port-New-V2", true}));
    EXPECT_EQ(CountOf("SceneReloader: scene switch complete Industry"), 0) << Dump();
    EXPECT_EQ(CountOf("SceneReloader: the engine refused to unload MyCity; switch to Industry incomplete"), 1) << Dump();
    EXPECT_TRUE(LineWith("[MemoryJanitor] SceneReloader Industry")) << "the refused unload still forces the release";
}

}  // namespace
