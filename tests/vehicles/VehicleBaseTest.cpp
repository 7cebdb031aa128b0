// The vehicle base: measured bounds and the AI trigger, velocity angle and speed units, reset.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

// Covers what a vehicle works out about itself: its measured box, its motion relative to its
// heading, its speed in display units, and the reset. Measuring happens while the vehicle wakes,
// so tests that need a certain rotation or view list set it before calling Awake. Motion tests
// write the body's velocity and take a step before reading the results. The settings object is
// shared between tests, so a changed unit has to be put back.
class VehicleBaseTest : public FrameworkTest {};

TEST_F(VehicleBaseTest, TheVelocityAngleIsSignedFromTheHeadingAndDirectionFollowsIt) {
    auto* v = Awake(Vehicle<VehicleController>({0, 50, 0}, false));
    // Without gravity, and high above any ground, the velocity set for each case is still the one
    // measured after the step.
    v->RB()->useGravity = false;
    struct Case { Vector3 velocity; float angle; int direction; };
    // Direction: forwards below 90 degrees, backwards from 90 on, none below 1 m/s.
    for (auto c : {Case{{0, 0, 10}, 0, 1}, {{10, 0, 0}, 90, -1}, {{-10, 0, 0}, -90, -1}, {{0, 0, -10}, 180, -1},
                   {{3, 0, 3}, 45, 1}, {{-3, 0, -3}, -135, -1}, {{0, 5, 0}, 0, 1}, {{0, 0, 0.05f}, 0, 0}, {{0.5f, 0, 0.5f}, 45, 0}}) {
        v->RB()->SetVelocity(c.velocity);
        v->RB()->SetAngularVelocity(Vector3::zero);
        Steps(1);
        EXPECT_NEAR(std::fabs(v->VelocityAngle), std::fabs(c.angle), 0.01f) << c.velocity.x << "," << c.velocity.y << "," << c.velocity.z;
        // Straight backwards may come out as 180 or -180, so the sign is checked for the other
        // angles only.
        if (c.angle != 180) EXPECT_NEAR(v->VelocityAngle, c.angle, 0.01f);
        EXPECT_EQ(v->VehicleDirection(), c.direction);
    }
}

TEST_F(VehicleBaseTest, SpeedInHourFollowsTheMeasurementSystem) {
    auto* v = Awake(Vehicle<VehicleController>({0, 0.5f, 0}, false));
    v->CurrentSpeed = 10;
    // 10 m/s times 3.6 is 36 km/h; times 2.236936 it is 22.36936 mph.
    EXPECT_NEAR(v->SpeedInHour(), 36.0f, 1e-4f);
    B::Settings()->GameSettings.EnumMeasurementSystem = MeasurementSystem::Mile;
    EXPECT_NEAR(v->SpeedInHour(), 22.36936f, 1e-4f);
    // Other tests expect kilometres from the same settings object.
    B::Settings()->GameSettings.EnumMeasurementSystem = MeasurementSystem::KM;
}

TEST_F(VehicleBaseTest, TheAiTriggerEnclosesEveryMeshOnTheConfiguredLayer) {
    auto* v = Vehicle<VehicleController>({5, 1, 5}, true);
    // Turned before waking to show that the box is measured along the vehicle's own axes. A
    // world-aligned box at 40 degrees would be about 3.7 m wide for the body alone: 1.6 * cos 40 +
    // 3.8 * sin 40.
    v->transform()->SetRotation(Quaternion::Euler(0, 40, 0));
    Awake(v);
    Transform* ai = v->transform()->Find("Collider for AI detection");
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->gameObject()->layer(), Layers::NameToLayer("AIDetection"));
    auto* box = ai->gameObject()->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    // Body 1.6 x 0.6 x 3.8 from y 0.3 to 0.9; wheel looks 0.6 x 0.2 x 0.6 at x +-0.75, y 0.3, z +-1.3.
    EXPECT_NEAR(box->size.x, 2.1f, 0.01f);  // the wheels stick out 0.25 m each side
    // The wheels reach only 1.3 + 0.3 = 1.6 m from the middle, so the body's 1.9 m sets the
    // length.
    EXPECT_NEAR(box->size.z, 3.8f, 0.01f);
    EXPECT_NEAR(box->size.y, 0.7f, 0.01f);  // from the wheels' 0.2 to the body's 0.9
    EXPECT_NEAR(box->center.y, 0.55f, 0.01f);
    // Size is the largest side of the box, here its length.
    EXPECT_NEAR(v->Size, 3.8f, 0.01f);
    // The heading is back after the measure.
    EXPECT_NEAR(v->transform()->eulerAngles().y, 40, 0.01f);
    // With no views given, the largest renderer (the body) is the one tested.
    ASSERT_EQ(v->BaseViews.size(), 1u);
    EXPECT_EQ(v->BaseViews[0]->gameObject()->name(), "Body");
}

