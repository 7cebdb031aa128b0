// The framework bike: lean target, crash by velocity change and by rolling back, reverse drive,
// reset and full stop, a dead wheel, the brake light's material slot.
#include <gtest/gtest.h>

#include "BikeFixture.h"
#include "engine/render/Material.h"

using namespace eng;

namespace {

// Puts the framework bike into a known state, disturbs it through a velocity, an input or a direct
// call, and reads the roll, crash and stop state some steps later. Tests that need a bike at rest
// begin with Standing(), which leaves it settled, grounded and not crashed, with crashes counting
// every OnCrashAction from then on. The airborne and brake light tests build their own bike,
// because they need another height or a renderer set before Awake().
class BikeModelTest : public FrameworkBikeTest {
protected:
    BikeController* bike = nullptr;
    TestCarInput* input = nullptr;
    int crashes = 0;

    // The axes are turned off so that only the values a test writes into input reach the bike. The
    // 100 steps let it settle from its start height; a crash raised while settling would be
    // counted and also fail the last check.
    void Standing() {
        Ground();
        bike = Bike({0, 0.45f, 0});
        input = bike->gameObject()->AddComponent<TestCarInput>();
        input->useAxes = false;
        Awake(bike);
        bike->OnCrashAction += [this] { ++crashes; };
        Steps(100);
        ASSERT_TRUE(bike->VehicleIsGrounded);
        ASSERT_FALSE(bike->InCrash);
    }
    // Turned into the bike's own frame, so z is its forward speed whatever way it faces.
    Vector3 LocalVelocity() const { return bike->transform()->InverseTransformDirection(bike->RB()->velocity()); }
};

TEST_F(BikeModelTest, LeanTargetGrowsWithSpeedUpToFullCorrection) {
    // Neither woken nor put on ground: LeanTarget() needs only the curves and its arguments.
    // Positive steering gives a negative roll, and 30 m/s is twice the full-correction speed of
    // 15, yet the target stays at 30 degrees.
    BikeController* b = Bike({0, 0, 0});
    // 30 degrees at full steering; half of it at 7.5 m/s (half of the full-correction speed)
    EXPECT_NEAR(b->LeanTarget(7.5f, 1), -15, 1e-4);
    EXPECT_NEAR(b->LeanTarget(7.5f, -1), 15, 1e-4);
    EXPECT_NEAR(b->LeanTarget(30, 1), -30, 1e-4);
    EXPECT_NEAR(b->LeanTarget(0, 1), 0, 1e-4);
}

TEST_F(BikeModelTest, StandsUprightAndRightsItselfWhenTipped) {
    Standing();
    EXPECT_NEAR(bike->CurrentRoll(), 0, 1.0);
    // tipped 10 degrees: the roll rate pulls it back toward upright
    bike->RB()->SetRotation(Quaternion::Euler(0, 0, 10));
    // Body and transform get the same rotation, so the next step starts with the two in agreement.
    bike->transform()->SetRotation(Quaternion::Euler(0, 0, 10));
    Steps(1);
    EXPECT_GT(std::fabs(bike->CurrentRoll()), 8);
    Vector3 w = bike->transform()->InverseTransformDirection(bike->RB()->angularVelocity());
    // A negative product means rate and roll have opposite signs, such as a roll of 9 with a rate
    // of -0.5, so the check holds for a tip to either side.
    EXPECT_LT(w.z * bike->CurrentRoll(), 0) << "roll rate toward upright";
    Steps(100);
    EXPECT_NEAR(bike->CurrentRoll(), 0, 2.0);
    EXPECT_FALSE(bike->InCrash);
}

struct CrashCase {
    const char* name;
    Vector3 kick;  // local velocity change in one step
    bool crash;
};
class BikeCrashTest : public BikeModelTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(BikeCrashTest, CrashesOnAViolentVelocityChange) {
    Standing();
    const CrashCase& c = GetParam();
    // The bike is at rest, so the velocity set here is the whole change seen in this step.
    bike->RB()->SetVelocity(bike->transform()->TransformDirection(c.kick));
    Steps(1);
    EXPECT_EQ(bike->InCrash, c.crash);
    EXPECT_EQ(crashes, c.crash ? 1 : 0);
    if (c.crash) {
        EXPECT_TRUE(bike->BlockControl);
        EXPECT_EQ(bike->RB()->centerOfMass(), bike->COM->localPosition());
    }
}
// The cases bracket the limits. Forward, 9 m/s is survived and 11 is a crash; backward, 4 is
// survived and 6 is already a crash, so rolling back has a lower limit of its own.
INSTANTIATE_TEST_SUITE_P(Kicks, BikeCrashTest,
                         ::testing::Values(CrashCase{"forward11", {0, 0, 11}, true}, CrashCase{"forward9", {0, 0, 9}, false},
                                           CrashCase{"sideways11", {11, 0, 0}, true}, CrashCase{"backward6", {0, 0, -6}, true},
                                           CrashCase{"backward4", {0, 0, -4}, false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BikeModelTest, RollingBackInTheAirIsNoCrash) {
    Ground();
    // At 40 m the bike is still in the air after these three steps. The same 6 m/s backward is a
    // crash on the ground, so this shows that the rolling-back rule needs ground contact.
    bike = Bike({0, 40, 0});
    Awake(bike);
    bike->OnCrashAction += [this] { ++crashes; };
    Steps(2);
    bike->RB()->SetVelocity(bike->transform()->TransformDirection({0, 0, -6}));
    Steps(1);
    EXPECT_FALSE(bike->VehicleIsGrounded);
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(BikeModelTest, TriggerCrashRaisesOnceAndResetClearsIt) {
    Standing();
    const Vector3 before = bike->transform()->position();
    bike->TriggerCrash();
    // The bike is already in a crash, so this second call must not raise the action again.
    bike->TriggerCrash();
    EXPECT_EQ(crashes, 1);
    EXPECT_TRUE(bike->InCrash);
    // no AI driver: reset in place, 2 m up
    bike->ResetVehicle();
    EXPECT_FALSE(bike->InCrash);
    EXPECT_FALSE(bike->BlockControl);
    EXPECT_NEAR(bike->transform()->position().y, before.y + 2, 0.05);
    EXPECT_NEAR(bike->transform()->position().x, before.x, 0.05);
    // Long enough for the bike to come down from the 2 m lift; the landing itself must not count
    // as a crash.
    Steps(150);
    EXPECT_TRUE(bike->VehicleIsGrounded);
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(BikeModelTest, ReverseMovesTowardTargetSpeedByAFixedRate) {
    Standing();
    bike->SetCurrentGear(-1);
    input->brakeReverse = 1;
    Steps(1);
    // Each step adds 0.1 m/s backward: -0.1 after one step and -0.5 after five. At that rate 65
    // steps would give -6.5, but the speed stops at the target of -3, which is also below the
    // rolling-back crash limit.
    EXPECT_NEAR(LocalVelocity().z, -0.1, 0.03);
    Steps(4);
    EXPECT_NEAR(LocalVelocity().z, -0.5, 0.06);
    Steps(60);
    EXPECT_NEAR(LocalVelocity().z, -3, 0.15);
    EXPECT_FALSE(bike->InCrash);
}

TEST_F(BikeModelTest, FullStopFreezesTheBikeThroughInput) {
    Standing();
    input->acceleration = 1;
    Steps(100);
    ASSERT_GT(bike->CurrentSpeed, 3);
    // The throttle stays at 1 from here on, so the bike holds its place only because the body is
    // kinematic.
    bike->FullStop();
    const Vector3 at = bike->transform()->position();
    Steps(50);
    EXPECT_TRUE(bike->RB()->isKinematic);
    EXPECT_LT(Vector3::Distance(bike->transform()->position(), at), 0.01f);
    bike->ResetVehicle();
    EXPECT_TRUE(bike->RB()->isKinematic) << "a reset keeps a stopped bike stopped";
}

TEST_F(BikeModelTest, ResetAfterADeadWheelRestoresIt) {
    Standing();
    // The wheel has to be alive again before the bike drops from the reset height, or it could not
    // land and stand upright below.
    bike->RearWheel()->Kill();
    ASSERT_TRUE(bike->RearWheel()->IsDead());
    bike->TriggerCrash();
    bike->ResetVehicle();
    EXPECT_FALSE(bike->RearWheel()->IsDead());
    Steps(150);
    EXPECT_FALSE(bike->InCrash);
    EXPECT_TRUE(bike->VehicleIsGrounded);
    EXPECT_NEAR(bike->CurrentRoll(), 0, 3.0);
}

TEST_F(BikeModelTest, BrakeLightSlotIsClampedOnceAndGlowsThere) {
    Ground();
    bike = Bike({0, 0.45f, 0});
    input = bike->gameObject()->AddComponent<TestCarInput>();
    input->useAxes = false;
    auto* light = Mesh("BrakeLight", bike->transform(), {0, 0.8f, -0.8f}, {0.1f, 0.1f, 0.1f});
    auto* r = light->GetComponent<MeshRenderer>();
    auto body = std::make_shared<Material>();
    body->name = "Body";
    auto lamp = std::make_shared<Material>();
    lamp->name = "Lamp";
    r->SetMaterials({body, lamp});
    bike->brakeRenderer = Handle<Renderer>(r);
    // The renderer has two materials, so the last valid slot is 1. An index of 5 must be clamped
    // to it, which is Lamp and not Body.
    bike->brakeMaterialIndex = 5;
    Awake(bike);
    EXPECT_EQ(bike->BrakeMaterialSlot, 1);
    EXPECT_TRUE(lamp->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(body->IsKeywordEnabled("_EMISSION"));
    Steps(60);
    input->brakeReverse = 1;
    input->handBrake = true;
    Steps(10);
    // The glow is set through slot 1's property block, not by changing the Lamp material. A null
    // block would mean that nothing was ever written for that slot.
    const MaterialPropertyBlock* b = r->PropertyBlockFor(1);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->GetColor("_EmissionColor").r, 0.5f);
}

TEST_F(BikeModelTest, MissingBrakeRendererWarnsAndRides) {
    // Standing() never assigns brakeRenderer, so the warning has already been logged by the time
    // it returns.
    Standing();
    EXPECT_TRUE(Logged(LogLevel::Warning, "brakeRenderer is NOT assigned"));
    input->acceleration = 1;
    Steps(200);
    EXPECT_GT(bike->CurrentSpeed, 5);
    EXPECT_FALSE(bike->InCrash);
}

}  // namespace
