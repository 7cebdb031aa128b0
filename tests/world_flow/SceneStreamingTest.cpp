// Sub-scene streaming by trigger volumes: what an entry loads and unloads, the release after a zone
// change and its place at the scene-load gate, the name filter, and missing settings.
#include "FlowTest.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "game/services/SceneLoadGate.h"
#include "game/world/AdditiveSceneTrigger.h"
#include "game/world/SceneController.h"

using eng::Runtime;
using eng::SceneManager;

namespace {

// Two triggers in the world scene "MyCity": T1 at x = 100 asks for "subA" and "SUBB" (letter case
// of its own) and an unknown name, T2 at x = 200 for SubB and SubC. The player's box collider
// (tag "PlayerColl") rides on a kinematic body in the riding scene, which holds the controller.
class SceneStreamingTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        std::string list = R"({"scenes": [)";
        // Build indices count from 0, so Riding is 2 for Open(2). The loop gives every scene a
        // plain file with one root object; the files for Riding and MyCity are then replaced by
        // fuller ones below.
        for (const char* n : {"Boot", "Menu", "Riding", "MyCity", "Industry", "SubA", "SubB", "SubC"}) {
            list += fmt::format(R"({}{{"name": "{}", "file": "scenes/{}.json"}})", list.back() == '[' ? "" : ",", n, n);
            Write(fmt::format("scenes/{}.json", n), fmt::format(R"({{"scene": "{0}", "objects": [{{"name": "{0}Root"}}]}})", n));
        }
        Write("build_list.json", list + "]}");
        // Gravity is off so that the bodies stay where a test puts them. Stranger has a body and a
        // box of the same size as the player's, but no "PlayerColl" tag, which makes it the
        // counterexample for the trigger's check.
        Write("scenes/Riding.json", R"({"scene": "Riding", "objects": [
            {"name": "SceneController", "components": [{"type": "SceneController"}]},
            {"name": "Player", "transform": {"position": [0, 0, 0]},
             "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}],
             "children": [{"name": "Main", "tag": "PlayerColl", "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]},
            {"name": "Stranger", "transform": {"position": [0, 0, 50]},
             "components": [{"type": "Rigidbody", "fields": {"useGravity": false}},
                            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]})");
        // The triggers lie 100 apart with a scale of 10, so the player is in one at a time. SubB
        // is asked for by both, SubA only by T1 and SubC only by T2; the expected loads and
        // unloads follow from that overlap.
        Write("scenes/MyCity.json", R"({"scene": "MyCity", "objects": [
            {"name": "T1", "transform": {"position": [100, 0, 0], "scale": [10, 10, 10]},
             "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
                            {"type": "AdditiveSceneTrigger", "fields": {"visibleScenes": ["subA", "SUBB", "Nowhere"]}}]},
            {"name": "T2", "transform": {"position": [200, 0, 0], "scale": [10, 10, 10]},
             "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
                            {"type": "AdditiveSceneTrigger", "fields": {"visibleScenes": ["SubB", "SubC"]}}]}]})");
        // No start scenes by default. A test that wants some writes the settings again before
        // Start().
        WriteSettings("[]");
        // The gate is read inside the event, at the moment of each load, so `busyAfterLoad`
        // matches `loads` entry by entry. Both have to be cleared together.
        loadedSub_ = SceneManager::sceneLoaded.Subscribe([this](eng::Scene s, eng::LoadSceneMode) {
            loads.push_back(s.name());
            busyAfterLoad.push_back(SceneLoadGate::IsBusy());
        });
    }
    // The argument is pasted into the JSON as it is, so it must be a complete array such as
    // ["SubC"]. Call this before Start(), which opens the scene that holds the controller.
    void WriteSettings(const std::string& loadAtStart) {
        Write("settings/SceneControllerSettings.json", R"({"type": "SceneControllerSettingsObject", "fields": {
            "scenes": ["SubA", "SubB", "SubC"], "loadAtStartScenes": )" + loadAtStart + R"(,
            "persistentScenes": ["Riding", "MyCity", "Industry"]}})");
    }
    /// The riding scene and the city, then a few frames to settle.
    void Start() {
        // Riding opens first because it holds the controller; the city with its triggers is added
        // beside it. The records are cleared at the end, so they hold only what streaming does
        // later.
        Open(2);
        SceneManager::LoadScene("MyCity", eng::LoadSceneMode::Additive);
        SceneManager::FlushPendingLoads();
        Runtime::AdvanceFrames(3);
        loads.clear();
        busyAfterLoad.clear();
    }
    /// Moves the player to x and runs until the streaming has settled.
    void RideTo(float x, int frames = 40) {
        // Body and transform are both set so that they agree on the position. The player jumps
        // straight there: a move from 0 to 200 does not touch T1. With frames at 0 it is moved but
        // no frame runs, and the test ticks by itself.
        auto* body = eng::GameObject::Find("Player")->GetComponent<eng::Rigidbody>();
        body->SetPosition({x, 0, 0});
        body->transform()->SetPosition({x, 0, 0});
        Runtime::AdvanceFrames(frames);
    }
    static AdditiveSceneTrigger* Trigger(const char* name) {
        // The named object has to be loaded, so call this only after Start().
        return eng::GameObject::Find(name)->GetComponent<AdditiveSceneTrigger>();
    }
    // Counts the releases made for a zone change by their log line. Clearing `lines` starts the
    // count again.
    int Releases() const { return CountOf("[MemoryJanitor] cambio de zona"); }

    std::vector<std::string> loads;
    std::vector<bool> busyAfterLoad;

