// Component contract (engine side must match these names):
//
//   BoxCollider     fields "center" [x,y,z], "size" [x,y,z] (local, multiplied by the object's
//                   scale), "isTrigger" bool. Solids use center [0,0,0], size [1,1,1] and carry their
//                   extent in the transform's scale, as the primitive meshes are unit sized.
//   TerrainCollider fields "resolution" int (samples per side), "size" [x,y,z] metres,
//                   "heights" row-major list (row = z index, column = x index), each 0..1 scaled by
//                   size.y; sample (c, r) stands at object position + (c/(res-1)*size.x, h*size.y,
//                   r/(res-1)*size.z). The object's position is the minimum corner.
//   MeshFilter      field "mesh": "box", "cylinder", "plane" (unit primitives) or "heightfield"
//                   (built from the TerrainCollider on the same object).
//   MeshRenderer    field "materials": [{"name": "#RRGGBB", "shader": "Standard", "color": "#RRGGBB"}]
//                   (one shared material per colour).
//   TrafficWaypoint fields "neighbours", "previous", "otherLane" (lists of {"ref": id}), "speedLimit"
//                   (km/h). A waypoint's neighbours are the next nodes in driving direction; every
//                   neighbour link A->B has B->A in B's "previous"; "otherLane" is symmetric.
//   AdditiveSceneTrigger field "visibleScenes": list of sub-scene names.
//
// Objects: Hierarchy.h's format, "layer" as a number from content/data/layers.json, rotations as
// Euler degrees [x, y, z], "static": true on everything that never moves.
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Surfaces.h"

#include <cmath>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace contentgen {

namespace {
constexpr const char* kBoxCollider = "BoxCollider";
constexpr const char* kTerrainCollider = "TerrainCollider";
constexpr const char* kMeshFilter = "MeshFilter";
constexpr const char* kMeshRenderer = "MeshRenderer";
constexpr const char* kWaypoint = "TrafficWaypoint";
constexpr const char* kStreaming = "AdditiveSceneTrigger";

OJson Transform(const Box& b) {
    OJson t{{"position", V(b.center)}};
    if (b.pitch != 0 || b.yaw != 0) t["rotation"] = OJson::array({R(b.pitch), R(b.yaw), 0});
    t["scale"] = V(b.size);
    return t;
}

using build::Comp;

// Every surface of one colour and look shares one material.
OJson MeshRendererComp(const Look& look) {
    return Comp(kMeshRenderer, {{"materials", OJson::array({surfaces::Material(look)})}});
}

OJson UnitBoxCollider(bool trigger) {
    return Comp(kBoxCollider, {{"center", {0, 0, 0}}, {"size", {1, 1, 1}}, {"isTrigger", trigger}});
}

OJson Refs(const std::vector<int>& ids) {
    OJson a = OJson::array();
    for (int id : ids) a.push_back(OJson{{"ref", id}});
    return a;
}

std::vector<int> ReadRefs(const Json& fields, const char* key) {
    std::vector<int> out;
    if (auto it = fields.find(key); it != fields.end() && it->is_array())
        for (auto& r : *it)
            if (r.contains("ref") && r["ref"].is_number_integer()) out.push_back(r["ref"].get<int>());
    return out;
}
}  // namespace

