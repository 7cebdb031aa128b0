/*
 * Reads the listed points and ranges and flattens them into named sample points. Load checks each
 * entry and throws a DescError at the first bad one, so a returned list is complete; All then adds
 * the samples Border makes for each range.
 */
#include "tools/contentgen/Fixed.h"

#include <cmath>

#include <fmt/format.h>

namespace contentgen {

std::vector<V3> FixedRange::Border(double step) const {
    std::vector<V3> out;
    auto line = [&](double ax, double az, double bx, double bz) {
        double len = std::hypot(bx - ax, bz - az);
        // Rounding up keeps the spacing within `step`, which must be above 0: a 10 m side with
        // step 3 gets 4 parts of 2.5 m. At least one part avoids dividing by zero on a side
        // without length.
        int n = std::max(1, int(std::ceil(len / step)));
        for (int i = 0; i <= n; ++i) out.push_back({ax + (bx - ax) * i / n, y, az + (bz - az) * i / n});
    };
    if (z0 == z1 || x0 == x1) {
        line(x0, z0, x1, z1);
    } else {
        // Each side includes both its ends, so every corner appears twice.
        line(x0, z0, x1, z0);
        line(x1, z0, x1, z1);
        line(x1, z1, x0, z1);
        line(x0, z1, x0, z0);
    }
    return out;
}

FixedList FixedList::Load(const Node& root) {
    FixedList f;
    for (auto& p : root["points"].Items()) p.Only({"name", "pos", "users"}), f.points.push_back({p["name"].Str(), p.Str("users", ""), p["pos"].Vec3()});
    for (auto& r : root["ranges"].Items()) {
        r.Only({"name", "x", "y", "z", "users"});
        FixedRange g;
        g.name = r["name"].Str();
        g.users = r.Str("users", "");
        auto x = r["x"].Vec2(), z = r["z"].Vec2();
        // Equal bounds pass, as they make the range a line.
        if (x[0] > x[1]) r["x"].Fail("minimum above maximum");
        if (z[0] > z[1]) r["z"].Fail("minimum above maximum");
        g.x0 = x[0], g.x1 = x[1], g.z0 = z[0], g.z1 = z[1];
        g.y = r["y"].Num();
        f.ranges.push_back(g);
    }
    return f;
}

std::vector<FixedPoint> FixedList::All(double step) const {
    std::vector<FixedPoint> out = points;
    for (auto& r : ranges)
        for (auto& p : r.Border(step)) out.push_back({fmt::format("{} border ({}, {})", r.name, p[0], p[2]), r.users, p});
    return out;
}

}  // namespace contentgen
