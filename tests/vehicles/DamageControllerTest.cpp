// The vehicle damage controller: the hit factor and radius, what is recorded and when it is applied,
// parts taking the larger damage, and the restore back to the starting shape.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleDamageController.h"

using namespace eng;

// Feeds hand-made collisions and damage records to a vehicle damage controller and checks what it
// queues, applies and undoes. Most tests call Controlled() first, since it builds the floating car
// that car points to; the hit points are then worked out from that car's transform. A collision
// goes in through OnCollision, becomes records in the damage queue, and reaches the parts either
// through CheckDamageQueue or at once, depending on the second argument. The last test builds a
// bare body of its own to cover a vehicle with nothing to deform.
class DamageControllerTest : public FrameworkTest {
protected:
    // The controller is added while the car is still inactive, so both wake together in Awake.
    // Gravity is off because there is no ground here: the car hangs at 20 m and world points taken
    // from its transform stay valid.
    VehicleDamageController* Controlled() {
        car = Vehicle<VehicleController>({0, 20, 0}, true, 1000);
        car->gameObject()->AddComponent<VehicleDamageController>();
        Awake(car);
        car->RB()->useGravity = false;
        Frame(0.02f);
        return car->GetComponent<VehicleDamageController>();
    }
    /// A hit on the body's front face, head on toward the centre, at `speed`, with `contacts` points.
    static Collision FrontHit(float speed, int contacts, Vector3 at) {
        Collision c;
        c.relativeVelocity = {0, 0, -speed};
        // The contacts are spread 0.05 m apart along world x, so ten of them span 0.45 m.
        for (int i = 0; i < contacts; ++i) c.contacts.push_back({at + Vector3(0.05f * i, 0, 0), {0, 0, -1}});
        return c;
    }
    VehicleController* car = nullptr;
};

TEST(DamageFactors, AHeadOnHitCountsFullyAndOneAlongTheSurfaceNotAtAll) {
    Vector3 center{0, 0, 0}, point{0, 0, 2};
    // Velocity and normal both point along -z and the point lies straight ahead of the centre;
    // even this full hit gives 0.6, not 1.
    EXPECT_NEAR(VehicleDamageController::HitFactor({0, 0, -10}, {0, 0, -1}, point, center), 0.6f, 1e-5f);
    EXPECT_NEAR(VehicleDamageController::HitFactor({10, 0, 0}, {0, 0, -1}, point, center), 0.0f, 1e-5f);
}

TEST_F(DamageControllerTest, TheDeformRadiusGrowsWithTheForceAndShrinksWithALightOther) {
    auto* dc = Controlled();
    // The radius is 0.06 per unit of force times the second argument: 25 gives 1.5, and 50 with
    // 0.25 gives 0.75. At 80 the product would be 4.8, but it stays at 3.
    EXPECT_NEAR(dc->DeformRadius(50, 1), 3, 1e-5f);
    EXPECT_NEAR(dc->DeformRadius(80, 1), 3, 1e-5f);  // capped
    EXPECT_NEAR(dc->DeformRadius(25, 1), 1.5f, 1e-5f);
    EXPECT_NEAR(dc->DeformRadius(50, 0.25f), 0.75f, 1e-5f);
}

TEST_F(DamageControllerTest, SlowContactsAreIgnoredAndAtMostThreePointsAreRecorded) {
    auto* dc = Controlled();
    Vector3 front = car->transform()->TransformPoint({0, 0.6f, 1.9f});
    // The speed limit lies between 0.9 and 1.1, so this hit leaves no record and the next leaves
    // one.
    dc->OnCollision(FrontHit(0.9f, 1, front), true);
    EXPECT_EQ(dc->DamageQueue().size(), 0u);
    dc->OnCollision(FrontHit(1.1f, 1, front), true);
    EXPECT_EQ(dc->DamageQueue().size(), 1u);
    // Ten contacts add three records to the one already waiting, which makes four. Each weighs a
    // third, so a hit with many points does not count for more.
    dc->OnCollision(FrontHit(5, 10, front), true);
    ASSERT_EQ(dc->DamageQueue().size(), 4u);
    EXPECT_NEAR(dc->DamageQueue().back().DamageMultiplier, 1.0f / 3, 1e-6f);
}

