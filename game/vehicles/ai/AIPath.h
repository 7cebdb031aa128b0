#pragma once
// A waypoint path placed in a scene: a Catmull-Rom route through its waypoints, parameterised by
// distance, with overtake zones and a speed limit at each waypoint. AI drivers steer by it, fallen
// AI bikes are put back on it, and challenges use it for respawns, wrong-way tests and places.
// Lookups write the path's scratch state: make them from the main thread, one at a time.
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"
#include "game/bike/NestedFields.h"

class AIPath : public eng::Behaviour {
public:
    /// One waypoint of the path.
    struct WaypointData {
        eng::Handle<eng::Transform> Point;  ///< the waypoint object; missing sits at the origin
        float OvertakeZoneLeft = 0;         ///< metres a driver may move left of the route here
        float OvertakeZoneRight = 0;        ///< metres a driver may move right of the route here
        float SpeedLimit = 0;               ///< vehicle speed units; clamped to [0, MaxSpeedLimit] at registration
        /// The waypoint's world position, or the origin without its transform.
        eng::Vector3 position() const;
    };

    /// What a lookup answers at one distance along the route.
    struct RoutePoint {
        eng::Vector3 Position;
        eng::Vector3 Direction;  ///< unit direction of travel, or zero at the end of an open path
        float OvertakeZoneLeft = 0;
        float OvertakeZoneRight = 0;
        float SpeedLimit = 0;
        RoutePoint() = default;
        RoutePoint(eng::Vector3 position, eng::Vector3 direction, float left, float right, float speedLimit)
            : Position(position), Direction(direction), OvertakeZoneLeft(left), OvertakeZoneRight(right),
              SpeedLimit(speedLimit) {}
    };

    bool LoopedPath = true;     ///< closed: the last waypoint joins the first
    float MaxSpeedLimit = 150;  ///< upper bound of every waypoint's speed limit
    /// Driving settings for drivers on this path that have none of their own (the AI drivers'
    /// settings asset); none by default.
    eng::AssetRef<eng::Asset> AIConfigAsset;
    std::vector<WaypointData> Waypoints;

    /// Every registered path; destroyed ones are dropped when the next one registers.
    static std::vector<eng::Handle<AIPath>>& AIPaths();
    /// The default path of drivers that have none: the one registered while no live path was.
    static eng::Handle<AIPath> FirstPath;

    // Cached at registration; later movement of the waypoint objects does not change the route.
    int PointsCount = 0;
    std::vector<eng::Vector3> Points;  ///< waypoint positions; a closed path repeats the first at the end
    std::vector<float> Distances;      ///< cumulative distance at each cached point
    float Length = 0;                  ///< metres, the closing segment included on a closed path

    // Scratch state of the last lookup.
    int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
    float I = 0;
    eng::Vector3 P0, P1, P2, P3;

    static void Describe(eng::TypeBuilder<AIPath>& t);
    /// Registers the path and caches its route.
    void Awake() override;

    /// The route point `dist` metres along the path (wrapped on a closed path, capped on an open one).
    RoutePoint GetRoutePoint(float dist);
    /// The spline position at `dist`, with the zones and speed limit interpolated between waypoints.
    eng::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight, float& speedLimit);
    /// Uniform Catmull-Rom segment from p1 (i = 0) to p2 (i = 1).
    static eng::Vector3 CatmullRom(const eng::Vector3& p0, const eng::Vector3& p1, const eng::Vector3& p2,
                                   const eng::Vector3& p3, float i);
    /// The last waypoint's transform, or none.
    eng::Transform* GetLastPoint() const;

    /// Caches positions and distances from the waypoints as they stand (registration does this once).
    void CachePositionsAndDistances();
};

/// A trigger volume that may grant boost to an AI driver passing through it.
class AITrigger : public eng::Behaviour {
public:
    float BoostProbability = 0;  ///< 0..1, the chance that a driver entering gets boost
    bool Boost() const { return BoostProbability > 0; }
    static void Describe(eng::TypeBuilder<AITrigger>& t);
};

template <> struct NestedFields<AIPath::WaypointData> {
    static constexpr const char* kName = "WaypointData";
    template <typename F> static void Each(AIPath::WaypointData& w, F&& f) {
        f("Point", w.Point);
        f("OvertakeZoneLeft", w.OvertakeZoneLeft);
        f("OvertakeZoneRight", w.OvertakeZoneRight);
        f("SpeedLimit", w.SpeedLimit);
    }
};
