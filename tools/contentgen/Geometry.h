#pragma once
// Plan-view (x, z) shapes used to keep buildings and props off roads, ramps and fixed points.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace contentgen {

/// A rectangle on the ground plane: centre, half sizes, yaw in degrees (clockwise seen from above).
struct Rect2 {
    double cx = 0, cz = 0, hx = 0, hz = 0, yaw = 0;
    Rect2 Grown(double m) const { return {cx, cz, hx + m, hz + m, yaw}; }
    static Rect2 FromMinMax(double x0, double z0, double x1, double z1) {
        return {(x0 + x1) / 2, (z0 + z1) / 2, (x1 - x0) / 2, (z1 - z0) / 2, 0};
    }
    /// Axes in world x, z: local x (right) and local z (forward) for this yaw.
    std::array<std::array<double, 2>, 2> Axes() const {
        double a = yaw * std::numbers::pi / 180.0;
        return {{{std::cos(a), -std::sin(a)}, {std::sin(a), std::cos(a)}}};
    }
    /// Distance from a point to the rectangle (0 inside).
    double Distance(double x, double z) const {
        auto ax = Axes();
        double dx = x - cx, dz = z - cz;
        double u = dx * ax[0][0] + dz * ax[0][1], v = dx * ax[1][0] + dz * ax[1][1];
        double ou = std::max(0.0, std::abs(u) - hx), ov = std::max(0.0, std::abs(v) - hz);
        return std::hypot(ou, ov);
    }
};

/// Separating-axis test of two rectangles.
inline bool Overlap(const Rect2& a, const Rect2& b) {
    auto project = [](const Rect2& r, double nx, double nz) {
        auto ax = r.Axes();
        double c = r.cx * nx + r.cz * nz;
        double e = r.hx * std::abs(ax[0][0] * nx + ax[0][1] * nz) + r.hz * std::abs(ax[1][0] * nx + ax[1][1] * nz);
        return std::array<double, 2>{c - e, c + e};
    };
    for (const Rect2* r : {&a, &b})
        for (auto& n : r->Axes()) {
            auto pa = project(a, n[0], n[1]), pb = project(b, n[0], n[1]);
            if (pa[1] <= pb[0] || pb[1] <= pa[0]) return false;
        }
    return true;
}

/// A segment with a half width: a road corridor or a border line.
struct Corridor {
    double ax = 0, az = 0, bx = 0, bz = 0, half = 0;
    double Distance(double x, double z) const {
        double dx = bx - ax, dz = bz - az, l2 = dx * dx + dz * dz;
        double t = l2 > 0 ? std::clamp(((x - ax) * dx + (z - az) * dz) / l2, 0.0, 1.0) : 0.0;
        return std::hypot(x - (ax + t * dx), z - (az + t * dz));
    }
    /// Whether the corridor touches the rectangle (sampled along the segment every metre).
    bool Touches(const Rect2& r) const {
        double len = std::hypot(bx - ax, bz - az);
        // Far apart: skip the sampling.
        double reach = std::hypot(r.hx, r.hz) + half + len;
        if (std::hypot(r.cx - ax, r.cz - az) > reach) return false;
        int n = std::max(1, int(std::ceil(len)));
        for (int i = 0; i <= n; ++i) {
            double t = double(i) / n;
            if (r.Distance(ax + (bx - ax) * t, az + (bz - az) * t) <= half) return true;
        }
        return false;
    }
};

inline double Smoothstep(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace contentgen
