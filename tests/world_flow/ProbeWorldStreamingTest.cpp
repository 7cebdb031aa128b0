// The game's content through the probe: switching the world scene beside the riding scene, and the
// props sub-scenes streamed in and out as the bike rides (is put) from one zone to the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "ProbeProcess.h"

using Json = nlohmann::json;
using testsupport::Env;

namespace {

// Tells world scenes apart from the riding and props scenes. It serves only for membership; its
// order does not affect what the tests compare.
const std::vector<std::string> kWorlds{"MyCity", "Port-New-V2", "Industry", "OffRoad"};

// Drives a separate game process that has a throwaway preferences folder. The helpers combine
// several commands into the questions these tests ask: which worlds are loaded, what was logged
// since a given point, and where the bike is.
class Probe : public testsupport::ProbeProcess {
public:
    explicit Probe(const std::string& content)
        : testsupport::ProbeProcess({"--content", content, "--prefs", PrefsDir()}) {}
    // The base destructor runs only after this body, so the process must be waited for here or it
    // could write its preferences into a folder already deleted.
    ~Probe() {
        if (running()) Wait();  // closes its input: the probe saves and exits before its folder goes
        std::filesystem::remove_all(PrefsDir());
    }
    Json operator()(const Json& cmd) { return SendOk(cmd); }
    std::vector<std::string> Scenes() { return LoadedScenes(); }
    // Keeps the order in which the process reports its scenes, which lets a test tell load order
    // from the order of the unloading.
    std::vector<std::string> Worlds() {
        std::vector<std::string> out;
        for (auto& n : Scenes())
            if (std::find(kWorlds.begin(), kWorlds.end(), n) != kWorlds.end()) out.push_back(n);
        return out;
    }
    void Frames(int n) { (*this)({{"cmd", "frames"}, {"n", n}}); }
    /// Log lines from `since` on that start with one of the prefixes; `since` moves past them.
    std::vector<std::string> Lines(long& since, const std::vector<std::string>& prefixes, const char* level = nullptr) {
        Json a = (*this)({{"cmd", "log"}, {"since", since}});
        // The reply names the position after its last line. Storing it makes consecutive calls
        // return separate stretches of the log, even when every line is filtered out.
        since = a["next"];
        std::vector<std::string> out;
        for (auto& l : a["lines"]) {
            std::string t = l["text"];
            if (level && l["level"] != level) continue;
            for (auto& p : prefixes)
                if (t.rfind(p, 0) == 0) {
                    // Cuts off the varying duration: "[MemoryJanitor] cambio de zona: assets sin
                    // uso liberados en 12 ms" becomes "[MemoryJanitor] cambio de zona". A line
                    // without that text is kept whole, because substr with npos runs to the end.
                    out.push_back(t.substr(0, t.find(": assets sin uso")));
                    // One matching prefix is enough; going on would add the line again if a second
                    // prefix matched too.
                    break;
                }
        }
        return out;
    }
    double BikeY() { return (*this)({{"cmd", "find"}, {"object", "Player(Clone)"}})["position"][1]; }
    // Clears the speed before moving, so the bike does not carry its motion from the old place
    // into the new one.
    void PutBike(double x, double y, double z) {
        (*this)({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "velocity"}, {"value", {0, 0, 0}}});
        (*this)({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "position"}, {"value", {x, y, z}}});
    }
    Json Switches() { return (*this)({{"cmd", "world_switches"}})["switches"]; }
    /// Riding with the city, settled.
    void Ride() {
        (*this)({{"cmd", "load"}, {"scene", 2}, {"world", "MyCity"}});
        // Gives the scenes and the bike's physics time to settle, so that heights and scene lists
        // read afterwards are a steady baseline.
        Frames(30);
    }

private:
    // Static because the constructor needs it before the object exists. The path depends on the
    // process id alone, so two probes alive at once in one test process would share the folder.
    static std::string PrefsDir() { return "/tmp/motocity-stream-" + std::to_string(::getpid()); }
};

std::string Content() { return Env("MOTOCITY_SOURCE", ".") + "/content"; }

// Points of the map: inside the port's, the industry's and the city's streaming areas, and on the
// highway south of the city, which is in none.
constexpr double kPort[3] = {1750, 5, 470}, kIndustry[3] = {-1100, 1.5, -900}, kCity[3] = {170, 5, -100},
                 kHighway[3] = {539, 5, -1041};

