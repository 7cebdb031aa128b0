// The framework wheel: requests into the collider, the brake ramp, grip, anti-roll and damage.
#include "FrameworkFixture.h"

using namespace eng;

class WheelTest : public FrameworkTest {
protected:
    /// A plain vehicle (no car model overwriting the requests) standing on the ground.
    VehicleController* Standing() {
        Ground();
        auto* v = Awake(Vehicle<VehicleController>({0, 0.45f, 0}, true));
        // Sixty steps of 1/50 s, 1.2 s in all, let the suspension settle before a test reads the
        // wheels.
        Steps(60);
        return v;
    }
    // The pointer is borrowed from the vehicle, and the index must lie within Wheels.
    static Wheel* W(VehicleController* v, int i) { return v->Wheels[static_cast<size_t>(i)].get(); }
};

TEST_F(WheelTest, TheBrakeBuildsUpByItsRateAndLetsGoAtOnce) {
    auto* v = Standing();
    Wheel* w = W(v, 0);
    w->MaxBrakeTorque = 1000;
    // Each step closes BrakeSpeed * 0.02 = 0.04 of the remaining gap to the requested torque, so
    // the rise slows down: 0 + 0.04 * 1000 = 40, then 40 + 0.04 * 960 = 78.4, then 78.4 + 0.04 *
    // 921.6 = 115.264.
    w->BrakeSpeed = 2;
    w->SetBrakeTorque(1);
    std::vector<float> got;
    for (int i = 0; i < 3; ++i) {
        Steps(1);
        got.push_back(w->WheelCollider()->brakeTorque);
    }
    EXPECT_NEAR(got[0], 40, 1e-3f);
    EXPECT_NEAR(got[1], 78.4f, 1e-3f);
    EXPECT_NEAR(got[2], 115.264f, 1e-3f);
    // Release skips the ramp: one step later the collider holds exactly zero, not a decaying rest.
    w->SetBrakeTorque(0);
    Steps(1);
    EXPECT_EQ(w->WheelCollider()->brakeTorque, 0.0f);
}

TEST_F(WheelTest, RequestsReachOnlyTheWheelsWhoseRoleTakesThem) {
    auto* v = Standing();
    Wheel* w = W(v, 0);
    w->DriveWheel = false;
    // The second argument overrides the role: with false a wheel that does not drive ignores the
    // torque, with true it takes it. Both reach the collider without a physics step.
    w->SetMotorTorque(100, false);
    EXPECT_EQ(w->WheelCollider()->motorTorque, 0.0f);
    w->SetMotorTorque(100, true);
    EXPECT_EQ(w->WheelCollider()->motorTorque, 100.0f);
    // The percentage scales the requested angle and may be negative, which turns the wheel the
    // other way: 20 * -0.5 = -10.
    w->SteerPercent = -0.5f;
    w->SetSteerAngle(20);
    EXPECT_FLOAT_EQ(w->WheelCollider()->steerAngle, -10.0f);
    Wheel* fixed = W(v, 2);
    fixed->SteerPercent = 0;
    fixed->SetSteerAngle(20);
    EXPECT_EQ(fixed->WheelCollider()->steerAngle, 0.0f);
    w->MaxBrakeTorque = 900;
    w->HandBrakeWheel = false;
    w->SetBrakeTorque(0.5f);
    w->SetHandBrake(true);
    // No step has run since the half-brake request, so the ramp has not moved yet, and the hand
    // brake passes this wheel by.
    EXPECT_EQ(w->CurrentBrakeTorque, 0.0f);
    w->HandBrakeWheel = true;
    w->SetHandBrake(true);
    // The hand brake does not wait for the ramp; it sets the full maximum at once.
    EXPECT_EQ(w->CurrentBrakeTorque, 900.0f);
}

TEST(WheelGrip, SideStiffnessFallsWithTheNormalisedForwardSlip) {
    struct Case { float slip, share; };
    // The share stays 1 up to a slip of 1, falls in a line to 0.3 at 2 and holds there. At 1.5 it
    // is 1 - 0.7 * 0.5 = 0.65, which leaves 0.8 * 0.65 = 0.52.
    for (auto c : {Case{0, 1}, {1, 1}, {1.5f, 0.65f}, {2, 0.3f}, {3, 0.3f}})
        EXPECT_NEAR(Wheel::SidewaysStiffnessFor(0.8f, c.slip), 0.8f * c.share, 1e-5f) << c.slip;
}

TEST(WheelGrip, TheAntiRollBarPushesByTheCompressionDifference) {
    EXPECT_NEAR(Wheel::AntiRollForce(200, 1, 0.6f, 0.4f), 120, 1e-3f);
    // Swapping the two compressions keeps the size of the force and flips its sign.
    EXPECT_NEAR(Wheel::AntiRollForce(200, 1, 0.4f, 0.6f), -120, 1e-3f);
}

