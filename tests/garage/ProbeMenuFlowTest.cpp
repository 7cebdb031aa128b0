// The main menu as a player moves through it: the zones by buttons, back and Escape, notices that
// hold Escape, and the drive button with and without an interstitial.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProbeProcess.h"

using Json = nlohmann::json;

namespace {

using testsupport::Env;

// A save folder for one test. It has to be declared before the Menu object, so that it is
// destroyed after it and not while that object still exists.
struct TempDir {
    TempDir() {
        char tmpl[] = "/tmp/motocity-menu-flow-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

// Drives the menu through probe commands. The tests mostly call the click methods directly to
// check the zones, and use Press where the tap itself has to find the right button.
class Menu : public testsupport::ProbeProcess {
public:
    explicit Menu(const std::string& prefs)
        : testsupport::ProbeProcess({"--content", Env("MOTOCITY_SOURCE", ".") + "/content", "--prefs", prefs}) {}
    Json operator()(const Json& cmd) { return SendOk(cmd); }
    void SetInt(const std::string& key, int v) { (*this)({{"cmd", "prefs_set"}, {"key", key}, {"value", v}}); }
    int Int(const std::string& key) { return (*this)({{"cmd", "prefs_get"}, {"key", key}, {"type", "int"}})["value"]; }
    // Sets up a player who has already started the game once and answered the privacy question. It
    // must run before the menu scene loads.
    void Returning() {
        SetInt("firstCoins", 1);
        SetInt("legacyBikesRefunded", 1);
        SetInt("FirstGame", 1);
        SetInt("Privacy", 1);
    }
    // Time advances only as the probe is told to: a frame is about 1/30 s, so 25 frames are about
    // 0.83 s.
    void Frames(int n) { (*this)({{"cmd", "frames"}, {"n", n}}); }
    int Zone() { return (*this)({{"cmd", "get"}, {"object", "ManagerMenu"}, {"component", "ManagerMenu"}, {"field", "ZonaMenu"}})["value"]; }
    void Call(const char* method, const char* component = "ManagerMenu", const char* object = "ManagerMenu") {
        (*this)({{"cmd", "call"}, {"object", object}, {"component", component}, {"method", method}});
    }
    // The key stays down for one frame, so that the game sees the press, and is released before
    // the wait. On return the transition is over and the zone can be read.
    void Escape() {
        (*this)({{"cmd", "key"}, {"name", "Escape"}, {"down", true}});
        Frames(1);
        (*this)({{"cmd", "key"}, {"name", "Escape"}, {"down", false}});
        Frames(25);  // past the 0.7 s of the transition
    }
    bool Active(const std::string& path) {
        Json a = (*this)({{"cmd", "find"}, {"object", path}});
        return a.value("exists", false) && a.value("active", false);
    }
    std::string Press(int x, int y) {
        std::string hit = (*this)({{"cmd", "pointer"}, {"action", "press"}, {"x", x}, {"y", y}})["hovered"];
        (*this)({{"cmd", "pointer"}, {"action", "release"}, {"x", x}, {"y", y}});
        return hit;
    }
    std::string ActiveScene() { return (*this)({{"cmd", "scenes"}})["active"]; }
    // Lists every loaded scene, not just the active one: a ride keeps the riding scene and its
    // world loaded together.
    std::vector<std::string> Scenes() {
        std::vector<std::string> names;
        Json s = (*this)({{"cmd", "scenes"}});
        for (auto& sc : s["scenes"]) names.push_back(sc["name"]);
        return names;
    }
    int LogCount(const std::string& fragment) {
        int n = 0;
        Json log = (*this)({{"cmd", "log"}});
        for (auto& l : log["lines"]) n += l["text"].get<std::string>().find(fragment) != std::string::npos;
        return n;
    }
};

TEST(ProbeMenuFlow, EscapeAndBackMoveThroughTheZonesAsTheTablesSay) {
    TempDir dir;
    Menu m(dir.path);
    m.Returning();
    m({{"cmd", "load"}, {"scene", "Menu"}});
    m({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
    m.Frames(2);
    m.Escape();
    EXPECT_EQ(m.Zone(), 0) << "back in the main menu does nothing";
    // One row of the walk below: the method that opens a zone, the zone's number, the zone Escape
    // leads to from there, and the panel that must be visible only while the zone is open.
    struct Step {
        const char* open;
        int zone;
        int backTo;
        const char* panel;
    };
    m.Call("ClickGarage");
    m.Frames(25);
    EXPECT_EQ(m.Zone(), 1);
    EXPECT_TRUE(m.Active("MenuCanvas/PanelGaraje"));
    EXPECT_FALSE(m.Active("MenuCanvas/MenuPrincipal"));
    m.Call("ClickCustomize");
    // One frame is too short for the transition to end, so both following clicks arrive while it
    // runs. If either were accepted the zone would end as 3 or 1 instead of 2.
    m.Frames(1);
    m.Call("ClickLlantas");  // ignored: the transition runs
    m.Call("ClickBack");
    m.Frames(25);
    EXPECT_EQ(m.Zone(), 2);
    EXPECT_TRUE(m.Active("MenuCanvas/PanelCustomize"));
    // Each row starts from the customise zone 2. Zone 7 is the exception on the way back: Escape
    // leads from it to the garage, zone 1.
    const Step steps[] = {{"ClickLlantas", 3, 2, "MenuCanvas/PanelLlantas"},
                          {"ClickPintura", 4, 2, "MenuCanvas/PanelPintura"},
                          {"ClickLlantasPintura", 5, 2, "MenuCanvas/PanelPinturaLlantas"},
                          {"ClickDiseño", 6, 2, "MenuCanvas/PanelDiseño"},
                          {"ClickAleron", 8, 2, "MenuCanvas/PanelAleron"},
                          {"ClickColorNitro", 7, 1, "MenuCanvas/PanelNitroColor"}};
    for (auto& s : steps) {
        m.Call(s.open);
        m.Frames(25);
        EXPECT_EQ(m.Zone(), s.zone) << s.open;
        EXPECT_TRUE(m.Active(s.panel)) << s.open;
        m.Escape();
        EXPECT_EQ(m.Zone(), s.backTo) << s.open;
        EXPECT_FALSE(m.Active(s.panel)) << s.open;
        // After the nitro row the player stands in the garage, so the customise zone is opened
        // again. The Escape after the loop relies on this, as it expects to go from 2 to 1.
        if (s.backTo == 1) {
            EXPECT_TRUE(m.Active("MenuCanvas/PanelGaraje"));
            m.Call("ClickCustomize");
            m.Frames(25);
        }
    }
    m.Escape();
    EXPECT_EQ(m.Zone(), 1);
    // A notice holds Escape.
    m({{"cmd", "call"}, {"object", "MenuCanvas/noMoneyCompraCoche"}, {"component", "PanelSwitch"}, {"method", "Show"}});
    // With the notice open Escape leaves the zone at 1. After Hide the same key leads to 0, which
    // shows that it was the notice that held it.
    m.Escape();
    EXPECT_EQ(m.Zone(), 1);
    m({{"cmd", "call"}, {"object", "MenuCanvas/noMoneyCompraCoche"}, {"component", "PanelSwitch"}, {"method", "Hide"}});
    m.Escape();
    EXPECT_EQ(m.Zone(), 0);
    EXPECT_TRUE(m.Active("MenuCanvas/MenuPrincipal"));
    EXPECT_FALSE(m.Active("MenuCanvas/PanelGaraje"));
    // Settings and the ladder.
    m.Call("ClickSettings");
    m.Frames(25);
    EXPECT_EQ(m.Zone(), 9);
    EXPECT_TRUE(m.Active("MenuCanvas/PanelAjustes"));
    m.Escape();
    EXPECT_EQ(m.Zone(), 0);
    // The button leads straight to zone 11, past 10. Going back does not skip it: the first Escape
    // stops at 10 and the second reaches the main menu.
    m.Call("ClickChallenges");
    m.Frames(25);
    EXPECT_EQ(m.Zone(), 11);
    EXPECT_TRUE(m.Active("MenuCanvas/PanelChallengeLevels"));
    m.Escape();
    EXPECT_EQ(m.Zone(), 10);
    EXPECT_TRUE(m.Active("MenuCanvas/PanelTipos"));
    m.Escape();
    EXPECT_EQ(m.Zone(), 0);
}

TEST(ProbeMenuFlow, TheDriveButtonWithAnAdReadyShowsItAndLoadsTheCityOnlyAfterTheClose) {
    TempDir dir;
    Menu m(dir.path);
    m.Returning();
    // A leftover time-trial choice. It must survive while the ad is on screen and be cleared when
    // the free ride starts.
    m.SetInt("TimeTrialInt", 3);
    m({{"cmd", "load"}, {"scene", "Boot"}});  // the ad managers
    m.Frames(1);
    m({{"cmd", "load"}, {"scene", "Menu"}});
    m({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
    m.Frames(70);  // past the scene-load gate's 2 s
    // The ad has to be loaded before the button is pressed, and the frames after the call let the
    // loading finish; otherwise the ride would begin without showing one.
    m.Call("EnsureLoaded", "AdmobManagerInterstitial", "AdmobInterstitial");
    m.Frames(3);
    long since = m({{"cmd", "events"}})["next"];
    EXPECT_EQ(m.Press(640, 320), "DriveButton");
    EXPECT_TRUE(m({{"cmd", "get"}, {"object", "AdmobInterstitial"}, {"component", "AdmobManagerInterstitial"}, {"field", "isShowing"}})["value"].get<bool>());
    m({{"cmd", "seconds"}, {"t", 4.5}});  // the ad lasts 5 s
    // At 4.5 s of the 5 s ad nothing has moved on: the menu is still the active scene and the
    // time-trial key is untouched.
    EXPECT_EQ(m.ActiveScene(), "Menu");
    EXPECT_EQ(m.Int("TimeTrialInt"), 3);
    // Brings the total to 5.7 s, past the 5 s of the ad and the 0.4 s countdown, which together
    // end at 5.4 s.
    m({{"cmd", "seconds"}, {"t", 1.2}});  // closed, then the 0.4 s countdown
    m.Frames(3);
    auto scenes = m.Scenes();
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Riding"), scenes.end());
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "MyCity"), scenes.end());
    EXPECT_EQ(m.Int("TimeTrialInt"), 0) << "a free ride clears the selector keys";
    Json events = m({{"cmd", "events"}, {"since", since}})["events"];
    // More events may follow once the ride starts, so only the first is fixed: it must be the one
    // for the interstitial.
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "Intersticial_Garaje");
    EXPECT_EQ(m.LogCount("Interstitial ad full screen content closed."), 1);
}

TEST(ProbeMenuFlow, TheMenuWithoutTheBootSceneDrivesWithoutAnAdAndOneWarning) {
    TempDir dir;
    Menu m(dir.path);
    m.Returning();
    m({{"cmd", "load"}, {"scene", "Menu"}});
    m({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
    m.Frames(2);
    EXPECT_EQ(m.Press(640, 320), "DriveButton");
    // Far shorter than the 5 s an ad would take, so finding the riding scene loaded afterwards
    // shows that the ride did not wait for one.
    m({{"cmd", "seconds"}, {"t", 1.5}});
    m.Frames(3);
    auto scenes = m.Scenes();
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Riding"), scenes.end());
    // The ad managers come from the boot scene, which was not loaded here. Their absence is
    // reported by a single line and does not stop the ride.
    EXPECT_EQ(m.LogCount("no \"AdmobInterstitial\""), 1);
}

}  // namespace
