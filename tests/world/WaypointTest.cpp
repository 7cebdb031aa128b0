// The traffic waypoint network of the riding base scene, as the road route finder and the traffic
// kit read it: every link resolves, next/previous mirror each other, the lanes pair up, traffic
// can get from any waypoint to any other, and the waypoints lie on open road.
#include <queue>

#include "WorldContent.h"

using namespace contentgen;
using namespace worldtest;

namespace {

class Waypoints : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shapes = new read::SceneShapes;
        read::Collect(Scene("Riding"), *shapes);
        for (size_t i = 0; i < shapes->waypoints.size(); ++i) index[shapes->waypoints[i].id] = int(i);
    }
    static void TearDownTestSuite() {
        delete shapes;
        shapes = nullptr;
        index.clear();
    }
    static const std::vector<read::Waypoint>& W() { return shapes->waypoints; }
    static bool Contains(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }
    /// Waypoints reachable from the first one following `links`.
    static size_t Reach(std::vector<int> read::Waypoint::*links) {
        std::vector<bool> seen(W().size());
        std::queue<int> q;
        q.push(0);
        seen[0] = true;
        size_t n = 1;
        while (!q.empty()) {
            int i = q.front();
            q.pop();
            for (int id : W()[i].*links) {
                int j = index.at(id);
                if (!seen[j]) {
                    seen[j] = true;
                    ++n;
                    q.push(j);
                }
            }
        }
        return n;
    }
    static inline read::SceneShapes* shapes = nullptr;
    static inline std::map<int, int> index;
};

TEST_F(Waypoints, LinksResolveAndMirror) {
    ASSERT_GT(W().size(), 500u);
    for (auto& w : W()) {
        for (auto* list : {&w.neighbours, &w.previous, &w.otherLane})
            for (int id : *list) {
                ASSERT_TRUE(index.count(id)) << w.name << " links to missing id " << id;
                EXPECT_NE(id, w.id) << w.name << " links to itself";
            }
        for (int id : w.neighbours) EXPECT_TRUE(Contains(W()[index[id]].previous, w.id)) << w.name << " -> " << id;
        for (int id : w.previous) EXPECT_TRUE(Contains(W()[index[id]].neighbours, w.id)) << w.name << " <- " << id;
        ASSERT_EQ(w.otherLane.size(), 1u) << w.name;
        EXPECT_TRUE(Contains(W()[index[w.otherLane[0]]].otherLane, w.id)) << w.name;
        EXPECT_GT(w.speedLimit, 0) << w.name;
    }
}

TEST_F(Waypoints, EveryWaypointReachesAndIsReachedFromEveryOther) {
    // Strongly connected: along the driving direction from the first node, and against it.
    EXPECT_EQ(Reach(&read::Waypoint::neighbours), W().size());
    EXPECT_EQ(Reach(&read::Waypoint::previous), W().size());
}

TEST_F(Waypoints, LanesAreAPairOfOppositeDirectionsAFewMetresApart) {
    // Direction along a lane, where a node has one way in and one way out (not at a junction).
    auto along = [](const read::Waypoint& w, std::array<double, 2>& d) {
        if (w.neighbours.size() != 1 || w.previous.size() != 1) return false;
        auto& n = W()[index[w.neighbours[0]]].position;
        auto& p = W()[index[w.previous[0]]].position;
        d = {n[0] - p[0], n[2] - p[2]};
        return true;
    };
    int compared = 0;
    for (auto& w : W()) {
        auto& other = W()[index[w.otherLane[0]]];
        double d = std::hypot(w.position[0] - other.position[0], w.position[2] - other.position[2]);
        EXPECT_NEAR(d, 6, 0.5) << w.name;
        std::array<double, 2> a, b;
        if (!along(w, a) || !along(other, b)) continue;
        ++compared;
        EXPECT_LT(a[0] * b[0] + a[1] * b[1], 0) << w.name << " and its other lane run the same way";
    }
    EXPECT_GT(compared, 500);
}

class WaypointsInWorld : public Waypoints, public ::testing::WithParamInterface<std::string> {};

TEST_P(WaypointsInWorld, EveryWaypointLiesOnGroundWithNothingBuiltOverIt) {
    GroundModel model;
    model.AddScene(Scene("Riding"));
    model.AddScene(Scene(GetParam()));
    for (auto& w : W()) {
        auto hit = model.RayDown(w.position[0], w.position[2], w.position[1] + 40);
        ASSERT_TRUE(hit) << w.name;
        EXPECT_NEAR(hit->y, w.position[1], 0.05) << w.name << " under " << hit->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, WaypointsInWorld, ::testing::ValuesIn(WorldScenes()), [](const auto& info) {
    std::string n = info.param;
    std::erase(n, '-');
    return n;
});

}  // namespace
