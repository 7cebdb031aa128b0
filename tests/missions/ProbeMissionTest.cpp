// The missions' glue ridden through the headless probe on the committed content.
#include <filesystem>

#include "tests/support/ProbeProcess.h"

using testsupport::ProbeProcess;
using Json = nlohmann::json;

namespace {

// Each test gets its own probe process and its own preference directory. Everything is done by
// JSON commands: preferences are written first, Ride() loads the scenes, Seconds() advances the
// game, and the state is read back by object path.
class ProbeMission : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs that share the temporary directory apart, and the removal
        // below clears what an earlier process with the same id may have left.
        prefs = std::filesystem::temp_directory_path() / ("mission_probe_" + std::to_string(::getpid()));
        std::filesystem::remove_all(prefs);
        std::filesystem::create_directories(prefs);
        p = std::make_unique<ProbeProcess>(std::vector<std::string>{"--content", testsupport::Env("MOTOCITY_SOURCE", ".") + "/content",
                                                                    "--prefs", prefs.string()});
        // A fatal failure here ends SetUp, and the test body is then skipped, so no command goes
        // to a probe that did not start.
        ASSERT_TRUE(p->running());
        Pref("Privacy", 1);
    }
    void TearDown() override {
        // The probe is released before its preference directory is deleted, so that the files are
        // not removed under it.
        p.reset();
        std::filesystem::remove_all(prefs);
    }
    void Pref(const char* key, Json value) { p->SendOk({{"cmd", "prefs_set"}, {"key", key}, {"value", value}}); }
    // Missions are chosen from the preference keys when the ride starts, so a test has to call
    // Pref() for them before this.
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
    Json race = Find("Carrera(Clone)"), radar = Find("RadarChallenge3(Clone)");
    ASSERT_TRUE(race["exists"]);
    ASSERT_TRUE(radar["exists"]);
    // Each gate stands on its own mission's first path point.
    EXPECT_LT(Dist(Find("Carrera(Clone)/Checkpoint")["position"], {260, 3.5, 90}), 1e-3);
    EXPECT_LT(Dist(Find("RadarChallenge3(Clone)/Checkpoint")["position"], {170, 3.5, -30}), 1e-3);
    EXPECT_TRUE(Find("THE MANAGER/ButtonPauseRace")["active"]);
    EXPECT_FALSE(Find("THE MANAGER/ButtonPause")["active"]);
}

TEST_F(ProbeMission, AFreeRideHidesTheMissionHudAndAFallIntoTheHarbourBringsTheBikeBack) {
    Ride();
    Seconds(1);
    EXPECT_FALSE(Find("THE MANAGER/RaceUI/PanelFinish")["active"]);
    EXPECT_TRUE(Find("THE MANAGER/ButtonPause")["active"]);
    // The bike is put below the surface with its speed cleared, so the return that follows comes
    // from the place alone and not from leftover motion.
    p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "position"}, {"value", {1500, -3, 700}}});
    p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "velocity"}, {"value", {0, 0, 0}}});
    p->SendOk({{"cmd", "frames"}, {"n", 2}});
    EXPECT_EQ(Get("THE MANAGER/FadeOff", "FadeOff", "startFade"), 1);
    Seconds(0.9);
    // The fall is at z = 700 and the return place at z = 618, 82 apart. A distance above 50
    // therefore shows that the bike has not been moved yet, while the check 0.15 s later wants it
    // within 1.
    EXPECT_GT(Dist(Find("Player(Clone)")["position"], {1500, 5, 618}), 50) << "not before the second is up";
    Seconds(0.15);
    EXPECT_LT(Dist(Find("Player(Clone)")["position"], {1500, 5, 618}), 1.0);
    // More than four seconds have passed since the fall by the end of this wait, enough for the
    // fade to run out and clear its flag.
    Seconds(3);
    EXPECT_EQ(Get("THE MANAGER/FadeOff", "FadeOff", "startFade"), 0);
}

TEST_F(ProbeMission, UnlockingGoalBike1RestartsTheRideOnBike15) {
    // The ride begins with a saved distance of 9.98, and the supervisor's own field is then raised
    // to 10.5, so the goal is reached without riding there.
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
    // The exact list shows that the restart left no second copy of either scene loaded.
    EXPECT_EQ(scenes, (std::vector<std::string>{"Riding", "MyCity"}));
    EXPECT_EQ(Get("CreateCars", "CreateCars", "CarSelected"), 15) << "the new ride spawned the unlocked bike";
}

TEST_F(ProbeMission, ATimeTrialRiddenGateByGateEndsInTheRewardPaidOnceAndTheLeaveBackToFreeRide) {
    Pref("TimeTrialInt", 1);
    Pref("classCar", "C");
    Pref("coins", 1000);
    Ride();
    const char* gate = "Carrera(Clone)/Checkpoint";
    // The two waits bracket the end of the countdown: the timer is still off at 7.4 s and on at
    // 7.6 s.
    Seconds(7.4);
    EXPECT_EQ(Get(gate, "Contrarreloj", "StartTimer"), 0);
    EXPECT_TRUE(Get("Player(Clone)", "BikeControl", "brake")) << "the bike is held through the countdown";
    Seconds(0.2);
    EXPECT_EQ(Get(gate, "Contrarreloj", "StartTimer"), 1);
    // Through each gate in turn: the bike put in the gate's frame, at rest.
    for (int k = 0; k < 8; ++k) {
        // The position is asked for again on every pass, because one object path serves all eight
        // gates. A position kept from the first pass would not take the bike to the later ones.
        Json at = Find(gate)["position"];
        p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "position"},
                   {"value", {at[0], at[1].get<double>() + 0.5, at[2]}}});
        p->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "velocity"}, {"value", {0, 0, 0}}});
        Seconds(0.4);
        // The count has to rise by exactly one per pass, so a gate that is missed or counted twice
        // fails at its own index.
        EXPECT_EQ(Get(gate, "Contrarreloj", "TotalCheckpoints"), k + 1) << "gate " << k;
    }
    Seconds(6);
    EXPECT_TRUE(Find("THE MANAGER/RaceUI/PanelFinish/MisionCompletada")["active"]);
    p->SendOk({{"cmd", "call"}, {"object", "THE MANAGER/RaceUI/PanelFinish/BCollect_new"}, {"component", "Button"}, {"method", "Press"}});
    // The second press checks that the reward cannot be collected again: 1000 + 5000 gives 6000,
    // where a second payment would give 11000.
    p->SendOk({{"cmd", "call"}, {"object", "THE MANAGER/RaceUI/PanelFinish/BCollect_new"}, {"component", "Button"}, {"method", "Press"}});
    EXPECT_EQ(p->SendOk({{"cmd", "prefs_get"}, {"key", "coins"}})["int"], 6000) << "class C pays 5000, once";
    Seconds(1);
    p->SendOk({{"cmd", "call"}, {"object", "THE MANAGER/RaceUI/PanelFinish/ButtonSiguientePrueba"}, {"component", "Button"}, {"method", "Press"}});
    Seconds(1.5);
    // Leaving has to undo the whole mission: its object is gone, its key is zero, the brake is
    // released and the free-ride pause button is back.
    EXPECT_FALSE(Find("Carrera(Clone)")["exists"]);
    EXPECT_EQ(p->SendOk({{"cmd", "prefs_get"}, {"key", "TimeTrialInt"}})["int"], 0);
    EXPECT_FALSE(Get("Player(Clone)", "BikeControl", "brake"));
    EXPECT_TRUE(Find("THE MANAGER/ButtonPause")["active"]) << "the free-ride HUD is back";
}
