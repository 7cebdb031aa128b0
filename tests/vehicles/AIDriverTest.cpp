// The package's AI driver: its input rules, the reduced-rate step, the guide watch, and bad
// routes and inputs.
#include <cmath>

#include "CarFixture.h"
#include "engine/ui/Graphic.h"
#include "game/bike/BikeControl.h"
#include "game/missions/Tutorial.h"

namespace {
// One row for DriveInputs: steering demand, speed and brake zone going in, the three pedal and
// steering values coming out.
struct InputCase {
    // GoogleTest finds this by argument type and prints the row's name in a failure instead of its
    // raw bytes.
    friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    float nav, speed;
    bool zone;
    float zoneSpeed;
    float gas, steer, brake;
};
}  // namespace

class AIInputTest : public CarTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(AIInputTest, GasSteerAndBrakeFollowSpeedRouteAndZone) {
    const auto& c = GetParam();
    auto* go = eng::GameObject::Create("AI");
    // The object stays inactive for the whole test and no physics step runs. The inputs come from
    // the direct DriveInputs call below.
    go->SetActive(false);
    auto* ai = go->AddComponent<Kadrel_AICarController>();
    ai->inBrakeZone = c.zone;
    ai->maximumSpeedInBrakeZone = c.zoneSpeed;
    ai->DriveInputs(c.nav, c.speed, 1, false);
    EXPECT_NEAR(ai->gasInput, c.gas, 1e-5f);
    EXPECT_NEAR(ai->steerInput, c.steer, 1e-5f);
    EXPECT_NEAR(ai->brakeInput, c.brake, 1e-5f);
}

