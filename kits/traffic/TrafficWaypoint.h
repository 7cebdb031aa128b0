#pragma once
// The road-traffic waypoints: one network for the whole map, placed by the content generator as the
// children of the riding scene's "TrafficWaypoints" object. Traffic drives along `neighbours`; the
// route finder only reads the links, through `TrafficWaypointsData`.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

namespace traffic {

class TrafficWaypoint : public eng::Component {
public:
    std::vector<eng::Handle<TrafficWaypoint>> neighbours;  ///< next waypoints in driving direction
    std::vector<eng::Handle<TrafficWaypoint>> previous;    ///< waypoints that lead here
    std::vector<eng::Handle<TrafficWaypoint>> otherLane;   ///< beside this one, driving the other way
    float speedLimit = 50;                                  ///< km/h

    static void Describe(eng::TypeBuilder<TrafficWaypoint>& t);
};

/// The waypoint array as the road graph sees it: node i is waypoint i, links are node indices.
/// A snapshot: positions and links are read once, when it is made.
class TrafficWaypointsData {
public:
    /// The name of the object whose children, in order, are the network.
    static constexpr const char* HolderName = "TrafficWaypoints";

    /// The network of the loaded scenes; empty when there is no holder object or it has no waypoints.
    static TrafficWaypointsData FromScene();
    /// The waypoints in the given order (null entries are skipped). Links to waypoints outside the
    /// list, or to destroyed ones, are dropped with one warning for the whole network.
    explicit TrafficWaypointsData(const std::vector<TrafficWaypoint*>& waypoints);
    TrafficWaypointsData() = default;

    int count() const { return static_cast<int>(nodes_.size()); }
    bool empty() const { return nodes_.empty(); }
    /// The waypoint of node i (null once destroyed).
    TrafficWaypoint* waypoint(int i) const { return nodes_[i].waypoint.get(); }
    eng::Vector3 position(int i) const { return nodes_[i].position; }
    float speedLimit(int i) const { return nodes_[i].speedLimit; }
    const std::vector<int>& neighbours(int i) const { return nodes_[i].neighbours; }
    const std::vector<int>& previous(int i) const { return nodes_[i].previous; }
    const std::vector<int>& otherLane(int i) const { return nodes_[i].otherLane; }
    /// Node index of a waypoint, -1 when it is not in the network.
    int IndexOf(const TrafficWaypoint* w) const;

private:
    struct Node {
        eng::Handle<TrafficWaypoint> waypoint;
        eng::Vector3 position;
        float speedLimit = 0;
        std::vector<int> neighbours, previous, otherLane;
    };
    std::vector<Node> nodes_;
};

}  // namespace traffic
