// Bodies, colliders and their bookkeeping against Bullet.
#include <cmath>
#include <functional>

#include "PhysicsFixture.h"

using namespace eng;

ENG_COMPONENT(CallbackLog, Behaviour);

TEST_F(PhysicsTest, BoxDroppedOnGroundComesToRest) {
    Ground();
    auto* box = Box("Box", {0, 3, 0}, {1, 1, 1}, 2);
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(150);
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
    EXPECT_LT(rb->velocity().magnitude(), 0.02f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 0.02f);
}

// Runs the same scene twice from a full reset and compares the end positions exactly, with no
// tolerance. Box B lands off-centre on a spinning A, so contacts and friction are part of what
// must repeat.
TEST_F(PhysicsTest, SameInputsGiveSameResults) {
    auto run = [&] {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        Ground();
        auto* a = Box("A", {0, 2, 0}, {1, 1, 1}, 1);
        Box("B", {0.3f, 3.5f, 0.2f}, {1, 1, 1}, 1);
        a->GetComponent<Rigidbody>()->AddTorque({3, 1, 0}, ForceMode::Impulse);
        Steps(60);
        return a->transform()->position();
    };
    Vector3 first = run();
    Vector3 second = run();
    EXPECT_EQ(first, second);
}

// Bullet places a body by its centre of mass, while the game places it by its pivot. Each change
// of the centre therefore has to be compensated, or the box would creep a little on every step.
TEST_F(PhysicsTest, CentreOfMassMovedEveryStepLeavesPivotInPlace) {
    Ground();
    auto* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 5);
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(50);
    Vector3 rest = box->transform()->position();
    for (int i = 0; i < 100; ++i) {
        // The centre rises from 0.2 below the pivot to 0.002 below it, and its z offset cycles
        // through 0 to 0.006, so every step brings a real change.
        rb->SetCenterOfMass({0.0f, -0.2f + 0.002f * static_cast<float>(i), 0.001f * static_cast<float>(i % 7)});
        Steps(1);
    }
    EXPECT_LT(Vector3::Distance(box->transform()->position(), rest), 0.001f);
    // The box has not turned, so the world centre is simply the pivot plus the local offset, here
    // 0.002 below it.
    EXPECT_NEAR(rb->worldCenterOfMass().y, rest.y + rb->centerOfMass().y, 1e-3f);
}

TEST_F(PhysicsTest, InertiaTensorSetAndReset) {
    auto* box = Box("Box", {0, 5, 0}, {1, 2, 3}, 6);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    Steps(1);
    Vector3 computed = rb->inertiaTensor();
    // A 1x2x3 box of 6 kg: m/12 (b^2 + c^2) per axis.
    EXPECT_NEAR(computed.x, 6.5f, 0.3f);
    EXPECT_NEAR(computed.y, 5.0f, 0.3f);
    EXPECT_NEAR(computed.z, 2.5f, 0.3f);
    rb->SetInertiaTensor({1, 1, 1});
    rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    // An impulse of 1 on an inertia of 1 gives 1 rad/s, readable at once without a step. With the
    // computed inertia of 5 it would be 0.2.
    EXPECT_NEAR(rb->angularVelocity().y, 1.0f, 1e-4f);
    rb->ResetInertiaTensor();
    EXPECT_EQ(rb->inertiaTensor(), computed);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case { ForceMode mode; float expected; };  // 4 kg body, force 8 along x, one 0.02 s step
    // For 4 kg and a force of 8 the rows give 0.04, 0.16, 2 and 8 m/s. Only Force and Impulse
    // divide by the mass, and only Force and Acceleration are scaled by the step.
    const Case cases[] = {{ForceMode::Force, 8 / 4.0f * 0.02f},
                          {ForceMode::Acceleration, 8 * 0.02f},
                          {ForceMode::Impulse, 8 / 4.0f},
                          {ForceMode::VelocityChange, 8}};
    for (const auto& c : cases) {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 4);
        auto* rb = box->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->drag = 0;
        // One step first puts the body into the world, so this table covers forces on a running
        // body. Pushes given before the first step have their own test further down.
        Steps(1);
        rb->AddForce({8, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, RotationAboutUpTurnsForwardTowardsRight) {
    auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    // Any angular drag would slow the spin below and leave the box short of the quarter turn.
    rb->angularDrag = 0;
    // Set through the transform: the simulation must read the same rotation back.
    box->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::up));
    Steps(1);
    EXPECT_TRUE(Vector3::Approximately(box->transform()->forward(), Vector3::right, 1e-4f));
    // And spun by the simulation: +90 degrees per second about +Y for one second.
    box->transform()->SetRotation(Quaternion::identity);
    Steps(1);
    rb->SetAngularVelocity({0, 3.14159265f / 2, 0});
    Steps(50);
    // The tolerance is wider than for the rotation set directly, because this one is the sum of 50
    // integrated steps.
    EXPECT_TRUE(Vector3::Approximately(box->transform()->forward(), Vector3::right, 2e-3f))
        << box->transform()->forward().x << " " << box->transform()->forward().z;
}