double R(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

OJson V(const V3& v) { return OJson::array({R(v[0]), R(v[1]), R(v[2])}); }

namespace build {
OJson Comp(const char* type, OJson fields) { return OJson{{"type", type}, {"fields", std::move(fields)}}; }
OJson Ref(int id) { return OJson{{"ref", id}}; }
OJson Ref(int id, const char* component) { return OJson{{"ref", id}, {"component", component}}; }
OJson Node(const std::string& name, const V3& pos, int id) {
    OJson o{{"name", name}};
    if (id) o["id"] = id;
    o["transform"] = {{"position", V(pos)}};
    return o;
}
void AddChild(OJson& parent, OJson child) {
    if (!parent.contains("children")) parent["children"] = OJson::array();
    parent["children"].push_back(std::move(child));
}
void AddComp(OJson& o, OJson comp) {
    if (!o.contains("components")) o["components"] = OJson::array();
    o["components"].push_back(std::move(comp));
}
}  // namespace build

namespace emit {

OJson Object(const std::string& name, const V3& position) {
    return OJson{{"name", name}, {"static", true}, {"transform", {{"position", V(position)}}}};
}

OJson Group(const std::string& name) { return OJson{{"name", name}, {"static", true}, {"children", OJson::array()}}; }

OJson Solid(const std::string& name, const Box& b, int layer, const Look& look, const std::string& tag) {
    OJson o{{"name", name}, {"static", true}, {"transform", Transform(b)}};
    if (!tag.empty()) o["tag"] = tag;
    if (layer) o["layer"] = layer;
    o["components"] = OJson::array({UnitBoxCollider(false), Comp(kMeshFilter, {{"mesh", look.mesh}}),
                                   MeshRendererComp(look)});
    return o;
}

OJson NoShadow(OJson o) {
    for (auto& c : o["components"])
        if (c["type"] == kMeshRenderer) c["fields"]["shadowCastingMode"] = "Off";
    return o;
}

OJson Visual(const std::string& name, const Box& b, const Look& look) {
    OJson o{{"name", name}, {"static", true}, {"transform", Transform(b)}};
    o["components"] =
        OJson::array({Comp(kMeshFilter, {{"mesh", look.mesh}}), MeshRendererComp(look)});
    return NoShadow(std::move(o));
}

OJson Trigger(const std::string& name, const std::string& tag, const Box& b, int layer) {
    OJson o{{"name", name}, {"static", true}, {"transform", Transform(b)}};
    if (!tag.empty()) o["tag"] = tag;
    if (layer) o["layer"] = layer;
    o["components"] = OJson::array({UnitBoxCollider(true)});
    return o;
}

OJson StreamingTrigger(const std::string& name, const Box& b, int layer, const std::vector<std::string>& scenes) {
    OJson o = Trigger(name, {}, b, layer);
    o["components"].push_back(Comp(kStreaming, {{"visibleScenes", scenes}}));
    return o;
}

OJson Terrain(const std::string& name, const V3& corner, const V3& size, int resolution,
             const std::vector<double>& heights, const std::string& color, const std::string& surface) {
    OJson h = OJson::array();
    for (double v : heights) h.push_back(std::round(v * 10000.0) / 10000.0);
    OJson o{{"name", name}, {"static", true}, {"transform", {{"position", V(corner)}}}};
    o["components"] = OJson::array({Comp(kTerrainCollider, {{"resolution", resolution}, {"size", V(size)}, {"heights", h}}),
                                   Comp(kMeshFilter, {{"mesh", "heightfield"}}),
                                   MeshRendererComp(Look{"heightfield", color, surface})});
    return NoShadow(std::move(o));
}

OJson Waypoint(const std::string& name, int id, const V3& position, const std::vector<int>& neighbours,
              const std::vector<int>& previous, const std::vector<int>& otherLane, double speedLimit) {
    OJson o{{"name", name}, {"id", id}, {"static", true}, {"transform", {{"position", V(position)}}}};
    o["components"] = OJson::array({Comp(kWaypoint, {{"neighbours", Refs(neighbours)},
                                                    {"previous", Refs(previous)},
                                                    {"otherLane", Refs(otherLane)},
                                                    {"speedLimit", R(speedLimit)}})});
    return o;
}

}  // namespace emit

namespace read {
namespace {
struct Frame {
    eng::Vector3 pos{0, 0, 0};
    eng::Quaternion rot = eng::Quaternion::identity;
    eng::Vector3 scale{1, 1, 1};
};

eng::Vector3 Vec(const Json& j, eng::Vector3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

void Walk(const Json& o, const Frame& parent, SceneShapes& out) {
    Frame f = parent;
    eng::Vector3 lp{0, 0, 0}, ls{1, 1, 1}, le{0, 0, 0};
    if (auto t = o.find("transform"); t != o.end()) {
        lp = Vec(t->value("position", Json()), lp);
        ls = Vec(t->value("scale", Json()), ls);
        le = Vec(t->value("rotation", Json()), le);
    }
    eng::Vector3 scaled{lp.x * parent.scale.x, lp.y * parent.scale.y, lp.z * parent.scale.z};
    f.pos = parent.pos + parent.rot * scaled;
    f.rot = parent.rot * eng::Quaternion::Euler(le);
    f.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y, parent.scale.z * ls.z};
    int layer = o.value("layer", 0);
    std::string name = o.value("name", "");
    for (auto& c : o.value("components", Json::array())) {
        std::string type = c.value("type", "");
        const Json fields = c.value("fields", Json::object());
        if (type == kBoxCollider) {
            Collider col;
            eng::Vector3 center = Vec(fields.value("center", Json()), {0, 0, 0});
            eng::Vector3 size = Vec(fields.value("size", Json()), {1, 1, 1});
            eng::Vector3 wc = f.pos + f.rot * eng::Vector3{center.x * f.scale.x, center.y * f.scale.y, center.z * f.scale.z};
            col.center = {wc.x, wc.y, wc.z};
            col.size = {size.x * f.scale.x, size.y * f.scale.y, size.z * f.scale.z};
            col.rotation = f.rot;
            col.trigger = fields.value("isTrigger", false);
            col.layer = layer;
            col.tag = o.value("tag", "Untagged");
            col.name = name;
            out.colliders.push_back(col);
        } else if (type == kTerrainCollider) {
            HeightField h;
            h.corner = {f.pos.x, f.pos.y, f.pos.z};
            eng::Vector3 s = Vec(fields.value("size", Json()), {0, 0, 0});
            h.size = {s.x, s.y, s.z};
            h.resolution = fields.value("resolution", 0);
            h.heights = fields.value("heights", std::vector<double>{});
            h.layer = layer;
            h.name = name;
            out.terrains.push_back(std::move(h));
        } else if (type == kWaypoint) {
            Waypoint w;
            w.id = o.value("id", -1);
            w.name = name;
            w.position = {f.pos.x, f.pos.y, f.pos.z};
            w.neighbours = ReadRefs(fields, "neighbours");
            w.previous = ReadRefs(fields, "previous");
            w.otherLane = ReadRefs(fields, "otherLane");
            w.speedLimit = fields.value("speedLimit", 0.0);
            out.waypoints.push_back(std::move(w));
        }
    }
    for (auto& ch : o.value("children", Json::array())) Walk(ch, f, out);
}
}  // namespace

void Collect(const Json& scene, SceneShapes& out) {
    for (auto& o : scene.value("objects", Json::array())) Walk(o, Frame{}, out);
}
}  // namespace read

}  // namespace contentgen
