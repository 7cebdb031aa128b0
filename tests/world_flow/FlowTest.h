/*
 * Gives each test that derives from it a content folder of its own in the temp directory and
 * points the engine's resources at it. SetUp writes a build list and small scene files, then
 * starts copying log entries into a list with their unscaled time. Tests may overwrite a scene
 * file before opening it, drive loads and frames, and then search the recorded lines. TearDown
 * detaches the log sink, shuts the engine fixture down and deletes the folder.
 */
#pragma once
// A private content root with a four-scene build list (boot, menu, riding base, city), each scene
// a single named object unless a test writes its own, and the log lines with their times.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

// The time is the unscaled clock, so lines logged while the time scale is 0 still get advancing
// stamps.
struct FlowLine {
    double at;
    eng::LogLevel level;
    std::string text;
};

class FlowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized tests have a slash in their name, which would make a nested folder;
        // "RestoredOnlyWhenStillStopped/Half" becomes "RestoredOnlyWhenStillStopped_Half".
        for (char& c : name)
            if (c == '/') c = '_';
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        base = std::filesystem::temp_directory_path() / ("motocity_flow_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(base);
        root = base / "content";
        std::filesystem::create_directories(root);
        eng::Resources::SetRoot(root.string());
        // The position in this list is the build index the tests pass around: 0 Boot, 1 Menu, 2
        // Riding, 3 MyCity.
        Write("build_list.json", R"({"scenes": [
            {"name": "Boot", "file": "scenes/Boot.json"}, {"name": "Menu", "file": "scenes/Menu.json"},
            {"name": "Riding", "file": "scenes/Riding.json"}, {"name": "MyCity", "file": "scenes/MyCity.json"}]})");
        for (auto [scene, object] : {std::pair{"Boot", "BootRoot"}, {"Menu", "MenuFrame"}, {"Riding", "RidingBase"},
                                     {"MyCity", "City"}})
            Write(fmt::format("scenes/{}.json", scene),
                  fmt::format(R"({{"scene": "{}", "objects": [{{"name": "{}"}}]}})", scene, object));
        // The sink captures this fixture, so it must be removed before the fixture is destroyed.
        sink_ = eng::Log::AddSink([this](const eng::LogEntry& e) {
            lines.push_back({eng::Time::unscaledTime(), e.level, e.text});
        });
    }
    void TearDown() override {
        eng::Log::RemoveSink(sink_);
        EngineTest::TearDown();
        std::filesystem::remove_all(base);
    }
    // Replaces a file that already exists. The temporary stream closes at the end of its
    // statement, so the text is on disk when this returns.
    void Write(const std::string& rel, const std::string& text) {
        auto p = root / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    /// Loads a build-list scene as the only scene, at once.
    static void Open(int index) {
        eng::SceneManager::LoadScene(index);
        eng::SceneManager::FlushPendingLoads();
    }
    // Skips scenes that are listed but have not finished loading; the names keep the engine's
    // order, which tests compare exactly.
    static std::vector<std::string> LoadedNames() {
        std::vector<std::string> names;
        for (auto s : eng::Scenes::Loaded())
            if (s.isLoaded()) names.push_back(s.name());
        return names;
    }
    // Counts lines that contain the fragment, not occurrences: a line that holds it twice adds
    // one.
    int CountOf(const std::string& fragment) const {
        int n = 0;
        for (auto& l : lines) n += l.text.find(fragment) != std::string::npos;
        return n;
    }
    // First match or null. The pointer goes into the vector, so a line logged afterwards may
    // invalidate it.
    const FlowLine* LineWith(const std::string& fragment) const {
        for (auto& l : lines)
            if (l.text.find(fragment) != std::string::npos) return &l;
        return nullptr;
    }
    std::string Dump() const {
        std::string s;
        for (auto& l : lines) s += fmt::format("{:.3f} {}\n", l.at, l.text);
        return s;
    }
    std::filesystem::path base, root;
    std::vector<FlowLine> lines;

private:
    int sink_ = 0;
};