// The root has a body but no collider of its own; its shape comes from two child spheres. They
// must act as one body and rest with their centres at their radius of 0.5, with the root level
// between them.
TEST_F(PhysicsTest, ChildCollidersFormOneBody) {
    Ground();
    auto* root = GameObject::Create("Cart");
    root->transform()->SetPosition({0, 2, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        auto* c = GameObject::Create("Part");
        c->transform()->SetParent(root->transform(), false);
        c->transform()->SetLocalPosition({x, 0, 0});
        c->AddComponent<SphereCollider>()->radius = 0.5f;
    }
    Steps(100);
    EXPECT_EQ(rb->shapeColliders().size(), 2u);
    for (auto* c : rb->shapeColliders()) EXPECT_EQ(c->attachedRigidbody(), rb);
    EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(root->transform()->position().x, 0.0f, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 10, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Part");
    EXPECT_EQ(hit.rigidbody, rb);
    // The hit names the part through its collider, but its transform is the body's. Code that
    // needs the part that was struck has to ask the collider.
    EXPECT_EQ(hit.transform, root->transform());
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovePositionAndPushes) {
    auto* pusher = Box("Pusher", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = pusher->GetComponent<Rigidbody>();
    // Set before the first step, so the body enters the world as kinematic. The next test covers
    // the switch on a running body.
    rb->isKinematic = true;
    Ground();
    auto* box = Box("Box", {1.5f, 0.5f, 0}, {1, 1, 1}, 1);
    Steps(5);
    // 0.04 m per step is 2 m/s, which takes the pusher from 0 to 2 in one second. It meets the box
    // after closing the half-metre gap between their faces.
    for (int i = 1; i <= 50; ++i) {
        rb->MovePosition({0.04f * static_cast<float>(i), 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 1e-4f);
    // The pusher's front face ends at 2.5, so a box pushed clear has its centre near 3. The bound
    // is loose but far beyond the starting 1.5.
    EXPECT_GT(box->transform()->position().x, 2.4f);
}

TEST_F(PhysicsTest, APlatformMadeKinematicWhileRunningCarriesWhatStandsOnIt) {
    Ground();
    auto* platform = Box("Platform", {0, 0.25f, 0}, {4, 0.5f, 4}, 50);
    auto* rb = platform->GetComponent<Rigidbody>();
    auto* box = Box("Box", {0, 1.0f, 0}, {1, 1, 1}, 1);
    Steps(10);
    rb->isKinematic = true;  // switched after the body entered the world
    Steps(5);
    // Measured after the switch has settled, so that only the ride on the platform counts.
    Vector3 start = box->transform()->position();
    for (int i = 1; i <= 50; ++i) {
        rb->MovePosition({0.02f * static_cast<float>(i), 0.25f, 0});
        Steps(1);
    }
    EXPECT_NEAR(platform->transform()->position().x, 1.0f, 1e-4f);
    // Friction with the moving platform takes the box along (a platform without velocity would not).
    EXPECT_GT(box->transform()->position().x - start.x, 0.8f);
}

TEST_F(PhysicsTest, LayerMatrixStopsContacts) {
    Ground();
    auto* box = Box("Box", {0, 2, 0}, {1, 1, 1}, 1);
    box->SetLayer(8);
    Physics::IgnoreLayerCollision(8, 0);
    // The pair is set as (8, 0) and read as (0, 8), because the order of the layers must not
    // matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 8));
    Steps(50);
    // One second of free fall from y = 2 covers about 4.9 m, so a box that ignores the ground is
    // well below -1 by then.
    EXPECT_LT(box->transform()->position().y, -1.0f);
}

TEST_F(PhysicsTest, CollisionCallbacksCarryContactsWithPinnedNormal) {
    auto* ground = Ground();
    auto* box = Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    // Both sides get a log, because each must receive the same contact seen from its own end.
    auto* boxLog = box->AddComponent<CallbackLog>();
    auto* groundLog = ground->AddComponent<CallbackLog>();
    Steps(60);
    ASSERT_FALSE(boxLog->collisions.empty());
    const Collision& c = boxLog->collisions.front();
    EXPECT_EQ(c.gameObject, ground);
    // The ground has a collider but no Rigidbody, so the field is null, and receivers have to
    // allow for that.
    EXPECT_EQ(c.rigidbody, nullptr);
    ASSERT_FALSE(c.contacts.empty());
    // The normal points towards the object that receives the callback: up for the box, down for
    // the ground.
    EXPECT_NEAR(c.contacts.front().normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(c.contacts.front().thisCollider, box->GetComponent<Collider>());
    EXPECT_GT(c.relativeVelocity.y, 3.0f);  // fell 1 m: about 4.4 m/s
    EXPECT_GT(c.impulse.y, 0.0f);
    ASSERT_FALSE(groundLog->collisions.empty());
    EXPECT_NEAR(groundLog->collisions.front().contacts.front().normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(groundLog->collisions.front().rigidbody, box->GetComponent<Rigidbody>());
    auto folded = boxLog->Folded();
    ASSERT_GE(folded.size(), 2u);
    EXPECT_EQ(folded[0], "CollisionEnter:Ground");
    EXPECT_EQ(folded[1], "CollisionStay:Ground*");
    // Moving the box through its transform breaks the contact without any bounce, and a single
    // step has to be enough to report the exit.
    box->transform()->SetPosition({0, 10, 0});
    Steps(1);
    EXPECT_EQ(boxLog->events.back(), "CollisionExit:Ground");
}

// The collider sits on a child while the body is on the root. Both objects must hear of the
// collision, and the contact names the child's collider, so the body can tell which part was hit.
TEST_F(PhysicsTest, CollisionsOfChildCollidersReachTheBody) {
    Ground();
    auto* root = GameObject::Create("Body");
    root->transform()->SetPosition({0, 1, 0});
    root->AddComponent<Rigidbody>();
    auto* log = root->AddComponent<CallbackLog>();
    auto* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform(), false);
    child->AddComponent<BoxCollider>();
    auto* childLog = child->AddComponent<CallbackLog>();
    Steps(40);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.front(), "CollisionEnter:Ground");
    ASSERT_FALSE(childLog->events.empty());
    EXPECT_EQ(log->collisions.front().contacts.front().thisCollider, child->GetComponent<Collider>());
}

TEST_F(PhysicsTest, BadInputIsLoggedOnceAndIgnored) {
    auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 2);
    auto* rb = box->GetComponent<Rigidbody>();
    rb->useGravity = false;
    Steps(1);
    // The field can be written freely, so the value is checked when the simulation steps. The last
    // valid mass, 2, is then put back, and the three steps together log one error.
    rb->mass = -3;
    Steps(3);
    EXPECT_EQ(rb->mass, 2.0f);
    EXPECT_EQ(Log::Count(LogLevel::Error, "mass must be positive"), 1);
    // Five bad calls must produce one log line, so that a fault repeated on every frame does not
    // flood the log.
    for (int i = 0; i < 5; ++i) rb->AddForce({NAN, 0, 0});
    rb->AddTorque({0, INFINITY, 0}, ForceMode::Impulse);
    rb->SetVelocity({NAN, NAN, NAN});
    Steps(3);
    EXPECT_EQ(Log::Count(LogLevel::Error, "force is not finite"), 1);
    // A single NaN that got into the solver would spread through position and velocity, so all
    // three are checked after further steps.
    EXPECT_TRUE(IsFinite(box->transform()->position()));
    EXPECT_TRUE(IsFinite(rb->velocity()));
    EXPECT_TRUE(IsFinite(rb->angularVelocity()));
}

TEST_F(PhysicsTest, MeshAndTerrainCollidersHoldBodies) {
    auto* mesh = GameObject::Create("Mesh");
    // Two triangles make a flat 20 x 20 square at y = 0. Their vertices are ordered so that the
    // cross product of the edges, first to second and first to third, points up.
    mesh->AddComponent<MeshCollider>()->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    auto* terrain = GameObject::Create("Terrain");
    // The position is a corner of the terrain and not its centre: with a size of 20 it spans x
    // from 20 to 40 and z from -10 to 10, so the box at x = 30 drops onto its middle.
    terrain->transform()->SetPosition({20, 0, -10});
    auto* tc = terrain->AddComponent<TerrainCollider>();
    tc->resolution = 3;
    tc->size = {20, 4, 20};
    // Heights are fractions of size.y, so 0.5 * 4 gives 2. A resolution of 3 needs 3 * 3 = 9
    // samples.
    tc->heights = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};  // flat at y = 2
    auto* a = Box("OnMesh", {0, 2, 0}, {1, 1, 1}, 1);
    auto* b = Box("OnTerrain", {30, 4, 0}, {1, 1, 1}, 1);
    Steps(100);
    EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(b->transform()->position().y, 2.5f, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({25, 10, 5}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    EXPECT_EQ(hit.collider, tc);
}

TEST_F(PhysicsTest, CollidersOfARemovedBodyStayAsStatics) {
    auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    Steps(5);
    float y = box->transform()->position().y;
    EXPECT_LT(y, 5.0f);
    // Disabling the body stops the motion but keeps the collider. The box stays in mid-air at
    // exactly the height it had reached, belongs to no body, and is still found by rays.
    box->GetComponent<Rigidbody>()->SetEnabled(false);
    Steps(5);
    EXPECT_EQ(box->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(box->transform()->position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, Vector3::down, hit));
    EXPECT_EQ(hit.collider, box->GetComponent<Collider>());
    EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, MaterialsCombineBounciness) {
    // Table: ball bounciness and combine mode against a ground of bounciness 0.
    struct Case { float bounciness; PhysicMaterialCombine combine; bool bounces; };
    // With the ground at 0, Maximum of 1 and 0 is 1 and the ball bounces, while Minimum gives 0
    // and it stays down. The third row shows that Maximum adds no bounce of its own.
    const Case cases[] = {{1.0f, PhysicMaterialCombine::Maximum, true},
                          {1.0f, PhysicMaterialCombine::Minimum, false},
                          {0.0f, PhysicMaterialCombine::Maximum, false}};
    for (const auto& c : cases) {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        Ground();
        auto* ball = GameObject::Create("Ball");
        ball->transform()->SetPosition({0, 3, 0});
        auto* sc = ball->AddComponent<SphereCollider>();
        sc->material.bounciness = c.bounciness;
        sc->material.bounceCombine = c.combine;
        ball->AddComponent<Rigidbody>();
        float best = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            float y = ball->transform()->position().y;
            if (y < 0.7f) landed = true;
            // The peak is tracked only after the first landing, since the drop starts at 3 and
            // would otherwise always beat the 1.5 limit.
            if (landed) best = std::max(best, y);
        }
        EXPECT_EQ(best > 1.5f, c.bounces) << c.bounciness << " " << static_cast<int>(c.combine) << " rose to " << best;
    }
}

TEST_F(PhysicsTest, GravityIsAWorldSetting) {
    auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    Physics::SetGravity({0, 0, 0});
    Steps(20);
    // Exact equality is meant here: without gravity nothing may move the box, not even by
    // rounding.
    EXPECT_EQ(box->transform()->position().y, 5.0f);
    Physics::SetGravity({0, -20, 0});
    Steps(10);
    // Ten steps of 0.02 s at -20 m/s² give -4 m/s.
    EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().y, -20 * 10 * kDt, 1e-3f);
}

TEST_F(PhysicsTest, LayerMatrixUsesEachChildColliderOwnLayer) {
    // A body whose main box sits on one layer and a crash collider hanging 0.5 m below on another;
    // the ground ignores one of them. The body comes to rest on whichever collides.
    struct Case { const char* name; int bodyLayer; int crashLayer; float restY; };
    const Case cases[] = {
        {"crash collider ignored", 0, 8, 0.5f},  // rests on its main box
        {"main box ignored", 8, 0, 1.1f},        // rests on the crash collider
    };
    for (const auto& k : cases) {
        StaticReset::ResetAll();
        Scenes::Create("Test");
        Ground();
        Physics::IgnoreLayerCollision(8, 0);
        auto* body = Box("Body", {0, 2, 0}, {1, 1, 1}, 5);
        body->SetLayer(k.bodyLayer);
        auto* crash = GameObject::Create("Crash");
        crash->SetLayer(k.crashLayer);
        crash->transform()->SetParent(body->transform(), false);
        crash->transform()->SetLocalPosition({0, -0.8f, 0});
        crash->AddComponent<SphereCollider>()->radius = 0.3f;
        Steps(150);
        EXPECT_NEAR(body->transform()->position().y, k.restY, 0.05f) << k.name;
        // Queries see each child on its own layer too.
        RaycastHit hit;
        // The ray comes from above and meets the main box first, so reaching the crash sphere
        // shows that the mask is applied to each child shape and not to the body as a whole.
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit, 10, 1 << k.crashLayer)) << k.name;
        EXPECT_EQ(hit.collider->gameObject()->name(), "Crash") << k.name;
        // The same query on layer 8 must find whichever part the case put there: the sphere in the
        // first case, the main box in the second.
        ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down, hit, 10, 1 << 8)) << k.name;
        EXPECT_EQ(hit.collider->gameObject()->name(), k.crashLayer == 8 ? "Crash" : "Body") << k.name;
    }
}