private:
    eng::Subscription loadedSub_;
};

TEST_F(SceneStreamingTest, TheFilterIgnoresLetterCaseAndKeepsTheBuildListSpelling) {
    Start();
    RideTo(100);
    // Traced from T1's list: "subA" and "SUBB" become SubA and SubB, "Nowhere" matches no scene
    // and is dropped, and the trigger's own scene MyCity is added at the end.
    EXPECT_EQ(Trigger("T1")->visibleSceneNames, (std::vector<std::string>{"SubA", "SubB", "MyCity"}));
    EXPECT_TRUE(Trigger("T1")->visibleSceneNamesPopulated);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubA", "SubB"})) << Dump();
    EXPECT_EQ(Errors(), 0) << Dump();
    EXPECT_EQ(Releases(), 0) << "nothing was unloaded";
}

TEST_F(SceneStreamingTest, TheNextTriggerLoadsItsScenesThenUnloadsTheOthersThenReleasesOnce) {
    Start();
    RideTo(100);
    ASSERT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubA", "SubB"}));
    // If SubB were unloaded and loaded again, a new SubBRoot would exist but this handle would no
    // longer hold, so it proves more than the list of loaded names.
    eng::Handle<eng::GameObject> subB(eng::GameObject::Find("SubBRoot"));
    lines.clear();
    loads.clear();
    busyAfterLoad.clear();
    // Zero frames, so the loop below sees the entry from its very first tick.
    RideTo(200, 0);
    // The entry's loads and unload all wait for the end of this frame; then the release waits
    // for the unload and for the new area's load.
    bool sawPending = false;
    // The pending count rises and falls again within these frames, so it is sampled after each
    // tick; a look at the end alone would find 0.
    for (int i = 0; i < 40; ++i) {
        Runtime::Tick(1.0f / 30);
        sawPending = sawPending || SceneLoadGate::pendingAsyncLoads() > 0;
    }
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubB", "SubC"})) << Dump();
    EXPECT_TRUE(subB) << "a scene both triggers ask for stays as it is";
    // SubB was already there from T1, so SubC is the one load of this entry, and `busyAfterLoad`
    // has one element for the same reason.
    EXPECT_EQ(loads, std::vector<std::string>{"SubC"});
    EXPECT_EQ(Releases(), 1) << Dump();
    EXPECT_TRUE(sawPending) << "the release keeps the scene-load gate busy";
    EXPECT_EQ(SceneLoadGate::pendingAsyncLoads(), 0);
    const FlowLine* release = LineWith("[MemoryJanitor] cambio de zona");
    ASSERT_TRUE(release);
    EXPECT_EQ(busyAfterLoad, std::vector<bool>{true}) << "each load makes the gate busy";
}

TEST_F(SceneStreamingTest, TheReleaseWaitsForALoadStillRunning) {
    Start();
    RideTo(100);
    // Starts at -1, so the check for a value above 0 shows that SubC's event really came.
    double loadedAt = -1;
    auto sub = SceneManager::sceneLoaded.Subscribe([&](eng::Scene s, eng::LoadSceneMode) {
        if (s.name() == "SubC") loadedAt = eng::Time::unscaledTime();
    });
    double unloadedAt = -1;
    auto sub2 = SceneManager::sceneUnloaded.Subscribe([&](eng::Scene s) {
        if (s.name() == "SubA") unloadedAt = eng::Time::unscaledTime();
    });
    lines.clear();
    RideTo(200);
    // The log line carries its own time, which is set against the times noted in the two events.
    const FlowLine* release = LineWith("[MemoryJanitor] cambio de zona");
    ASSERT_TRUE(release) << Dump();
    ASSERT_GT(loadedAt, 0);
    EXPECT_LT(unloadedAt, loadedAt) << "the low-priority load outlasts the unload";
    EXPECT_GT(release->at, loadedAt) << "released only after the load had finished";
    SceneManager::sceneLoaded.Unsubscribe(sub);
    SceneManager::sceneUnloaded.Unsubscribe(sub2);
}