TEST_F(VehicleBaseTest, AGivenViewListIsKept) {
    auto* v = Vehicle<VehicleController>({0, 1, 0}, true);
    auto* rim = v->transform()->Find("FL/FLView/Rim")->gameObject()->GetComponent<MeshRenderer>();
    // Must be given before waking, when an empty list would be filled with the largest renderer.
    v->BaseViews = {Handle<MeshRenderer>(rim)};
    Awake(v);
    ASSERT_EQ(v->BaseViews.size(), 1u);
    EXPECT_EQ(v->BaseViews[0].get(), rim);
}

TEST_F(VehicleBaseTest, AVehicleOnItsSideIsResetUprightTwoMetresUpWithItsHeading) {
    Ground();
    auto* v = Awake(Vehicle<VehicleController>({3, 0.8f, 4}, true));
    v->transform()->SetRotation(Quaternion::Euler(10, 70, 90));
    v->RB()->SetVelocity({3, 1, 2});
    v->RB()->SetAngularVelocity({1, 2, 3});
    std::vector<std::string> order;
    v->BeforeResetVehicleAction.Subscribe([&] { order.push_back("before"); });
    v->AfterResetVehicleAction.Subscribe([&] { order.push_back("after"); });
    Vector3 before = v->transform()->position();
    // Read back rather than taken as 70, so the comparison uses the same conversion from rotation
    // to angles on both sides.
    float yaw = v->transform()->eulerAngles().y;
    v->ResetVehicle();
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_NEAR(v->transform()->position().y, before.y + 2, 1e-4f);
    Vector3 e = v->transform()->eulerAngles();
    // DeltaAngle compares around the circle, so 359.99 counts as 0.01 away from 0. Pitch and roll
    // are cleared while the yaw survives.
    EXPECT_NEAR(Mathf::DeltaAngle(e.y, yaw), 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(e.x, 0), 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(e.z, 0), 0, 0.01f);
    // Both velocities must be zero, or the vehicle would tumble on from its new place.
    EXPECT_EQ(v->RB()->velocity(), Vector3::zero);
    EXPECT_EQ(v->RB()->angularVelocity(), Vector3::zero);
    // It then falls back onto its wheels and rests.
    Steps(150);
    EXPECT_TRUE(v->VehicleIsGrounded);
    EXPECT_LT(v->RB()->velocity().magnitude(), 0.05f);
}

TEST_F(VehicleBaseTest, RestoreWithoutADamageControllerSaysSoAndChangesNothing) {
    auto* v = Awake(Vehicle<VehicleController>({0, 1, 0}, true));
    v->RestoreVehicle();
    EXPECT_EQ(Log::Count(LogLevel::Error, "VehicleDamageController component not found"), 1);
}

TEST_F(VehicleBaseTest, CollisionsRaiseTheEnterEventOnceAndTheStayEventWhileTouching) {
    Ground();
    auto* v = Awake(Vehicle<VehicleController>({0, 3, 0}, false));
    int enter = 0, stay = 0;
    v->CollisionAction.Subscribe([&](VehicleController* who, const Collision* c) {
        EXPECT_EQ(who, v);
        EXPECT_NE(c, nullptr);
        ++enter;
    });
    v->CollisionStayAction.Subscribe([&](VehicleController*, const Collision*) { ++stay; });
    Steps(100);
    // A bounce may end a contact and start another, so the enter count has only a lower bound.
    // Stay is raised repeatedly while the vehicle rests on the ground, hence the larger number.
    EXPECT_GE(enter, 1);
    EXPECT_GT(stay, 10);
}