TEST_F(PhysicsTest, VelocitiesAndForcesSetBeforeTheFirstStepApply) {
    struct Case { const char* name; std::function<void(Rigidbody*)> give; Vector3 velocity; Vector3 angular; };
    // A 2 kg unit box without gravity or drag, given its push before Bullet's body exists.
    const Case cases[] = {
        {"velocity", [](Rigidbody* rb) { rb->SetVelocity({3, 0, 0}); }, {3, 0, 0}, {}},
        {"angular velocity", [](Rigidbody* rb) { rb->SetAngularVelocity({0, 2, 0}); }, {}, {0, 2, 0}},
        {"impulse", [](Rigidbody* rb) { rb->AddForce({4, 0, 0}, ForceMode::Impulse); }, {2, 0, 0}, {}},
        {"velocity change", [](Rigidbody* rb) { rb->AddForce({0, 0, 1}, ForceMode::VelocityChange); }, {0, 0, 1}, {}},
        {"force", [](Rigidbody* rb) { rb->AddForce({100, 0, 0}); }, {100 / 2.0f * kDt, 0, 0}, {}},
        {"torque velocity change", [](Rigidbody* rb) { rb->AddTorque({0, 1.5f, 0}, ForceMode::VelocityChange); }, {}, {0, 1.5f, 0}},
    };
    for (const auto& k : cases)
        for (bool reenabled : {false, true}) {
            StaticReset::ResetAll();
            Scenes::Create("Test");
            auto* box = Box("Box", {0, 5, 0}, {1, 1, 1}, 2);
            auto* rb = box->GetComponent<Rigidbody>();
            rb->useGravity = false;
            rb->angularDrag = 0;
            if (reenabled) {
                Steps(2);
                box->SetActive(false);
                Steps(1);
                box->SetActive(true);
            }
            k.give(rb);
            Steps(1);
            EXPECT_TRUE(Vector3::Approximately(rb->velocity(), k.velocity, 1e-3f)) << k.name << (reenabled ? " (re-enabled)" : "");
            EXPECT_TRUE(Vector3::Approximately(rb->angularVelocity(), k.angular, 1e-3f)) << k.name << (reenabled ? " (re-enabled)" : "");
        }
}

