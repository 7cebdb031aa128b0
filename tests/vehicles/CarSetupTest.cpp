// The package car's numbers that do not need a drive: presets, steering limit, gear tables and
// curves, rev limiter, torque shares, traction control, anti-roll bars and the touch buttons.
#include <cmath>

#include "CarFixture.h"
#include "engine/ui/Widgets.h"
#include "game/vehicles/kadrel/Kadrel_UIController.h"

using B = Kadrel_Settings::BehaviorType;

// One row of the preset table: what the template asks for, then what the car must hold once the
// behaviour type has been applied.
struct PresetCase {
    // GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing
    // case would be shown as raw bytes.
    friend void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    B type;
    // Written into the template, so it is in place before the preset acts. The next field holds
    // the torque expected afterwards.
    float torqueBefore;
    float torque, highSteer, highSteerAt, antiRoll;
    // One flag for ABS, TCS and ESP, which the presets here switch together.
    bool aidsOn;
};

class CarPresetTest : public CarTest, public ::testing::WithParamInterface<PresetCase> {};

// No frame is advanced between building the car and checking it, so the preset must have been
// applied during creation. For that reason the behaviour type has to be set before the car is
// built.
TEST_P(CarPresetTest, BehaviourTypeAdjustsAFreshCarAtCreation) {
    const auto& p = GetParam();
    Kadrel_Settings::Instance()->behaviorType = p.type;
    Ground();
    auto* car = Car({0, 0.55f, 0}, "Car", {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"},
                    {{"engineTorque", p.torqueBefore}});
    EXPECT_FLOAT_EQ(car->engineTorque, p.torque);
    EXPECT_FLOAT_EQ(car->highspeedsteerAngle, p.highSteer);
    EXPECT_FLOAT_EQ(car->highspeedsteerAngleAtspeed, p.highSteerAt);
    EXPECT_FLOAT_EQ(car->antiRollFrontHorizontal, p.antiRoll);
    EXPECT_FLOAT_EQ(car->antiRollRearHorizontal, p.antiRoll);
    EXPECT_EQ(car->ABS, p.aidsOn);
    EXPECT_EQ(car->TCS, p.aidsOn);
    EXPECT_EQ(car->ESP, p.aidsOn);
    // Expected on in every row, including those that turn the other aids off.
    EXPECT_TRUE(car->steeringHelper);
}

// The two Drift rows show a floor: 1500 is raised to 2000 and 2000 stays. Custom leaves 1500 as it
// was given. The lambda turns the row's name into part of the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Presets, CarPresetTest,
                         ::testing::Values(PresetCase{"DriftKeeps2000", B::Drift, 2000, 2000, 40, 100, 5000, false},
                                           PresetCase{"DriftRaises1500", B::Drift, 1500, 2000, 40, 100, 5000, false},
                                           PresetCase{"Fun", B::Fun, 2000, 2000, 30, 100, 20000, false},
                                           PresetCase{"Racing", B::Racing, 2000, 2000, 15, 100, 10000, true},
                                           PresetCase{"Custom", B::Custom, 1500, 1500, 15, 100, 5000, true}),
                         [](const auto& i) { return std::string(i.param.name); });

// The limit falls in a straight line from 40 degrees at rest to 15 at 100 km/h, then stays there.
// At 50 km/h it is 40 - 25 x 0.5 = 27.5. The car is a bare component, so the 15 and the 100 are
// its own defaults.
TEST_F(CarTest, SteeringLimitNarrowsWithSpeed) {
    Kadrel_CarControllerV3 car;
    car.orgSteerAngle = 40;
    const std::pair<float, float> cases[] = {{0, 40}, {50, 27.5f}, {100, 15}, {180, 15}};
    for (auto [kmh, angle] : cases) EXPECT_FLOAT_EQ(car.SteerAngleAt(kmh), angle) << kmh << " km/h";
}

// Top speeds are equal shares of 220 x 1.1 = 242, so the first gear gets 40.33. Shift targets are
// equal shares of 220 x 0.85 = 187, so the first is 31.17. There is one target fewer than there
// are gears, since the last gear has none above it to shift to.
TEST_F(CarTest, GearTablesAndSecondGearCurveFor220And6Gears) {
    Kadrel_CarControllerV3 car;
    car.GearSpeedsAndCurves();
    const float maxs[] = {40.33f, 80.67f, 121, 161.33f, 201.67f, 242};
    const float targets[] = {31.17f, 62.33f, 93.5f, 124.67f, 155.83f};
    ASSERT_EQ(car.maxSpeedForGear.size(), 6u);
    ASSERT_EQ(car.targetSpeedForGear.size(), 5u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(car.maxSpeedForGear[i], maxs[i], 0.01f) << "gear " << i;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(car.targetSpeedForGear[i], targets[i], 0.01f) << "gear " << i;
    // Gears count from 0, so index 1 is second gear. One gear's share is 220 / 6 = 36.67 km/h, and
    // the keys fall at zero, half a share, two shares and four shares.
    auto keys = Kadrel_CarControllerV3::GearCurveKeys(1, 6, 220, car.maxSpeedForGear[0]);
    const std::pair<float, float> want[] = {{0, 0.6833f}, {18.33f, 0.9167f}, {73.33f, 0.15f}, {146.67f, -3}};
    ASSERT_EQ(keys.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(keys[i].time, want[i].first, 0.01f);
        EXPECT_NEAR(keys[i].value, want[i].second, 0.0001f);
        // The built curve passes through its keys and holds its ends.
        EXPECT_NEAR(car.engineTorqueCurve[1].Evaluate(keys[i].time), want[i].second, 0.0001f);
    }
    // Far beyond the last key at 146.67 km/h the curve must hold -3 and not extrapolate.
    EXPECT_NEAR(car.engineTorqueCurve[1].Evaluate(400), -3, 1e-4f);
}

// The count is corrected to 1 before the tables are made. The target table has one entry fewer
// than there are gears, so a count of 0 would ask for a size of -1; with one gear it is empty.
TEST_F(CarTest, AGearCountBelowOneIsCaughtBeforeTheArraysAreSized) {
    Kadrel_CarControllerV3 car;
    car.totalGears = 0;
    car.GearSpeedsAndCurves();
    EXPECT_EQ(car.totalGears, 1);
    EXPECT_EQ(car.maxSpeedForGear.size(), 1u);
    EXPECT_TRUE(car.targetSpeedForGear.empty());
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "You are trying to set your vehicle gear to 0 or below!"), 1);
}

