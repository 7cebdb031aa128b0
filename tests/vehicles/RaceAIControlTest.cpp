// The race driver: speed by look-ahead, following, ray origins, stuck back-up and reset, the
// fallen check, bad paths, and riding a closed route.
#include <gtest/gtest.h>

#include "BikeFixture.h"

using namespace eng;

namespace {

// Exercises the race driver at three depths: speed formulas called with plain numbers, single
// calls on a bare component, and bikes stepped through simulated physics. The physics tests lay
// ground, place a bike with a driver and advance fixed steps of 0.02 s, so their waits are written
// as step counts. Hold freezes a bike's body while its driver keeps running, which separates the
// stuck and fallen timers from real riding. Outcomes such as a self-reset are read from counted
// log messages, and the last test rides eight bikes together to check the parts in combination.
class RaceAIControlTest : public FrameworkBikeTest {
protected:
    /// Holds the bike where it is (full throttle, no speed); moving a held body by hand is no crash.
    static BikeController* Hold(RaceAIControl* ai) {
        auto* b = ai->GetComponent<BikeController>();
        // A kinematic body ignores forces, so the throttle builds no speed and the driver's stuck
        // timer keeps running.
        b->RB()->isKinematic = true;
        // Placing a body by hand can look like a huge acceleration. With the limit out of reach, a
        // crash seen on a held bike has another cause.
        b->Bike.MaxSqrGForceForCrash = 1e12f;
        return b;
    }
};

TEST_F(RaceAIControlTest, WantedSpeedFallsWithTheLookAngleAndRisesAgain) {
    BaseAIConfig c;  // MinSpeed 6, LookAngleSppedFactor 30
    // The values fit a blend from MinSpeed to the given speed by |1 - look / 30|, limited to 1. At
    // 15 degrees that is 6 + 34 * 0.5 = 23, at 30 it is the bare minimum of 6, and from 60 on the
    // full 40 is back.
    const std::pair<float, float> table[] = {{0, 40}, {15, 23}, {30, 6}, {45, 23}, {60, 40}, {90, 40}};
    for (auto [look, speed] : table) EXPECT_NEAR(RaceAIControl::WantedSpeed(c, 40, look), speed, 1e-4) << "look " << look;
    c.MaxSpeed = 30;
    EXPECT_NEAR(RaceAIControl::WantedSpeed(c, 40, 0), 30, 1e-4) << "capped at the top speed";
    EXPECT_NEAR(RaceAIControl::WantedSpeed(c, 2, 0), 6, 1e-4) << "raised to the lowest speed";
}

TEST_F(RaceAIControlTest, FollowingPullsTheSpeedTowardTheVehicleAhead) {
    // The pull is full at a distance of 2 and gone at 2 + 15 = 17. At 15 it would be 2/15 of the
    // 20 m/s difference; the factor 0.5 in the next case halves that to 1/15, so 30 drops by 1.33.
    EXPECT_NEAR(RaceAIControl::FollowSpeed(30, 10, 2, 0, 15), 10, 1e-4);
    EXPECT_NEAR(RaceAIControl::FollowSpeed(30, 10, 15, 0.5f, 15), 30 - 20.0f / 15, 1e-4);
    EXPECT_NEAR(RaceAIControl::FollowSpeed(30, 10, 17, 0, 15), 30, 1e-4) << "no pull from the ray's length on";
    EXPECT_NEAR(RaceAIControl::FollowSpeed(10, 30, 2, 0, 15), 10, 1e-4) << "a faster vehicle never speeds it up";
}

TEST_F(RaceAIControlTest, RayOriginsSitOutsideTheVehicleBounds) {
    auto* go = GameObject::Create("D");
    auto* ai = go->AddComponent<RaceAIControl>();
    Bounds b;
    b.center = {0.1f, 0.5f, 0};
    b.extents = {0.4f, 0.5f, 1.0f};
    ai->ComputeHitPoints(b);
    // The bounds reach from x -0.3 to 0.5, yet the side origins mirror about x = 0, not about the
    // bounds' centre. The front origin does keep the centre's 0.1 and lies 1 m ahead of the front
    // face at z 1.
    EXPECT_TRUE(Vector3::Approximately(ai->MainHitPoints[0], {-1.1f, 0.5f, 1.0f}));
    EXPECT_TRUE(Vector3::Approximately(ai->MainHitPoints[1], {1.1f, 0.5f, 1.0f}));
    EXPECT_TRUE(Vector3::Approximately(ai->MainHitPoints[2], {0.1f, 0.5f, 2.0f}));
    // The additional pair sits level with the rear face and 0.5 m further out than the main side
    // pair.
    EXPECT_TRUE(Vector3::Approximately(ai->AdditionalHitPoints[0], {-1.6f, 0.5f, -1.0f}));
    EXPECT_TRUE(Vector3::Approximately(ai->AdditionalHitPoints[1], {1.6f, 0.5f, -1.0f}));
}

TEST_F(RaceAIControlTest, VerticalCombinesThrottleAndBrake) {
    auto* ai = GameObject::Create("D")->AddComponent<RaceAIControl>();
    // One signed value drives two inputs: a negative one leaves the throttle at 0 and becomes a
    // positive brake, and Vertical puts the sign back when read.
    ai->SetVertical(-0.4f);
    EXPECT_FLOAT_EQ(ai->Acceleration(), 0);
    EXPECT_FLOAT_EQ(ai->BrakeReverse(), 0.4f);
    EXPECT_FLOAT_EQ(ai->Vertical(), -0.4f);
}

TEST_F(RaceAIControlTest, StuckBacksUpThenResetsWhenStuckAgainSoon) {
    Ground();
    AIPath* path = Loop(60, 40, 20);
    RaceAIControl* ai = AIBike({60, 0.45f, 0}, 0, path, RaceConfig());
    Hold(ai);
    Steps(2);
    // A back-up within the recent past makes the next stuck period end in a reset. The clock has
    // barely started here, so the time is pushed far back to get the back-up first.
    ai->LastReverseTime = -100;      // the last back-up long ago
    ASSERT_FALSE(ai->Reverse);
    Steps(95);  // stuck from the first step on: 1.94 s
    EXPECT_FALSE(ai->Reverse) << "not before 2 s";
    // Step 102 is at 2.04 s, just past the 2 s limit.
    Steps(5);
    EXPECT_TRUE(ai->Reverse);
    EXPECT_LT(ai->Vertical(), 0) << "inputs inverted";
    Steps(95);
    EXPECT_TRUE(ai->Reverse) << "backs up for 2 s";
    // Ends at step 205, or 4.10 s, a little over 2 s after the back-up began near 2 s.
    Steps(8);
    EXPECT_FALSE(ai->Reverse);
    EXPECT_EQ(Log::Count(LogLevel::Info, "AI vehicle auto-restarted due to being stuck"), 0);
    // The held bike gathers another 2 s of being stuck, 104 steps being 2.08 s. This time the
    // back-up is recent, so the driver resets instead of reversing again.
    Steps(104);
    EXPECT_EQ(Log::Count(LogLevel::Info, "AI vehicle auto-restarted due to being stuck"), 1);
    EXPECT_FALSE(ai->Reverse);
}

TEST_F(RaceAIControlTest, StuckWithoutSelfResetOnlyBacksUp) {
    Ground();
    AIPath* path = Loop(60, 40, 20);
    RaceAIControl* ai = AIBike({60, 0.45f, 0}, 0, path, RaceConfig());
    ai->AllowAutoRestart = false;
    Hold(ai);
    Steps(2);
    // With self-reset allowed, a back-up this recent would lead to a reset; with it off, the
    // driver must reverse again.
    ai->LastReverseTime = Time::time();  // just backed up
    // 2.2 s is past the 2 s stuck limit but well short of the end of the 2 s back-up, so Reverse
    // is still set when checked.
    Steps(110);
    EXPECT_TRUE(ai->Reverse);
    EXPECT_EQ(Log::Count(LogLevel::Info, "auto-restarted"), 0);
}

// One roll angle in degrees, how many 0.02 s steps it is held, and whether the driver must then
// declare a crash. The name becomes the test's suffix, so it has to be unique and made of letters,
// digits or underscores.
struct RollCase {
    const char* name;
    float roll;
    int steps;
    bool crash;
};
class FallenTest : public RaceAIControlTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(FallenTest, ALongRollCrashesTheBike) {
    Ground();
    AIPath* path = Loop(60, 40, 20);
    RaceAIControl* ai = AIBike({60, 3, 0}, 0, path, RaceConfig());
    BikeController* bike = Hold(ai);
    Steps(2);
    const RollCase& c = GetParam();
    // The roll goes to both the transform and the body, so whichever of the two is read gives the
    // same pose.
    bike->transform()->SetRotation(Quaternion::Euler(0, 0, c.roll));
    bike->RB()->SetRotation(bike->transform()->rotation());
    Steps(c.steps);
    EXPECT_EQ(bike->InCrash, c.crash);
    EXPECT_EQ(Log::Count(LogLevel::Info, "AI vehicle fallen (roll"), c.crash ? 1 : 0);
}
// The cases close in on both limits: 61 degrees counts and 59 does not even after 4 s, while 61
// degrees is still tolerated at 0.30 s but not at 0.36 s. The negative roll shows that the side
// does not matter.
INSTANTIATE_TEST_SUITE_P(Rolls, FallenTest,
                         ::testing::Values(RollCase{"roll61For035s", 61, 18, true}, RollCase{"roll61For030s", 61, 15, false},
                                           RollCase{"rollMinus61", -61, 18, true}, RollCase{"roll59Long", 59, 200, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(RaceAIControlTest, PathWithoutLengthSwitchesTheDriverOffOnce) {
    Ground();
    auto* go = GameObject::Create("OnePoint");
    // Kept inactive until the waypoint is in the list, so the path wakes with its data in place.
    go->SetActive(false);
    auto* path = go->AddComponent<AIPath>();
    auto* p = GameObject::Create("WP");
    AIPath::WaypointData w;
    w.Point = Handle<Transform>(p->transform());
    // A single point gives a route of zero length, where any division by the length would yield a
    // non-finite position.
    path->Waypoints.push_back(w);
    go->SetActive(true);
    RaceAIControl* ai = AIBike({0, 0.45f, 0}, 0, path, RaceConfig());
    // Fifty steps give the error many chances to repeat; a count of 1 shows that the driver stops
    // after the first.
    Steps(50);
    EXPECT_FALSE(ai->enabled());
    EXPECT_EQ(Log::Count(LogLevel::Error, "the driver is switched off"), 1);
    EXPECT_TRUE(std::isfinite(ai->GetComponent<BikeController>()->transform()->position().x));
    ai->GetComponent<BikeController>()->ResetVehicle();  // no usable path: in place
    EXPECT_TRUE(std::isfinite(ai->GetComponent<BikeController>()->transform()->position().y));
}

TEST_F(RaceAIControlTest, NoPathAnywhereSwitchesTheDriverOff) {
    Ground();
    // This static outlives a test, so it is cleared to leave no earlier path for the driver to
    // fall back on.
    AIPath::FirstPath = {};
    BikeController* b = Bike({0, 0.45f, 0});
    auto* ai = b->gameObject()->AddComponent<RaceAIControl>();
    Awake(b);
    Steps(5);
    EXPECT_FALSE(ai->enabled());
    EXPECT_TRUE(Logged(LogLevel::Error, "AIPath not found"));
}

TEST_F(RaceAIControlTest, ResetPutsTheBikeOnItsPathAtItsProgress) {
    Ground();
    AIPath* path = Loop(60, 40, 20);
    RaceAIControl* ai = AIBike({60, 0.45f, 0}, 0, path, RaceConfig());
    Steps(200);
    auto* bike = ai->GetComponent<BikeController>();
    // Saved before the crash, because the reset must return the bike to the progress it had
    // reached by riding.
    const float d = ai->ProgressDistance;
    ASSERT_GT(d, 20);
    bike->TriggerCrash();
    // Moves the bike well away from the route, so landing near the route point cannot come from a
    // reset in place.
    bike->transform()->SetPosition({0, 5, 0});
    bike->RB()->SetPosition({0, 5, 0});
    bike->ResetVehicle();
    AIPath::RoutePoint rp = path->GetRoutePoint(d);
    // The reset places the bike 2 m above the route point, clear of the ground; the dot product of
    // 0.99 below allows about 8 degrees of heading error.
    EXPECT_LT(Vector3::Distance(bike->transform()->position(), rp.Position + Vector3::up * 2), 0.05f);
    EXPECT_GT(Vector3::Dot(bike->transform()->forward(), rp.Direction), 0.99f);
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(RaceAIControlTest, EightBikesRideAClosedRouteForFiveMinutes) {
    Ground();
    AIPath* path = Loop(70, 45, 22, 2.5f);
    std::vector<RaceAIControl*> ais;
    auto cfg = RaceConfig(22);
    for (int i = 0; i < 8; ++i) {
        // Starts are spread 25 m apart along the route, so the bikes begin without overlapping.
        float d = i * 25.0f;
        AIPath::RoutePoint rp = path->GetRoutePoint(d);
        // Yaw 0 faces +z, hence x before z in atan2; a direction of (1, 0, 0) gives 90 degrees.
        float yaw = std::atan2(rp.Direction.x, rp.Direction.z) * 180 / 3.14159265f;
        ais.push_back(AIBike(rp.Position + Vector3{0, 0.45f, 0}, yaw, path, cfg, "AIBike" + std::to_string(i)));
    }
    // stuckFor counts steps, not seconds, and serves both states: steps lying crashed, or
    // consecutive steps below 1 m/s while riding.
    std::vector<float> stuckFor(8, 0), worstStuck(8, 0), start(8, 0);
    std::vector<int> crashes(8, 0);
    // The index is captured by value, since the loop variable changes and is gone by the time a
    // crash is raised.
    for (int i = 0; i < 8; ++i) ais[i]->GetComponent<BikeController>()->OnCrashAction += [&crashes, i] { ++crashes[i]; };
    Steps(5);
    // Read after a few steps, so the distance ridden is measured from the progress the running
    // driver holds.
    for (int i = 0; i < 8; ++i) start[i] = ais[i]->ProgressDistance;
    int down = 0;
    const int total = 5 * 60 * 50;
    for (int s = 0; s < total; ++s) {
        Steps(1);
        for (int i = 0; i < 8; ++i) {
            auto* b = ais[i]->GetComponent<BikeController>();
            if (b->InCrash) {
                ++down;
                // nothing else resets a crashed bike here: do what the rider does after 1.5 s
                if (++stuckFor[i] > 75) {
                    b->ResetVehicle();
                    stuckFor[i] = 0;
                }
                // Skipping the rest keeps time spent lying down out of the worst stuck time, which
                // judges riding bikes.
                continue;
            }
            stuckFor[i] = b->CurrentSpeed < 1 ? stuckFor[i] + 1 : 0;
            worstStuck[i] = std::fmax(worstStuck[i], stuckFor[i]);
        }
    }
    for (int i = 0; i < 8; ++i) {
        auto* b = ais[i]->GetComponent<BikeController>();
        // Progress keeps growing past the end of a lap, so the difference is the whole distance
        // ridden and can be compared with three lengths.
        const float ridden = ais[i]->ProgressDistance - start[i];
        std::printf("bike %d: %.0f m (%.1f laps), crashes %d, worst stuck %.1f s\n", i, ridden, ridden / path->Length, crashes[i],
                    worstStuck[i] * kDt);
        EXPECT_GT(ridden, 3 * path->Length) << i;
        EXPECT_LT(worstStuck[i] * kDt, 10) << i;
        // near its route (the flat test ground has no kerb to leave)
        float nearest = 1e9f;
        // Progress need not match the bike's exact place along the route, so the closest of 60
        // samples within 15 m either side is taken. Height is dropped to measure the sideways
        // offset alone.
        for (float d = ais[i]->ProgressDistance - 15; d < ais[i]->ProgressDistance + 15; d += 0.5f) {
            Vector3 off = b->transform()->position() - path->GetRoutePoint(d).Position;
            off.y = 0;
            nearest = std::fmin(nearest, off.magnitude());
        }
        EXPECT_LT(nearest, 10.0f) << "bike " << i;  // runs wide out of the 12 m corners at 22 m/s
        EXPECT_FALSE(static_cast<BikeController*>(b)->InCrash) << "bike " << i;
    }
    std::printf("crashed steps %d of %d\n", down, total * 8);
}

}  // namespace
