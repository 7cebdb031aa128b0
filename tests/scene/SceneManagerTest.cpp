// Scene loading: build list, single and additive, deferred and asynchronous, unloads and notifications.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneManager.h"
#include "tests/content/ContentRoot.h"

using namespace eng;

namespace {

// Gives each test three scene files, a build list over them, and a text record of the load and
// unload notices, so a test can compare whole sequences with plain string lists.
class SceneManagerTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Scenes::Unload(scene);  // start from nothing loaded, as the game does
        // Doubled braces come out as single ones and {0} as the scene name, so each file holds a
        // root such as CityRoot with a child Kid. The root's name tells a test which file was
        // built.
        for (const char* n : {"Menu", "Garage", "City"})
            Write(std::string("scenes/") + n + ".json",
                  fmt::format(R"({{"scene": "{0}", "objects": [{{"name": "{0}Root", "children": [{{"name": "Kid"}}]}}]}})", n));
        // City's entry leaves out the .json that the other two have, although the file written
        // above is scenes/City.json. The tests that load City therefore also cover a path without
        // its extension.
        Write("build_list.json", R"({"scenes": [{"name": "Menu", "file": "scenes/Menu.json"},
            {"name": "Garage", "file": "scenes/Garage.json"}, {"name": "City", "file": "scenes/City"}]})");
        // Notices are recorded as "+Menu" for a single load, "+Menua" for an additive one and
        // "-Menu" for an unload.
        SceneManager::sceneLoaded.Subscribe(
            [this](Scene s, LoadSceneMode m) { events.push_back("+" + s.name() + (m == LoadSceneMode::Single ? "" : "a")); });
        SceneManager::sceneUnloaded.Subscribe([this](Scene s) { events.push_back("-" + s.name()); });
    }
    // Names come in the manager's own order. A scene that is listed but not loaded gets a question
    // mark, as in {"Menu", "Garage?"}.
    static std::vector<std::string> Loaded() {
        std::vector<std::string> out;
        for (int i = 0; i < SceneManager::sceneCount(); ++i) {
            Scene s = SceneManager::GetSceneAt(i);
            out.push_back(s.name() + (s.isLoaded() ? "" : "?"));
        }
        return out;
    }
    std::vector<std::string> events;
};

TEST_F(SceneManagerTest, BuildListComesFromTheContentRoot) {
    auto& list = SceneManager::BuildList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].index, 2);
    EXPECT_EQ(list[2].name, "City");
    SceneManager::LoadScene(2);
    // Applies the queued load without running a frame.
    SceneManager::FlushPendingLoads();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"City"}));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 2);
    EXPECT_NE(GameObject::Find("CityRoot/Kid"), nullptr);
}

TEST_F(SceneManagerTest, UnknownSceneIsRefusedWithALogLine) {
    SceneManager::LoadScene("Moon");
    // Valid indexes are 0 to 2. The asynchronous call shows its refusal by returning null, while
    // the one by name above shows it only in the log.
    EXPECT_EQ(SceneManager::LoadSceneAsync(7), nullptr);
    // A load that was wrongly queued would apply here, so the empty list below means refused and
    // not merely pending.
    Frame();
    EXPECT_TRUE(Loaded().empty());
    EXPECT_TRUE(Logged("Scene 'Moon' couldn't be loaded because it has not been added to the build list"));
    EXPECT_TRUE(Logged("build index 7"));
}

TEST_F(SceneManagerTest, SynchronousLoadAppliesAtTheNextFrame) {
    SceneManager::LoadScene("Menu");
    // LoadScene only queues the request; the list must not change before the frame runs.
    EXPECT_TRUE(Loaded().empty());
    Frame();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(events, (std::vector<std::string>{"+Menu"}));
}

TEST_F(SceneManagerTest, SingleLoadReplacesOthersButKeepsKeptObjectsAndRestartsLevelTime) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("Garage", LoadSceneMode::Additive);
    Frame();
    GameObject* kept = GameObject::Create("Kept");
    // New objects belong to the active scene, which City's single load is about to unload. This
    // call is what lets Kept outlive it.
    DontDestroyOnLoad(kept);
    // The handle turns false once its object is destroyed, so it can be tested after the load,
    // when a plain pointer would dangle.
    Handle<GameObject> menuRoot(GameObject::Find("MenuRoot"));
    // The level time has to climb above 0.3 first; only then does a value below 0.05 after the
    // load prove that it restarted.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_GT(Time::timeSinceLevelLoad(), 0.3);
    SceneManager::LoadScene("City");
    Frame();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"City"}));
    EXPECT_FALSE(menuRoot);
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_LT(Time::timeSinceLevelLoad(), 0.05);
    // Both old scenes leave in the order they were loaded, and their notices come before the one
    // for City.
    EXPECT_EQ(events, (std::vector<std::string>{"+Menu", "+Garagea", "-Menu", "-Garage", "+City"}));
}

