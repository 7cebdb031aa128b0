// The traffic kit's view of a waypoint network: node order, links as node indices, and what happens
// to links that lead nowhere the network knows.
#include "EngineFixture.h"
#include "kits/traffic/TrafficWaypoint.h"

using traffic::TrafficWaypoint;
using traffic::TrafficWaypointsData;

namespace {

class TrafficNetwork : public EngineTest {
protected:
    // Creates a waypoint object at `at`. A null parent leaves it at the scene root, outside the
    // holder and so outside the network.
    TrafficWaypoint* Add(const char* name, eng::Vector3 at, eng::Transform* parent) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetParent(parent);
        go->transform()->SetPosition(at);
        return go->AddComponent<TrafficWaypoint>();
    }
    eng::Transform* Holder() { return eng::GameObject::Create(TrafficWaypointsData::HolderName)->transform(); }
};

TEST_F(TrafficNetwork, NodesFollowTheHoldersChildrenAndLinksBecomeIndices) {
    auto* h = Holder();
    auto* a = Add("A", {0, 0, 0}, h);
    auto* b = Add("B", {10, 2, 0}, h);
    auto* c = Add("C", {20, 0, 0}, h);
    // A child without the waypoint component must not become a node: the count below stays at 3.
    eng::GameObject::Create("NotAWaypoint")->transform()->SetParent(h);
    a->neighbours = {b};
    b->previous = {a};
    b->neighbours = {c};
    c->previous = {b};
    // Links keep their written order, so {c, a} reads back as {2, 0} and not sorted.
    a->otherLane = {c, a};  // a self-link is kept as written; the route finder drops it
    c->speedLimit = 30;
    // The links are set before this call because it turns the pointers into indices.
    auto net = TrafficWaypointsData::FromScene();
    ASSERT_EQ(net.count(), 3);
    EXPECT_EQ(net.waypoint(1), b);
    EXPECT_EQ(net.position(1), (eng::Vector3{10, 2, 0}));
    EXPECT_EQ(net.neighbours(0), std::vector<int>{1});
    EXPECT_EQ(net.previous(2), std::vector<int>{1});
    EXPECT_EQ(net.otherLane(0), (std::vector<int>{2, 0}));
    EXPECT_EQ(net.speedLimit(2), 30);
    EXPECT_EQ(net.IndexOf(c), 2);
    EXPECT_EQ(Warnings(), 0);
}

// Two different bad links, one to a live waypoint outside the holder and one to a destroyed
// waypoint, share a single warning.
TEST_F(TrafficNetwork, LinksOutsideTheNetworkOrToDestroyedWaypointsAreDroppedWithOneWarning) {
    auto* h = Holder();
    auto* a = Add("A", {0, 0, 0}, h);
    auto* b = Add("B", {10, 0, 0}, h);
    auto* stray = Add("Stray", {5, 0, 5}, nullptr);  // not under the holder
    auto* gone = Add("Gone", {5, 0, -5}, nullptr);
    // The good link sits between the two bad ones, so dropping must neither stop at the first bad
    // link nor lose what follows it.
    a->neighbours = {stray, b, gone};
    eng::Destroy(gone->gameObject());
    // The frame lets the destruction take effect, so `a` really holds a link to a destroyed
    // waypoint when the network is read.
    Frame();
    auto net = TrafficWaypointsData::FromScene();
    ASSERT_EQ(net.count(), 2);
    EXPECT_EQ(net.neighbours(0), std::vector<int>{1});
    EXPECT_EQ(net.IndexOf(stray), -1);
    EXPECT_EQ(Warnings(), 1);
}

// The first read finds no holder and the second finds one without children; neither counts as a
// reason to warn.
TEST_F(TrafficNetwork, NoHolderOrAnEmptyOneGivesAnEmptyNetwork) {
    EXPECT_TRUE(TrafficWaypointsData::FromScene().empty());
    Holder();
    EXPECT_TRUE(TrafficWaypointsData::FromScene().empty());
    EXPECT_EQ(Warnings(), 0);
}

}  // namespace
