/*
 * Builds small AIPath routes from waypoint objects and compares length, position, direction, zones
 * and speed limits with values worked out by hand. The Path helper fills a path while its object
 * is inactive and then activates it, which is when the path measures and caches its route. The
 * tests sample that cache by distance along the route. Closed paths wrap the distance and open
 * ones hold it at their ends. The last test covers FirstPath and AIPaths, which all paths share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "game/vehicles/ai/AIPath.h"

using eng::Vector3;

namespace {

struct Waypoint {
    Vector3 at;
    float left = 0, right = 0, speed = 0;
};

class AIPathTest : public EngineTest {
protected:
    /// A path over waypoint objects at the given points, registered when it is made.
    AIPath* Path(const std::vector<Waypoint>& points, bool looped, float maxSpeed = 150) {
        auto* go = eng::GameObject::Create("Path");
        // The object stays inactive until the fields and waypoints are filled, because activation
        // registers the path and takes its measurements. Waypoints added after SetActive(true)
        // would come too late for the cache.
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = looped;
        path->MaxSpeedLimit = maxSpeed;
        for (size_t i = 0; i < points.size(); ++i) {
            auto* w = eng::GameObject::Create("W" + std::to_string(i));
            w->transform()->SetParent(go->transform(), false);
            w->transform()->SetPosition(points[i].at);
            path->Waypoints.push_back({w->transform(), points[i].left, points[i].right, points[i].speed});
        }
        go->SetActive(true);
        return path;
    }
    static void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
        EXPECT_NEAR(got.x, want.x, tol);
        EXPECT_NEAR(got.y, want.y, tol);
        EXPECT_NEAR(got.z, want.z, tol);
    }
    AIPath* Square() { return Path({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 0, 10}}, {{0, 0, 10}}}, true); }
    // Open: a(0,0,0) -> b(10,0,0) -> c(10,0,10), zones and limits rising along it.
    AIPath* OpenBend() {
        return Path({{{0, 0, 0}, 0, 0, 20}, {{10, 0, 0}, 2, 4, 60}, {{10, 0, 10}, 6, 8, 100}}, false);
    }
};

TEST_F(AIPathTest, ClosedSquareMeasuresItsLoopAndWrapsBothWays) {
    AIPath* p = Square();
    EXPECT_FLOAT_EQ(p->Length, 40);
    EXPECT_EQ(p->PointsCount, 4);
    // Four waypoints give five cached points: the first is repeated at the end to close the loop,
    // while PointsCount still counts four.
    ASSERT_EQ(p->Points.size(), 5u);
    EXPECT_EQ(p->Points.back(), p->Points.front());

    ExpectNear(p->GetRoutePoint(0).Position, {0, 0, 0});
    ExpectNear(p->GetRoutePoint(40).Position, p->GetRoutePoint(0).Position);
    // Distances wrap by the length of 40 in both directions: -5 + 40 = 35, and 85 - 2 * 40 = 5.
    ExpectNear(p->GetRoutePoint(-5).Position, p->GetRoutePoint(35).Position);
    ExpectNear(p->GetRoutePoint(85).Position, p->GetRoutePoint(5).Position);
}

TEST_F(AIPathTest, ClosedSquareFollowsTheCatmullRomSegmentsByHand) {
    AIPath* p = Square();
    // Segment a->b at i = 0.5 with d and c as outer points: 0.5 * (10, 0, -2.5).
    float left, right, limit;
    ExpectNear(p->GetRoutePosition(5, left, right, limit), {5, 0, -1.25f});
    EXPECT_EQ(p->P0n, 3);
    EXPECT_EQ(p->P1n, 0);
    EXPECT_EQ(p->P2n, 1);
    EXPECT_EQ(p->P3n, 2);
    EXPECT_FLOAT_EQ(p->I, 0.5f);
    // The closing segment d->a, with c and b outside it.
    ExpectNear(p->GetRoutePoint(35).Position, {-1.25f, 0, 5});
    // Direction is along the route, unit length.
    Vector3 dir = p->GetRoutePoint(5).Direction;
    EXPECT_NEAR(dir.magnitude(), 1, 1e-4f);
    EXPECT_GT(dir.x, 0.9f);
}

TEST_F(AIPathTest, OpenPathFollowsTheCatmullRomSegmentsByHandAndInterpolatesZones) {
    AIPath* p = OpenBend();
    EXPECT_FLOAT_EQ(p->Length, 20);
    ASSERT_EQ(p->Points.size(), 3u);
    // First segment: the first point doubles as the outer point before it.
    ExpectNear(p->GetRoutePoint(5).Position, {5, 0, -0.625f});
    // Second segment: the last point doubles as the outer point after it.
    AIPath::RoutePoint r = p->GetRoutePoint(15);
    ExpectNear(r.Position, {10.625f, 0, 5});
    // Halfway from b to c the zones and limit are plain averages: (2 + 6) / 2, (4 + 8) / 2 and (60
    // + 100) / 2.
    EXPECT_FLOAT_EQ(r.OvertakeZoneLeft, 4);
    EXPECT_FLOAT_EQ(r.OvertakeZoneRight, 6);
    EXPECT_FLOAT_EQ(r.SpeedLimit, 80);
}

TEST_F(AIPathTest, OpenPathEndsAtItsLastWaypointAndStartsAtItsFirst) {
    AIPath* p = OpenBend();
    // An open path does not wrap: from its length of 20 onwards it gives the last waypoint's
    // values and a zero direction, so a caller must not normalise or steer by it there.
    for (float d : {20.0f, 20.05f, 25.0f, 1000.0f}) {
        AIPath::RoutePoint r = p->GetRoutePoint(d);
        ExpectNear(r.Position, {10, 0, 10});
        EXPECT_EQ(r.Direction, Vector3::zero) << d;
        EXPECT_FLOAT_EQ(r.OvertakeZoneLeft, 6);
        EXPECT_FLOAT_EQ(r.OvertakeZoneRight, 8);
        EXPECT_FLOAT_EQ(r.SpeedLimit, 100);
    }
    ExpectNear(p->GetRoutePoint(-3).Position, {0, 0, 0});
}

TEST_F(AIPathTest, SpeedLimitsAreClampedIntoRangeAtRegistration) {
    // With the limit at 150, 200 comes down to 150, -5 goes up to 0 and 90 is kept. The result is
    // written back into Waypoints.
    AIPath* p = Path({{{0, 0, 0}, 0, 0, 200}, {{10, 0, 0}, 0, 0, -5}, {{20, 0, 0}, 0, 0, 90}}, false);
    EXPECT_FLOAT_EQ(p->Waypoints[0].SpeedLimit, 150);
    EXPECT_FLOAT_EQ(p->Waypoints[1].SpeedLimit, 0);
    EXPECT_FLOAT_EQ(p->Waypoints[2].SpeedLimit, 90);
}

TEST_F(AIPathTest, TheCacheIgnoresLaterMovementOfTheWaypoints) {
    AIPath* p = Square();
    p->Waypoints[1].Point->SetPosition({100, 0, 0});
    EXPECT_FLOAT_EQ(p->Length, 40);
    ExpectNear(p->GetRoutePoint(10).Position, {10, 0, 0});
}

TEST_F(AIPathTest, TooFewWaypointsGiveNoRouteButAnAnswer) {
    AIPath* one = Path({{{3, 1, 4}, 1, 2, 30}}, true);
    EXPECT_FLOAT_EQ(one->Length, 0);
    EXPECT_EQ(one->PointsCount, 1);
    ExpectNear(one->GetRoutePoint(12).Position, {3, 1, 4});
    EXPECT_EQ(one->GetRoutePoint(12).Direction, Vector3::zero);
    AIPath* none = Path({}, false);
    ExpectNear(none->GetRoutePoint(5).Position, {0, 0, 0});
    EXPECT_EQ(Errors(), 0);
}

TEST_F(AIPathTest, AWaypointWithoutItsObjectSitsAtTheOrigin) {
    auto* go = eng::GameObject::Create("Path");
    go->SetActive(false);
    auto* p = go->AddComponent<AIPath>();
    p->LoopedPath = false;
    auto* w = eng::GameObject::Create("W");
    w->transform()->SetPosition({10, 0, 0});
    // The null waypoint counts as (0,0,0), which puts the second one 10 away. The list is filled
    // by hand because Path gives every waypoint an object.
    p->Waypoints = {{nullptr}, {w->transform()}};
    go->SetActive(true);
    EXPECT_FLOAT_EQ(p->Length, 10);
    ExpectNear(p->GetRoutePoint(0).Position, {0, 0, 0});
}

TEST_F(AIPathTest, TheFirstPathStaysTheDefaultUntilNoLivePathIsLeft) {
    AIPath* a = Square();
    AIPath* b = Square();
    EXPECT_EQ(AIPath::FirstPath.get(), a);
    eng::Destroy(a->gameObject());
    // Destroy takes effect with the frame, after which the reference to the dead path reads as
    // null.
    Frame();
    EXPECT_EQ(AIPath::FirstPath.get(), nullptr) << "the default is the dead first path";
    Square();
    EXPECT_EQ(AIPath::FirstPath.get(), nullptr) << "b still lives, so the default does not move";
    eng::Destroy(b->gameObject());
    Frame();
    // The last entry is the path made by the unnamed Square() call above. Once it is gone too, no
    // path is live and the next one to register becomes the default.
    eng::Destroy(AIPath::AIPaths().back()->gameObject());
    Frame();
    AIPath* d = Square();
    EXPECT_EQ(AIPath::FirstPath.get(), d);
    EXPECT_EQ(AIPath::AIPaths().size(), 1u);
}

}  // namespace
