/*
 * Turns named junctions and the roads between them into a flat list of traffic waypoints whose
 * links are indices into that same list. BuildWaypoints checks the roads, lays two opposite lanes
 * along each, links the nodes, then joins lanes at the junctions in a last pass that needs every
 * road laid out. A bad road or missing ground stops it with a DescError. Corridors works
 * separately on the same network and gives each road's strip in plan view.
 */
#include "tools/contentgen/Roads.h"

#include <cmath>

#include <fmt/format.h>

namespace contentgen {

std::vector<Corridor> RoadNetwork::Corridors() const {
    std::vector<Corridor> out;
    for (auto& e : edges) {
        // at() throws std::out_of_range for an unknown junction, without the file and path a
        // DescError carries.
        auto a = junctions.at(e.from), b = junctions.at(e.to);
        out.push_back({a[0], a[1], b[0], b[1], e.width / 2});
    }
    return out;
}

std::vector<WaypointNode> BuildWaypoints(const RoadNetwork& net,
                                         const std::function<std::optional<double>(double, double)>& ground) {
    // Road ends per junction. The count must be complete before any road is placed, since it sets
    // the margins, and this pass also makes the later at() lookups succeed.
    std::map<std::string, int> degree;
    for (auto& e : net.edges) {
        for (auto* j : {&e.from, &e.to})
            if (!net.junctions.count(*j)) throw DescError(e.file, e.path, "unknown junction \"" + *j + "\"");
        if (e.from == e.to) throw DescError(e.file, e.path, "a road from a junction to itself");
        ++degree[e.from];
        ++degree[e.to];
    }
    std::vector<WaypointNode> nodes;
    // Per road: first and last node of the lane leaving each end.
    struct Lanes {
        std::vector<int> fwd, bwd;  // fwd runs from -> to, bwd to -> from
    };
    std::vector<Lanes> lanes(net.edges.size());
    for (size_t i = 0; i < net.edges.size(); ++i) {
        const RoadEdge& e = net.edges[i];
        auto a = net.junctions.at(e.from), b = net.junctions.at(e.to);
        double dx = b[0] - a[0], dz = b[1] - a[1], len = std::hypot(dx, dz);
        double ux = dx / len, uz = dz / len;
        // A road running along +z has u = (0, 1), so its right is (1, 0), which is +x.
        double rx = uz, rz = -ux;  // right of the driving direction (left-handed, y up)
        // Lanes stop 10 m short of a junction with three or more road ends, leaving room to turn,
        // and 3 m short of a bend or dead end.
        double ma = degree[e.from] >= 3 ? 10 : 3, mb = degree[e.to] >= 3 ? 10 : 3;
        double usable = len - ma - mb;
        // Also stops two junctions at the same spot: len is 0 there, and the direction would be
        // NaN.
        if (usable < 4) throw DescError(e.file, e.path, fmt::format("road too short ({:.1f} m)", len));
        // With len 100, margins 10 and 3 and spacing 30, usable is 87 and n is 4, so nodes stand
        // 29 m apart. At least two nodes keep n - 1 above zero.
        int n = std::max(2, int(std::ceil(usable / net.spacing)) + 1);
        auto place = [&](double t, double side) {
            double x = a[0] + ux * t + rx * side, z = a[1] + uz * t + rz * side;
            auto y = ground(x, z);
            if (!y) throw DescError(e.file, e.path, fmt::format("no ground under the road at ({:.1f}, {:.1f})", x, z));
            return V3{x, *y, z};
        };
        for (int k = 0; k < n; ++k) {
            WaypointNode w;
            w.position = place(ma + usable * k / (n - 1), net.laneOffset);
            w.speed = e.speed;
            lanes[i].fwd.push_back(int(nodes.size()));
            nodes.push_back(w);
        }
        for (int k = 0; k < n; ++k) {
            WaypointNode w;
            // Counts back from the far end, and the negative side is this lane's own right. Node k
            // therefore lies beside fwd node n - 1 - k, the pairing used for otherLane.
            w.position = place(ma + usable * (n - 1 - k) / (n - 1), -net.laneOffset);
            w.speed = e.speed;
            lanes[i].bwd.push_back(int(nodes.size()));
            nodes.push_back(w);
        }
        for (auto* lane : {&lanes[i].fwd, &lanes[i].bwd})
            for (int k = 0; k + 1 < n; ++k) {
                nodes[(*lane)[k]].next.push_back((*lane)[k + 1]);
                nodes[(*lane)[k + 1]].previous.push_back((*lane)[k]);
            }
        for (int k = 0; k < n; ++k) {
            nodes[lanes[i].fwd[k]].otherLane.push_back(lanes[i].bwd[n - 1 - k]);
            nodes[lanes[i].bwd[n - 1 - k]].otherLane.push_back(lanes[i].fwd[k]);
        }
    }
    // Junctions: every lane arriving turns into every lane leaving by another road; a dead end
    // turns back into its own road.
    for (auto& [name, pos] : net.junctions) {
        std::vector<std::pair<int, size_t>> in, out;  // node, road
        for (size_t i = 0; i < net.edges.size(); ++i) {
            if (net.edges[i].from == name) {
                in.push_back({lanes[i].bwd.back(), i});
                out.push_back({lanes[i].fwd.front(), i});
            }
            if (net.edges[i].to == name) {
                in.push_back({lanes[i].fwd.back(), i});
                out.push_back({lanes[i].bwd.front(), i});
            }
        }
        // Three roads meeting give 3 x 2 = 6 turns; a single road gives one, the U-turn.
        bool deadEnd = in.size() == 1;
        for (auto& [arrive, road] : in)
            for (auto& [leave, road2] : out)
                if (road != road2 || deadEnd) {
                    nodes[arrive].next.push_back(leave);
                    nodes[leave].previous.push_back(arrive);
                }
    }
    return nodes;
}

}  // namespace contentgen