TEST_F(SceneStreamingTest, EnteringAgainStartsNothing) {
    Start();
    RideTo(100);
    // Leaving the trigger unloads nothing: SubA and SubB stay loaded, so the second entry finds
    // all it asks for and has neither a load nor an unload to do.
    RideTo(0);
    lines.clear();
    loads.clear();
    RideTo(100);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(Releases(), 0);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubA", "SubB"}));
}

TEST_F(SceneStreamingTest, PersistentScenesAndTheTriggersOwnSceneAreNeverUnloaded) {
    Start();
    // Neither trigger asks for Industry, so only its place among the persistent scenes keeps it
    // loaded.
    SceneManager::LoadScene("Industry", eng::LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    RideTo(100);
    RideTo(200);
    RideTo(100);
    // At 100 SubA and SubB load. At 200 SubC loads and SubA goes. Back at 100 SubA loads again,
    // now behind SubB, and SubC goes, which gives SubB before SubA.
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "Industry", "SubB", "SubA"})) << Dump();
    // The first entry unloads nothing and so releases nothing; the second and third each drop one
    // scene.
    EXPECT_EQ(Releases(), 2);
}

TEST_F(SceneStreamingTest, OnlyThePlayersColliderCounts) {
    Start();
    auto* body = eng::GameObject::Find("Stranger")->GetComponent<eng::Rigidbody>();
    body->SetPosition({100, 0, 0});
    Runtime::AdvanceFrames(40);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    // The name list is filled by the first accepted entry, so a false flag shows that the collider
    // was turned away before the filter ran.
    EXPECT_FALSE(Trigger("T1")->visibleSceneNamesPopulated);
}

TEST_F(SceneStreamingTest, AStartSceneGoesOnTheFirstEntryThatDoesNotAskForIt) {
    // Replaces the empty default before Start() brings up the controller.
    WriteSettings(R"(["SubC"])");
    Start();
    // Further frames beyond those in Start(), so that SubC has finished loading before the first
    // check.
    Runtime::AdvanceFrames(20);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubC"}));
    EXPECT_EQ(eng::Application::backgroundLoadingPriority(), eng::ThreadPriority::Low);
    // T1 asks for SubA and SubB only. Having been loaded at the start does not protect SubC, as it
    // is not among the persistent scenes.
    RideTo(100);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubA", "SubB"})) << Dump();
}

TEST_F(SceneStreamingTest, UnloadLevelsDropsEveryNonPersistentSceneAndReleases) {
    Start();
    RideTo(100);
    // Called without any trigger entry: SubA and SubB go, the persistent Riding and MyCity stay,
    // and the two unloads share one release.
    SceneController::control()->UnloadLevels();
    Runtime::AdvanceFrames(10);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_EQ(Releases(), 1);
}

TEST_F(SceneStreamingTest, OneControllerIsKeptAndLaterOnesRemoveThemselves) {
    Start();
    SceneController* first = SceneController::control();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject()->scene(), eng::Scenes::DontDestroyOnLoad());
    Open(2);  // the riding scene again, with its own controller
    // Gives the second controller time to remove itself before the count. The first one survives
    // the load because it lives in the DontDestroyOnLoad scene.
    Runtime::AdvanceFrames(2);
    EXPECT_EQ(SceneController::control(), first);
    EXPECT_EQ(eng::GameObject::FindObjectsOfType<SceneController>().size(), 1u);
}

TEST_F(SceneStreamingTest, WithoutTheSettingsAssetNothingIsStreamedOrUnloaded) {
    // SetUp has already written the file, so it is deleted before Start() opens the controller's
    // scene.
    std::filesystem::remove(root / "settings/SceneControllerSettings.json");
    Start();
    // Loaded by hand so that there is a scene T1 would normally unload; finding it still there
    // shows that unloading stops too, not just loading.
    SceneManager::LoadScene("SubC", eng::LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    RideTo(100);
    RideTo(200);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity", "SubC"})) << Dump();
    // One line although two triggers were entered, and the error count below allows no other.
    EXPECT_EQ(CountOf("ProjectSceneList: no settings asset \"settings/SceneControllerSettings\""), 1) << Dump();
    EXPECT_EQ(Errors(), 1) << Dump();
}

}  // namespace

namespace {

TEST_F(SceneStreamingTest, WithoutAControllerATriggerWarnsOnceAndStreamsNothing) {
    Start();
    // Immediate destruction, so the controller is gone before the first entry. Start() has to come
    // first, as it is what loads the controller.
    Runtime::DestroyImmediate(SceneController::control()->gameObject());
    RideTo(100);
    RideTo(0);
    // The second entry into T1 is what tests the "once": the trigger meets the missing controller
    // again, yet the count below stays at 1.
    RideTo(100);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_EQ(CountOf("AdditiveSceneTrigger 'T1': no SceneController is loaded; nothing is streamed"), 1) << Dump();
}

}  // namespace
