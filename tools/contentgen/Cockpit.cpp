// Component contract: DigitalSpeedDisplay ("mode", "onlyInFirstPerson"), ForkVisualFromWheel
// ("wheel", "forkLower", "travelAxis", "maxVisualTravel", "invertTravel", "travelSmooth");
// the dash material uses the "Custom/SegmentDisplay" shader with "_BgColor", "_SegColor" and "_Digits".
#include "tools/contentgen/Cockpit.h"

namespace contentgen::cockpit {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Object ids inside a bike template, clear of the ones Bikes.cpp hands out.
constexpr int kForkFront = 200, kForkLower = 201;

OJson Solid(const std::string& name, const V3& pos, const V3& size, const std::string& color) {
    OJson o = Node(name, pos);
    o["transform"]["scale"] = V(size);
    AddComp(o, Comp("MeshFilter", {{"mesh", "box"}}));
    AddComp(o, Comp("MeshRenderer", {{"materials", OJson::array({OJson{{"color", color}}})}}));
    return o;
}

OJson Readout(const std::string& name, const V3& pos, const V3& size, const char* mode, int digits) {
    OJson o = Node(name, pos);
    o["transform"]["scale"] = V(size);
    AddComp(o, Comp("MeshFilter", {{"mesh", "quad"}}));
    AddComp(o, Comp("MeshRenderer",
                    {{"materials", OJson::array({OJson{{"name", digits == 1 ? "DashGear" : "DashSpeed"},
                                                       {"shader", "Custom/SegmentDisplay"},
                                                       {"colors", {{"_BgColor", "#8EA0AA"}, {"_SegColor", "#292E38"}}},
                                                       {"floats", {{"_Digits", digits}}}}})},
                     {"shadowCastingMode", "Off"}}));
    AddComp(o, Comp("DigitalSpeedDisplay", {{"mode", mode}, {"onlyInFirstPerson", true}}));
    return o;
}

}  // namespace

OJson Anchor(const Frame& f) {
    OJson anchor = Node("FPV_Anchor", f.eye);
    // About 19 degrees down: the road ahead with the dash low in the view.
    AddChild(anchor, Node("FPV_Look", {0, -0.7, 2}));
    return anchor;
}

OJson Dash(const Frame& f) {
    // Over the bars, 40 degrees below the eyes, facing them.
    OJson dash = Node("Dash", {0, R(f.eye[1] - 0.3), R(f.eye[2] + 0.35)});
    dash["transform"]["rotation"] = V({40, 0, 0});
    AddChild(dash, Solid("Housing", {0, 0, 0.006}, {0.33, 0.11, 0.01}, "#101010"));
    AddChild(dash, Readout("DashSpeed", {-0.035, 0, 0}, {0.2, 0.085, 1}, "Speed", 3));
    AddChild(dash, Readout("DashGear", {0.115, 0, 0}, {0.07, 0.085, 1}, "Gear", 1));
    return dash;
}

OJson Fork(const Frame& f, int wheelColliderId) {
    // At the front axle, raked back; its up is the travel direction.
    OJson fork = Node("FrontFork", {0, -0.1, R(f.half)}, kForkFront);
    fork["transform"]["rotation"] = V({-25, 0, 0});
    for (double x : {-0.09, 0.09}) AddChild(fork, Solid(x < 0 ? "UpperLeft" : "UpperRight", {x, 0.62, 0}, {0.05, 0.42, 0.05}, "#B8B8B8"));
    // Below the axle by the spring's usual sag, so that the legs meet the axle when the bike stands.
    OJson lower = Node("ForkLower", {0, -0.15, 0}, kForkLower);
    for (double x : {-0.09, 0.09}) AddChild(lower, Solid(x < 0 ? "LegLeft" : "LegRight", {x, 0.24, 0}, {0.065, 0.46, 0.065}, "#2A2A2A"));
    AddChild(fork, std::move(lower));
    // The legs slide the spring's whole travel (the wheel collider's 0.2 m).
    AddComp(fork, Comp("ForkVisualFromWheel", {{"wheel", Ref(wheelColliderId, "WheelCollider")},
                                               {"forkLower", Ref(kForkLower)},
                                               {"travelAxis", Ref(kForkFront)},
                                               {"maxVisualTravel", 0.2},
                                               {"invertTravel", true},
                                               {"travelSmooth", 12}}));
    return fork;
}

}  // namespace contentgen::cockpit
