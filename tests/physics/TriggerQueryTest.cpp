// Trigger sequences and scene queries.
#include "PhysicsFixture.h"

using namespace eng;

class TriggerTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Spans -1 to 1 on each axis.
        zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
        zone->GetComponent<Collider>()->isTrigger = true;
        zoneLog = zone->AddComponent<CallbackLog>();
    }
    /// A body without gravity, with its collider on a child so the body-side delivery shows.
    GameObject* Mover(Vector3 pos, Vector3 vel) {
        // The collider's object is the one named in events, so the zone hears "Hull" and not
        // "Mover". Both logs are replaced on each call and refer to the latest mover.
        auto* body = GameObject::Create("Mover");
        body->transform()->SetPosition(pos);
        auto* rb = body->AddComponent<Rigidbody>();
        rb->useGravity = false;
        auto* child = GameObject::Create("Hull");
        child->transform()->SetParent(body->transform(), false);
        child->AddComponent<SphereCollider>()->radius = 0.25f;
        bodyLog = body->AddComponent<CallbackLog>();
        hullLog = child->AddComponent<CallbackLog>();
        // One step passes at rest before the velocity is set, so a mover created inside the zone
        // has been through a step by the time this returns.
        Steps(1);
        rb->SetVelocity(vel);
        return body;
    }
    GameObject* zone = nullptr;
    CallbackLog* zoneLog = nullptr;
    CallbackLog* bodyLog = nullptr;
    CallbackLog* hullLog = nullptr;
};

TEST_F(TriggerTest, BodyCrossingRaisesEnterStayExitOnBothSides) {
    Mover({-3, 0, 0}, {5, 0, 0});
    // With its 0.25 m radius the hull touches the zone from x = -1.25 to 1.25, which at 5 m/s is
    // from 0.35 s to 0.85 s, well within the 1.6 s run.
    Steps(80);  // 6 m: through the 2 m zone and out
    // Comparing the whole list also rules out a second Enter, a gap in the stays or a late extra
    // event.
    EXPECT_EQ(zoneLog->Folded(), (std::vector<std::string>{"TriggerEnter:Hull", "TriggerStay:Hull*", "TriggerExit:Hull"}));
    std::vector<std::string> other{"TriggerEnter:Zone", "TriggerStay:Zone*", "TriggerExit:Zone"};
    EXPECT_EQ(hullLog->Folded(), other);
    EXPECT_EQ(bodyLog->Folded(), other);
}

TEST_F(TriggerTest, ToggledOffAndOnInsideRaisesExitThenEnterAgain) {
    Mover({0, 0, 0}, {0, 0, 0});
    Steps(3);
    auto* c = zone->GetComponent<Collider>();
    // The mover stands still, so only the toggling can end the overlap. Exit is due on both sides,
    // and switching on again has to start a new Enter.
    c->SetEnabled(false);
    Steps(3);
    c->SetEnabled(true);
    Steps(3);
    // The zone's other behaviours still hear about it while its collider is off.
    EXPECT_EQ(zoneLog->Folded(), (std::vector<std::string>{"TriggerEnter:Hull", "TriggerStay:Hull*", "TriggerExit:Hull",
                                                           "TriggerEnter:Hull", "TriggerStay:Hull*"}));
    EXPECT_EQ(hullLog->Folded(), (std::vector<std::string>{"TriggerEnter:Zone", "TriggerStay:Zone*", "TriggerExit:Zone",
                                                           "TriggerEnter:Zone", "TriggerStay:Zone*"}));
}

TEST_F(TriggerTest, DestroyedColliderRaisesExitOnce) {
    auto* mover = Mover({0, 0, 0}, {0, 0, 0});
    Steps(3);
    // Only the hull goes. The body and its log live on, but hullLog went with the child and must
    // not be read after this.
    Destroy(mover->transform()->GetChild(0)->gameObject());
    Steps(3);
    auto f = zoneLog->Folded();
    ASSERT_EQ(f.size(), 3u);
    // A second Exit in a row would fold into "TriggerExit:Hull*" and leave the size at 3, so it is
    // this comparison that proves there was one.
    EXPECT_EQ(f[2], "TriggerExit:Hull");
    EXPECT_EQ(bodyLog->Folded().back(), "TriggerExit:Zone");
    EXPECT_EQ(Errors(), 0);
}