// The limiter has memory: the result of each call is passed to the next. At 6900 rpm the answer
// depends on that state, staying cut if it was cut and staying open if not, which keeps it from
// flickering around 7000.
TEST_F(CarTest, RevLimiterCutsAt7000HoldsAt6900AndReleasesBelow6650) {
    bool cut = Kadrel_CarControllerV3::RevLimiterCut(false, 7000, 7000);
    EXPECT_TRUE(cut);
    cut = Kadrel_CarControllerV3::RevLimiterCut(cut, 6900, 7000);
    EXPECT_TRUE(cut);
    cut = Kadrel_CarControllerV3::RevLimiterCut(cut, 6600, 7000);
    EXPECT_FALSE(cut);
    EXPECT_FALSE(Kadrel_CarControllerV3::RevLimiterCut(false, 6900, 7000));
}

TEST_F(CarTest, DriveLayoutsShareTheEngineTorque) {
    using WT = Kadrel_CarControllerV3::WheelType;
    struct C {
        WT type;
        float front, rear;
    };
    // All-wheel drive gives each axle the full 2000 and does not halve it. In the biased layout
    // the 70 is the rear's percentage: 1400 goes to the rear and the remaining 600 to the front.
    const C cases[] = {{WT::FWD, 2000, 0}, {WT::RWD, 0, 2000}, {WT::AWD, 2000, 2000}, {WT::BIASED, 600, 1400}};
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(Kadrel_WheelCollider::DriveShare(static_cast<int>(c.type), true, false, 2000, 70), c.front);
        EXPECT_FLOAT_EQ(Kadrel_WheelCollider::DriveShare(static_cast<int>(c.type), false, true, 2000, 70), c.rear);
    }
}

// At slip 0.5 the cut is 0.5 x 2000, leaving 1000. Low wheel speed or slip under 0.25 leaves the
// torque whole. The flag is passed by reference and must be written as false as well as true, or
// it would stay on from the first call.
TEST_F(CarTest, TractionControlTakesSlipTimesTorque) {
    bool acting = false;
    EXPECT_FLOAT_EQ(Kadrel_WheelCollider::TractionControl(2000, 0.5f, 500, 0.25f, 1, 2000, acting), 1000);
    EXPECT_TRUE(acting);
    EXPECT_FLOAT_EQ(Kadrel_WheelCollider::TractionControl(2000, 0.5f, 50, 0.25f, 1, 2000, acting), 2000) << "below 100 rpm";
    EXPECT_FALSE(acting);
    EXPECT_FLOAT_EQ(Kadrel_WheelCollider::TractionControl(2000, 0.1f, 500, 0.25f, 1, 2000, acting), 2000);
    EXPECT_FALSE(acting);
}

// The difference in travel is 0.4, and 0.4 x 5000 = 2000. Swapping the two sides only changes the
// sign.
TEST_F(CarTest, AntiRollBarPushesTravelDifferenceTimesStiffness) {
    EXPECT_FLOAT_EQ(Kadrel_CarControllerV3::AntiRollForce(0.8f, 0.4f, 5000), 2000);
    EXPECT_FLOAT_EQ(Kadrel_CarControllerV3::AntiRollForce(0.4f, 0.8f, 5000), -2000);
}

// Held, the input rises by 3 per second, so ten frames of 0.02 s give 0.6. Released, it falls by 5
// per second, or 0.1 a frame, so two frames bring it to 0.4.
TEST_F(CarTest, TouchButtonHeldFor02SecondsReads06AndFallsBack) {
    auto* go = eng::GameObject::Create("Handbrake");
    auto* b = go->AddComponent<Kadrel_UIController>();
    b->OnPress(true);
    eng::Runtime::AdvanceFrames(10, 0.02f);
    EXPECT_NEAR(b->input, 0.6f, 1e-4f);
    b->OnPress(false);
    eng::Runtime::AdvanceFrames(2, 0.02f);
    EXPECT_NEAR(b->input, 0.4f, 1e-4f) << "falls by the gravity of 5 per second";
    b->input = 1;  // a mission holding the car writes 1; the next frame lowers it
    eng::Runtime::AdvanceFrames(1, 0.02f);
    EXPECT_NEAR(b->input, 0.9f, 1e-4f);
    // NaN compares false with everything and survives addition and subtraction, so it would never
    // decay by itself. One frame must bring it to exactly 0.
    b->input = NAN;
    eng::Runtime::AdvanceFrames(1, 0.02f);
    EXPECT_EQ(b->input, 0.0f);
}
