// The physics step of the player bike on a small bike built in code.
#include <cmath>

#include "BikeFixture.h"

using eng::Vector3;

// ---------------------------------------------------------------- gearbox

struct GearCase {
    const char* name;
    int gear;
    // Positive values go to accelFwd, negative ones to accelBack, and the other field is set to 0.
    float accel;        // touch throttle
    // Divided by 2.7 to get metres per second: 20 becomes about 7.4.
    float speedKmh;     // display speed at the start of the step
    float rpm;          // motorRPM at the start of the step
    bool handBrake;
    int expected;
};

class GearboxTest : public BikeTest, public ::testing::WithParamInterface<GearCase> {};

TEST_P(GearboxTest, AutomaticRules) {
    const auto& c = GetParam();
    auto* b = SettledTouchBike();
    // Opens the gearbox at once; otherwise a shift made while the bike settled could still block
    // this one.
    b->shiftDelay = 0;
    b->currentGear = c.gear;
    b->motorRPM = c.rpm;
    b->accelFwd = c.accel > 0 ? c.accel : 0;
    b->accelBack = c.accel < 0 ? c.accel : 0;
    b->touchHandBrake = c.handBrake;
    Body(b)->SetVelocity(b->transform()->forward() * (c.speedKmh / 2.7f));
    // A single step, so the result shows one decision of the gearbox and not a chain of shifts.
    Steps(1);
    EXPECT_EQ(b->currentGear, c.expected);
}

// Neighbouring cases differ in the value under test. Gear 0 goes to first at rest but not at 6
// km/h, and first goes to reverse at 0.5 but not at 3. At 4500 rpm second shifts up at 20 km/h,
// but not at 9 and not with the hand brake on. The last two rows check the ends: no automatic
// down-shift below first, no up-shift beyond gear 5.
INSTANTIATE_TEST_SUITE_P(
    Bike, GearboxTest,
    ::testing::Values(GearCase{"ReverseToFirstFromAStop", 0, 1, 0, 0, false, 1},
                      GearCase{"ReverseStaysAboveFive", 0, 1, 6, 0, false, 0},
                      GearCase{"FirstToReverseBelowOne", 1, -1, 0.5f, 0, false, 0},
                      GearCase{"FirstKeepsWhileRolling", 1, -1, 3, 0, false, 1},
                      GearCase{"UpAboveShiftUpRpm", 2, 1, 20, 4500, false, 3},
                      GearCase{"NoUpWhileBraking", 2, 1, 20, 4500, true, 2},
                      GearCase{"NoUpAtTenOrBelow", 2, 1, 9, 4500, false, 2},
                      GearCase{"DownBelowShiftDownRpm", 3, 0, 20, 1000, false, 2},
                      GearCase{"FirstIsTheLowestForward", 1, 0, 20, 1000, false, 1},
                      GearCase{"LastGearStays", 5, 1, 150, 5000, false, 5}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BikeTest, GearChangesWaitForTheShiftDelay) {
    // no body: the time runs but no physics step changes gears on its own
    auto* b = eng::GameObject::Create("Gears")->AddComponent<BikeControl>();
    b->currentGear = 2;
    b->ShiftUp();
    EXPECT_EQ(b->currentGear, 3);
    // Both calls fall into the wait that the first up-shift started, so neither moves the gear. An
    // up-shift blocks shifts in both directions.
    b->ShiftUp();  // within 1 s
    b->ShiftDown();
    EXPECT_EQ(b->currentGear, 3);
    // Just past the one second, so this down-shift from 3 to 2 counts and starts its own, shorter
    // wait.
    Seconds(1.02f);
    b->ShiftDown();
    EXPECT_EQ(b->currentGear, 2);
    b->ShiftDown();  // down-shifts wait only 0.1 s
    Seconds(0.12f);
    b->ShiftDown();
    EXPECT_EQ(b->currentGear, 1);
}

TEST_F(BikeTest, ManualGearboxRunsReverseNeutralThenForward) {
    Ground();
    auto* b = Bike();
    // Must be set before activation: a manual bike is created in neutral, with gear 0.
    b->bikeSetting.automaticGear = false;
    b->controlMode = ControlMode::touch;
    Activate(b);
    ASSERT_TRUE(b->NeutralGear);
    ASSERT_EQ(b->currentGear, 0);
    std::vector<std::string> seen;
    // Neutral and reverse can both have gear 0, so the flag is asked before the number.
    auto state = [&] { return b->NeutralGear ? std::string("N") : b->currentGear == 0 ? "R" : std::to_string(b->currentGear); };
    b->shiftDelay = 0;
    b->ShiftDown();
    seen.push_back(state());
    for (int i = 0; i < 3; ++i) {
        // Longer than the one-second wait after an up-shift, so each of the three calls counts: R
        // to N, N to 1, 1 to 2.
        Seconds(1.1f);
        b->ShiftUp();
        seen.push_back(state());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"R", "N", "1", "2"}));
}