// One pair of loads requested in the same frame. The expected list in loaded is what remains after
// both have applied, and name becomes the suffix of the test's name.
struct TwoLoads {
    const char* name;
    bool async;
    LoadSceneMode first, second;
    std::vector<std::string> loaded;
};

class TwoLoadsInOneFrame : public SceneManagerTest, public ::testing::WithParamInterface<TwoLoads> {};

TEST_P(TwoLoadsInOneFrame, ApplyInOrder) {
    const TwoLoads& c = GetParam();
    SceneManager::LoadScene("Menu");
    Frame();
    // Drops the notice for Menu, so the record holds only what the two loads cause.
    events.clear();
    if (c.async) {
        SceneManager::LoadSceneAsync("Garage", c.first);
        SceneManager::LoadSceneAsync("City", c.second);
    } else {
        SceneManager::LoadScene("Garage", c.first);
        SceneManager::LoadScene("City", c.second);
    }
    // Queued loads apply at the next frame, but asynchronous ones need several; ten frames cover
    // both kinds.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Loaded(), c.loaded);
    // Garage always activates before City.
    auto g = std::find(events.begin(), events.end(), std::string("+Garage") + (c.first == LoadSceneMode::Single ? "" : "a"));
    // The notice ends in "a" only for an additive load, so the text searched for has to follow the
    // mode of the case.
    auto ci = std::find(events.begin(), events.end(), std::string("+City") + (c.second == LoadSceneMode::Single ? "" : "a"));
    // Both must be found before they are compared: a missing City would give the end iterator, and
    // Garage would then pass as earlier.
    ASSERT_NE(g, events.end());
    ASSERT_NE(ci, events.end());
    EXPECT_LT(g, ci);
}

using M = LoadSceneMode;
// Each case contains one single load, so Menu is gone from every expected list. With the additive
// load first, City replaces Garage too, yet the test still wants Garage's notice: it has to be
// loaded and then unloaded, not skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoLoadsInOneFrame,
    ::testing::Values(TwoLoads{"SingleThenAdditive", false, M::Single, M::Additive, {"Garage", "City"}},
                      TwoLoads{"AdditiveThenSingle", false, M::Additive, M::Single, {"City"}},
                      TwoLoads{"AsyncSingleThenAdditive", true, M::Single, M::Additive, {"Garage", "City"}},
                      TwoLoads{"AsyncAdditiveThenSingle", true, M::Additive, M::Single, {"City"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneManagerTest, AsyncLoadReportsProgressAndHoldsUntilAllowed) {
    SceneManager::LoadScene("Menu");
    Frame();
    auto op = SceneManager::LoadSceneAsync("Garage");
    ASSERT_NE(op, nullptr);
    // Set before any frame runs, so the load has no chance to activate first.
    op->allowSceneActivation = false;
    bool completed = false;
    op->OnCompleted([&](AsyncOperation&) { completed = true; });
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu", "Garage?"}));  // listed while loading, not loaded
    float last = op->progress();
    // Progress may stand still but must not fall. Twenty frames are enough for it to reach 0.9,
    // where it stays while activation is held back.
    for (int i = 0; i < 20; ++i) {
        Frame();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    // Although this load will replace Menu, Menu stays loaded and active until the activation.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
    op->allowSceneActivation = true;
    // One frame has to do all that remains: activate Garage, unload Menu, mark the operation done
    // and run the callback.
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(completed);
    EXPECT_EQ(op->progress(), 1);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Garage"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), op->scene);
}

TEST_F(SceneManagerTest, HigherPriorityFinishesInFewerFrames) {
    // Counts the frames one load of City needs at the given priority. The cap of 100 keeps a load
    // that never finishes from hanging the test, and the last check below turns reaching the cap
    // into a failure.
    auto framesFor = [&](ThreadPriority p) {
        auto op = SceneManager::LoadSceneAsync("City", LoadSceneMode::Additive);
        op->priority = p;
        int n = 0;
        while (!op->isDone() && n < 100) {
            Frame();
            ++n;
        }
        // City is removed again so that the next measurement starts from the same state.
        SceneManager::UnloadSceneAsync(op->scene);
        Frame();
        return n;
    };
    // The initializers run from left to right, each finished before the next, so the three loads
    // never overlap.
    int high = framesFor(ThreadPriority::High), normal = framesFor(ThreadPriority::Normal),
        low = framesFor(ThreadPriority::Low);
    EXPECT_LT(high, normal);
    EXPECT_LT(normal, low);
    EXPECT_LT(low, 100);
}

TEST_F(SceneManagerTest, UnloadAsyncRemovesTheSceneAndNotifies) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("City", LoadSceneMode::Additive);
    Frame();
    Handle<GameObject> cityRoot(GameObject::Find("CityRoot"));
    auto op = SceneManager::UnloadSceneAsync("City");
    ASSERT_NE(op, nullptr);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(cityRoot);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(events.back(), "-City");
    // City is no longer loaded, so there is nothing to unload and no operation is returned.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("City"), nullptr);
}

TEST_F(SceneManagerTest, ASecondUnloadOfTheSameSceneIsRefused) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("City", LoadSceneMode::Additive);
    Frame();
    auto first = SceneManager::UnloadSceneAsync("City");
    ASSERT_NE(first, nullptr);
    // No frame has run since the first request, so City is still listed here; the pending unload
    // is what causes the refusal.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("City"), nullptr);
    EXPECT_TRUE(Logged("Scene 'City' is already being unloaded"));
    Frame();
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(std::count(events.begin(), events.end(), "-City"), 1);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
}

TEST_F(SceneManagerTest, SetActiveSceneOnlyTakesLoadedScenes) {
    SceneManager::LoadScene("Menu");
    SceneManager::LoadScene("City", LoadSceneMode::Additive);
    Frame();
    auto op = SceneManager::LoadSceneAsync("Garage", LoadSceneMode::Additive);
    op->allowSceneActivation = false;
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneManager::GetSceneByName("City")));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "City");
    // Garage is listed but not activated, so its scene handle exists and is still refused. City
    // stays active, as the new object below shows.
    EXPECT_FALSE(SceneManager::SetActiveScene(op->scene));
    // New objects go to the active scene.
    GameObject* made = GameObject::Create("Made");
    EXPECT_EQ(made->scene().name(), "City");
}

