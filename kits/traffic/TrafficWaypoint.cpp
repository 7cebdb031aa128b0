/*
 * Turns linked waypoint components into a graph of numbered nodes. FromScene collects the holder's
 * direct children that carry a waypoint and passes them to the constructor, which numbers the
 * waypoints first and then translates their handles into node indices. Positions and speed limits
 * are copied, so later changes in the scene do not reach the graph.
 */
#include "kits/traffic/TrafficWaypoint.h"

#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace traffic {

ENG_COMPONENT(TrafficWaypoint, eng::Component);

void TrafficWaypoint::Describe(eng::TypeBuilder<TrafficWaypoint>& t) {
    t.Field("neighbours", &TrafficWaypoint::neighbours)
        .Field("previous", &TrafficWaypoint::previous)
        .Field("otherLane", &TrafficWaypoint::otherLane)
        .Field("speedLimit", &TrafficWaypoint::speedLimit);
}

TrafficWaypointsData TrafficWaypointsData::FromScene() {
    std::vector<TrafficWaypoint*> list;
    if (auto* holder = eng::GameObject::Find(HolderName))
        for (auto* child : holder->transform()->children())
            if (auto* w = child->gameObject()->GetComponent<TrafficWaypoint>()) list.push_back(w);
    return TrafficWaypointsData(list);
}

TrafficWaypointsData::TrafficWaypointsData(const std::vector<TrafficWaypoint*>& waypoints) {
    std::unordered_map<const TrafficWaypoint*, int> index;
    for (auto* w : waypoints) {
        // A repeated waypoint keeps its first index: the list A, B, A gives two nodes, 0 and 1.
        if (!w || index.count(w)) continue;
        index[w] = static_cast<int>(nodes_.size());
        Node n;
        n.waypoint = eng::Handle<TrafficWaypoint>(w);
        n.position = w->transform()->position();
        n.speedLimit = w->speedLimit;
        nodes_.push_back(std::move(n));
    }
    // Counts links, not waypoints: one outside waypoint named by three links adds three.
    int dropped = 0;
    auto links = [&](const std::vector<eng::Handle<TrafficWaypoint>>& from, std::vector<int>& to) {
        for (auto& h : from) {
            auto it = index.find(h.get());
            if (h.get() && it != index.end()) to.push_back(it->second);
            else ++dropped;
        }
    };
    // Needs its own pass, because a link may lead to a waypoint later in the list, which has no
    // index until the first loop is done.
    for (auto& n : nodes_) {
        auto* w = n.waypoint.get();
        links(w->neighbours, n.neighbours);
        links(w->previous, n.previous);
        links(w->otherLane, n.otherLane);
    }
    if (dropped)
        eng::Log::WarningF("[Traffic] {} waypoint links lead outside the network of {} waypoints; dropped", dropped,
                           nodes_.size());
}

int TrafficWaypointsData::IndexOf(const TrafficWaypoint* w) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].waypoint.get() == w) return static_cast<int>(i);
    return -1;
}

}  // namespace traffic