TEST_F(PhysicsTest, RagdollSwitchedOnMovesWithTheBikeVelocity) {
    // Two jointed limbs, inactive until the crash; then switched on and given the bike's velocity.
    auto* rig = GameObject::Create("Ragdoll");
    auto* hips = Box("Hips", {0, 10, 0}, {0.4f, 0.3f, 0.3f}, 10);
    auto* leg = Box("Leg", {0, 9.5f, 0}, {0.2f, 0.6f, 0.2f}, 5);
    // Both limbs are placed in world space before they get their parent, which stays at the
    // origin, so parenting does not move them.
    hips->transform()->SetParent(rig->transform());
    leg->transform()->SetParent(rig->transform());
    auto* knee = leg->AddComponent<HingeJoint>();
    knee->connectedBody = hips->GetComponent<Rigidbody>();
    // The anchor is in the leg's own space: 0.3 up is the top end of the 0.6 m limb, at a world
    // height of 9.8, just under the hips.
    knee->anchor = {0, 0.3f, 0};
    rig->SetActive(false);
    Steps(10);
    rig->SetActive(true);
    const Vector3 bike{0, 0, 12};
    // Both limbs get the same velocity right after activation and before any step. If one of them
    // lost it, the joint would drag the other back and both would miss 12 m/s * 0.5 s = 6 m.
    for (auto* part : {hips, leg}) part->GetComponent<Rigidbody>()->SetVelocity(bike);
    Steps(25);  // half a second
    for (auto* part : {hips, leg}) {
        // Only z is compared, because gravity is on and the ragdoll falls while it moves forward.
        EXPECT_NEAR(part->transform()->position().z, 6.0f, 0.1f) << part->name();
        EXPECT_NEAR(part->GetComponent<Rigidbody>()->velocity().z, 12.0f, 0.1f) << part->name();
    }
}

