#pragma once
// The traffic waypoint network: junctions joined by two-way roads, two lanes of waypoints each,
// linked next/previous along the lanes and across junctions, and to the other lane beside them.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Geometry.h"

namespace contentgen {

struct RoadEdge {
    std::string from, to;
    double width = 12, speed = 50;
    std::string file, path;  // where it was described, for errors
};

struct RoadNetwork {
    std::map<std::string, std::array<double, 2>> junctions;
    std::vector<RoadEdge> edges;
    double spacing = 30, laneOffset = 3;
    /// Plan-view corridors of every road, for keeping buildings off them.
    std::vector<Corridor> Corridors() const;
};

struct WaypointNode {
    V3 position{};
    std::vector<int> next, previous, otherLane;  // indices into the node list
    double speed = 50;
};

/// Lays the waypoints out; `ground(x, z)` gives the road surface height (nullopt: no ground).
/// Errors name the road's file and place.
std::vector<WaypointNode> BuildWaypoints(const RoadNetwork& net,
                                         const std::function<std::optional<double>(double, double)>& ground);

}  // namespace contentgen
