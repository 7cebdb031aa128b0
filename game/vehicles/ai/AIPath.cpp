/*
 * Turns an ordered list of waypoints into a smooth route that is looked up by distance. Awake
 * registers the path and caches positions and running distances; a lookup then searches those
 * distances for the segment around the asked one and blends its two ends along a spline.
 * GetRoutePoint makes two such lookups a little apart to get a direction. With fewer than two
 * waypoints no route is cached and the first waypoint answers for the whole path.
 */
#include "game/vehicles/ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/math/Mathf.h"

ENG_COMPONENT(AIPath, eng::Behaviour);
ENG_COMPONENT(AITrigger, eng::Behaviour);

using eng::Vector3;

eng::Handle<AIPath> AIPath::FirstPath;

std::vector<eng::Handle<AIPath>>& AIPath::AIPaths() {
    static std::vector<eng::Handle<AIPath>> paths;
    // The hook is registered once, on the first call, and clears the list together with FirstPath
    // so that neither outlives the other.
    static bool reset = eng::StaticReset::Register([] {
        AIPaths().clear();
        FirstPath.reset();
    });
    (void)reset;
    return paths;
}

Vector3 AIPath::WaypointData::position() const {
    eng::Transform* t = Point.get();
    return t ? t->position() : Vector3::zero;
}

void AIPath::Describe(eng::TypeBuilder<AIPath>& t) {
    t.Field("LoopedPath", &AIPath::LoopedPath)
        .Field("MaxSpeedLimit", &AIPath::MaxSpeedLimit)
        .Field("AIConfigAsset", &AIPath::AIConfigAsset)
        .Field("Waypoints", &AIPath::Waypoints)
        .Field("PointsCount", &AIPath::PointsCount)
        .Field("Length", &AIPath::Length);
}

void AITrigger::Describe(eng::TypeBuilder<AITrigger>& t) {
    t.Field("BoostProbability", &AITrigger::BoostProbability);
}

void AIPath::Awake() {
    auto& paths = AIPaths();
    // Dead handles must go first: an empty list is what makes this path FirstPath, and a destroyed
    // path left in it would prevent that.
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const eng::Handle<AIPath>& p) { return !p; }),
                paths.end());
    if (paths.empty()) FirstPath = this;
    paths.push_back(this);
    if (Waypoints.size() > 1) CachePositionsAndDistances();
    else
        eng::Log::WarningF("AIPath '{}': {} waypoint(s); a route needs two, so every lookup answers the first waypoint",
                           gameObject()->name(), Waypoints.size());
    PointsCount = static_cast<int>(Waypoints.size());
    // Lookups blend these limits without clamping again, so the bound is enforced here.
    for (auto& w : Waypoints) w.SpeedLimit = eng::Mathf::Clamp(w.SpeedLimit, 0.0f, MaxSpeedLimit);
}

void AIPath::CachePositionsAndDistances() {
    Points.clear();
    Distances.clear();
    const size_t n = Waypoints.size();
    float running = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector3 here = Waypoints[i].position();
        Points.push_back(here);
        Distances.push_back(running);
        // The last waypoint adds the way back to the first, a sum that only a closed path stores.
        // Waypoints on a line at 0, 10 and 30 give a Length of 60 when closed and 30 when open.
        running += Vector3::Distance(here, Waypoints[(i + 1) % n].position());
    }
    if (LoopedPath) {
        Distances.push_back(running);
        Points.push_back(Waypoints[0].position());
    }
    Length = Distances.empty() ? 0 : Distances.back();
}

Vector3 AIPath::CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float i) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * (i * i) +
                   (-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3) * (i * i * i));
}

Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit) {
    overtakeZoneLeft = overtakeZoneRight = speedLimit = 0;
    // Too few waypoints for a route: the single waypoint (or the origin) stands for the whole path.
    if (PointsCount < 2 || Distances.size() < 2) {
        if (Waypoints.empty()) return Vector3::zero;
        const WaypointData& w = Waypoints.front();
        overtakeZoneLeft = w.OvertakeZoneLeft;
        overtakeZoneRight = w.OvertakeZoneRight;
        speedLimit = w.SpeedLimit;
        return w.position();
    }
    const int n = PointsCount;
    const int count = static_cast<int>(Distances.size());
    if (LoopedPath) {
        // Taking off whole laps with floor wraps negative distances too: with Length 60, 125
        // becomes 5 and -5 becomes 55.
        dist = Length > 0 ? dist - Length * std::floor(dist / Length) : 0;
        dist = eng::Mathf::Clamp(dist, 0.0f, Length);
    } else {
        dist = std::min(dist, Length);
    }

    int index = count;
    for (int i = 0; i < count; ++i)
        if (dist < Distances[i]) {
            index = i;
            break;
        }

    P1n = (index + n - 1) % n;
    P2n = index % n;
    // A closed path has one more distance than waypoints, hence the modulo by count: its closing
    // segment must end at Length, not at the 0 of the first waypoint.
    const float d1 = Distances[P1n], d2 = Distances[index % count];
    I = d2 == d1 ? 0 : eng::Mathf::Clamp01((dist - d1) / (d2 - d1));

    const WaypointData& a = Waypoints[P1n];
    const WaypointData& b = Waypoints[P2n];
    overtakeZoneLeft = eng::Mathf::Lerp(a.OvertakeZoneLeft, b.OvertakeZoneLeft, I);
    overtakeZoneRight = eng::Mathf::Lerp(a.OvertakeZoneRight, b.OvertakeZoneRight, I);
    speedLimit = eng::Mathf::Lerp(a.SpeedLimit, b.SpeedLimit, I);

    if (LoopedPath) {
        P0n = (index + n - 2) % n;
        P3n = (index + 1) % n;
    } else {
        // An open path has no neighbours past its ends, so the end point is repeated: index 1
        // makes both P0n and P1n 0.
        P0n = (std::max(index, 2) - 2) % n;
        P3n = std::min(index + 1, static_cast<int>(Points.size()) - 1);
    }
    P0 = Points[P0n];
    P1 = Points[P1n];
    P2 = Points[P2n];
    P3 = Points[P3n];
    return CatmullRom(P0, P1, P2, P3, I);
}

AIPath::RoutePoint AIPath::GetRoutePoint(float dist) {
    float left = 0, right = 0, limit = 0, l2 = 0, r2 = 0, s2 = 0;
    Vector3 here = GetRoutePosition(dist, left, right, limit);
    // This second lookup overwrites the scratch state, which afterwards describes the point 0.1
    // further on.
    Vector3 ahead = GetRoutePosition(dist + 0.1f, l2, r2, s2);
    Vector3 delta = ahead - here;
    Vector3 direction = delta.magnitude() > 0.00001f ? delta / delta.magnitude() : Vector3::zero;
    return RoutePoint(here, direction, left, right, limit);
}

eng::Transform* AIPath::GetLastPoint() const { return Waypoints.empty() ? nullptr : Waypoints.back().Point.get(); }