// ---------------------------------------------------------------- torque bands

TEST_F(BikeTest, TorqueBandOfEachRpm) {
    auto* b = Activate(Bike());
    // The rows sit on the edges of the bands. A band includes its lower edge: 249 still gives 0.6
    // and 250 gives 0.65. Negative rpm use the first band and 9000 the last, so no value falls
    // outside the table.
    struct { float rpm, factor; } cases[] = {{-100, 0.6f}, {0, 0.6f},   {249, 0.6f},  {250, 0.65f}, {1750, 1},
                                             {2400, 0.95f}, {4000, 0.36f}, {5499, 0.05f}, {9000, 0.05f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(b->Efficiency(c.rpm), c.factor) << c.rpm;
}

// ---------------------------------------------------------------- brakes

struct BrakeCase {
    const char* name;
    bool emergency, burnout, handBrake, forceBrake;
    float accel;
    float front, rear;  // expected brake torques; -1: untouched
};

class BrakeRuleTest : public BikeTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(BrakeRuleTest, TorquesOnEachWheel) {
    const auto& c = GetParam();
    auto* b = SettledTouchBike();
    b->currentGear = 2;
    // A time far in the future, which keeps the gearbox shut so that gear 2 holds for the brake
    // rules.
    b->shiftDelay = 1e9f;  // no gear change in this step
    b->emergencyBrake = c.emergency;
    b->burnout = c.burnout;
    b->touchHandBrake = c.handBrake;
    b->forceBrake = c.forceBrake;
    b->accelFwd = c.accel > 0 ? c.accel : 0;
    b->accelBack = c.accel < 0 ? c.accel : 0;
    // Differs from each torque in the table, so finding it again proves that the step did not
    // write to that wheel.
    constexpr float kUntouched = 123;
    b->ruedaDelantera->brakeTorque = kUntouched;
    b->ruedaTrasera->brakeTorque = kUntouched;
    b->FixedUpdate();  // the step alone: the frame update sets the burnout's brakes itself
    EXPECT_FLOAT_EQ(b->ruedaDelantera->brakeTorque, c.front < 0 ? kUntouched : c.front);
    EXPECT_FLOAT_EQ(b->ruedaTrasera->brakeTorque, c.rear < 0 ? kUntouched : c.rear);
}

// The order of the rules shows in the combinations. The emergency brake wins over full throttle,
// and a burnout wins over the hand brake and the back throttle. The hand brake alone holds only
// the rear wheel; with the back throttle both brake. With no input a torque of 100 remains, and
// only the throttle brings it to 0.
INSTANTIATE_TEST_SUITE_P(
    Bike, BrakeRuleTest,
    ::testing::Values(BrakeCase{"EmergencyOnBoth", true, false, false, false, 1, 40000, 40000},
                      BrakeCase{"BurnoutLeavesThem", false, true, true, false, -1, -1, -1},
                      BrakeCase{"HandBrakeAndBackOnBoth", false, false, true, false, -1, 8000, 8000},
                      BrakeCase{"HandBrakeRearOnly", false, false, true, false, 0, -1, 8000},
                      BrakeCase{"ForcedBrakeWithThrottleRearOnly", false, false, false, true, 1, -1, 8000},
                      BrakeCase{"BackThrottleBrakesBoth", false, false, false, false, -1, 8000, 8000},
                      BrakeCase{"IdleHoldsLightly", false, false, false, false, 0, 100, 100},
                      BrakeCase{"ThrottleReleases", false, false, false, false, 1, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(BikeTest, EmergencyBrakeStopsTwentyMetresPerSecondInTwoSeconds) {
    auto* b = SettledTouchBike();
    b->currentGear = 1;
    Body(b)->SetVelocity(b->transform()->forward() * 20);
    b->emergencyBrake = true;
    Seconds(1);
    float half = Body(b)->velocity().magnitude();
    // From 20 m/s to rest in two seconds is 10 m/s lost per second, so about 10 should be left
    // here. The lower bound rules out a bike that stops too early.
    EXPECT_LT(half, 10.5f);
    EXPECT_GT(half, 0.5f);
    Seconds(1);
    // stopped: what is left (under 1 % of the start) is the locked tyres settling on their springs
    Vector3 at = Body(b)->position();
    Seconds(0.5f);
    Vector3 moved = Body(b)->position() - at;
    // Only the movement along the ground counts; the springs may still move the body up and down.
    EXPECT_LT(Vector3::ProjectOnPlane(moved, Vector3::up).magnitude(), 0.08f);
}

// ---------------------------------------------------------------- input and the control gate

TEST_F(BikeTest, KeyboardAxesAndButtonsInSimpleMode) {
    Ground();
    auto* b = Activate(Bike());
    Seconds(0.5f);
    eng::Input::SetScriptedAxis("Horizontal", 1);
    eng::Input::SetScriptedAxis("Vertical", 1);
    eng::Input::SetScriptedButton("Jump", true);
    eng::Input::SetScriptedKey(eng::KeyCode::X, true);
    // One step only, to catch the steering on its way: at 0.1 per step, full lock takes ten steps.
    Steps(1);
    EXPECT_LE(b->steer, 0.1f + 1e-6f);  // at most 0.1 per step
    EXPECT_GT(b->steer, 0);
    EXPECT_GT(b->accel, 0);
    EXPECT_TRUE(b->brake);
    EXPECT_TRUE(b->shift);
    EXPECT_TRUE(b->IsBraking());
    // Enough time for the steering and the smoothed axis to reach their full value of 1.
    Seconds(1);
    EXPECT_FLOAT_EQ(b->steer, 1);
    EXPECT_FLOAT_EQ(b->accel, eng::Input::GetAxis("Vertical"));
    // touch values are ignored in this mode
    b->accelFwd = 0.3f;
    eng::Input::SetScriptedButton("Jump", false);
    // With Vertical still held the throttle stays at 1 and not at the pushed 0.3, and letting go
    // of Jump releases the brake.
    Steps(2);
    EXPECT_FLOAT_EQ(b->accel, 1);
    EXPECT_FALSE(b->brake);
}

TEST_F(BikeTest, TouchModeFollowsThePushedValues) {
    auto* b = SettledTouchBike();
    eng::Input::SetScriptedAxis("Vertical", 1);  // ignored in touch mode
    // Both throttle values are set, and the forward one wins. The back value is used only once
    // accelFwd is 0, as the last step shows.
    b->accelFwd = 0.7f;
    b->accelBack = -0.4f;
    b->steerAmount = -1;
    Steps(1);
    EXPECT_FLOAT_EQ(b->accel, 0.7f);
    // The steering moves towards -1 by 0.07 in each of these steps: from 0 to -0.07, then to
    // -0.14.
    EXPECT_NEAR(b->steer, -0.07f, 1e-6f);
    Steps(1);
    EXPECT_NEAR(b->steer, -0.14f, 1e-6f);
    b->accelFwd = 0;
    Steps(1);
    EXPECT_FLOAT_EQ(b->accel, -0.4f);
}

TEST_F(BikeTest, TouchHandBrakeHoldsWhileItsButtonIsDown) {
    auto* b = SettledTouchBike();
    auto* cam = Manager();
    // Lets the HUD and the bike run once together before the handler is used.
    Steps(1);
    cam->BikeHandBrake(true);
    // The handler is called once for five steps, so the brake must be held as a state and not used
    // up by the first step.
    Steps(5);
    EXPECT_TRUE(b->brake);
    cam->BikeHandBrake(false);
    Steps(1);
    EXPECT_FALSE(b->brake);
}

struct GateCase {
    const char* name;
    bool active, forceBrake, emergency;
    // Expected for throttle, steering and the wheelie key together; they pass or are cut as one.
    bool inputReachesBike;
    // What IsBraking reports, which can be true through forceBrake while the player still has
    // control.
    bool braking;
};

class ControlGateTest : public BikeTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ControlGateTest, WhatTheStepTakes) {
    const auto& c = GetParam();
    Ground();
    auto* b = Activate(Bike());
    Seconds(0.5f);
    eng::Input::SetScriptedAxis("Vertical", 1);
    eng::Input::SetScriptedAxis("Horizontal", 1);
    eng::Input::SetScriptedKey(eng::KeyCode::X, true);
    // Brings throttle, steering and wheelie key to non-zero values first. A zero after the gate
    // closes then means that the step cleared them, not that they had not arrived yet.
    Seconds(0.5f);
    Body(b)->SetVelocity(b->transform()->forward() * 8);
    b->activeControl = c.active;
    b->forceBrake = c.forceBrake;
    b->emergencyBrake = c.emergency;
    Steps(2);
    EXPECT_EQ(b->accel != 0, c.inputReachesBike);
    EXPECT_EQ(b->steer != 0, c.inputReachesBike);
    EXPECT_EQ(b->shift, c.inputReachesBike);
    EXPECT_EQ(b->IsBraking(), c.braking);
    // Without control the brake flag follows forceBrake alone.
    if (!c.active) EXPECT_EQ(b->brake, c.forceBrake);
    float v0 = Body(b)->velocity().magnitude();
    Steps(10);
    // Ten steps are 0.2 s, which at 10 m/s per second costs about 2 m/s; 1.5 leaves some margin.
    if (c.emergency) EXPECT_LT(Body(b)->velocity().magnitude(), v0 - 1.5f);
}

// The combinations the challenges write, in their order.
INSTANTIATE_TEST_SUITE_P(
    Bike, ControlGateTest,
    ::testing::Values(GateCase{"IntroHoldsTheBrake", true, true, false, true, true},
                      GateCase{"CountdownEndReleases", true, false, false, true, false},
                      GateCase{"FinishStopsIt", false, true, true, false, true},
                      GateCase{"ChallengeEndReleases", true, false, false, true, false},
                      GateCase{"PauseTakesTheInput", false, false, false, false, false},
                      GateCase{"ResumeGivesItBack", true, false, false, true, false}),
    [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- speeds, steering, wheelie, reverse, rpm

TEST_F(BikeTest, SpeedsInKmhAndMph) {
    // kmHora uses the factor 2.7 in both units, so 10 m/s reads 27 either way. Only speed follows
    // the setting: with 1.68 it reads about 16.8, a ratio of 0.62.
    for (int units : {0, 1}) {
        // A fresh scene and fresh statics for each unit, because the setting is read when the bike
        // is created.
        eng::StaticReset::ResetAll();
        scene = eng::Scenes::Create("Test");
        eng::Prefs::SetInt("intUnits", units);
        auto* b = SettledTouchBike();
        Body(b)->SetVelocity(b->transform()->forward() * 10);
        b->emergencyBrake = true;
        b->emergencyBrakeDeceleration = 0;  // keeps the speed for the step
        Body(b)->SetVelocity(b->transform()->forward() * 10);
        eng::Runtime::AdvanceFrames(1, kDt);
        float v = Body(b)->velocity().magnitude();
        EXPECT_NEAR(b->kmHora, 27, 0.6f) << units;
        EXPECT_NEAR(b->kmHora, v * 2.7f, 0.6f);
        EXPECT_NEAR(b->speed / b->kmHora, units == 0 ? 1.0f : 1.68f / 2.7f, 0.02f) << units;
    }
}

TEST_F(BikeTest, SteeringAngleFallsWithSpeed) {
    auto* b = Activate(Bike());
    b->steer = 1;
    // The angle is the maximum divided by speed / 30, and up to 30 it stays full: 60 gives 30 / 2
    // = 15, 90 gives 30 / 3 = 10. At 1200 the division would give 0.75, but the result is held at
    // 1.
    struct { float speed, angle; } cases[] = {{0, 30}, {29, 30}, {30, 30}, {60, 15}, {90, 10}, {1200, 1}};
    for (auto c : cases) {
        b->speed = c.speed;
        EXPECT_NEAR(b->SteerAngle(30), c.angle, 1e-4f) << c.speed;
        // A wheel with no steering range stays straight at each speed; the lower limit of 1 does
        // not apply to it.
        EXPECT_FLOAT_EQ(b->SteerAngle(0), 0);
    }
}

TEST_F(BikeTest, FrontWheelTakesTheSteerAngleOfTheStep) {
    auto* b = SettledTouchBike();
    b->currentGear = 3;
    b->shiftDelay = 1e9f;
    // Starts at full lock with the input at full too, so the gradual steering has nothing left to
    // do and the angle depends on the speed alone.
    b->steer = 1;
    b->steerAmount = 1;
    Body(b)->SetVelocity(b->transform()->forward() * (60 / 2.7f));
    Steps(1);
    // The expected angle uses the speed that the step measured, since the bike may not hold
    // exactly 60. At 60 it is 15 degrees.
    EXPECT_NEAR(b->ruedaDelantera->steerAngle, 30 / std::max(1.0f, b->speed / 30), 1e-3f);
    // Guards the check above: if the bike had lost its speed, the formula would allow up to 30.
    EXPECT_LT(b->ruedaDelantera->steerAngle, 16);
    EXPECT_FLOAT_EQ(b->ruedaTrasera->steerAngle, 0);
}

TEST_F(BikeTest, WheelieReserveDrainsTwentyAndRefillsTenPerSecond) {
    auto* b = SettledTouchBike();
    auto* cam = Manager();
    Steps(1);
    b->currentGear = 1;
    Body(b)->SetVelocity(b->transform()->forward() * 3);
    cam->BikeShift(true);
    Seconds(1);
    EXPECT_TRUE(b->shifting);
    // The reserve starts at 100: one second at 20 leaves 80, and one second of refilling at 10
    // brings 90. The tolerance covers about one step, which drains 0.4.
    EXPECT_NEAR(b->powerShift, 80, 0.5f);
    // The torque changes with the wheelie: shiftPower while it runs, bikePower as soon as it ends.
    EXPECT_FLOAT_EQ(b->curTorque, b->bikeSetting.shiftPower);
    cam->BikeShift(false);
    Seconds(1);
    EXPECT_FALSE(b->shifting);
    EXPECT_NEAR(b->powerShift, 90, 0.5f);
    EXPECT_FLOAT_EQ(b->curTorque, b->bikeSetting.bikePower);
}

TEST_F(BikeTest, EmptyWheelieReserveEndsTheWheelieUntilRefilled) {
    auto* b = SettledTouchBike();
    b->currentGear = 1;
    b->shiftDelay = 1e9f;
    b->shift = true;  // held throughout
    auto ride = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // The speed is written again before each step, so the changing torque cannot move the
            // bike out of the range where the wheelie works.
            Body(b)->SetVelocity(b->transform()->forward() * 3);
            Steps(1);
        }
    };
    // 100 at 20 per second lasts 250 steps. The five steps left over refill only about 1, hence
    // the bound of 5.
    ride(255);  // 5.1 s: the reserve ran out after 5 s
    EXPECT_FALSE(b->shifting);
    EXPECT_LT(b->powerShift, 5);
    EXPECT_FLOAT_EQ(b->curTorque, b->bikeSetting.bikePower);
    // Eight seconds of refilling add 80, so the reserve is near 81. The key is still held, but
    // having some reserve is not enough to start again.
    ride(400);  // refilling at 10 per second, still closed below 98
    EXPECT_FALSE(b->shifting);
    EXPECT_GT(b->powerShift, 80);
    // The missing 17 take about 1.7 s. The remaining 2.3 s drain about 46 from 98, so the wheelie
    // is still running at the end.
    ride(200);
    EXPECT_TRUE(b->shifting);  // reopened once above 98
}

TEST_F(BikeTest, ReverseEngagesFromAStop) {
    Ground();
    auto* b = Activate(Bike());
    Seconds(0.5f);
    eng::Input::SetScriptedAxis("Vertical", 1);
    // The bike first engages first gear and rolls a little, so reverse has to be reached by
    // braking to a stop.
    Seconds(0.3f);
    ASSERT_EQ(b->currentGear, 1);
    eng::Input::SetScriptedAxis("Vertical", -1);
    // Covers both the slowing down and the wait between two gear changes.
    Seconds(1.5f);
    EXPECT_EQ(b->currentGear, 0);
    EXPECT_TRUE(b->Backward);
    Seconds(2);
    // Forward speed is negative: the bike really rolls backwards and has not only changed its gear
    // number.
    EXPECT_LT(Forward(b), -0.5f);
    EXPECT_GT(b->accel, 0);  // turned positive for the negative reverse ratio
}

TEST_F(BikeTest, RpmLimiterDropsToFiftyTwoHundred) {
    auto* b = SettledTouchBike();
    b->currentGear = 1;
    b->shiftDelay = 1e9f;
    // One step keeps 0.95 of the value: 5510, above the limit, so it is set to 5200.
    b->motorRPM = 5800;  // 0.95 x 5800 already exceeds 5500
    Steps(1);
    EXPECT_FLOAT_EQ(b->motorRPM, 5200);
    // 0.95 x 5700 is 5415, under the limit of 5500, so the smoothed value stands.
    b->motorRPM = 5700;  // stays below: smoothed, not limited
    Steps(1);
    EXPECT_NEAR(b->motorRPM, 5415, 5);
}

TEST_F(BikeTest, RidesUpThroughTheGearsWithVerticalHeld) {
    Ground();
    auto* b = Activate(Bike());
    Seconds(0.5f);
    eng::Input::SetScriptedAxis("Vertical", 1);
    int highest = 0;
    // Twenty seconds at 50 steps per second. The limiter is checked after each step, because a
    // short overshoot would not show in the final value.
    for (int i = 0; i < 20 * 50; ++i) {
        Steps(1);
        highest = std::max(highest, b->currentGear);
        ASSERT_LE(b->motorRPM, 5500);
    }
    EXPECT_GE(highest, 3);
    EXPECT_GT(b->kmHora, 60);
    // The dash speed has to come from the real motion of the body, not from the engine.
    EXPECT_NEAR(b->kmHora, Body(b)->velocity().magnitude() * 2.7f, 1.0f);
    EXPECT_LT(b->Tilt(), 10);  // still upright
    EXPECT_FALSE(b->crash);
}

TEST_F(BikeTest, LandingOnBothWheelsAtOnceClearsFlying) {
    Ground();
    // Created well above the ground, so that after three steps it is still falling and counts as
    // flying.
    auto* b = Activate(Bike({0, 2.5f, 0}));
    Steps(3);
    ASSERT_EQ(b->flying, 1);
    Seconds(2);
    EXPECT_EQ(b->flying, 0);
    EXPECT_TRUE(b->ruedaDelantera->isGrounded());
}

// ---------------------------------------------------------------- creation

TEST_F(BikeTest, CreationWiresWheelsAndDefaults) {
    Ground();
    auto* b = Bike();
    // Turned before activation, because creation stores this rotation as the rest position of the
    // handlebar. An angle other than zero shows that it was copied and not left at a default.
    b->bikeSetting.bikeSteer->SetLocalRotation(eng::Quaternion::Euler(0, 10, 0));
    Activate(b);
    EXPECT_FALSE(b->NeutralGear);
    EXPECT_EQ(b->antiWheelieForce, 3);
    EXPECT_TRUE(b->useLegacyTrickPhysics);  // nothing fetched: the control variant
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Experimento rider_tricks_xp en esta sesión: control"), 1);
    // Index 0 is the front wheel, which steers up to 30 degrees and is not driven; index 1 is the
    // rear wheel, which is driven and does not steer. Code that uses these indices relies on this
    // order.
    EXPECT_EQ(b->wheels[0].collider.get(), b->ruedaDelantera.get());
    EXPECT_FALSE(b->wheels[0].drive);
    EXPECT_FLOAT_EQ(b->wheels[0].maxSteer, 30);
    EXPECT_TRUE(b->wheels[1].drive);
    EXPECT_FLOAT_EQ(b->wheels[1].maxSteer, 0);
    EXPECT_FLOAT_EQ(b->ruedaDelantera->transform()->localPosition().x, 0);
    EXPECT_FLOAT_EQ(b->wheels[1].startPos.y, -0.1f);
    // The two crash colliders must not be swapped, so they are checked by the names of their
    // objects.
    EXPECT_EQ(b->colliderFrontCrash->gameObject()->name(), "CrashFront");
    EXPECT_EQ(b->colliderBackCrash->gameObject()->name(), "CrashBack");
    EXPECT_TRUE(eng::Quaternion::Approximately(b->SteerRotation, eng::Quaternion::Euler(0, 10, 0), 0.01f));
    EXPECT_FALSE(b->ruedaTrasera->suspensionAlongGroundNormal);
    EXPECT_FALSE(b->cameraScritp.get());  // no HUD in this scene
    b->RestartBike();                     // ... so the reset has nobody to ask
    EXPECT_EQ(Errors(), 0);
}

TEST_F(BikeTest, BrakeMaterialIndexIsClampedOnceForBothUses) {
    // The lamp has two materials: 5 lies beyond the last and becomes slot 1, -3 lies before the
    // first and becomes slot 0.
    for (int index : {5, -3}) {
        eng::StaticReset::ResetAll();
        scene = eng::Scenes::Create("Test");
        auto* b = Bike();
        auto* lamp = Child(b->transform(), "Lamp", {0, 0.5f, -0.8f})->gameObject();
        auto* r = lamp->AddComponent<eng::MeshRenderer>();
        r->SetMaterials({std::make_shared<eng::Material>(), std::make_shared<eng::Material>()});
        b->brakeRenderer = eng::Handle<eng::Renderer>(r);
        // Set before activation, because creation works out the slot and switches on the emission
        // of its material.
        b->brakeMaterialIndex = index;
        Activate(b);
        int slot = index > 0 ? 1 : 0;
        EXPECT_EQ(b->brakeMaterialSlot(), slot);
        EXPECT_TRUE(r->sharedMaterials[slot]->IsKeywordEnabled("_EMISSION"));
        // The other slot must stay dark, which shows that the keyword went to the clamped slot
        // only.
        EXPECT_FALSE(r->sharedMaterials[1 - slot]->IsKeywordEnabled("_EMISSION"));
        b->forceBrake = true;
        // Gives the lamp time to reach its full glow of 0.9.
        Seconds(0.5f);
        // The colour is set through the property block of one slot. It must be the slot whose
        // material has the emission keyword, or the glow would not be seen.
        auto* block = r->PropertyBlockFor(slot);
        ASSERT_NE(block, nullptr) << index;
        EXPECT_NEAR(block->GetColor("_EmissionColor").r, 0.9f, 1e-3f);
    }
}
