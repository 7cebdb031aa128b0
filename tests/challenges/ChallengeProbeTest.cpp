// The generated time trial in the riding scene beside the city, driven through the probe as a
// player's run: held at the start, released, the gates taken in order, the finish reported once,
// the course's distance limit, and the end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "ProbeProcess.h"

using Json = nlohmann::json;
using testsupport::Env;

namespace {

// Drives the game as a separate process through JSON commands, so state can be read and changed
// only by object, component and field name. Each test gets its own process and its own preferences
// folder.
class ChallengeProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array is needed because mkdtemp replaces the X characters in place with the
        // name it created.
        char tmpl[] = "/tmp/motocity-challenge-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        prefs = tmpl;
        // The empty folder and the fixed seed give each run the same starting point.
        probe = std::make_unique<testsupport::ProbeProcess>(
            std::vector<std::string>{"--content", Env("MOTOCITY_SOURCE", ".") + "/content", "--prefs", prefs, "--seed", "1"});
        ASSERT_TRUE(probe->running());
        Send({{"cmd", "load"}, {"scene", 2}, {"world", 3}});
        // Two seconds let the loaded scenes settle before the first command of a test.
        Send({{"cmd", "seconds"}, {"t", 2}});
    }
    void TearDown() override {
        // The process is let go before its preferences folder is deleted, so the folder is not
        // removed under a running game.
        probe.reset();
        std::filesystem::remove_all(prefs);
    }
    Json Send(const Json& cmd) { return probe->SendOk(cmd); }
    Json Get(const std::string& object, const char* component, const char* field) {
        return Send({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
    }
    void Call(const std::string& object, const char* component, const char* method) {
        Send({{"cmd", "call"}, {"object", object}, {"component", component}, {"method", method}});
    }
    /// Puts the bike down in the gate, at rest, and lets two frames pass.
    void RideThrough(const std::string& gate) {
        // The gate's position is read at the moment of the call, so a gate that was moved is still
        // met; the bike is set 0.3 above it.
        Json at = Send({{"cmd", "find"}, {"object", gate}})["position"];
        Send({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", "position"},
              {"value", {at[0].get<double>(), at[1].get<double>() + 0.3, at[2].get<double>()}}});
        Send({{"cmd", "frames"}, {"n", 2}});
    }
    std::string prefs;
    std::unique_ptr<testsupport::ProbeProcess> probe;
    const std::string map = "TimeTrial1(Clone)";
    // A name prefix: the tests append the gate's index, as in Checkpoint0.
    const std::string gates = "TimeTrial1(Clone)/Checkpoints/Checkpoint";
};

TEST_F(ChallengeProbeTest, ATimeTrialHoldsReleasesCountsItsGatesAndEndsOnce) {
    // With "hold" the bike stays at the start, control active but brake forced, until the test
    // itself reports the end of the countdown.
    Json r = Send({{"cmd", "challenge"}, {"data", "challenges/data/TimeTrial1"}, {"start", "hold"}});
    EXPECT_EQ(r["map"], map);
    EXPECT_TRUE(r["inChallenge"].get<bool>());
    EXPECT_TRUE(Get("Player(Clone)", "BikeControl", "activeControl").get<bool>());
    EXPECT_TRUE(Get("Player(Clone)", "BikeControl", "forceBrake").get<bool>());
    Json start = Get("Player(Clone)", "Transform", "position");
    EXPECT_NEAR(start[0].get<double>(), 170, 0.01);
    EXPECT_NEAR(start[2].get<double>(), -80, 0.01);
    // Traffic is thinned to 2 during the challenge; the last checks expect 10 once it has ended.
    EXPECT_EQ(Get("TrafficManager", "TrafficManager", "density"), 2);

    Call(map, "ChallengeController", "OnCountdownFinished");
    EXPECT_FALSE(Get("Player(Clone)", "BikeControl", "forceBrake").get<bool>());
    Send({{"cmd", "seconds"}, {"t", 1}});
    RideThrough(gates + "0");
    RideThrough(gates + "1");
    // Both values are read with no frame between them, so they belong to the same instant and can
    // be compared closely.
    const double left = Get(map, "ContrarelojChallengeMode", "timeLeft");
    const double elapsed = Get(map, "ContrarelojChallengeMode", "elapsedTime");
    // The clock starts at 30 s and gains 15 at each gate: after 1.2 s of riding and two gates,
    // 58.8 s would be left.
    EXPECT_NEAR(left, 30 + 2 * 15 - elapsed, 0.01) << "+15 s at each of the first two gates";
    EXPECT_EQ(Get("ChallengeCanvas/LapsContainer/CurrentLap", "Text", "text"), "1");

    // The third gate ends the run as won, which gives the star and takes control away from the
    // player.
    RideThrough(gates + "2");
    EXPECT_TRUE(Get(map, "ContrarelojChallengeMode", "wasWon").get<bool>());
    EXPECT_EQ(Get(map, "ChallengeController", "earnedStars"), 1);
    EXPECT_FALSE(Get("Player(Clone)", "BikeControl", "activeControl").get<bool>());
    // Three more seconds leave room for a finish reported twice, which the counts below would
    // reveal.
    Send({{"cmd", "seconds"}, {"t", 3}});
    int finished = 0;
    Json lines = Send({{"cmd", "log"}})["lines"];
    for (auto& l : lines) finished += l["text"] == "Challenge finished!";
    // The start of the log is added to the failure only when the message is absent, to show what
    // happened instead.
    if (!finished) ADD_FAILURE() << lines.dump().substr(0, 3000);
    EXPECT_EQ(finished, 1);
    int starts = 0;
    Json events = Send({{"cmd", "events"}})["events"];
    for (auto& e : events) starts += e["name"] == "challenge_start";
    if (!starts) ADD_FAILURE() << events.dump().substr(0, 3000);
    EXPECT_EQ(starts, 1);

    Call(map, "ChallengeController", "EndChallenge");
    // The map is released a frame after the end, so two frames pass before it is looked up.
    Send({{"cmd", "frames"}, {"n", 2}});
    EXPECT_FALSE(Send({{"cmd", "find"}, {"object", map}})["exists"].get<bool>());
    EXPECT_EQ(Get("TrafficManager", "TrafficManager", "density"), 10) << "quality 0 after the end";
    // The control taken away at the finish is given back by the end of the challenge.
    EXPECT_TRUE(Get("Player(Clone)", "BikeControl", "activeControl").get<bool>());
}

TEST_F(ChallengeProbeTest, LeavingTheCoursePutsTheBikeBackOnTheLastGate) {
    Send({{"cmd", "challenge"}, {"data", "challenges/data/TimeTrial1"}, {"start", "hold"}});
    // Releases the brake without riding through a gate, so gate 0 is the one the distance is
    // measured from.
    Call(map, "ChallengeController", "OnCountdownFinished");
    Send({{"cmd", "frames"}, {"n", 10}});
    Json bike = Get("Player(Clone)", "Transform", "position");
    const double x = bike[0], y = bike[1], z = bike[2];
    // The gate is turned by 45 degrees so that the rotation check can tell whether the bike took
    // over the gate's heading.
    Send({{"cmd", "set"}, {"object", gates + "0"}, {"component", "Transform"}, {"field", "rotation"}, {"value", {0, 45, 0}}});
    // Moves the gate instead of the bike: placed d to the side at the bike's height, it lies d
    // from where the bike stood. The result is how far the bike has moved across the ground after
    // one frame.
    auto gateAt = [&](double d) {
        Send({{"cmd", "set"}, {"object", gates + "0"}, {"component", "Transform"}, {"field", "position"},
              {"value", {x - d, y, z}}});
        Send({{"cmd", "frames"}, {"n", 1}});
        Json now = Get("Player(Clone)", "Transform", "position");
        return std::hypot(now[0].get<double>() - x, now[2].get<double>() - z);
    };
    // The two calls bracket a limit of 100. At 99.99 the bike hardly moves; at 100.1 it lands on
    // the gate, so the distance it moved equals the gate's own distance.
    EXPECT_LT(gateAt(99.99), 0.1) << "inside the limit the bike stays";
    EXPECT_NEAR(gateAt(100.1), 100.1, 0.05) << "beyond it the bike is put on the gate";
    EXPECT_NEAR(Get("Player(Clone)", "Transform", "rotation")[1].get<double>(), 45, 0.1);
    // The bike must also be at rest after being put back, or it would carry its old speed away
    // from the gate.
    Json v = Get("Player(Clone)", "Rigidbody", "velocity");
    EXPECT_LT(std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>()), 1e-3);
}

}  // namespace
