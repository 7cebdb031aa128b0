// Collision and trigger events are built only for objects that take them: what listens still
// hears every event, from whichever side, and pairs are followed while nobody listens.
#include <algorithm>

#include "PhysicsFixture.h"

using namespace eng;

namespace {

/// Takes only the end of a collision.
class ExitOnly : public Behaviour {
public:
    int exits = 0;
    void OnCollisionExit(const Collision&) override { ++exits; }
};
/// Takes frame callbacks only: its object hears no physics.
class UpdateOnly : public Behaviour {
public:
    void Update() override {}
};
/// Takes trigger callbacks only.
class TriggerOnly : public Behaviour {
public:
    void OnTriggerEnter(Collider*) override {}
};

}  // namespace

ENG_COMPONENT(ExitOnly, Behaviour);
ENG_COMPONENT(UpdateOnly, Behaviour);
ENG_COMPONENT(TriggerOnly, Behaviour);

TEST_F(PhysicsTest, ObjectsHearPhysicsOnlyWhileABehaviourTakingItIsLive) {
    auto* go = GameObject::Create("Listener");
    go->AddComponent<UpdateOnly>();
    EXPECT_FALSE(go->hearsCollisions());
    EXPECT_FALSE(go->hearsTriggers());
    auto* trig = go->AddComponent<TriggerOnly>();
    // Trigger and collision interest are tracked apart, so a behaviour that takes only triggers
    // must leave the collision answer false.
    EXPECT_FALSE(go->hearsCollisions());
    EXPECT_TRUE(go->hearsTriggers());
    auto* log = go->AddComponent<CallbackLog>();
    EXPECT_TRUE(go->hearsCollisions());
    // No step runs between these toggles and the checks, so the answers have to change at once
    // with the enabled and active states.
    log->SetEnabled(false);
    EXPECT_FALSE(go->hearsCollisions());
    log->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(go->hearsCollisions());
    EXPECT_FALSE(go->hearsTriggers());
    go->SetActive(true);
    EXPECT_TRUE(go->hearsCollisions());
    Destroy(log);
    Destroy(trig);
    // The answers are read only after a further frame. Neither log nor trig may be used from here
    // on.
    Steps(1);
    EXPECT_FALSE(go->hearsCollisions());
    EXPECT_FALSE(go->hearsTriggers());
}

TEST_F(PhysicsTest, AListenerOnOneSideHearsTheWholeCollisionWithItsContacts) {
    Ground();  // nothing on the ground listens
    // The box's underside starts 1 m above the ground's top. At 9.81 m/s² that is a fall of about
    // 0.45 s landing near 4.4 m/s, so 60 steps of 0.02 s cover both the landing and the rest.
    auto* box = Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    auto* log = box->AddComponent<CallbackLog>();
    Steps(60);
    auto folded = log->Folded();
    ASSERT_GE(folded.size(), 2u);
    EXPECT_EQ(folded[0], "CollisionEnter:Ground");
    // Folded adds the star only when an event repeats in a row, so this asks for at least two
    // stays.
    EXPECT_EQ(folded[1], "CollisionStay:Ground*");
    ASSERT_FALSE(log->collisions.empty());
    ASSERT_FALSE(log->collisions.front().contacts.empty());
    // Both vectors are seen from the listener: the normal points from the ground towards the box,
    // and the relative velocity is positive in y although the box falls.
    EXPECT_NEAR(log->collisions.front().contacts.front().normal.y, 1.0f, 1e-3f);
    EXPECT_GT(log->collisions.front().relativeVelocity.y, 3.0f);
    EXPECT_GT(log->collisions.front().impulse.y, 0.0f);
    box->transform()->SetPosition({0, 10, 0});
    Steps(1);
    EXPECT_EQ(log->events.back(), "CollisionExit:Ground");
}

TEST_F(PhysicsTest, AListenerAddedDuringAContactHearsItStayAndEnd) {
    auto* ground = Ground();
    auto* box = Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    Steps(60);  // resting on the ground; nobody listened to the landing
    auto* groundLog = ground->AddComponent<CallbackLog>();
    auto* exits = box->AddComponent<ExitOnly>();
    // Two steps, because a single stay would come out of Folded without its star.
    Steps(2);
    ASSERT_FALSE(groundLog->events.empty());
    // A late listener gets no Enter for a contact that began before it was added.
    EXPECT_EQ(groundLog->Folded().front(), "CollisionStay:Box*");
    EXPECT_EQ(exits->exits, 0);
    box->transform()->SetPosition({0, 10, 0});
    Steps(1);
    EXPECT_EQ(groundLog->events.back(), "CollisionExit:Box");
    EXPECT_EQ(exits->exits, 1);
}

TEST_F(PhysicsTest, ABodyHearsItsTriggersAndCollisionsWhileTheOtherSidesAreDeaf) {
    Ground();
    // The zone fills y = 0 to 1 on top of the ground, so the falling box passes through it before
    // landing.
    auto* zone = Box("Zone", {0, 0.5f, 0}, {3, 1, 3});
    zone->GetComponent<Collider>()->isTrigger = true;
    auto* box = Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 1);
    auto* log = box->AddComponent<CallbackLog>();
    Steps(30);
    auto folded = log->Folded();
    // Trigger and collision events may interleave, so each is searched for and their order is left
    // open.
    EXPECT_NE(std::find(folded.begin(), folded.end(), "TriggerEnter:Zone"), folded.end());
    EXPECT_NE(std::find(folded.begin(), folded.end(), "CollisionEnter:Ground"), folded.end());
}