TEST_F(PhysicsTest, SettledLevelGeometryFollowsItsTransformAndOtherCollidersTheirSettings) {
    auto* wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    // Marks the wall as level geometry, while the crate below stays unmarked, so the test can
    // compare how each picks up later changes.
    wall->isStatic = true;
    auto* crate = Box("Crate", {10, 0, 5}, {2, 2, 1});
    Steps(3);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 50));
    // The wall's centre is at z = 5 and it is 1 deep, so its near face is at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // Moved, rotated and scaled through its parent: the settled wall is rebuilt where it now is.
    auto* holder = GameObject::Create("Holder");
    // The holder is still at the origin with scale 1, so the wall keeps its place until the holder
    // itself moves. The wall's own local values are not touched after that.
    wall->transform()->SetParent(holder->transform());
    holder->transform()->SetPosition({0, 0, 3});
    holder->transform()->SetLocalScale({1, 1, 2});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 50));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    EXPECT_NEAR(hit.distance, 12.0f, 1e-3f);  // centre at z = 3 + 5 * 2, 2 m deep
    // A collider not marked static still follows its settings.
    crate->GetComponent<BoxCollider>()->size = {2, 2, 3};
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, Vector3::forward, hit, 50));
    // The crate is now 3 deep around z = 5, which brings its near face to 5 - 1.5 = 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}
