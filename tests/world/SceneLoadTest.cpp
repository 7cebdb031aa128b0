// Every scene of the build list goes through the engine's object loader. Until the physics,
// render and traffic components land their types are unknown and skipped; any other error, and
// any field the landed types do not have, means the generator's names and the engine's differ.
#include <regex>

#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/core/Hierarchy.h"

using namespace worldtest;

namespace {

class SceneLoad : public EngineTest {};

TEST_F(SceneLoad, EveryBuildListSceneLoadsWithNoErrorButNotYetWrittenComponents) {
    // The component types the generator writes (tools/contentgen/Emit.cpp).
    const std::set<std::string> pending{"BoxCollider",  "TerrainCollider", "MeshFilter",
                                        "MeshRenderer", "TrafficWaypoint", "AdditiveSceneTrigger"};
    const std::regex unknown("unknown component type \"([^\"]+)\"");
    auto build = ReadJson(ContentDir() + "/build_list.json")["scenes"];
    for (auto& s : build) {
        std::string file = s["file"];
        eng::Log::ClearHistory();
        eng::HierarchyBuilder b(file);
        auto scene = ReadJson(ContentDir() + "/" + file);
        size_t roots = 0;
        for (auto& o : scene["objects"]) roots += b.Add(o, nullptr, this->scene) != nullptr;
        b.Finish();
        EXPECT_EQ(roots, scene["objects"].size()) << file;
        for (auto& e : eng::Log::History()) {
            if (e.level < eng::LogLevel::Warning) continue;
            std::smatch m;
            bool allowed = std::regex_search(e.text, m, unknown) && pending.count(m[1]);
            EXPECT_TRUE(allowed) << file << ": " << e.text;
        }
    }
}

}  // namespace
