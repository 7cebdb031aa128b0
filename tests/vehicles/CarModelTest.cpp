// The car model: gear ratios, torque split, the rev limiter, speed limit, traction control, ABS,
// the engine start and the automatic gearbox, then driving it on flat ground.
#include "FrameworkFixture.h"

using namespace eng;

class CarModelTest : public FrameworkTest {
protected:
    CarController* Car(Vector3 pos = {0, 0.45f, 0}) {
        Ground();
        auto* c = Vehicle<CarController>(pos, true, 1200);
        driver = c->gameObject()->AddComponent<TestCarInput>();
        driver->useAxes = false;
        return Awake(c);
    }
    TestCarInput* driver = nullptr;
};

TEST_F(CarModelTest, GearRatiosRunReverseNeutralThenForward) {
    auto* c = Vehicle<CarController>({0, 1, 0}, true);
    c->Gearbox.GearsRatio = {3, 2};
    c->Gearbox.MainRatio = 4;
    c->Gearbox.ReversGearRatio = 3;
    Awake(c);
    EXPECT_EQ(c->AllGearsRatio, (std::vector<float>{-12, 0, 12, 8}));
    EXPECT_EQ(c->ForwardGearCount(), 2);
    EXPECT_EQ(c->GearRatio(-1), -12.0f);
    EXPECT_EQ(c->GearRatio(2), 8.0f);
}

TEST_F(CarModelTest, TheEngineTorqueIsSharedByTheDrivenWheels) {
    auto* c = Vehicle<CarController>({0, 1, 0}, true);
    c->Engine.MaxMotorTorque = 150;
    Awake(c);
    EXPECT_EQ(c->DriveWheels().size(), 2u);
    EXPECT_FLOAT_EQ(c->MaxMotorTorque, 75);
    // A tuning applied after creation is taken in by the recompute.
    c->Engine.MaxMotorTorque = 300;
    c->RecomputeMotorTorque();
    EXPECT_FLOAT_EQ(c->MaxMotorTorque, 150);
}

TEST(CarFactors, SpeedLimitFadesTheTorqueFromHalfTheLimit) {
    struct Case { float speed, want; };
    for (auto c : {Case{0, 1}, {20, 1}, {30, 0.5f}, {40, 0}, {50, 0}})
        EXPECT_NEAR(CarController::SpeedLimitFactor(c.speed, 40), c.want, 1e-5f) << c.speed;
    EXPECT_EQ(CarController::SpeedLimitFactor(100, 0), 1.0f);
}

TEST(CarFactors, TractionControlAndAbsThresholds) {
    struct Case { float slip, want; };
    for (auto c : {Case{0, 1}, {1, 1}, {1.25f, 0.5f}, {1.5f, 0}, {3, 0}})
        EXPECT_NEAR(CarController::TcsFactor(1, c.slip), c.want, 1e-5f) << c.slip;
    EXPECT_NEAR(CarController::AbsReleaseSlip(1), 1.6f, 1e-6f);
    EXPECT_NEAR(CarController::AbsReleaseSlip(0.5f), 2.2f, 1e-6f);
}

TEST_F(CarModelTest, TheRevLimiterPullsTheEngineDownForItsTimeThenSetsTheTarget) {
    auto* c = Car();
    c->EngineIsOn = true;
    c->EngineRPM = 6850;
    c->SetCurrentGear(0);
    driver->acceleration = 1;
    Steps(1);
    ASSERT_TRUE(c->InCutOff);
    float last = c->EngineRPM;
    int steps = 0;
    while (c->InCutOff && steps < 20) {
        Steps(1);
        ++steps;
        if (c->InCutOff) {
            EXPECT_LT(c->EngineRPM, last);
            EXPECT_GT(c->EngineRPM, 6400);
            last = c->EngineRPM;
        }
    }
    // 0.1 s at 0.02 s steps: four steps pull it down, the fifth uses up the time and sets the target.
    EXPECT_EQ(steps, 5);
    EXPECT_LE(c->EngineRPM, 6400 + 1100);  // it then follows the throttle again from 6400
}

TEST_F(CarModelTest, ThrottleStartsTheEngineWhichRampsTheRpmWithTheSquareOfTheTime) {
    auto* c = Car();
    float announced = -1;
    c->OnStartEngineAction.Subscribe([&](float d) { announced = d; });
    driver->acceleration = 0.4f;
    Steps(5);
    EXPECT_FALSE(c->EngineStarting());  // half throttle or less does not start it
    driver->acceleration = 1;
    Steps(1);
    EXPECT_FLOAT_EQ(announced, 0.5f);
    EXPECT_TRUE(c->EngineStarting());

    auto* d = Vehicle<CarController>({10, 0.45f, 0}, true);
    Awake(d)->StartEngine();
    EXPECT_EQ(d->EngineRPM, 0.0f);
    Runtime::AdvanceFrames(5, 0.05f);  // half the start: a = 0.5, a quarter of the idle rpm
    EXPECT_NEAR(d->EngineRPM, d->MinRPM() * 0.25f, 1.0f);
    EXPECT_FALSE(d->EngineIsOn);
    Runtime::AdvanceFrames(5, 0.05f);
    EXPECT_TRUE(d->EngineIsOn);
    EXPECT_FLOAT_EQ(d->EngineRPM, d->MinRPM());
}

