// Every scene of the build list loads through the engine's scene manager, as the game loads it: the
// riding base scene on its own with each world scene beside it, and every other scene on its own.
// Any error or warning line means the generator's names and the engine's differ.
#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/content/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kits/traffic/TrafficWaypoint.h"

using namespace worldtest;

namespace {

class SceneLoad : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Resources::SetRoot(ContentDir());
    }
    static std::string FileOf(const std::string& name) {
        auto build = ReadJson(ContentDir() + "/build_list.json");
        for (auto& s : build["scenes"])
            if (s["name"] == name) return s["file"];
        return {};
    }
    static size_t KeptRoots() { return eng::Scenes::DontDestroyOnLoad().GetRootGameObjects().size(); }
    /// The scene is loaded with as many roots as its file lists, counting those it keeps across
    /// loads and leaving out what its spawners create (the player's bike, the vehicles' shared
    /// effects holder).
    static void ExpectLoaded(const std::string& name, size_t keptBefore = KeptRoots()) {
        eng::Scene s = eng::SceneManager::GetSceneByName(name);
        ASSERT_TRUE(s.isLoaded()) << name;
        size_t roots = 0;
        for (auto* r : s.GetRootGameObjects())
            roots += r->name().find("(Clone)") == std::string::npos && r->name() != "Effects Holder";
        EXPECT_EQ(roots + KeptRoots() - keptBefore, ReadJson(ContentDir() + "/" + FileOf(name))["objects"].size())
            << name;
    }
    static void ExpectQuietLog(const std::string& what) {
        for (auto& e : eng::Log::History())
            EXPECT_LT(e.level, eng::LogLevel::Warning) << what << ": " << e.text;
    }
};

TEST_F(SceneLoad, RidingWithEachWorldSceneBesideItLoadsWithoutAWarning) {
    auto streamed = ReadJson(ContentDir() + "/settings/SceneControllerSettings.json")["fields"]["scenes"];
    for (auto& world : WorldScenes()) {
        SCOPED_TRACE(world);
        // Each as in a fresh process: the streaming controller the riding scene keeps goes too.
        eng::StaticReset::ResetAll();
        eng::Resources::SetRoot(ContentDir());
        eng::Log::ClearHistory();
        size_t kept = KeptRoots();
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(world, eng::LoadSceneMode::Additive);
        eng::SceneManager::FlushPendingLoads();
        Frame();
        // Beyond the two, only the props sub-scene of the zone where the bike stands.
        ASSERT_GE(eng::SceneManager::sceneCount(), 2);
        EXPECT_LE(eng::SceneManager::sceneCount(), 3);
        for (int i = 2; i < eng::SceneManager::sceneCount(); ++i)
            EXPECT_NE(std::find(streamed.begin(), streamed.end(), eng::SceneManager::GetSceneAt(i).name()), streamed.end())
                << eng::SceneManager::GetSceneAt(i).name();
        ExpectLoaded("Riding", kept);
        ExpectLoaded(world);
        ExpectQuietLog("Riding + " + world);
    }
}

TEST_F(SceneLoad, EveryOtherBuildListSceneLoadsOnItsOwnWithoutAWarning) {
    auto worlds = WorldScenes();
    auto build = ReadJson(ContentDir() + "/build_list.json");
    for (auto& s : build["scenes"]) {
        std::string name = s["name"];
        if (name == "Riding" || std::find(worlds.begin(), worlds.end(), name) != worlds.end()) continue;
        SCOPED_TRACE(name);
        eng::Log::ClearHistory();
        size_t kept = KeptRoots();
        eng::SceneManager::LoadScene(name);
        eng::SceneManager::FlushPendingLoads();
        Frame();
        EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
        ExpectLoaded(name, kept);
        ExpectQuietLog(name);
    }
}

// The route finder reads the network through the traffic kit: node i must be the file's waypoint i
// with the same links, so the kit's index and the generator's agree.
TEST_F(SceneLoad, TrafficNetworkReadsBackAsTheFileWroteIt) {
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::FlushPendingLoads();
    auto net = traffic::TrafficWaypointsData::FromScene();
    contentgen::read::SceneShapes shapes;
    contentgen::read::Collect(Scene("Riding"), shapes);
    const auto& file = shapes.waypoints;
    ASSERT_GT(file.size(), 100u);
    ASSERT_EQ(net.count(), int(file.size()));
    std::map<int, int> nodeOfId;
    for (size_t i = 0; i < file.size(); ++i) nodeOfId[file[i].id] = int(i);
    auto nodes = [&](const std::vector<int>& ids) {
        std::vector<int> out;
        for (int id : ids) out.push_back(nodeOfId.at(id));
        return out;
    };
    for (int i = 0; i < net.count(); ++i) {
        SCOPED_TRACE(file[i].name);
        EXPECT_EQ(net.waypoint(i)->gameObject()->name(), file[i].name);
        EXPECT_NEAR(net.position(i).x, file[i].position[0], 1e-3);
        EXPECT_NEAR(net.position(i).z, file[i].position[2], 1e-3);
        EXPECT_EQ(net.neighbours(i), nodes(file[i].neighbours));
        EXPECT_EQ(net.previous(i), nodes(file[i].previous));
        EXPECT_EQ(net.otherLane(i), nodes(file[i].otherLane));
        EXPECT_FLOAT_EQ(net.speedLimit(i), float(file[i].speedLimit));
    }
    EXPECT_EQ(Warnings(), 0);
}

}  // namespace