TEST_F(PhysicsTest, RayFromInsideABoxReportsTheNextOne) {
    auto* inner = Box("Inner", {0, 0, 0}, {2, 2, 2});
    auto* next = Box("Next", {0, 0, 5}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100));
    EXPECT_EQ(hit.collider, next->GetComponent<Collider>());
    // The next box's near face is at z = 5 - 1 = 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    auto all = Physics::RaycastAll({0, 0, 0}, Vector3::forward, 100);
    ASSERT_EQ(all.size(), 1u);
    // From outside the inner box is reported first.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, Vector3::forward, hit, 100));
    EXPECT_EQ(hit.collider, inner->GetComponent<Collider>());
    std::array<RaycastHit, 1> buffer;
    // Two boxes lie on this ray, but the count stops at the buffer's size.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, -5}, Vector3::forward, buffer, 100), 1);
    EXPECT_EQ(Physics::RaycastAll({0, 0, -5}, Vector3::forward, 100).size(), 2u);
    // The inner box's face is at z = -1: the first line stops half a metre short of it, the second
    // ends half a metre past it.
    EXPECT_FALSE(Physics::Linecast({0, 0, -5}, {0, 0, -1.5f}));
    EXPECT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, -0.5f}));
}

TEST_F(PhysicsTest, QueriesHonourMasksAndTriggerOption) {
    auto* trigger = Box("Trigger", {0, 0, 3}, {1, 1, 1});
    trigger->GetComponent<Collider>()->isTrigger = true;
    trigger->SetLayer(9);
    Box("Wall", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    // The mask has one bit per layer, so this ray sees layer 9 alone. Triggers are reported unless
    // the query asks to ignore them.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, 1 << 9));
    EXPECT_EQ(hit.collider->gameObject(), trigger);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, 1 << 9, QueryTriggerInteraction::Ignore));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit, 100, ~0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Wall");
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.2f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 3}, 0.2f, ~0, QueryTriggerInteraction::Ignore).size(), 0u);
    // The box covers z = 2.9 to 6.1, reaching into both the trigger (2.5 to 3.5) and the wall (5.5
    // to 6.5).
    EXPECT_EQ(Physics::OverlapBox({0, 0, 4.5f}, {0.5f, 0.5f, 1.6f}).size(), 2u);
}

TEST_F(PhysicsTest, SphereCastReportsInitialOverlapAtZero) {
    auto* near = Box("Near", {0, 0, 0}, {1, 1, 1});
    auto* far = Box("Far", {0, 0, 5}, {1, 1, 1});
    // The sphere reaches back to z = 0.3, inside the near box, whose face is at 0.5. Unlike a ray
    // starting inside, a sphere cast reports this overlap, at distance zero and ahead of the
    // farther hit.
    auto hits = Physics::SphereCastAll({0, 0, 0.8f}, 0.5f, Vector3::forward, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, near->GetComponent<Collider>());
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[1].collider, far->GetComponent<Collider>());
    EXPECT_NEAR(hits[1].distance, 5 - 0.5f - 0.5f - 0.8f, 0.02f);
    RaycastHit hit;
    // From z = 2 the sphere is clear of the near box and moves away from it.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 2}, 0.5f, Vector3::forward, hit, 10));
    EXPECT_EQ(hit.collider, far->GetComponent<Collider>());
}

TEST_F(PhysicsTest, TriggerOnAMovingBodyMeetsStaticsButNotItsOwnBody) {
    auto* wall = Box("Wall", {3, 0, 0}, {1, 1, 1});
    auto* wallLog = wall->AddComponent<CallbackLog>();
    auto* car = Box("Car", {0, 0, 0}, {1, 1, 1}, 1);
    auto* rb = car->GetComponent<Rigidbody>();
    rb->useGravity = false;
    auto* sensor = GameObject::Create("Sensor");
    sensor->transform()->SetParent(car->transform(), false);
    sensor->transform()->SetLocalPosition({1, 0, 0});
    auto* sc = sensor->AddComponent<SphereCollider>();
    sc->isTrigger = true;
    auto* sensorLog = sensor->AddComponent<CallbackLog>();
    Steps(3);
    EXPECT_TRUE(sensorLog->events.empty());  // overlaps its own body's box from the start
    // The sensor has no Rigidbody of its own and belongs to its parent's, which makes the car's
    // box part of the same body.
    EXPECT_EQ(sc->attachedRigidbody(), rb);
    rb->SetVelocity({2, 0, 0});
    // In 0.8 s the car moves 1.6 m and its own front gets to x = 2.1, short of the wall's face at
    // 2.5. Only the sensor touches the wall, so the first event on each side is the trigger's.
    Steps(40);  // the sensor's front reaches the wall after 0.5 s
    ASSERT_FALSE(sensorLog->events.empty());
    EXPECT_EQ(sensorLog->events.front(), "TriggerEnter:Wall");
    ASSERT_FALSE(wallLog->events.empty());
    EXPECT_EQ(wallLog->events.front(), "TriggerEnter:Sensor");
}
