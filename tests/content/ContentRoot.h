/*
 * Points eng::Resources at a folder of its own before each test and deletes it afterwards; tests
 * fill it through Write before they load.
 */
#pragma once
// A fresh content root in a temporary folder for each test.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "EngineFixture.h"
#include "engine/content/Resources.h"

class ContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Process id and test name keep test runs side by side apart; a leftover folder of the
        // same name is removed first.
        base = std::filesystem::temp_directory_path() /
               ("motocity_content_" + std::to_string(::getpid()) + "_" + SafeName());
        std::filesystem::remove_all(base);
        root = base / "content";
        std::filesystem::create_directories(root);
        eng::Resources::SetRoot(root.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(base);
    }
    void Write(const std::string& rel, const std::string& text) {
        auto p = root / rel;
        // Creates the folders in `rel`. The stream closes within the next statement, so the file
        // can be read at once.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static bool Logged(const std::string& fragment) { return eng::Log::Count(eng::LogLevel::Info, fragment) > 0; }
    std::filesystem::path base, root;

private:
    static std::string SafeName() {
        std::string n = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized tests have a slash in their name, which would make a subfolder: "Name/0"
        // becomes "Name_0".
        for (char& ch : n)
            if (ch == '/') ch = '_';
        return n;
    }
};
