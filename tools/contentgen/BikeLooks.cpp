#include "tools/contentgen/BikeLooks.h"
#include "tools/contentgen/Riders.h"

#include <cmath>
#include <numbers>

namespace contentgen::bikes {
namespace {
constexpr double kDeg = 180.0 / std::numbers::pi;

// A rod (cylinder) from a to b in the body's axes: the cylinder's own axis is y.
OJson Rod(const std::string& name, const V3& a, const V3& b, double thickness, const std::string& color) {
    double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Pitch about x tips y towards z; roll about z tips it towards x (applied Z, then X).
    double pitch = std::atan2(dz, dy) * kDeg;
    double roll = -std::atan2(dx, std::hypot(dy, dz)) * kDeg;
    return Look(name, "cylinder", {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}, {thickness, len / 2, thickness},
                color, {pitch, 0, roll});
}
// A box from a to b (its length along its own z), `w` wide and `h` high.
OJson Bar(const std::string& name, const V3& a, const V3& b, double w, double h, const std::string& color) {
    double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    double pitch = -std::atan2(dy, std::hypot(dx, dz)) * kDeg, yaw = std::atan2(dx, dz) * kDeg;
    return Look(name, "box", {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}, {w, h, len}, color, {pitch, yaw, 0});
}
}  // namespace

OJson Look(const std::string& name, const std::string& mesh, const V3& pos, const V3& size, const std::string& color,
           const V3& euler) {
    OJson o = build::Node(name, pos);
    if (euler != V3{0, 0, 0}) o["transform"]["rotation"] = V(euler);
    o["transform"]["scale"] = V(size);
    build::AddComp(o, build::Comp("MeshFilter", {{"mesh", mesh}}));
    build::AddComp(o, build::Comp("MeshRenderer", {{"materials", OJson::array({OJson{{"color", color}}})}}));
    return o;
}

V3 RiderShoulder(const std::string& kind, double half) {
    // The rider model's shoulders (0.53 m up, 0.18 m forward of its seat point) where it sits.
    V3 bar{0, kind == "chopper" ? 0.62 : 0.52, R(half * 0.6)};
    V3 seat = riders::SeatFor(kind, half, bar).origin;
    return {0, seat[1] + 0.53, seat[2] + 0.18};
}

void AddBodyLooks(OJson& body, const std::string& kind, const std::string& color, const std::string& accent, double half) {
    using build::AddChild;
    const std::string metal = "#B8BCC2", dark = "#1A1A1C", engine = "#3C3D40";
    const bool scooter = kind == "scooter", cross = kind == "cross", chopper = kind == "chopper";
    const double barY = chopper ? 0.62 : 0.52, barZ = half * 0.6;  // the handlebar, as Bikes.cpp places it
    const double axleY = -0.35;                                    // both wheel axles, in the body's axes

    // Frame, engine and swingarm.
    AddChild(body, Look("Frame", "box", {0, 0.05, 0.05}, {0.14, 0.2, half * 1.3}, accent));
    AddChild(body, Look("Engine", "box", {0, -0.12, 0.08}, {0.3, 0.32, 0.42}, engine));
    AddChild(body, Look("EngineCover", "cylinder", {0, -0.14, 0.1}, {0.34, 0.12, 0.34}, "#55575C", {0, 0, 90}));
    AddChild(body, Bar("Swingarm", {0.13, -0.1, -0.1}, {0.13, axleY, -half}, 0.05, 0.07, metal));
    AddChild(body, Bar("SwingarmLeft", {-0.13, -0.1, -0.1}, {-0.13, axleY, -half}, 0.05, 0.07, metal));

    // Fork: two legs from the steering head down to the front axle.
    V3 head{0, barY - 0.05, barZ + 0.02}, axle{0, axleY, half};
    for (double side : {-0.09, 0.09})
        AddChild(body, Rod(side < 0 ? "ForkLeft" : "ForkRight", {side, head[1], head[2]}, {side, axle[1], axle[2]}, 0.05, metal));
    AddChild(body, Look("Headlight", "cylinder", {0, barY - 0.14, barZ + 0.2}, {0.16, 0.04, 0.16}, "#F4F0D8", {90, 0, 0}));

    // Exhaust on the right: a pipe under the engine back to a silencer by the rear wheel.
    AddChild(body, Rod("ExhaustPipe", {0.1, -0.28, 0.22}, {0.19, -0.2, -half * 0.55}, 0.06, metal));
    AddChild(body, Rod("Silencer", {0.19, -0.2, -half * 0.55}, {0.2, -0.1, -half * 0.95}, 0.13, chopper ? metal : "#6A6E74"));

    // Tank, seat and bodywork by kind.
    if (scooter) {
        AddChild(body, Look("Shell", "box", {0, 0.05, -half * 0.4}, {0.4, 0.36, 0.68}, color));
        AddChild(body, Look("Shield", "box", {0, 0.18, half * 0.55}, {0.4, 0.55, 0.1}, color, {-12, 0, 0}));
        AddChild(body, Look("Floor", "box", {0, -0.12, half * 0.15}, {0.34, 0.06, 0.5}, dark));
        AddChild(body, Look("Seat", "box", {0, 0.27, -half * 0.4}, {0.3, 0.09, 0.56}, dark));
    } else {
        double tankY = chopper ? 0.24 : 0.27;
        AddChild(body, Look("Tank", "sphere", {0, tankY, 0.12}, {0.34, 0.24, cross ? 0.44 : 0.52}, color));
        AddChild(body, Look("TankStripe", "box", {0, tankY + 0.11, 0.1}, {0.08, 0.03, 0.36}, accent));
        double seatZ = chopper ? -half * 0.3 : -half * 0.42;
        AddChild(body, Look("Seat", "box", {0, chopper ? 0.2 : 0.31, seatZ}, {0.27, 0.08, chopper ? 0.4 : 0.5}, dark));
        if (cross) {
            AddChild(body, Look("Fender", "box", {0, 0.12, half + 0.06}, {0.14, 0.03, 0.52}, color, {-8, 0, 0}));
            AddChild(body, Look("Plate", "box", {0, barY + 0.06, barZ + 0.12}, {0.26, 0.22, 0.04}, accent, {-15, 0, 0}));
            AddChild(body, Look("Tail", "box", {0, 0.36, -half * 0.8}, {0.2, 0.05, 0.5}, color, {10, 0, 0}));
        } else if (chopper) {
            AddChild(body, Look("RearFender", "box", {0, 0.02, -half * 0.98}, {0.26, 0.05, 0.5}, color, {30, 0, 0}));
        } else {
            if (kind != "naked")
                AddChild(body, Look("Fairing", "box", {0, 0.16, half * 0.66}, {0.42, 0.42, 0.5}, color, {-20, 0, 0}));
            if (kind != "naked")
                AddChild(body, Look("Screen", "box", {0, barY + 0.08, barZ + 0.12}, {0.3, 0.16, 0.03}, "#30383F", {-35, 0, 0}));
            AddChild(body, Look("Tail", "box", {0, 0.36, -half * 0.78}, {0.24, 0.13, 0.42}, color, {-8, 0, 0}));
            AddChild(body, Look("Belly", "box", {0, -0.22, 0.1}, {0.34, 0.12, 0.5}, color));
        }
    }

}

}  // namespace contentgen::bikes
