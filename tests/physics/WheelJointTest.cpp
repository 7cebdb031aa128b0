// The wheel collider and joints.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

using namespace eng;

// Stiffness scales the force read from the curve but not the slip at which the extremum and the
// asymptote lie, so the expected values are multiplied and the slips are not.
TEST(WheelFrictionCurve, ReadsBackItsPoints) {
    struct Case { WheelFrictionCurve curve; };
    const WheelFrictionCurve curves[] = {{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, {0.2f, 1.2f, 0.5f, 0.75f, 1.0f},
                                         {0.1f, 0.8f, 0.3f, 0.9f, 2.0f}};
    for (const auto& c : curves) {
        EXPECT_NEAR(c.Evaluate(c.extremumSlip), c.extremumValue * c.stiffness, 1e-5f);
        EXPECT_NEAR(c.Evaluate(c.asymptoteSlip), c.asymptoteValue * c.stiffness, 1e-5f);
        // The curve is odd: the same slip backwards gives the same force with its sign turned.
        EXPECT_NEAR(c.Evaluate(-c.extremumSlip), -c.extremumValue * c.stiffness, 1e-5f);
        // Past the asymptote the curve is flat, so five times that slip still gives the
        // asymptote's value.
        EXPECT_NEAR(c.Evaluate(5 * c.asymptoteSlip), c.asymptoteValue * c.stiffness, 1e-5f);
        EXPECT_EQ(c.Evaluate(0), 0.0f);
        // Smooth: no jump either side of the extremum.
        EXPECT_NEAR(c.Evaluate(c.extremumSlip - 1e-4f), c.Evaluate(c.extremumSlip + 1e-4f), 1e-3f);
    }
}

TEST_F(PhysicsTest, TwoWheelBodyRestsOnItsSuspension) {
    Ground();
    auto v = TwoWheeler({0, 0.7f, 0});
    Steps(150);
    for (auto* w : {v.front, v.rear}) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_GT(w->compression(), 0.0f);
        EXPECT_LT(w->compression(), 1.0f);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
        // The two wheels share the body's weight: 100 * 9.81 / 2 = 490.5 N each, with 25 N allowed
        // for what is left of the settling.
        EXPECT_NEAR(hit.force, 100 * 9.81f / 2, 25.0f);
        EXPECT_EQ(hit.collider->gameObject()->name(), "Ground");
        // The wheels sit 0.8 m in front of and behind the body's centre, so each carries half of
        // the 100 kg.
        EXPECT_NEAR(w->sprungMass(), 50.0f, 1e-3f);
    }
    EXPECT_LT(v.body->velocity().magnitude(), 0.02f);

    // Lifted 1 m: hanging at full extension.
    v.go->transform()->SetPosition(v.go->transform()->position() + Vector3{0, 1, 0});
    // Ground contact is worked out during a step, so one must run before the wheels can notice the
    // lift. A 1 m rise is far beyond the 0.3 m of suspension travel.
    Steps(1);
    for (auto* w : {v.front, v.rear}) {
        EXPECT_FALSE(w->isGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        Vector3 pos;
        Quaternion rot;
        w->GetWorldPose(pos, rot);
        // With nothing under it the wheel hangs the whole suspension distance, 0.3 m, below its
        // collider along the collider's own down direction.
        Vector3 full = w->transform()->position() - w->transform()->up() * w->suspensionDistance;
        EXPECT_LT(Vector3::Distance(pos, full), 1e-4f);
    }
}

TEST_F(PhysicsTest, MotorTorqueDrivesAndBrakeLocksTheWheel) {
    Ground();
    auto v = TwoWheeler({0, 0.6f, 0});
    Steps(50);
    v.rear->motorTorque = 150;
    Steps(100);
    float speed = Vector3::Dot(v.body->velocity(), v.go->transform()->forward());
    // 150 Nm at a 0.3 m radius is 500 N, or 5 m/s² for the 100 kg body. Two seconds would give
    // about 10 m/s without spin-up and slip, so 3 m/s leaves plenty of room.
    EXPECT_GT(speed, 3.0f);
    EXPECT_GT(v.rear->rpm(), 0.0f);
    WheelHit hit;
    ASSERT_TRUE(v.rear->GetGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f);  // driven: the tyre turns faster than the ground
    // The simulation reads the torque setting and must not change it.
    EXPECT_EQ(v.rear->motorTorque, 150.0f);

    v.rear->motorTorque = 0;
    for (auto* w : {v.front, v.rear}) w->brakeTorque = 5000;
    Steps(5);
    // Exactly zero, not merely small: a brake stronger than the wheel's spin stops it dead instead
    // of swinging it back and forth about zero.
    EXPECT_EQ(v.rear->rpm(), 0.0f);
    EXPECT_EQ(v.front->rpm(), 0.0f);
    ASSERT_TRUE(v.rear->GetGroundHit(hit));
    EXPECT_LT(hit.forwardSlip, 0.0f);  // locked and sliding
    Steps(150);
    EXPECT_LT(v.body->velocity().magnitude(), 0.1f);
    // Slip is a ratio to speed, so a body at rest is where a division by almost nothing would show
    // up as a position that is not finite.
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        ASSERT_TRUE(IsFinite(v.go->transform()->position()));
    }
}