TEST_F(SceneManagerTest, MissingSceneFileIsLoggedAndNothingChanges) {
    SceneManager::LoadScene("Menu");
    Frame();
    // Ghost is in the list but its file was never written, so the request passes the build list
    // check and fails only when the file is read.
    SceneManager::SetBuildList({{0, "Menu", "scenes/Menu.json"}, {1, "Ghost", "scenes/Ghost.json"}});
    // A single load would replace Menu, so the missing file must be noticed before Menu is
    // unloaded.
    SceneManager::LoadScene("Ghost");
    auto op = SceneManager::LoadSceneAsync("Ghost", LoadSceneMode::Additive);
    for (int i = 0; i < 6; ++i) Frame();
    // A failed load still completes its operation; a routine waiting on it would otherwise never
    // resume.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"Menu"}));
    EXPECT_TRUE(Logged("scenes/Ghost.json: no such file; scene 'Ghost' couldn't be loaded"));
    EXPECT_EQ(Errors(), 2);  // one line for each of the two loads
}

}  // namespace

namespace {

// Waits for a scene and then for a text resource in one routine, noting each stage. The words
// "missing" and "none" make a failed stage visible in the final comparison.
class Loader : public eng::Behaviour {
public:
    std::vector<std::string> steps;
    void Start() override { StartRoutine(Run()); }
    eng::Routine Run() {
        auto op = eng::SceneManager::LoadSceneAsync("City", eng::LoadSceneMode::Additive);
        steps.push_back("requested");
        co_await op;
        steps.push_back(op->scene.isLoaded() ? "loaded" : "missing");
        auto req = eng::Resources::LoadAsync<eng::TextAsset>("notes");
        co_await req;
        steps.push_back(req->Get<eng::TextAsset>() ? req->Get<eng::TextAsset>()->text : "none");
    }
};
ENG_COMPONENT(Loader, eng::Behaviour);

TEST_F(SceneManagerTest, RoutinesWaitForSceneAndResourceLoads) {
    Write("notes.txt", "ride");
    SceneManager::LoadScene("Menu");
    // Applies Menu first, so no single load is still pending when the Loader object is created.
    Frame();
    auto* l = GameObject::Create("Loader")->AddComponent<Loader>();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(l->steps, (std::vector<std::string>{"requested", "loaded", "ride"}));
}

}  // namespace
