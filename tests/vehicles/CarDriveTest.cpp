// The package car driven on flat ground: acceleration through the gears, reversing on the brake,
// the in-air stabiliser, the restart kick, the upside-down reset and a scene without the wheels.
#include <cmath>

#include "CarFixture.h"
#include "engine/input/Input.h"

namespace {
bool Finite(const eng::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

TEST_F(CarTest, FullThrottleShiftsUpAndReaches100InASensibleTime) {
    Ground(20000);  // a minute at top speed is about 3 km
    auto* car = Car();
    Seconds(1);
    car->externalController = true;  // inputs written here
    car->gasInput = 1;
    float t100 = -1;
    int topGear = 0;
    for (int i = 0; i < 60 * 50; ++i) {
        Steps(1);
        topGear = std::max(topGear, car->currentGear);
        if (t100 < 0 && car->speed >= 100) t100 = i * kDt;
        ASSERT_TRUE(Finite(Body(car)->velocity()));
    }
    EXPECT_GT(t100, 4) << "0-100 km/h";
    EXPECT_LT(t100, 15) << "0-100 km/h";
    EXPECT_GE(topGear, 4);
    EXPECT_LE(car->speed, car->maxspeed + 5);
    EXPECT_GT(car->transform()->position().y, 0.2f) << "rides on its wheels";
    float roll = car->transform()->eulerAngles().z;
    EXPECT_TRUE(roll < 5 || roll > 355) << roll;
    RecordProperty("zero_to_100_s", std::to_string(t100));
}

TEST_F(CarTest, PlayerBrakeAtRestReversesAndGasBrakesItThenDrivesOn) {
    auto* car = SettledCar();
    eng::Input::SetScriptedAxis("Vertical", -1);
    Seconds(3);
    EXPECT_EQ(car->direction, -1);
    EXPECT_LT(Forward(car), -1) << "backs up on the brake";
    // Gas while backing up brakes the car, and once it has stopped it drives forward.
    eng::Input::SetScriptedAxis("Vertical", 1);
    Seconds(4);
    EXPECT_EQ(car->direction, 1);
    EXPECT_GT(Forward(car), 1);
    eng::Input::SetScriptedAxis("Vertical", 0);
}

TEST_F(CarTest, FourNamedWheelsInTheAirAddHalfOfGravityAt125) {
    Ground();
    // The stabiliser's wheels are on a parked car; the moving car reads them, as every car does.
    auto* parked = Activate(Car({10, 0.55f, 0}, "Parked"));
    auto* car = Activate(Car({0, 0.55f, 0}, "Mover", {"FL", "FR", "RL", "RR"}));
    Seconds(1);
    ASSERT_TRUE(car->simulated());
    EXPECT_EQ(car->flying, 0);
    // The mover flies at 125 km/h; while the parked car stands, nothing extra pulls it.
    car->externalController = true;
    Body(car)->drag = 0;
    Body(car)->SetPosition({0, 80, 0});
    Body(car)->SetVelocity({0, 0, 125 / 3.6f});
    Steps(2);
    EXPECT_EQ(car->flying, 0) << "the parked car's wheels are on the ground";
    // Lift the parked car: now every car flies.
    Body(parked)->isKinematic = true;
    Body(parked)->SetPosition({10, 30, 0});
    Body(car)->SetPosition({0, 80, 0});
    Body(car)->SetVelocity({0, 0, 125 / 3.6f});
    Steps(2);
    ASSERT_EQ(car->flying, 1);
    Body(car)->SetVelocity({0, 0, 125 / 3.6f});
    Steps(1);  // speed now reads 125 km/h
    ASSERT_NEAR(car->speed, 125, 0.5f);
    float vy = Body(car)->velocity().y;
    Steps(1);
    float a = (Body(car)->velocity().y - vy) / kDt;
    EXPECT_NEAR(car->speedGravity, 0.5f, 0.01f);
    EXPECT_NEAR(a - eng::Physics::gravity().y, -4.905f, 0.1f) << "half of gravity more downward";
}

TEST_F(CarTest, RestartVehicleTwiceWithinHalfASecondActsOnce) {
    auto* car = SettledCar();
    float y0 = car->transform()->position().y;
    car->RestartVehicle();
    EXPECT_NEAR(car->transform()->position().y, y0 + 1, 0.01f);
    EXPECT_FLOAT_EQ(car->limitReset, 0.1f);
    Steps(10);
    float y1 = car->transform()->position().y;
    car->RestartVehicle();
    EXPECT_NEAR(car->transform()->position().y, y1, 1e-4f) << "the second call does nothing";
    Seconds(1.2f);
    EXPECT_EQ(car->limitReset, 0.0f);
}

TEST_F(CarTest, UpsideDownAtRestForThreeSecondsIsPutBackUpright3mHigher) {
    // The stabiliser wheels stand on a parked car: with its own in the air, the stabiliser would
    // right this car by itself.
    Ground();
    Car({10, 0.55f, 0}, "Parked");
    auto* car = Car({0, 0.55f, 0}, "Mover", {"FL", "FR", "RL", "RR"});
    Seconds(1);
    Body(car)->SetRotation(eng::Quaternion::Euler(0, 30, 180));
    Body(car)->SetPosition({0, 1.0f, 0});
    Seconds(1);
    ASSERT_GT(car->resetTime, 0);
    float before = car->transform()->position().y, jump = 0, waited = 1;
    while (waited < 5 && jump < 1) {
        float y = car->transform()->position().y;
        Steps(1);
        waited += kDt;
        jump = car->transform()->position().y - y;
        before = y;
    }
    EXPECT_NEAR(jump, 3, 0.1f) << "lifted 3 m from " << before;
    EXPECT_NEAR(waited, 3, 0.1f) << "after more than 3 s upside down";
    auto e = car->transform()->eulerAngles();
    EXPECT_TRUE(e.z < 1 || e.z > 359) << e.z;
    EXPECT_NEAR(e.y, 30, 1);
    Seconds(3);
    EXPECT_EQ(car->resetTime, 0);
}

TEST_F(CarTest, ACarWithoutLlanta1YIsNotSimulated) {
    Ground();
    auto* car = Activate(Car({0, 0.55f, 0}, "Car", {"Llanta1S", "Llanta1E", "Llanta1X", "RR"}));
    car->externalController = true;
    car->gasInput = 1;
    Seconds(2);
    EXPECT_FALSE(car->simulated());
    EXPECT_EQ(car->speed, 0);
    EXPECT_EQ(car->maxSpeedForGear.size(), 0u) << "creation stopped after the lookup";
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "no wheel \"Llanta1Y\""), 1);
}

TEST_F(CarTest, HandbrakeFromFrenoDeManoHoldsUntilTheNextInputWrite) {
    auto* car = SettledCar();
    car->externalController = true;
    car->gasInput = 1;
    Seconds(3);
    ASSERT_GT(car->speed, 20);
    car->gasInput = 0;
    car->FrenoDeMano();
    Seconds(4);
    EXPECT_EQ(car->handbrakeInput, 1) << "an external driver writes gas, brake and steer only";
    EXPECT_LT(car->speed, 3);
}

TEST_F(CarTest, NonFiniteInputsLeaveTheCarFinite) {
    auto* car = SettledCar();
    car->externalController = true;
    car->gasInput = NAN;
    car->steerInput = INFINITY;
    car->brakeInput = -NAN;
    Seconds(2);
    EXPECT_TRUE(Finite(Body(car)->velocity()));
    EXPECT_TRUE(std::isfinite(car->engineRPM));
    EXPECT_TRUE(std::isfinite(car->speed));
}