TEST_F(CarModelTest, InNeutralTheBrakeSelectsReverseWhichDrivesOnTheBrakePedal) {
    auto* c = Car();
    c->EngineIsOn = true;
    c->EngineRPM = c->MinRPM();
    Steps(30);
    std::vector<int> gears;
    c->OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    driver->brakeReverse = 1;
    Steps(100);
    EXPECT_EQ(c->CurrentGear(), -1);
    EXPECT_LT(Vector3::Dot(c->RB()->velocity(), c->transform()->forward()), -0.5f);
    EXPECT_GT(c->CurrentAcceleration, 0.9f);  // the pedal is the throttle in reverse
    // In reverse the throttle pedal brakes; standing again, neutral, then the throttle takes first gear.
    driver->brakeReverse = 0;
    driver->acceleration = 1;
    Steps(200);
    EXPECT_EQ(gears, (std::vector<int>{-1, 0, 1}));
}

TEST_F(CarModelTest, TheTestCarShiftsUpUnderFullThrottleAndItsBrakesStopIt) {
    Ground();
    auto* c = TemplateCar({0, 0.6f, 0});
    ASSERT_NE(c, nullptr);
    auto* d = c->GetComponent<TestCarInput>();
    d->useAxes = false;
    d->acceleration = 1;
    Steps(3);
    EXPECT_TRUE(c->EngineStarting());
    int maxGear = 0;
    for (int i = 0; i < 500; ++i) {  // 10 s
        Steps(1);
        maxGear = std::max(maxGear, c->CurrentGear());
    }
    EXPECT_GE(maxGear, 3);
    EXPECT_GT(c->CurrentSpeed, 25);  // about 100 km/h in 10 s
    EXPECT_LT(c->CurrentSpeed, 50);
    EXPECT_NEAR(c->VelocityAngle, 0, 2);
    d->acceleration = 0;
    d->brakeReverse = 1;
    // Held at a standstill the brake pedal would reverse: the driver lets go once stopped.
    int n = 0;
    while (Vector3::Dot(c->RB()->velocity(), c->transform()->forward()) > 0.3f && n < 1000) {
        Steps(1);
        ++n;
    }
    d->brakeReverse = 0;
    EXPECT_LT(n * kDt, 8.0f);  // stopped from about 110 km/h within 8 s
    Steps(100);
    EXPECT_LT(c->CurrentSpeed, 2);
    EXPECT_GT(c->transform()->up().y, 0.95f);
    EXPECT_NEAR(c->transform()->position().y, 0, 0.2f);
}

TEST_F(CarModelTest, BlockControlMakesTheCarCoast) {
    auto* c = Car();
    c->EngineIsOn = true;
    c->EngineRPM = 3000;
    c->BlockControl = true;
    driver->acceleration = 1;
    driver->horizontal = 1;
    driver->handBrake = true;
    Steps(20);
    EXPECT_EQ(c->CurrentAcceleration, 0.0f);
    EXPECT_EQ(c->CurrentBrake, 0.0f);
    EXPECT_EQ(c->HorizontalControl(), 0.0f);
    EXPECT_FALSE(c->InHandBrake());
    EXPECT_NEAR(c->CurrentSteerAngle, 0, 1e-4f);
}

TEST_F(CarModelTest, AStandingBurnoutHoldsTheFreeWheelsAndSpinsTheDrivenOnes) {
    auto* c = Car();
    c->EngineIsOn = true;
    c->EngineRPM = c->MinRPM();
    c->SetCurrentGear(1);
    driver->acceleration = 1;
    driver->brakeReverse = 1;
    Steps(3);
    for (auto& w : c->Wheels) {
        if (w->DriveWheel) EXPECT_EQ(w->CurrentBrakeTorque, 0.0f);
        else EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);
    }
}

TEST_F(CarModelTest, AbsReleasesALockingWheelOnlyWhenItIsOn) {
    for (float abs : {0.0f, 1.0f}) {
        StaticReset::ResetAll();
        scene = Scenes::Create("Abs");
        auto* c = Car();
        c->Steer.ABS = abs;
        for (auto& w : c->Wheels) w->MaxBrakeTorque = 8000;  // enough to lock every wheel
        c->EngineIsOn = true;
        Steps(30);
        c->SetCurrentGear(3);
        c->RB()->SetVelocity(c->transform()->forward() * 20);
        Steps(1);
        driver->brakeReverse = 1;
        bool released = false;
        for (int i = 0; i < 100; ++i) {
            Steps(1);
            released = released || c->ABSIsActive;
        }
        EXPECT_EQ(released, abs > 0) << "ABS " << abs;
    }
}

TEST_F(CarModelTest, SteeringOnACircleTurnsTheCarAndKeepsItOnItsWheels) {
    auto* c = Car();
    c->EngineIsOn = true;
    c->EngineRPM = c->MinRPM();
    driver->acceleration = 0.4f;
    driver->horizontal = 1;
    float yawTurned = 0;
    float lastYaw = c->transform()->eulerAngles().y;
    for (int i = 0; i < 1000; ++i) {  // 20 s
        Steps(1);
        float y = c->transform()->eulerAngles().y;
        yawTurned += Mathf::DeltaAngle(lastYaw, y);
        lastYaw = y;
    }
    EXPECT_GT(yawTurned, 360);  // at least one full circle to the right
    EXPECT_GT(c->transform()->up().y, 0.9f);
    EXPECT_GT(c->CurrentSpeed, 3);
}
