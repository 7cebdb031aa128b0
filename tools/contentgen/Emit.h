#pragma once
// Every component the generator writes, and reading them back, in one place. The type and field
// names below are the contract with the engine's component types (see Emit.cpp for the list); when
// a component lands with other names, change them here and nowhere else.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math/Quaternion.h"

namespace contentgen {

using Json = nlohmann::json;          // read side
using OJson = nlohmann::ordered_json; // written files keep the order the generator gives
using V3 = std::array<double, 3>;

/// Rounded to the millimetre, so that the files stay short and the same on every machine.
double R(double v);
OJson V(const V3& v);

/// An oriented box: centre, full size, rotation as Euler degrees (pitch about X, yaw about Y).
struct Box {
    V3 center{};
    V3 size{1, 1, 1};
    double pitch = 0, yaw = 0;
};

/// Look of a solid: primitive mesh name, colour "#RRGGBB" and a surface of map/surfaces.json (or none).
struct Look {
    std::string mesh = "box";
    std::string color = "#808080";
    std::string surface;
};

/// Small builders shared by the generator's modules.
namespace build {
/// {"type", "fields"} of one component.
OJson Comp(const char* type, OJson fields = OJson::object());
/// A reference to the object with this id, or to a component of that type on it.
OJson Ref(int id);
OJson Ref(int id, const char* component);
/// An object with a name, a position and, when not 0, an id for references.
OJson Node(const std::string& name, const V3& pos, int id = 0);
void AddChild(OJson& parent, OJson child);
void AddComp(OJson& o, OJson comp);
}  // namespace build

namespace emit {
/// A plain object at a position (markers, groups).
OJson Object(const std::string& name, const V3& position = {0, 0, 0});
/// An empty group whose children are appended to "children".
OJson Group(const std::string& name);
/// A static solid: box collider plus a renderer of the same extent (the transform's scale is the size).
OJson Solid(const std::string& name, const Box& b, int layer, const Look& look, const std::string& tag = {});
/// Flat ground casts no shadow worth drawing: its renderer stays out of the sun's shadow map.
OJson NoShadow(OJson o);
/// Something to look at only (the sea, pavements, road surfaces); flat, so it casts no shadow.
OJson Visual(const std::string& name, const Box& b, const Look& look);
/// A trigger volume with a tag (zone borders, restricted areas).
OJson Trigger(const std::string& name, const std::string& tag, const Box& b, int layer);
/// A trigger that names the sub-scenes to keep loaded while the player is inside.
OJson StreamingTrigger(const std::string& name, const Box& b, int layer, const std::vector<std::string>& scenes);
/// The height field: `corner` is its minimum corner; heights row-major (row = z), 0..1 of size[1].
OJson Terrain(const std::string& name, const V3& corner, const V3& size, int resolution,
             const std::vector<double>& heights, const std::string& color, const std::string& surface = {});
/// One traffic waypoint; links by object id.
OJson Waypoint(const std::string& name, int id, const V3& position, const std::vector<int>& neighbours,
              const std::vector<int>& previous, const std::vector<int>& otherLane, double speedLimit);
}  // namespace emit

/// Read side, for the tools' own checks and the tests (same names as above).
namespace read {
struct Collider {
    V3 center{}, size{};  // world space, full size
    eng::Quaternion rotation = eng::Quaternion::identity;
    bool trigger = false;
    int layer = 0;
    std::string tag, name;
};
struct HeightField {
    V3 corner{}, size{};
    int resolution = 0;
    std::vector<double> heights;
    int layer = 0;
    std::string name;
};
struct Waypoint {
    int id = 0;
    std::string name;
    V3 position{};
    std::vector<int> neighbours, previous, otherLane;
    double speedLimit = 0;
};
struct SceneShapes {
    std::vector<Collider> colliders;
    std::vector<HeightField> terrains;
    std::vector<Waypoint> waypoints;  // in file order: node i of the road graph is waypoint i
};
/// Walks a scene file's objects (children composed with their parents' transforms).
void Collect(const Json& scene, SceneShapes& out);
}  // namespace read

}  // namespace contentgen