// Follows one switch frame by frame. The port has to be loaded before the city is unloaded, so the
// bike has ground under it throughout, and completion is reported only after the asset release.
TEST(ProbeWorldSwitch, CityToPortInOrderWithOneCallbackWhileTheBikeStaysUp) {
    Probe p(Content());
    p.Ride();
    long since = 0;
    // With no prefixes nothing is returned; the call only moves the mark past the lines written
    // while the ride was being set up.
    p.Lines(since, {});
    double y0 = p.BikeY(), lowest = y0, highest = y0;
    p({{"cmd", "switch_world"}, {"scene", "Port-New-V2"}});
    int frames = 0;
    // Ends on the first callback. The limit of 90 frames keeps a switch that never completes from
    // hanging the test; the checks below then fail instead.
    while (p.Switches()[0]["callbacks"] == 0 && frames < 90) {
        p.Frames(1);
        ++frames;
        double y = p.BikeY();
        // Sampling after each single frame catches a short dip or hop that a comparison of start
        // and end heights would miss.
        lowest = std::min(lowest, y), highest = std::max(highest, y);
    }
    p.Frames(30);  // a late second callback would show now
    // The exact list checks order and count at once: an additional reloader or release line would
    // fail as well.
    EXPECT_EQ(p.Lines(since, {"SceneReloader", "[MemoryJanitor]"}),
              (std::vector<std::string>{"SceneReloader: loading scene Port-New-V2", "SceneReloader: scene loaded Port-New-V2",
                                        "SceneReloader: unloading unused world scene MyCity",
                                        "[MemoryJanitor] SceneReloader Port-New-V2",
                                        "SceneReloader: scene switch complete Port-New-V2"}));
    Json s = p.Switches()[0];
    EXPECT_EQ(s["callbacks"], 1);
    EXPECT_EQ(s["success"], true);
    EXPECT_EQ(p.Worlds(), std::vector<std::string>{"Port-New-V2"});
    // Beside them only the city's props, streamed in because the bike stands in the city.
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "Port-New-V2", "CityProps"}));
    EXPECT_LT(y0 - lowest, 0.1) << "the bike sank during the switch";
    EXPECT_LT(highest - y0, 0.1) << "the bike jumped during the switch";
    // The bike belongs to the riding scene, which is why unloading a world scene does not take it
    // along.
    EXPECT_EQ(p({{"cmd", "find"}, {"object", "Player(Clone)"}})["scene"], "Riding");
    p({{"cmd", "quit"}});
}

TEST(ProbeWorldSwitch, ThreeWorldScenesUnloadOneAfterTheOtherInListOrder) {
    Probe p(Content());
    p.Ride();
    // Adds two more worlds beside the city, so the switch has three old ones to remove and the
    // order of removal becomes visible.
    p({{"cmd", "load_additive"}, {"scene", "OffRoad"}});
    p({{"cmd", "load_additive"}, {"scene", "Industry"}});
    p.Frames(30);
    // Loaded in another order than the reloader's list: the list decides.
    ASSERT_EQ(p.Worlds(), (std::vector<std::string>{"MyCity", "OffRoad", "Industry"}));
    long since = 0;
    p.Lines(since, {});
    p({{"cmd", "switch_world"}, {"scene", "Port-New-V2"}});
    std::vector<std::string> gone;
    std::vector<std::string> before = p.Worlds();
    // Advances one frame per turn and compares neighbouring frames. Larger steps could hide two
    // unloads in one difference and make the order unreadable.
    for (int i = 0; i < 120 && p.Switches()[0]["callbacks"] == 0; ++i) {
        p.Frames(1);
        std::vector<std::string> now = p.Worlds();
        int dropped = 0;
        // Looks only for names that disappeared, so the port turning up in the list during the
        // loop does not disturb the record.
        for (auto& w : before)
            if (std::find(now.begin(), now.end(), w) == now.end()) gone.push_back(w), ++dropped;
        EXPECT_LE(dropped, 1) << "two world scenes went in one frame";
        before = now;
    }
    // Differs from the load order MyCity, OffRoad, Industry in its last two entries, which is what
    // shows that the list was followed.
    EXPECT_EQ(gone, (std::vector<std::string>{"MyCity", "Industry", "OffRoad"}));
    EXPECT_EQ(p.Lines(since, {"SceneReloader: unloading"}),
              (std::vector<std::string>{"SceneReloader: unloading unused world scene MyCity",
                                        "SceneReloader: unloading unused world scene Industry",
                                        "SceneReloader: unloading unused world scene OffRoad"}));
    EXPECT_EQ(p.Switches()[0]["success"], true);
    EXPECT_EQ(p.Worlds(), std::vector<std::string>{"Port-New-V2"});
    p({{"cmd", "quit"}});
}

// Covers an unknown name and an index outside the build list. Each request must still get exactly
// one callback, so a caller waiting for the result is not left hanging.
TEST(ProbeWorldSwitch, BadRequestsLogOneLineCallBackWithFailureAndKeepTheCity) {
    Probe p(Content());
    p.Ride();
    long since = 0;
    p.Lines(since, {});
    p({{"cmd", "switch_world"}, {"scene", "Nope"}});
    p({{"cmd", "switch_world"}, {"index", 99}});
    p.Frames(30);
    Json s = p.Switches();
    ASSERT_EQ(s.size(), 2u);
    for (auto& one : s) {
        EXPECT_EQ(one["callbacks"], 1) << one.dump();
        EXPECT_EQ(one["success"], false) << one.dump();
    }
    // Reads the raw reply because Lines can filter by one level only, and here errors and warnings
    // both count, in the order they were logged.
    Json lines = p({{"cmd", "log"}, {"since", since}})["lines"];
    std::vector<std::string> errors;
    for (auto& l : lines)
        if (l["level"] == "error" || l["level"] == "warning") errors.push_back(l["text"]);
    EXPECT_EQ(errors, (std::vector<std::string>{"SceneReloader: failed to load scene Nope",
                                                "Scene with build index 99 is not valid!"}));
    // The old world is still there after both failures: it is not given up before its replacement
    // has loaded.
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"}));
    p({{"cmd", "quit"}});
}

