/*
 * Writes a small data/layers.json under a temporary content root, points Resources::SetRoot at it
 * and asks Layers for the numbers. Setting the root is what reads the list, so Write has to come
 * first. Faulty lists are judged by the running error count.
 */
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Layers.h"

namespace fs = std::filesystem;

namespace {
class LayerNames : public EngineTest {
protected:
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("motocity-layers-" + std::to_string(::getpid()));
    void Write(const std::string& text) {
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "layers.json") << text;
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
};
}  // namespace

TEST_F(LayerNames, TheContentRootNamesTheLayers) {
    Write(R"({"layers": [{"index": 21, "name": "BikeCollXRoad"}, {"index": 8, "name": "Coche"}]})");
    eng::Resources::SetRoot(dir.string());
    EXPECT_EQ(eng::Layers::NameToLayer("BikeCollXRoad"), 21);
    EXPECT_EQ(eng::Layers::NameToLayer("Coche"), 8);
    EXPECT_EQ(eng::Layers::NameToLayer("Ignore Raycast"), 2) << "built-in names stay";
}

TEST_F(LayerNames, ABrokenListLogsAndLeavesTheNames) {
    Write(R"({"layers": [{"index": "x", "name": 3}, {"index": 30, "name": "Late"}]})");
    eng::Resources::SetRoot(dir.string());
    EXPECT_EQ(eng::Layers::NameToLayer("Late"), 30) << "good entries still count";
    // Index and name are both wrong in the first entry, yet the entry counts as one error.
    EXPECT_EQ(Errors(), 1);
    Write("not json");
    eng::Resources::SetRoot(dir.string());
    EXPECT_EQ(Errors(), 2);
}
