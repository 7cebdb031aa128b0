/*
 * Gathers solid colliders and height fields from scenes, then answers straight-down queries by
 * scanning both lists. Adding only appends, so a query sees the scenes added before it. RayDown
 * finds the nearest rotated box first, then lets a height field take over where its surface is
 * strictly nearer, so a box wins a tie.
 */
#include "tools/contentgen/Ground.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace contentgen {

void GroundModel::Add(const read::SceneShapes& s) {
    for (auto& c : s.colliders)
        if (!c.trigger) colliders_.push_back(c);
    terrains_.insert(terrains_.end(), s.terrains.begin(), s.terrains.end());
}

void GroundModel::AddScene(const Json& scene) {
    read::SceneShapes s;
    read::Collect(scene, s);
    Add(s);
}

std::optional<double> HeightFieldAt(const read::HeightField& h, double x, double z) {
    if (h.resolution < 2 || h.heights.size() != size_t(h.resolution) * h.resolution) return std::nullopt;
    double u = (x - h.corner[0]) / h.size[0] * (h.resolution - 1);
    double v = (z - h.corner[2]) / h.size[2] * (h.resolution - 1);
    if (u < 0 || v < 0 || u > h.resolution - 1 || v > h.resolution - 1) return std::nullopt;
    // Clamping the cell keeps the far edge inside the grid: at resolution 5, u = 4 gives c = 3 and
    // fu = 1, which reads sample 4 and not 5.
    int c = std::min(int(u), h.resolution - 2), r = std::min(int(v), h.resolution - 2);
    double fu = u - c, fv = v - r;
    auto at = [&](int cc, int rr) { return h.heights[size_t(rr) * h.resolution + cc]; };
    double top = at(c, r) * (1 - fu) + at(c + 1, r) * fu;
    double bottom = at(c, r + 1) * (1 - fu) + at(c + 1, r + 1) * fu;
    return h.corner[1] + (top * (1 - fv) + bottom * fv) * h.size[1];
}

std::optional<GroundHit> GroundModel::RayDown(double x, double z, double fromY, const std::set<int>& skip) const {
    double best = std::numeric_limits<double>::infinity();
    const read::Collider* hit = nullptr;
    const eng::Vector3 down{0, -1, 0};
    for (auto& c : colliders_) {
        if (skip.count(c.layer)) continue;
        // Quick reject on the box's bounding circle.
        double rx = x - c.center[0], rz = z - c.center[2];
        double radius = 0.5 * std::sqrt(c.size[0] * c.size[0] + c.size[1] * c.size[1] + c.size[2] * c.size[2]);
        if (rx * rx + rz * rz > radius * radius || c.center[1] - radius > fromY) continue;
        // Slab test in the box's own frame.
        eng::Quaternion inv = eng::Quaternion::Inverse(c.rotation);
        eng::Vector3 o = inv * eng::Vector3{float(x - c.center[0]), float(fromY - c.center[1]), float(z - c.center[2])};
        eng::Vector3 d = inv * down;
        // Starting t0 at 0 drops boxes wholly above the start, and a start inside a box hits at
        // fromY itself. For an unrotated box centred at y 2, 4 high, fromY 10 gives 6 and 10, so
        // the surface is at 4.
        double t0 = 0, t1 = std::numeric_limits<double>::infinity();
        bool miss = false;
        for (int a = 0; a < 3 && !miss; ++a) {
            double half = c.size[a] * 0.5, oa = o[a], da = d[a];
            // A ray parallel to this pair of faces never crosses them, so only its offset decides,
            // and the division below is avoided.
            if (std::abs(da) < 1e-9) {
                if (oa < -half || oa > half) miss = true;
                continue;
            }
            double ta = (-half - oa) / da, tb = (half - oa) / da;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) miss = true;
        }
        if (!miss && t0 < best) {
            best = t0;
            hit = &c;
        }
    }
    std::optional<GroundHit> out;
    if (hit) out = GroundHit{fromY - best, hit->layer, hit->name};
    for (auto& t : terrains_) {
        if (skip.count(t.layer)) continue;
        auto h = HeightFieldAt(t, x, z);
        if (h && *h <= fromY && fromY - *h < best) {
            best = fromY - *h;
            out = GroundHit{*h, t.layer, t.name};
        }
    }
    return out;
}

}  // namespace contentgen