TEST_F(DamageControllerTest, StayingRecordsWaitForThePhysicsStepThreeAtATimeAndAnEnteringOneAppliesAtOnce) {
    auto* dc = Controlled();
    int applied = 0;
    dc->OnDamageAction.Subscribe([&](const DamageData&) { ++applied; });
    Vector3 front = car->transform()->TransformPoint({0, 0.6f, 1.9f});
    dc->OnCollision(FrontHit(10, 3, front), true);
    dc->OnCollision(FrontHit(10, 3, front), true);
    EXPECT_EQ(dc->DamageQueue().size(), 6u);
    // No frame runs in this test, so these direct calls are what empties the queue: six records go
    // in two batches of three.
    dc->CheckDamageQueue();
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(dc->DamageQueue().size(), 3u);
    dc->CheckDamageQueue();
    EXPECT_EQ(applied, 6);
    dc->OnCollision(FrontHit(10, 2, front), false);
    EXPECT_EQ(applied, 8);
    EXPECT_TRUE(dc->DamageQueue().empty());
}

TEST_F(DamageControllerTest, TwoContactsOnOnePartLeaveTheLargerDamageNotTheSum) {
    auto* dc = Controlled();
    Wheel* fl = car->Wheels[0].get();
    Vector3 wheel = fl->transform()->TransformPoint(fl->LocalCenterPoint);
    // Two records of one collision near the same wheel, the first closer than the second.
    DamageData near{wheel + Vector3(0, 0, 0.3f), {0, 0, -20}, {0, 0, -1}, 1, 0.5f};
    DamageData far{wheel + Vector3(0, 0, 0.8f), {0, 0, -20}, {0, 0, -1}, 1, 0.5f};
    float before = fl->Health;
    dc->DoSetDamage(near);
    float pending = 0;
    for (auto& s : dc->DamageableObjects())
        if (s.DamageableObject.get() == fl) pending = s.Damage;
    // Guards the final comparison: if the near record had missed the wheel, both sides would be 0
    // and the test would pass without proving anything.
    ASSERT_GT(pending, 0);
    dc->DoSetDamage(far);
    dc->FinalizeDamage();
    // Were the far record added on top of the near one, the health lost would exceed pending.
    EXPECT_NEAR(before - fl->Health, pending, 1e-4f);
}

TEST_F(DamageControllerTest, AHitDentsTheBodyAndASmoothRestoreEndsExactlyOnTheStartShape) {
    auto* dc = Controlled();
    auto* body = car->transform()->Find("Body")->gameObject()->GetComponent<MeshFilter>();
    auto start = dc->InitialVerticesOf(body);
    ASSERT_FALSE(start.empty());
    Vector3 front = car->transform()->TransformPoint({0, 0.6f, 1.9f});
    dc->OnCollision(FrontHit(40, 3, front), false);
    auto dented = dc->VerticesOf(body);
    int moved = 0;
    // A vertex counts as moved beyond 1e-5, the root of the squared limit, so rounding noise is
    // not taken for a dent.
    for (size_t i = 0; i < start.size(); ++i) moved += (dented[i] - start[i]).sqrMagnitude() > 1e-10f ? 1 : 0;
    EXPECT_GT(moved, 0);
    dc->RestoreCar();
    // 60 frames of 0.02 s give the gradual restore 1.2 s to finish.
    Runtime::AdvanceFrames(60, 0.02f);
    auto back = dc->VerticesOf(body);
    ASSERT_EQ(back.size(), start.size());
    // Compared exactly, not within a tolerance, so any remainder left by the gradual movement
    // fails here.
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(back[i], start[i]) << i;
    EXPECT_EQ(body->sharedMesh->vertices, start);
    EXPECT_FALSE(car->RB()->isKinematic);
    EXPECT_FLOAT_EQ(car->RB()->mass, dc->InitialMass());
}

TEST_F(DamageControllerTest, WithoutDeformableMeshesTheCentreIsTheVehiclesOrigin) {
    auto* go = GameObject::Create("Bare");
    go->transform()->SetPosition({4, 5, 6});
    go->AddComponent<Rigidbody>()->useGravity = false;
    auto* dc = go->AddComponent<VehicleDamageController>();
    Frame(0.02f);
    // Missing meshes cost one error line, but the controller stays usable and falls back to the
    // object's position.
    EXPECT_EQ(Log::Count(LogLevel::Error, "DeformMeshes not found"), 1);
    EXPECT_TRUE(Vector3::Approximately(dc->CenterPoint(), {4, 5, 6}));
}