// The rows pair up around the limits. Steering 0.5 costs gas and adds some brake at 30 but not at
// 8. In a zone of 50 a speed of 60 brakes and 25 still gets half gas. A zone speed of 0 or below
// means full brake, even for a car at rest. NaN must not reach an output: as steering demand it
// counts as 0, as speed it counts as rest.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AIInputTest,
    ::testing::Values(InputCase{"Nav05At30", 0.5f, 30, false, 0, 0.95f, 0.5f, 0.125f},
                      InputCase{"SlowFullGas", 0.5f, 8, false, 0, 1, 0.5f, 0},
                      InputCase{"Zone50At60", 0, 60, true, 50, 0, 0, 0.2f},
                      InputCase{"Zone50At25", 0, 25, true, 50, 0.5f, 0, 0},
                      InputCase{"ZoneOf0Stops", 0, 0, true, 0, 0, 0, 1},
                      InputCase{"ZoneBelow0Stops", 0.2f, 30, true, -5, 0, 0.2f, 1},
                      InputCase{"NaNNavigationCountsAsNone", NAN, 30, false, 0, 1, 0, 0},
                      InputCase{"NaNSpeedCountsAsRest", 0.3f, NAN, false, 0, 1, 0.3f, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(CarTest, SpeedCapIsFullTo99OfA110CapAndNoneAtIt) {
    // Between 99 and 110 the factor falls in a straight line: 104.5 is halfway, so 0.5. Beyond the
    // cap it stays at 0 and does not turn negative.
    const std::pair<float, float> cases[] = {{0, 1}, {99, 1}, {104.5f, 0.5f}, {110, 0}, {150, 0}};
    for (auto [kmh, f] : cases) EXPECT_NEAR(Kadrel_AICarController::SpeedCapFactor(kmh, 110), f, 1e-4f) << kmh;
    EXPECT_EQ(Kadrel_AICarController::SpeedCapFactor(0, 0), 0) << "a cap of 0 gives no gas (not 0 / 0)";
    EXPECT_EQ(Kadrel_AICarController::SpeedCapFactor(50, -10), 0);
    // Here an unknown speed gives no gas, unlike DriveInputs above, where it counts as standing
    // still.
    EXPECT_EQ(Kadrel_AICarController::SpeedCapFactor(NAN, 110), 0);
}

class AIDriverTest : public CarTest {
protected:
    // Builds a full car with the AI on it and returns the AI. Tests reach the car itself through
    // CarOf.
    Kadrel_AICarController* AICar(eng::Vector3 pos = {0, 0.55f, 0}, const std::string& name = "CarAI",
                                  eng::Json aiFields = eng::Json::object()) {
        auto* car = Car(pos, name, {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"}, eng::Json::object(), true, aiFields);
        return car->GetComponent<Kadrel_AICarController>();
    }
    static Kadrel_CarControllerV3* CarOf(Kadrel_AICarController* ai) { return ai->carController.get(); }
};

TEST_F(AIDriverTest, DrivingStepRunsEveryFourthPhysicsStep) {
    Ground();
    Route(5);
    auto* ai = AICar();
    // One step first, so that start-up is over before the counting begins.
    Steps(1);
    std::vector<int> runs;
    for (int i = 0; i < 16; ++i) {
        float before = ai->lowerUpdate;
        Steps(1);
        // The AI's own clock grows between driving steps and drops back when one runs, so a fall
        // in its value marks the step.
        if (ai->lowerUpdate < before) runs.push_back(i);
    }
    // Three runs give at least two gaps to compare. Without this check an empty list would pass
    // the loop below.
    ASSERT_GE(runs.size(), 3u);
    for (size_t k = 1; k < runs.size(); ++k) EXPECT_EQ(runs[k] - runs[k - 1], 4);
}

TEST_F(AIDriverTest, DrivesARouteAndCountsWaypointsAndLaps) {
    Ground();
    auto* route = Route(6, 30);
    auto* ai = AICar();
    // Set after the car is built and before it moves, so it holds for the whole drive.
    ai->nextWaypointPassRadius = 12;
    Seconds(25);
    auto* car = CarOf(ai);
    EXPECT_GT(ai->totalWaypointPassed, 4);
    EXPECT_GE(car->currentGear, 1) << "shifted up";
    EXPECT_GT(car->transform()->position().z, 100);
    (void)route;
}

TEST_F(AIDriverTest, NoContainerLogsAndHoldsTheBrake) {
    Ground();
    auto* ai = AICar();
    Seconds(1);
    EXPECT_GT(eng::Log::Count(eng::LogLevel::Error, "Waypoints Container Couldn't Found!"), 0);
    // Without a route the car must stand with full brake instead of rolling on, and the missing
    // container must not crash the step.
    EXPECT_EQ(CarOf(ai)->brakeInput, 1);
    EXPECT_LT(CarOf(ai)->speed, 1);
}

TEST_F(AIDriverTest, EmptyContainerLogsAndHoldsTheBrake) {
    Ground();
    // The container exists but holds no waypoint, which has its own message and the same safe stop
    // as having none.
    Route(0);
    auto* ai = AICar();
    Seconds(1);
    EXPECT_GT(eng::Log::Count(eng::LogLevel::Error, "Waypoints Container Doesn't Have Any Waypoints!"), 0);
    EXPECT_EQ(CarOf(ai)->brakeInput, 1);
}

TEST_F(AIDriverTest, AOneWaypointRouteCountsALapEachPassAndStaysFinite) {
    Ground();
    auto* route = Route(1, 5);
    auto* ai = AICar();
    // The one waypoint is well within this radius from the start, so it counts as passed again and
    // again.
    ai->nextWaypointPassRadius = 40;
    Seconds(2);
    // The index must wrap back to 0, as there is no second waypoint to go to.
    EXPECT_EQ(ai->currentWaypoint, 0);
    EXPECT_GT(ai->lap, 3) << "a lap each driving step inside the radius";
    auto v = ai->GetComponent<eng::Rigidbody>()->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.z));
    (void)route;
}

TEST_F(AIDriverTest, ResetCarsWithTheAICounterAt0TakesOneOffThePassedCount) {
    Ground();
    Route(3);
    auto* ai = AICar();
    ai->totalWaypointPassed = 5;
    // Called directly without a simulated step, so the drop from 5 to 4 comes from this call
    // alone. The index must stay at 0 and not go to -1.
    ai->ResetCars();
    EXPECT_EQ(ai->totalWaypointPassed, 4);
    EXPECT_EQ(ai->currentWaypoint, 0);
}

TEST_F(AIDriverTest, StuckCarBacksUpAndDrivesOnAgain) {
    Ground();
    Route(5);
    // A wall right in front of the car.
    auto* wall = eng::GameObject::Create("Wall");
    // The wall is 1 deep, so its near face is at z = 3.5. At 30 wide, the car cannot simply steer
    // round it.
    wall->transform()->SetPosition({0, 1, 4});
    wall->AddComponent<eng::BoxCollider>()->size = {30, 2, 1};
    auto* ai = AICar();
    bool reversed = false;
    // Up to 40 seconds at 50 steps each, leaving the loop as soon as the car selects reverse.
    for (int i = 0; i < 40 * 50 && !reversed; ++i) {
        Steps(1);
        reversed = CarOf(ai)->direction == -1;
    }
    EXPECT_TRUE(reversed);
    bool forwardAgain = false;
    // Two seconds on the stuck clock are about eight real ones, so 12 seconds leave some room.
    for (int i = 0; i < 12 * 50 && !forwardAgain; ++i) {
        Steps(1);
        forwardAgain = CarOf(ai)->direction == 1;
    }
    EXPECT_TRUE(forwardAgain) << "after two seconds of its stuck clock (a quarter of real time)";
}

// Adds a player's bike and the distance panel to the AI car, for the rules on how far the two may
// be apart.
class GuideTest : public AIDriverTest {
protected:
    eng::GameObject* panel = nullptr;
    eng::ui::Text* text = nullptr;
    BikeControl* bike = nullptr;
    eng::Rigidbody* bikeBody = nullptr;

    // The car starts at z = 0, so bikeZ = -65 puts the bike 65 m behind it.
    Kadrel_AICarController* Guide(float bikeZ) {
        Ground();
        Route(10);
        panel = eng::GameObject::Create("PanelLejano");
        auto* t = eng::GameObject::Create("TextTimerAcercate");
        t->transform()->SetParent(panel->transform(), false);
        text = t->AddComponent<eng::ui::Text>();
        eng::GameObject::Create("CheckpointPlayer")->AddComponent<Tutorial>();
        auto* b = eng::GameObject::Create("Player(Clone)");
        // Kept inactive while it is assembled, so the bike becomes active with its body already
        // kinematic and its controller already disabled.
        b->SetActive(false);
        b->transform()->SetPosition({0, 0.5f, bikeZ});
        bikeBody = b->AddComponent<eng::Rigidbody>();
        // Kinematic, so neither gravity nor a collision changes the distance under test.
        bikeBody->isKinematic = true;
        bike = b->AddComponent<BikeControl>();
        bike->SetEnabled(false);
        b->SetActive(true);
        auto* ai = AICar();
        ai->tutorial = true;
        return ai;
    }
};

TEST_F(GuideTest, SixtyFiveMetresAheadBelow2KmhTheGuideIsFrozen) {
    auto* ai = Guide(-65);
    Seconds(2);
    EXPECT_FALSE(CarOf(ai)->enabled()) << "the car stops being simulated";
    EXPECT_FLOAT_EQ(ai->maximumSpeed, 0);
    // Body and transform are both moved, so either one gives the new distance of 55 m. The frozen
    // car has not moved far from the origin.
    bikeBody->SetPosition({0, 0.5f, -55});
    bike->transform()->SetPosition({0, 0.5f, -55});
    Steps(3);
    EXPECT_TRUE(CarOf(ai)->enabled()) << "back within 60 m";
}

TEST_F(GuideTest, SixtyFiveMetresBehindFor12SecondsReads2800AndAt40SecondsTheTutorialEnds) {
    auto* ai = Guide(-65);
    // The countdown runs from 40 seconds: 40 - 12 leaves 28, shown as "00:28.0".
    eng::Runtime::AdvanceSeconds(12, 0.02f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(ai->lejos);
    EXPECT_TRUE(text->gameObject()->activeSelf());
    EXPECT_EQ(text->text, "00:28.0");
    // Brings the total to 40.1 seconds, just past the end, so that rounding of the 0.02 steps does
    // not matter.
    eng::Runtime::AdvanceSeconds(28.1f, 0.02f);
    EXPECT_FALSE(ai->tutorial);
    EXPECT_TRUE(ai->stopMoto);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(GuideTest, TenMetresAwayAt20KmhTheBikeIsDampedAndAt12ItIsNot) {
    auto* ai = Guide(-10);
    // Written straight into the field. The controller is disabled, so it does not replace this
    // speed with a measured one.
    bike->kmHora = 20;
    Steps(2);
    EXPECT_FLOAT_EQ(bikeBody->drag, 0.5f);
    bike->kmHora = 12;
    Steps(2);
    // Must return to 0 once the bike is slow enough, otherwise the damping would stay on.
    EXPECT_FLOAT_EQ(bikeBody->drag, 0);
    (void)ai;
}