TEST_F(WheelTest, AGroundedWheelReadsItsGroundAndGripFromTheDetection) {
    auto* v = Standing();
    for (int i = 0; i < 4; ++i) {
        Wheel* w = W(v, i);
        EXPECT_TRUE(w->IsGrounded());
        ASSERT_NE(w->CurrentGroundConfig(), nullptr);
        EXPECT_EQ(w->CurrentGroundConfig()->GroundType, GroundType::Asphalt);  // no entity on the ground: the default
        EXPECT_FLOAT_EQ(w->WheelCollider()->forwardFriction.stiffness, w->GroundStiffness);
        // The range shows that the spring carries the car somewhere within its travel, neither
        // hanging free nor bottomed out; a wheel in the air reads exactly 0.
        EXPECT_GT(w->SuspensionPos, 0.05f);
        EXPECT_LT(w->SuspensionPos, 0.95f);
    }
    EXPECT_TRUE(v->VehicleIsGrounded);
}

TEST_F(WheelTest, AWheelInTheAirReportsNothingAndCoolsDown) {
    auto* v = Awake(Vehicle<VehicleController>({0, 40, 0}, true));
    // Without gravity the vehicle stays up for the whole second. The temperature then drops by 0.1
    // per second, from 0.5 to 0.4.
    v->RB()->useGravity = false;
    Wheel* w = W(v, 0);
    w->WheelTemperature = 0.5f;
    Steps(50);  // 1 s
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_EQ(w->CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w->SlipNormalized, 0.0f);
    EXPECT_EQ(w->SuspensionPos, 0.0f);
    EXPECT_NEAR(w->WheelTemperature, 0.4f, 1e-4f);
    EXPECT_FALSE(v->VehicleIsGrounded);
}

TEST_F(WheelTest, HalfTheHealthBendsEachRimPartByHalfTheMaximumAngle) {
    auto* v = Standing();
    Wheel* w = W(v, 0);
    Transform* rim = w->WheelView->Find("Rim");
    Quaternion before = rim->localRotation();
    w->SetDamage(50);
    EXPECT_NEAR(Quaternion::Angle(before, rim->localRotation()), 2.5f, 0.01f);
    // The angle follows the total damage and is measured from the undamaged pose: 60 of 100 health
    // lost gives 0.6 * 5 = 3 degrees, not another 3 on top of 2.5.
    w->SetDamage(10);  // hits add up
    EXPECT_NEAR(Quaternion::Angle(before, rim->localRotation()), 3.0f, 0.01f);
}

TEST_F(WheelTest, ADeadWheelFallsOffAndARestorePutsItBackWorking) {
    auto* v = Standing();
    Wheel* w = W(v, 0);
    // The view is fetched before the wheel dies, because death detaches it from the wheel and
    // turns it into a loose body.
    Transform* view = w->WheelView.get();
    w->SetDamage(1000);
    EXPECT_TRUE(w->IsDead());
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_FALSE(w->enabled());
    EXPECT_EQ(view->parent(), nullptr);
    EXPECT_NE(view->gameObject()->GetComponent<Rigidbody>(), nullptr);
    Steps(10);
    w->RestoreObject();
    // Contact has to be detected again after the restore, so a few steps pass before IsGrounded is
    // checked.
    Steps(5);
    EXPECT_FALSE(w->IsDead());
    EXPECT_TRUE(w->enabled());
    EXPECT_EQ(view->parent(), w->transform());
    EXPECT_EQ(w->transform()->localPosition(), w->InitialPos);
    EXPECT_TRUE(w->IsGrounded());
}

TEST_F(WheelTest, AResetClearsTheSlipsButNotTheDamage) {
    auto* v = Standing();
    Wheel* w = W(v, 1);
    w->SetDamage(30);
    w->CurrentForwardSlip = 0.7f;
    w->SlipNormalized = 2;
    v->ResetVehicle();
    EXPECT_EQ(w->CurrentForwardSlip, 0.0f);
    EXPECT_EQ(w->SlipNormalized, 0.0f);
    // A reset clears the motion state only; the 30 points of damage stay, leaving 100 - 30 = 70.
    EXPECT_FLOAT_EQ(w->Health, 70);
}

TEST_F(WheelTest, AWheelWithoutAVehicleRemovesItself) {
    auto* go = GameObject::Create("Loose");
    // The collider is present so that the missing vehicle is the only thing the wheel can complain
    // about. The component goes, while its object stays.
    go->AddComponent<WheelCollider>();
    go->AddComponent<Wheel>();
    Frame();
    EXPECT_EQ(Log::Count(LogLevel::Error, "[Wheel] Parents without CarController"), 1);
    EXPECT_EQ(go->GetComponent<Wheel>(), nullptr);
}
