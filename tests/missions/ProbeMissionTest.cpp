// The missions' glue ridden through the headless probe on the committed content.
#include <filesystem>

#include "tests/support/ProbeProcess.h"

using testsupport::ProbeProcess;
using Json = nlohmann::json;

namespace {

class ProbeMission : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::filesystem::temp_directory_path() / ("mission_probe_" + std::to_string(::getpid()));
        std::filesystem::remove_all(prefs);
        std::filesystem::create_directories(prefs);
        p = std::make_unique<ProbeProcess>(std::vector<std::string>{"--content", testsupport::Env("MOTOCITY_SOURCE", ".") + "/content",
                                                                    "--prefs", prefs.string()});
        ASSERT_TRUE(p->running());
        Pref("Privacy", 1);
    }
    void TearDown() override {
        p.reset();
        std::filesystem::remove_all(prefs);
    }
    void Pref(const char* key, Json value) { p->SendOk({{"cmd", "prefs_set"}, {"key", key}, {"value", value}}); }
    void Ride() { p->SendOk({{"cmd", "load"}, {"scene", "Riding"}, {"world", "MyCity"}}); }
    Json Find(const std::string& path) { return p->SendOk({{"cmd", "find"}, {"object", path}}); }
    Json Get(const char* object, const char* component, const char* field) {
        return p->SendOk({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
    }
    void Seconds(double t) { p->SendOk({{"cmd", "seconds"}, {"t", t}}); }
    static double Dist(const Json& a, std::array<double, 3> b) {
        return std::hypot(a[0].get<double>() - b[0], a[1].get<double>() - b[1], a[2].get<double>() - b[2]);
    }
    std::filesystem::path prefs;
    std::unique_ptr<ProbeProcess> p;
};

}  // namespace

TEST_F(ProbeMission, ATimeTrialAndASpeedTrapStartAtTheirTemplatePosesWithTheMissionHud) {
    Pref("TimeTrialInt", 2);
    Pref("RadarInt", 3);
    Ride();
    Seconds(1);
    Json race = Find("Race2(Clone)"), radar = Find("RadarChallenge3(Clone)");
    ASSERT_TRUE(race["exists"]);
    ASSERT_TRUE(radar["exists"]);
    EXPECT_LT(Dist(race["position"], {100, 3.5, -100}), 1e-3);
    EXPECT_LT(Dist(radar["position"], {170, 3.5, -160}), 1e-3);
    EXPECT_TRUE(Find("THE MANAGER/ButtonPauseRace")["active"]);
    EXPECT_FALSE(Find("THE MANAGER/ButtonPause")["active"]);
}

TEST_F(ProbeMission, AFreeRideHidesTheMissionHudAndAFallIntoTheHarbourBringsTheBikeBack) {
    Ride();
    Seconds(1);
    EXPECT_FALSE(Find("THE MANAGER/PanelFinish")["active"]);
    EXPECT_TRUE(Find("THE MANAGER/ButtonPause")["active"]);
    p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "position"}, {"value", {1500, -3, 700}}});
    p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "velocity"}, {"value", {0, 0, 0}}});
    p->SendOk({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(Get("THE MANAGER/FadeOff", "FadeOff", "startFade"), 1);
    Seconds(0.9);
    EXPECT_GT(Dist(Find("Player(Clone)")["position"], {1500, 5, 618}), 50) << "not before the second is up";
    Seconds(0.15);
    EXPECT_LT(Dist(Find("Player(Clone)")["position"], {1500, 5, 618}), 1.0);
    Seconds(3);
    EXPECT_EQ(Get("THE MANAGER/FadeOff", "FadeOff", "startFade"), 0);
}

TEST_F(ProbeMission, UnlockingGoalBike1RestartsTheRideOnBike15) {
    Pref("distance", 9.98);
    Ride();
    p->SendOk({{"cmd", "set"}, {"object", "GhostPlayer"}, {"component", "GhostPlayer"}, {"field", "distance"}, {"value", 10.5}});
    Seconds(1.2);
    EXPECT_EQ(Get("GhostPlayer", "GhostPlayer", "motoDesbloqueada"), 1);
    EXPECT_TRUE(Find("THE MANAGER/PanelRecompensaMoto")["active"]);
    p->SendOk({{"cmd", "call"}, {"object", "THE MANAGER/PanelRecompensaMoto/DesbloquearMoto"}, {"component", "Button"}, {"method", "Press"}});
    Seconds(1.5);
    Json prefsCar = p->SendOk({{"cmd", "prefs_get"}, {"key", "CarSelected"}});
    EXPECT_EQ(prefsCar["int"], 15);
    EXPECT_EQ(p->SendOk({{"cmd", "prefs_get"}, {"key", "classCar"}})["string"], "HR");
    auto scenes = p->LoadedScenes();
    EXPECT_EQ(scenes, (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_EQ(Get("CreateCars", "CreateCars", "CarSelected"), 15) << "the new ride spawned the unlocked bike";
}
