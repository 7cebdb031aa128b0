// The boot scene of the game's content driven through the probe, with a fresh preferences folder
// shared by a first and a second run.
#include <gtest/gtest.h>

#include "ProbeProcess.h"
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Json = nlohmann::json;

namespace {

using testsupport::Env;

// Turns commands into JSON requests to a separate game process. The caller supplies the
// preferences folder, so that two processes started one after the other can share saved values.
class Probe : public testsupport::ProbeProcess {
public:
    explicit Probe(const std::string& prefsDir)
        : testsupport::ProbeProcess({"--content", Env("MOTOCITY_SOURCE", ".") + "/content", "--prefs", prefsDir}) {}
    Json operator()(const Json& cmd) { return SendOk(cmd); }
    std::vector<std::string> Scenes() { return LoadedScenes(); }
    void Seconds(double t) { (*this)({{"cmd", "seconds"}, {"t", t}}); }
    // True only when the object both exists and is active; a field absent from the reply counts as
    // false, so a destroyed object simply reads as not shown.
    bool Shown(const char* path) {
        Json a = (*this)({{"cmd", "find"}, {"object", path}});
        return a.value("exists", false) && a.value("active", false);
    }
    Json Pref(const char* key) { return (*this)({{"cmd", "prefs_get"}, {"key", key}}); }
};

TEST(ProbeBoot, FirstRunThroughTheNoticeIntoTheCityThenTheMenuNextTime) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/motocity-boot-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    // Declared outside both process blocks, so the folder outlives the two runs and is still
    // removed if an assertion ends the test early.
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{tmpl};
    {
        Probe p(tmpl);
        p({{"cmd", "load"}, {"scene", 0}});
        // 0.95 s and then 1.05 s in total: the two checks bracket the moment the notice appears.
        p.Seconds(0.95);
        EXPECT_FALSE(p.Shown("Canvas/PrivacyPolicy"));
        p.Seconds(0.1);
        EXPECT_TRUE(p.Shown("Canvas/PrivacyPolicy")) << "the notice appears at 1 s";
        p.Seconds(60);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Boot"})) << "nothing loads before accept";
        EXPECT_FALSE(p.Shown("Canvas/LoadingParent"));

        p({{"cmd", "call"}, {"component", "Button"}, {"object", "Canvas/PrivacyPolicy/AceptButton"}, {"method", "Press"}});
        EXPECT_EQ(p.Pref("Privacy")["int"], 1);
        // 1 s of fade, then 4 s of bar: the first-run grant comes right before the load.
        p.Seconds(4.9);
        // At 4.9 s after accepting, the 5 s of fade and bar are not over, so nothing has been
        // granted yet.
        EXPECT_EQ(p.Pref("FirstGame")["int"], 0);
        EXPECT_TRUE(p.Shown("Canvas/LoadingParent"));
        // Now 5.1 s after accepting, just past the end of the bar.
        p.Seconds(0.2);
        EXPECT_EQ(p.Pref("FirstGame")["int"], 1);
        EXPECT_EQ(p.Pref("coins")["int"], 5000);
        EXPECT_EQ(p.Pref("classCar")["string"], "D");
        p.Seconds(3);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"}));
        EXPECT_EQ(p({{"cmd", "scenes"}})["active"], "Riding");
        EXPECT_FALSE(p.Shown("Canvas")) << "the loading cover is gone";
        EXPECT_FALSE(p.Shown("LoadingCover"));
        p({{"cmd", "quit"}});
    }
    {
        // Same folder as the first run, so the accepted notice and the first-game mark are read
        // back from disk. This run must skip the notice and end in the menu.
        Probe p(tmpl);
        p({{"cmd", "load"}, {"scene", 0}});
        p.Seconds(1.1);
        EXPECT_FALSE(p.Shown("Canvas/PrivacyPolicy"));
        EXPECT_TRUE(p.Shown("Canvas/LoadingParent"));
        // 3.9 s since the load, with the bar still running; the next step reaches 5.4 s, by which
        // time the menu has replaced the boot scene.
        p.Seconds(2.8);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Boot"}));
        p.Seconds(1.5);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Menu"}));
        EXPECT_TRUE(p.Shown("MenuCanvas/MenuPrincipal/DriveButton"));
        p({{"cmd", "quit"}});
    }
}

}  // namespace