// Moves the bike between areas and compares the whole scene list each time, so a props scene left
// behind or loaded twice would show, as would a lost riding or world scene.
TEST(ProbeStreaming, ZonesStreamTheirPropsInAndOutAndNeverTheRidingOrWorldScene) {
    Probe p(Content());
    p.Ride();
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"})) << "the city holds its own props";
    // The controller lives outside the ordinary scenes, so replacing a world scene cannot destroy
    // it.
    EXPECT_EQ(p({{"cmd", "find"}, {"object", "SceneController"}})["scene"], "DontDestroyOnLoad");
    long since = 0;
    p.Lines(since, {});
    // Places the bike and then allows 45 frames for the zone change, the loads and unloads it
    // causes and the release that may follow.
    auto put = [&](const double* at) {
        p.PutBike(at[0], at[1], at[2]);
        p.Frames(45);
    };
    put(kPort);
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity", "PortProps"}));
    put(kIndustry);
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity", "IndustryProps"}));
    // This stretch of log covers both moves, yet holds one release: entering the port only added
    // props, while moving on to the industry dropped the port's.
    EXPECT_EQ(p.Lines(since, {"[MemoryJanitor]"}), std::vector<std::string>{"[MemoryJanitor] cambio de zona"});
    // Out of every area and into the same one again: nothing loads, nothing goes, no release.
    put(kHighway);
    put(kIndustry);
    // The props stay loaded while the bike is outside every area; only entering a different area
    // replaces them.
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity", "IndustryProps"}));
    EXPECT_TRUE(p.Lines(since, {"[MemoryJanitor]"}).empty());
    // Home: the city's own area drops the industry's props.
    put(kCity);
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"}));
    // Dropping the industry's props brings one release, even though no scene is loaded in their
    // place.
    EXPECT_EQ(p.Lines(since, {"[MemoryJanitor]"}), std::vector<std::string>{"[MemoryJanitor] cambio de zona"});
    EXPECT_TRUE(p.Lines(since, {""}, "error").empty());
    p({{"cmd", "quit"}});
}

// After a switch the port's world scene holds the port's props itself: the streamed copy goes.
TEST(ProbeStreaming, ASwitchIntoTheZoneWhereTheBikeStandsDropsItsStreamedProps) {
    Probe p(Content());
    p.Ride();
    // Standing in the port while the city is still the world scene makes the port's props stream
    // in separately, which is the starting point needed here.
    p.PutBike(kPort[0], kPort[1], kPort[2]);
    p.Frames(45);
    ASSERT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity", "PortProps"}));
    p({{"cmd", "switch_world"}, {"scene", "Port-New-V2"}});
    p.Frames(60);
    EXPECT_EQ(p.Switches()[0]["success"], true);
    // Both parts of the change are visible: MyCity went because of the switch, and PortProps went
    // although the bike never left the area.
    EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "Port-New-V2"}));
    p({{"cmd", "quit"}});
}

// Runs on a full copy of the content with one file removed, so the real content folder is not
// touched.
TEST(ProbeStreaming, WithoutTheSettingsAssetOneLineAndNothingIsUnloaded) {
    namespace fs = std::filesystem;
    fs::path copy = fs::temp_directory_path() / ("motocity-nosettings-" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(Content(), copy, fs::copy_options::recursive);
    fs::remove(copy / "settings/SceneControllerSettings.json");
    {
        // The inner block ends the process before its content folder is deleted.
        Probe p(copy.string());
        p.Ride();
        p.PutBike(kPort[0], kPort[1], kPort[2]);
        p.Frames(45);
        // Port and then city would normally load props and drop them again; without the settings
        // neither step may change the scene list.
        p.PutBike(kCity[0], kCity[1], kCity[2]);
        p.Frames(45);
        EXPECT_EQ(p.Scenes(), (std::vector<std::string>{"Riding", "MyCity"}));
        // Starting at 0 covers the whole run. Two zone changes were made, so a single entry shows
        // that the error is not repeated for each of them.
        long since = 0;
        EXPECT_EQ(p.Lines(since, {""}, "error"),
                  std::vector<std::string>{"ProjectSceneList: no settings asset \"settings/SceneControllerSettings\"; "
                                           "sub-scenes are not streamed and nothing is unloaded on a zone change"});
        p({{"cmd", "quit"}});
    }
    fs::remove_all(copy);
}

}  // namespace