TEST_F(PhysicsTest, WheelCastIgnoresTriggersThatMaskedRaysHit) {
    Ground();
    // The pad's top is at y 0.3, so a wheel resting on it would report a contact at 0.3 and not at
    // 0.
    auto* pad = Box("Pad", {0, 0.15f, 0}, {5, 0.3f, 5});
    pad->GetComponent<Collider>()->isTrigger = true;
    pad->SetLayer(10);
    auto v = TwoWheeler({0, 0.7f, 0});
    Steps(150);
    RaycastHit hit;
    // The ray drops over the front wheel with a mask that holds layer 10 alone. It shows that the
    // trigger really is in the wheel's way, so the wheel's miss below means something.
    ASSERT_TRUE(Physics::Raycast({0, 2, 0.8f}, Vector3::down, hit, 5, 1 << 10));
    EXPECT_EQ(hit.collider->gameObject(), pad);
    WheelHit wheelHit;
    ASSERT_TRUE(v.front->GetGroundHit(wheelHit));
    EXPECT_EQ(wheelHit.collider->gameObject()->name(), "Ground");
    EXPECT_NEAR(wheelHit.point.y, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, WheelOffOrKinematicBodyPushesNothing) {
    Ground();
    auto v = TwoWheeler({0, 0.5f, 0});
    v.front->SetEnabled(false);
    v.body->isKinematic = true;
    Steps(20);
    EXPECT_FALSE(v.front->isGrounded());
    // The rear collider stays at y 0.4 and reaches 0.3 + 0.3 m down, to -0.2, so it meets the
    // ground although its force cannot move a kinematic body.
    EXPECT_TRUE(v.rear->isGrounded());  // still reports the ground
    EXPECT_NEAR(v.go->transform()->position().y, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, BadWheelSettingsAreLoggedOnceAndLeaveTheWheelInactive) {
    Ground();
    auto v = TwoWheeler({0, 0.7f, 0});
    v.front->radius = 0;
    v.rear->motorTorque = NAN;
    Steps(20);
    // The bad setting is seen on 20 steps in a row, yet it may log a single line.
    EXPECT_EQ(Log::Count(LogLevel::Error, "radius must be positive"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "not finite"), 1);
    EXPECT_FALSE(v.front->isGrounded());
    EXPECT_TRUE(IsFinite(v.go->transform()->position()));
    EXPECT_TRUE(IsFinite(v.body->velocity()));
}

TEST_F(PhysicsTest, HingeBreaksAtItsBreakForceOnce) {
    auto* bob = Box("Bob", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
    auto* hinge = bob->AddComponent<HingeJoint>();
    // The anchor is 1 m above the bob's centre, so the hinge holds it from the world point (0, 6,
    // 0) and gravity pulls straight along the arm without turning it.
    hinge->anchor = {0, 1, 0};
    hinge->breakForce = 30;
    auto* log = bob->AddComponent<CallbackLog>();
    Steps(50);  // holds its 9.81 N weight
    EXPECT_TRUE(log->breaks.empty());
    EXPECT_NEAR(bob->transform()->position().y, 5.0f, 0.01f);
    EXPECT_NEAR(hinge->currentForce().magnitude(), 9.81f, 0.5f);
    auto* rb = bob->GetComponent<Rigidbody>();
    for (int i = 0; i < 20; ++i) {
        // A force acts for one step, so it is added again before each. With the weight the hinge
        // must carry about 49.8 N, well over its 30 N.
        rb->AddForce({0, -40, 0});
        Steps(1);
    }
    ASSERT_EQ(log->breaks.size(), 1u);
    // The callback is handed the limit that was set, not the load that broke the joint.
    EXPECT_EQ(log->breaks[0], 30.0f);
    EXPECT_EQ(bob->GetComponent<HingeJoint>(), nullptr);
    EXPECT_LT(bob->transform()->position().y, 4.5f);
}

TEST_F(PhysicsTest, HingeTurnsOnlyAboutItsAxisWithinLimits) {
    auto* door = Box("Door", {0.5f, 2, 0}, {1, 2, 0.1f}, 5);
    door->GetComponent<Rigidbody>()->useGravity = false;
    auto* hinge = door->AddComponent<HingeJoint>();
    hinge->axis = {0, 1, 0};
    hinge->anchor = {-0.5f, 0, 0};
    hinge->useLimits = true;
    hinge->limits = {-30, 30, 0};
    Steps(1);
    // The push lands on the free edge, 1 m from the hinge. The door's inertia about the hinge is
    // about 5 * 1² / 3 = 1.67 kg m², so a free door would leave at about 30 rad/s, some 34 degrees
    // in one 0.02 s step. The limit must hold even then.
    door->GetComponent<Rigidbody>()->AddForceAtPosition({0, 0, 50}, {1, 2, 0}, ForceMode::Impulse);
    Steps(100);
    EXPECT_NEAR(std::abs(hinge->angle()), 30.0f, 2.0f);
    Vector3 hingePoint = door->transform()->TransformPoint({-0.5f, 0, 0});
    EXPECT_LT(Vector3::Distance(hingePoint, {0, 2, 0}), 0.01f);
}

TEST_F(PhysicsTest, ConfigurableJointLocksAndDrives) {
    auto* a = Box("Slider", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, 1);
    a->GetComponent<Rigidbody>()->useGravity = false;
    auto* j = a->AddComponent<ConfigurableJoint>();
    j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
    // For a 1 kg body on a spring of 200, critical damping is 2 * sqrt(200), about 28. A damper of
    // 40 is above that, so the slider creeps up to its target without overshooting.
    j->xDrive = {200, 40, INFINITY};
    j->targetPosition = {1, 0, 0};
    Steps(200);
    EXPECT_NEAR(a->transform()->position().x, 1.0f, 0.05f);
    EXPECT_NEAR(a->transform()->position().y, 3.0f, 0.01f);
}

TEST_F(PhysicsTest, HingeMotorTurnsAtItsTargetSpeed) {
    auto* wheel = Box("Wheel", {0, 2, 0}, {1, 1, 0.2f}, 1);
    wheel->GetComponent<Rigidbody>()->useGravity = false;
    auto* hinge = wheel->AddComponent<HingeJoint>();
    hinge->axis = {0, 0, 1};
    hinge->useMotor = true;
    // The motor's speed is in degrees per second and the body's angular velocity in radians: 90
    // degrees is pi / 2 rad, and 50 steps of 0.02 s turn the wheel by about 90 degrees.
    hinge->motor = {90, 100};
    Steps(50);
    EXPECT_NEAR(std::abs(wheel->GetComponent<Rigidbody>()->angularVelocity().z), 3.14159265f / 2, 0.05f);
    EXPECT_NEAR(std::abs(hinge->angle()), 90.0f, 5.0f);
    EXPECT_LT(Vector3::Distance(wheel->transform()->position(), {0, 2, 0}), 1e-3f);
}

TEST_F(PhysicsTest, MovingTheCentreOfMassKeepsAJointAnchored) {
    auto* bob = Box("Bob", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 1);
    auto* joint = bob->AddComponent<FixedJoint>();
    auto* rb = bob->GetComponent<Rigidbody>();
    Steps(10);
    for (int i = 0; i < 50; ++i) {
        // The centre climbs to 0.005 * 49 = 0.245 m. A joint that kept its old arm from the centre
        // would drag the bob along by as much; the anchor has to stay fixed to the body itself.
        rb->SetCenterOfMass({0, 0.005f * static_cast<float>(i), 0});
        Steps(1);
    }
    EXPECT_LT(Vector3::Distance(bob->transform()->position(), {0, 5, 0}), 0.01f);
    EXPECT_NE(joint, nullptr);
}

TEST_F(PhysicsTest, HingeKeepsItsLimitWhenOtherBodiesComeAndGoOrItIsRebuilt) {
    // A door on a world hinge, pressed against its +20 degree limit; then something happens.
    struct Case { const char* name; std::function<void(GameObject* door, GameObject* box)> act; };
    const Case cases[] = {
        {"an unrelated box is disabled", [](GameObject*, GameObject* box) { box->GetComponent<Rigidbody>()->SetEnabled(false); }},
        {"an unrelated box is removed", [](GameObject*, GameObject* box) { Destroy(box); }},
        {"a new body is added", [](GameObject*, GameObject*) { GameObject::Create("New")->AddComponent<Rigidbody>(); }},
        {"the door's own body is switched off and on", [](GameObject* door, GameObject*) {
             door->GetComponent<Rigidbody>()->SetEnabled(false);
             // A frame passes while the body is off, so the two switches cannot cancel out before
             // the physics sees them.
             Runtime::AdvanceFrames(1, kDt);
             door->GetComponent<Rigidbody>()->SetEnabled(true);
         }},
    };
    for (const auto& k : cases) {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        auto* box = Box("Box", {5, 0.5f, 0}, {1, 1, 1}, 1);
        Ground();
        auto* door = Box("Door", {0.5f, 2, 0}, {1, 2, 0.1f}, 5);
        auto* rb = door->GetComponent<Rigidbody>();
        rb->useGravity = false;
        auto* hinge = door->AddComponent<HingeJoint>();
        hinge->axis = {0, 1, 0};
        hinge->anchor = {-0.5f, 0, 0};
        hinge->useLimits = true;
        hinge->limits = {-20, 20, 0};
        // Pushes the free edge for a number of steps and returns the widest angle on the way, so
        // that a brief swing past the limit counts even if the door comes back.
        auto push = [&](int steps) {
            float most = 0;
            for (int i = 0; i < steps; ++i) {
                rb->AddForceAtPosition({0, 0, 30}, door->transform()->TransformPoint({0.5f, 0, 0}));
                Steps(1);
                most = std::max(most, std::abs(hinge->angle()));
            }
            return most;
        };
        EXPECT_NEAR(push(60), 20.0f, 1.5f) << k.name;
        k.act(door, box);
        // The door is already near 20 degrees here. A hinge that took the present pose as its new
        // zero would let it go on to about 40.
        EXPECT_LT(push(60), 21.5f) << k.name;
        // The door still hangs where it was authored, turned by its limit and no further.
        Vector3 hingePoint = door->transform()->TransformPoint({-0.5f, 0, 0});
        EXPECT_LT(Vector3::Distance(hingePoint, {0, 2, 0}), 0.01f) << k.name;
        float yaw = door->transform()->eulerAngles().y;
        // Euler angles come back as 0 to 360, so a door turned to -20 reads 340 and is brought
        // back by 340 - 360.
        float signedYaw = yaw > 180 ? yaw - 360 : yaw;
        EXPECT_NEAR(std::abs(signedYaw), 20.0f, 1.5f) << k.name;
    }
}
