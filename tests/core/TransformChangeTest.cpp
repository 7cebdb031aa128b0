// Change channels: a watched transform tells its channel once per change burst, for its own moves
// and for moves of anything above it.
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Transform.h"

using namespace eng;

namespace {

// A function-local static is built on first use, so the channel callback and the tests share one
// list without depending on initialisation order.
std::vector<Transform*>& Heard() {
    static std::vector<Transform*> h;
    return h;
}
// The static registers the channel once, on the first call; later calls return the same number.
// Calling AddChangeChannel in each test would add another channel every time.
int Channel() {
    static int ch = Transform::AddChangeChannel([](Transform* t) { Heard().push_back(t); });
    return ch;
}

class TransformChangeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Heard().clear();
        ASSERT_GE(Channel(), 0);
    }
};

TEST_F(TransformChangeTest, AWatchedTransformIsHeardOnceUntilCleared) {
    auto* t = GameObject::Create("A")->transform();
    t->Watch(Channel());
    t->SetPosition({1, 0, 0});
    t->SetLocalRotation(Quaternion::Euler(0, 30, 0));
    t->SetLocalScale({2, 2, 2});
    // Three changes, one entry: the first sets the changed mark, and the channel stays quiet until
    // ClearChanged takes it off.
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], t);
    EXPECT_TRUE(t->changedFor(Channel()));
    t->ClearChanged(Channel());
    EXPECT_FALSE(t->changedFor(Channel()));
    t->Translate({0, 1, 0});
    EXPECT_EQ(Heard().size(), 2u);
}

TEST_F(TransformChangeTest, MovesAboveAndReparentingReachWatchedDescendantsOnly) {
    auto* root = GameObject::Create("Root")->transform();
    auto* mid = GameObject::Create("Mid")->transform();
    auto* leaf = GameObject::Create("Leaf")->transform();
    auto* other = GameObject::Create("Other")->transform();
    mid->SetParent(root);
    leaf->SetParent(mid);
    leaf->Watch(Channel());
    root->SetPosition({0, 5, 0});
    ASSERT_EQ(Heard().size(), 1u);
    // Only leaf watches the channel. Root, which moved, and mid in between are not reported.
    EXPECT_EQ(Heard()[0], leaf);
    EXPECT_TRUE(Vector3::Approximately(leaf->position(), {0, 5, 0}));

    // Without this the mark from the root's move would still be set and the reparenting below
    // would go unheard.
    leaf->ClearChanged(Channel());
    other->SetPosition({3, 0, 0});
    EXPECT_EQ(Heard().size(), 1u);  // a move elsewhere is not heard
    // False keeps mid's local position, (0, 0, 0), so mid and leaf both land on other at (3, 0,
    // 0).
    mid->SetParent(other, false);
    EXPECT_EQ(Heard().size(), 2u);
    EXPECT_TRUE(Vector3::Approximately(leaf->position(), {3, 0, 0}));
}

TEST_F(TransformChangeTest, AnUnwatchedTransformIsNotHeardAndVersionsStillCount) {
    auto* t = GameObject::Create("A")->transform();
    t->Watch(Channel());
    t->Watch(Channel(), false);
    unsigned long v = t->changeVersion();
    t->SetPosition({1, 2, 3});
    t->SetPosition({1, 2, 4});
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(t->watched(Channel()));
    // The version rises with each of the two moves, watched or not, and does not merge them as a
    // channel does.
    EXPECT_EQ(t->changeVersion(), v + 2);
}

}  // namespace
