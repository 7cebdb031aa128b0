// The test runner hands every test the folders it needs and the headless audio backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string Var(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

TEST(TestEnvironment, EveryVariableReachesTheTests) {
    const std::string source = Var("MOTOCITY_SOURCE"), build = Var("MOTOCITY_BUILD"), audio = Var("MOTOCITY_AUDIO");
    EXPECT_TRUE(fs::is_directory(fs::path(source) / "content")) << "MOTOCITY_SOURCE=" << source;
    EXPECT_TRUE(fs::exists(fs::path(build) / "CMakeCache.txt")) << "MOTOCITY_BUILD=" << build;
    EXPECT_TRUE(fs::exists(fs::path(build) / "app" / "probe")) << "the probe tests run this binary";
    EXPECT_EQ(audio, "null");
}
