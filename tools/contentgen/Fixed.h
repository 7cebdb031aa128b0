#pragma once
// The fixed world coordinates the game's code uses (tools/fixed_points.json): single points and
// clamp ranges whose border (or line) a teleport can land on.
#include <string>
#include <vector>

#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"

namespace contentgen {

struct FixedPoint {
    std::string name, users;
    V3 pos{};
};

struct FixedRange {
    std::string name, users;
    double x0 = 0, x1 = 0, y = 0, z0 = 0, z1 = 0;
    /// Points along the border of the range, `step` metres apart (a line when z0 == z1 or x0 == x1).
    std::vector<V3> Border(double step) const;
};

struct FixedList {
    std::vector<FixedPoint> points;
    std::vector<FixedRange> ranges;
    static FixedList Load(const Node& root);
    /// Every point and every border sample, named.
    std::vector<FixedPoint> All(double step) const;
};

}  // namespace contentgen
