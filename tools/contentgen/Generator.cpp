/*
 * Turns the JSON descriptions under the tools directory into the complete set of generated
 * content, first in memory as a map from relative path to text, then on disk. Run calls Generate,
 * whose World reads the descriptions, and hands the result to WriteContent, which swaps it in for
 * the old output directory. Inside World the order matters: lists come first, then the ground, the
 * road network, the zones and last the scenes assembled from all of them. Placement works through
 * shared state: the ground model answers height queries, while fixed coordinates, road corridors,
 * obstacles and already occupied footprints decide whether an object may stand somewhere. Mistakes
 * in a description are thrown as exceptions carrying the place in the file, and Run turns them
 * into an error string.
 */
#include "tools/contentgen/Generator.h"
#include "tools/contentgen/Riders.h"

#include <algorithm>
#include <deque>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "engine/core/math/Quaternion.h"
#include "tools/contentgen/Bikes.h"
#include "tools/contentgen/Garage.h"
#include "tools/contentgen/Challenges.h"
#include "tools/contentgen/Rig.h"
#include "tools/contentgen/Desc.h"
#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Fixed.h"
#include "tools/contentgen/Framework.h"
#include "tools/contentgen/Geometry.h"
#include "tools/contentgen/Ground.h"
#include "tools/contentgen/Missions.h"
#include "tools/contentgen/Roads.h"
#include "tools/contentgen/Screens.h"
#include "tools/contentgen/SoundEffects.h"
#include "tools/contentgen/Sounds.h"
#include "tools/contentgen/Texts.h"
#include "tools/contentgen/Cars.h"
#include "tools/contentgen/Surfaces.h"

namespace fs = std::filesystem;

namespace contentgen {
namespace {

// Multiplies radians into degrees, the unit of the angles in a Box; Footprint divides by it to get
// back to radians.
constexpr double kDeg = 180.0 / std::numbers::pi;
constexpr double kFixedClearance = 6;  // metres kept free around a fixed coordinate
constexpr const char* kStreetPaint = "#46454a";   // city streets are painted roads
constexpr const char* kJunctionColour = "#4e4d52";  // plain asphalt where roads cross
// Each name is a description file, a key of zones_ and a key of the group names in Build, so a new
// zone needs an entry there too. The order counts: zones are built in it, and an earlier zone
// claims its ground before a later one.
const char* const kZoneFiles[] = {"city", "industry", "offroad", "port"};

/// Deterministic pseudo-random numbers (splitmix64): the same on every compiler and library.
class Rng {
public:
    // The + 1 keeps seed 0 from starting at state zero.
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double Next() {
        // The arithmetic relies on unsigned 64-bit wrap-around, which the language defines, so the
        // sums and products may overflow freely.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The top 53 bits are what a double holds exactly; divided by 2^53 they give a value from
        // 0 up to but not including 1.
        return double((z ^ (z >> 31)) >> 11) / double(1ull << 53);
    }
    // Takes exactly one draw. With a = 4 and b = 10, a draw of 0.5 gives 7.
    double Range(double a, double b) { return a + (b - a) * Next(); }

private:
    uint64_t s_;
};

/// A box whose top face runs from `from` to `to` (the ends' top edges), `width` across.
Box RampBox(const V3& from, const V3& to, double width, double thickness) {
    double dx = to[0] - from[0], dy = to[1] - from[1], dz = to[2] - from[2];
    // Length in plan; the slope's true length adds the rise, so a run of 4 with a rise of 3 makes
    // a box 5 long.
    double horiz = std::hypot(dx, dz);
    Box b;
    // Yaw 0 points along +z, hence dx before dz: a ramp running along +x gets 90 degrees.
    b.yaw = std::atan2(dx, dz) * kDeg;
    // A positive pitch turns the box's +z end downwards, so a climbing ramp needs a negative one:
    // rise 3 over run 4 gives about -36.9 degrees.
    b.pitch = -std::atan2(dy, horiz) * kDeg;
    b.size = {width, thickness, std::hypot(horiz, dy)};
    // Rounded first, so that the box's centre matches the angles written to the file.
    eng::Quaternion q = eng::Quaternion::Euler(float(R(b.pitch)), float(R(b.yaw)), 0.0f);
    eng::Vector3 up = q * eng::Vector3::up;
    // The midpoint of the two ends lies on the top face. The centre is half a thickness below it
    // along the box's own tilted up axis; moving straight down instead would shift the riding
    // surface off the given ends.
    b.center = {(from[0] + to[0]) / 2 - up.x * thickness / 2, (from[1] + to[1]) / 2 - up.y * thickness / 2,
                (from[2] + to[2]) / 2 - up.z * thickness / 2};
    return b;
}

// Gives centre, half width, half length and yaw for the clash tests. The width stays as it is
// because these boxes have no roll.
Rect2 Footprint(const Box& b) {
    // Plan extent of a pitched box: its length shrinks by cos(pitch), its thickness adds a little.
    double p = std::abs(b.pitch) / kDeg;
    // With length 10, thickness 1 and a pitch of 30 degrees the half length is 0.5 * (8.66 + 0.5)
    // = 4.58. The absolute value above makes climbing and falling ramps come out alike.
    double hz = 0.5 * (b.size[2] * std::cos(p) + b.size[1] * std::sin(p));
    return {b.center[0], b.center[2], b.size[0] / 2, hz, b.yaw};
}

// An upright box given by its upper surface: top 2 with thickness 1 puts the centre at 1.5.
// Changing the thickness therefore moves the underside and leaves the ridden height alone.
Box SlabBox(double x0, double z0, double x1, double z1, double top, double thickness) {
    Box b;
    b.center = {(x0 + x1) / 2, top - thickness / 2, (z0 + z1) / 2};
    b.size = {x1 - x0, thickness, z1 - z0};
    return b;
}

// Expects mn to lie below mx on each axis, since the size is the plain difference of the two
// corners; the streaming areas in Build are checked for this before they get here.
Box VolumeBox(const V3& mn, const V3& mx) {
    Box b;
    b.center = {(mn[0] + mx[0]) / 2, (mn[1] + mx[1]) / 2, (mn[2] + mx[2]) / 2};
    b.size = {mx[0] - mn[0], mx[1] - mn[1], mx[2] - mn[2]};
    return b;
}

bool IsColor(const std::string& c) {
    // The length is tested first, so the later indexing cannot run past an empty string. The cast
    // to unsigned char is needed because isxdigit has no defined result for negative values.
    return c.size() == 7 && c[0] == '#' &&
           std::all_of(c.begin() + 1, c.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
}

// The fallback passes through the same check as a written value, so an empty fallback is usable
// only where the key is known to exist, as BuildRoads ensures for "paint".
std::string ColorOf(const Node& n, const std::string& fallback, const char* key = "color") {
    std::string c = n.Str(key, fallback);
    if (!IsColor(c)) n[key].Fail("expected a colour \"#RRGGBB\"");
    return c;
}

/// "colors" when given (buildings pick from them in turn), else the one "color".
/// The optional "surface" of a description element, checked against map/surfaces.json.
std::string SurfaceOf(const Node& n) {
    // An empty result means that no surface was chosen; AddBuilding then picks one from the zone,
    // the height and the mesh.
    std::string s = n.Str("surface", "");
    if (n.Has("surface")) surfaces::Check(n["surface"], s);
    return s;
}

// "colors" takes precedence over "color". The result holds at least one valid colour, which Pick
// depends on because it divides by the palette's size.
std::vector<std::string> PaletteOf(const Node& n, const std::string& fallback) {
    if (!n.Has("colors")) return {ColorOf(n, fallback)};
    std::vector<std::string> out;
    for (auto& c : n["colors"].Items()) {
        out.push_back(c.Str());
        if (!IsColor(out.back())) c.Fail("expected a colour \"#RRGGBB\"");
    }
    if (out.empty()) n["colors"].Fail("expected at least one colour");
    return out;
}

/// A palette pick that depends only on where a building stands, so the random heights stay as they were.
const std::string& Pick(const std::vector<std::string>& palette, int a, int b, int c = 0) {
    // Negative indices are fine: the casts wrap them to large unsigned values, and the products
    // wrap in 32 bits.
    uint32_t h = uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ uint32_t(c) * 83492791u;
    // The palette must not be empty. For a = 1, b = 0, c = 0 the hash is 73856093, shifted it is
    // 4616005, and with three colours the remainder 1 picks the second.
    return palette[(h >> 4) % palette.size()];
}

/// Writes objects one per line (children on their own lines), so that the files diff well.
void DumpObject(const OJson& o, std::string& out) {
    // Recursive: an object without children, or with an empty list of them, ends up on one line as
    // it is.
    auto ch = o.find("children");
    if (ch == o.end() || ch->empty()) {
        out += o.dump();
        return;
    }
    // The children are cut out of a copy, the closing brace is dropped, and the list is appended
    // by hand, so "children" moves to the end of the object. The comma added there assumes that at
    // least one other key remains.
    OJson head = o;
    head.erase("children");
    std::string h = head.dump();
    h.pop_back();  // the closing brace
    out += h + ",\"children\":[\n";
    for (size_t i = 0; i < ch->size(); ++i) {
        DumpObject((*ch)[i], out);
        // JSON allows no comma after the last element, so the last child gets just the line break.
        out += i + 1 < ch->size() ? ",\n" : "\n";
    }
    out += "]}";
}

// The name goes through OJson so that quotes and backslashes in it are escaped; the wrapper around
// the objects is written by hand to keep one object per line.
std::string SceneText(const std::string& name, const std::vector<OJson>& roots) {
    std::string out = "{\"scene\":" + OJson(name).dump() + ",\"objects\":[\n";
    for (size_t i = 0; i < roots.size(); ++i) {
        DumpObject(roots[i], out);
        out += i + 1 < roots.size() ? ",\n" : "\n";
    }
    out += "]}\n";
    return out;
}

struct ZoneItems {
    std::vector<OJson> major;  // in every world scene
    std::vector<OJson> minor;  // props: in the zone's own world scene and its props sub-scene
};

// What one kind of scattered object looks like. The size is x, height, z, with the height lifting
// the centre in AddProp; the layer is a name that must exist in map/lists.json; an empty tag means
// none.
struct Prop {
    V3 size;
    std::string mesh, color, tag;
    const char* layer;
    bool randomYaw;
};

// Built on the first call and kept until the program ends, so references to its entries stay valid
// for the callers that hold them.
const std::map<std::string, Prop>& PropKinds() {
    static const std::map<std::string, Prop> kinds{
        // Poles and trunks stand on their own layer: the chase camera's occlusion ignores them, so
        // riding past one does not pull the camera in for a frame.
        {"lamp", {{0.3, 7, 0.3}, "cylinder", "#c8c8c0", "StreetLight", "ThinProps", false}},
        {"tree", {{1.2, 9, 1.2}, "cylinder", "#4f6b2f", "", "ThinProps", false}},
        {"rock", {{3, 2, 3}, "box", "#7f7a70", "", "Obstacle", true}},
        {"container", {{2.5, 2.6, 6}, "box", "#a04030", "", "Obstacle", true}},
        {"barrel", {{0.8, 1.2, 0.8}, "cylinder", "#3060a0", "", "Obstacle", false}},
        {"crate", {{1.2, 1.0, 1.2}, "box", "#a07850", "", "Obstacle", true}},
    };
    return kinds;
}

// Holds all state of one generation run. The members are filled step by step and not cleared, so
// an instance is good for one Build: a second would stop in LoadLists at the first layer name
// already known.
class World {
public:
    explicit World(std::string tools) : tools_(std::move(tools)) {}
    ContentFiles Build();

private:
    Node Open(const std::string& rel);
    int Layer(const Node& n, const std::string& key, const std::string& fallback);
    /// Where every bike template stands: the fixed point "Bike spawn".
    V3 BikeSpawn() const {
        for (auto& p : fixed_.points)
            if (p.name == "Bike spawn") return p.pos;
        throw DescError("fixed_points.json", "/points", "no point named \"Bike spawn\"");
    }
    // For layer names written in this code; a missing one is blamed on map/lists.json, whereas
    // Layer blames the description element that asked for it.
    int LayerIndex(const std::string& name) const {
        auto it = layers_.find(name);
        if (it == layers_.end()) throw DescError("map/lists.json", "/layers", "the layer \"" + name + "\" is missing");
        return it->second;
    }
    std::string Tag(const Node& n);
    /// The surface kind a wheel reads off the ground it touches ("street" or "ground"), by `tag`.
    std::string SurfaceTag(const Node& n, const std::string& fallback = "street");
    void LoadLists();
    void BuildGround();
    void BuildTerrain(const Node& t);
    void BuildRoads();
    void PaintRoads();
    void BuildZone(const std::string& zone);
    void BuildCityGrid(const Node& g);
    void PlaceCityBlocks(const Node& g, ZoneItems& items);
    bool FixedClash(const Rect2& r) const;
    bool RoadClash(const Rect2& r, double margin) const;
    bool Occupied(const Rect2& r) const;
    double GroundAt(double x, double z) const;
    void AddBuilding(ZoneItems& items, const std::string& name, double x0, double z0, double x1, double z1,
                     double height, const std::string& mesh, const std::string& color, bool major = true,
                     const std::string& surface = {});
    void AddProp(ZoneItems& items, const std::string& name, const Prop& kind, double x, double z, double yaw);

    std::string tools_;
    std::deque<DescFile> files_;  // a deque: nodes handed out keep pointing into earlier files
    // Layer name to index, filled by LoadLists before anything resolves a layer.
    std::map<std::string, int> layers_;
    std::set<std::string> tags_;
    FixedList fixed_;
    // The borders of the fixed ranges as corridors with a half width of kFixedClearance, so that
    // FixedClash can test them like roads.
    std::vector<Corridor> fixedLines_;
    std::vector<Rect2> obstacles_;  // ramps, decks, jumps: kept free of buildings and props
    std::vector<Rect2> occupied_;   // placed buildings and props
    // Slabs, ramps, strips and terrain from BuildGround, later joined by the look-only road
    // surfaces from PaintRoads. All of it ends up in the riding scene's "Ground" group.
    std::vector<OJson> groundObjects_;
    OJson sea_;
    std::vector<OJson> seabed_;  // floor and rim under the sea
    std::vector<OJson> restricted_;
    // Answers height queries. It is filled once, after BuildGround and before PaintRoads, so
    // neither painted surfaces nor buildings raise the height on which later objects are placed.
    GroundModel base_;
    // The terrain's own samples, used to set jumps on it without hitting slabs or ramps above.
    read::HeightField terrain_;
    RoadNetwork roads_;
    // Copied from roads_ at the end of BuildRoads; until then RoadClash finds nothing, so no zone
    // may be built earlier.
    std::vector<Corridor> corridors_;
    std::vector<OJson> waypoints_;
    // Must be complete before the first world scene is written, because each world scene takes the
    // major objects of all zones.
    std::map<std::string, ZoneItems> zones_;
    std::string zone_;  // the zone being built (buildings take its facades)
    ContentFiles out_;
};

// Loads a description and keeps it alive in files_ for the rest of the run. The first file opened
// must stay map/lists.json, as Build fetches it again as files_.front(). Opening the same path
// twice adds a second copy.
Node World::Open(const std::string& rel) {
    files_.push_back(DescFile::Load(tools_ + "/" + rel, rel));
    return files_.back().root();
}

int World::Layer(const Node& n, const std::string& key, const std::string& fallback) {
    std::string name = n.Str(key, fallback);
    auto it = layers_.find(name);
    // The fallback is looked up like a written name, so it has to exist in map/lists.json as well.
    if (it == layers_.end()) n[key].Fail("unknown layer \"" + name + "\"");
    return it->second;
}

// Returns the node's text after checking it against the list, so a misspelt tag stops the run
// instead of reaching a scene.
std::string World::Tag(const Node& n) {
    std::string t = n.Str();
    if (!tags_.count(t)) n.Fail("tag \"" + t + "\" is not in map/lists.json");
    return t;
}

std::string World::SurfaceTag(const Node& n, const std::string& fallback) {
    if (!n.Has("tag")) return fallback;
    std::string t = Tag(n["tag"]);
    // Being a listed tag is not enough here: of those, just these two describe what a wheel rides
    // on.
    if (t != "street" && t != "ground") n["tag"].Fail("a ground surface is \"street\" or \"ground\"");
    return t;
}

// Fills layers_ and tags_ for the later lookups and writes the lists out as data files. It has to
// run first, and within it the layers come before the non-ground layers, which are checked against
// them.
void World::LoadLists() {
    Node lists = Open("map/lists.json");
    OJson build = OJson::array(), layers = OJson::array(), tags = OJson::array(), names = OJson::array();
    std::set<int> seenIndex;
    for (auto& l : lists["layers"].Items()) {
        l.Only({"index", "name", "ground"});
        int i = l["index"].Int();
        std::string name = l["name"].Str();
        if (i < 0 || i > 31) l["index"].Fail("a layer index is 0 to 31");
        // insert reports through its second value whether the index was new, so one call both
        // tests and records it.
        if (!seenIndex.insert(i).second) l["index"].Fail("layer index used twice");
        if (layers_.count(name)) l["name"].Fail("layer name used twice");
        layers_[name] = i;
        layers.push_back(OJson{{"index", i}, {"name", name}});
    }
    OJson nonGround = OJson::array();
    for (auto& n : lists["nonGroundLayers"].Items()) {
        if (!layers_.count(n.Str())) n.Fail("unknown layer \"" + n.Str() + "\"");
        nonGround.push_back(n.Str());
    }
    for (auto& t : lists["tags"].Items()) {
        if (!tags_.insert(t.Str()).second) t.Fail("tag listed twice");
        tags.push_back(t.Str());
    }
    for (auto& o : lists["objectNames"].Items()) {
        o.Only({"name", "users", "scene"});
        OJson e{{"name", o["name"].Str()}, {"users", o["users"].Str()}};
        if (o.Has("scene")) e["scene"] = o["scene"].Str();
        names.push_back(e);
    }
    std::set<std::string> sceneNames;
    std::vector<std::string> subScenes;
    std::vector<std::string> persistent;  // the riding base scene and the world scenes
    int expect = 0;
    for (auto& s : lists["scenes"].Items()) {
        s.Only({"index", "name", "zone", "props"});
        int index = s["index"].Int();
        // The index must equal the position in the list, counted by expect. Build relies on the
        // numbers, since it picks the boot, menu and riding scenes by 0, 1 and 2.
        if (index != expect++) s["index"].Fail("scene indices must run 0, 1, 2, ... in order");
        std::string name = s["name"].Str();
        if (!sceneNames.insert(name).second) s["name"].Fail("scene name used twice");
        OJson e{{"index", index}, {"name", name}, {"file", "scenes/" + name + ".json"}};
        build.push_back(e);
        // Scenes with "props" are the ones loaded and dropped while riding; they go into the
        // settings' scene list, not the persistent one, unless a condition below names them too.
        if (s.Has("props")) subScenes.push_back(name);
        // The framework's test scene rides beside the riding scene: the streaming must leave it.
        if (index == 2 || s.Has("zone") || name == framework::kTestScene) persistent.push_back(name);
    }
    // After the loop expect equals the number of scenes, so seven entries, 0 to 6, are the least
    // that passes.
    if (expect < 7) lists["scenes"].Fail("the build list needs scenes 0 to 6");
    out_["build_list.json"] = OJson{{"scenes", build}}.dump(1) + "\n";
    out_["data/layers.json"] = OJson{{"layers", layers}, {"nonGroundLayers", nonGround}}.dump(1) + "\n";
    out_["data/tags.json"] = OJson{{"tags", tags}}.dump(1) + "\n";
    out_["data/object_names.json"] = OJson{{"objects", names}}.dump(1) + "\n";
    // Every scene a zone change must not unload is persistent: the streaming unloads all others.
    out_["settings/SceneControllerSettings.json"] =
        OJson{{"type", "SceneControllerSettingsObject"},
              {"fields", {{"scenes", subScenes}, {"loadAtStartScenes", OJson::array()}, {"persistentScenes", persistent}}}}
            .dump(1) +
        "\n";
}

// True when the footprint comes closer than 6 m in plan to a fixed point; exactly 6 m is allowed.
// Heights are ignored, and the borders of ranges are covered through fixedLines_.
bool World::FixedClash(const Rect2& r) const {
    for (auto& p : fixed_.points)
        if (r.Distance(p.pos[0], p.pos[2]) < kFixedClearance) return true;
    for (auto& c : fixedLines_)
        if (c.Touches(r)) return true;
    return false;
}

// The margin widens the footprint on every side before the test: buildings ask for 2 m, zone ramps
// 1 m, props and jumps 0.5 m. A footprint shrunk beforehand tolerates shared edges.
bool World::RoadClash(const Rect2& r, double margin) const {
    Rect2 g = r.Grown(margin);
    for (auto& c : corridors_)
        if (c.Touches(g)) return true;
    return false;
}

// Tests against obstacles and against everything placed so far. The caller records its own
// footprint after asking, otherwise the object would clash with itself.
bool World::Occupied(const Rect2& r) const {
    for (auto& o : obstacles_)
        if (Overlap(r, o)) return true;
    for (auto& o : occupied_)
        if (Overlap(r, o)) return true;
    return false;
}

// For placing objects, which need some height everywhere. The waypoints and challenges query base_
// directly instead, because they must be told when there is no ground.
double World::GroundAt(double x, double z) const {
    auto h = base_.RayDown(x, z, 1000);
    return h ? h->y : -1.5;  // over the sea
}

void World::BuildGround() {
    Node g = Open("map/ground.json");
    int def = LayerIndex("Default");
    for (auto& s : g["slabs"].Items()) {
        s.Only({"name", "min", "max", "top", "thickness", "color", "layer", "tag", "surface"});
        auto mn = s["min"].Vec2(), mx = s["max"].Vec2();
        if (mn[0] >= mx[0] || mn[1] >= mx[1]) s["max"].Fail("the maximum must lie beyond the minimum");
        Box b = SlabBox(mn[0], mn[1], mx[0], mx[1], s["top"].Num(), s["thickness"].Positive());
        groundObjects_.push_back(
            emit::NoShadow(emit::Solid(s["name"].Str(), b, Layer(s, "layer", "Default"),
                                       {"box", ColorOf(s, "#808080"), SurfaceOf(s)}, SurfaceTag(s))));
        // Low slabs are the land that buildings stand on, so recording them would block every lot.
        // A slab with its top above 5, say a deck at 8, is kept free with 2 m around it; a top of
        // exactly 5 still counts as land.
        if (s["top"].Num() > 5) obstacles_.push_back(Footprint(b).Grown(2));
    }
    for (auto& r : g["ramps"].Items()) {
        r.Only({"name", "from", "to", "width", "thickness", "color", "layer", "tag", "surface"});
        Box b = RampBox(r["from"].Vec3(), r["to"].Vec3(), r["width"].Positive(), r.Num("thickness", 1.5));
        groundObjects_.push_back(
            emit::Solid(r["name"].Str(), b, Layer(r, "layer", "Default"), {"box", ColorOf(r, "#3a3a3e"), SurfaceOf(r)},
                        SurfaceTag(r)));
        // Ramps are obstacles at any height, with 2 m of free ground around them.
        obstacles_.push_back(Footprint(b).Grown(2));
    }
    for (auto& s : g["strips"].Items()) {
        s.Only({"name", "points", "top", "width", "thickness", "color", "tag", "surface"});
        auto pts = s["points"].Items();
        if (pts.size() < 2) s["points"].Fail("a strip needs two points or more");
        double top = s["top"].Num(), w = s["width"].Positive(), t = s["thickness"].Positive();
        std::string name = s["name"].Str(), color = ColorOf(s, "#3a3a3e"), tag = SurfaceTag(s), surface = SurfaceOf(s);
        for (size_t i = 0; i < pts.size(); ++i) {
            auto p = pts[i].Vec2();
            // Each point gets a square pad 1.5 times the strip's width, which fills the wedge left
            // open where two straight pieces meet at an angle: a strip 10 wide gets 15 m pads.
            Box pad = SlabBox(p[0] - 0.75 * w, p[1] - 0.75 * w, p[0] + 0.75 * w, p[1] + 0.75 * w, top, t);
            groundObjects_.push_back(
                emit::NoShadow(emit::Solid(fmt::format("{}Pad{}", name, i), pad, def, {"box", color, "asphalt"}, tag)));
            // The last point has its pad but no piece leading on from it.
            if (i + 1 == pts.size()) break;
            auto q = pts[i + 1].Vec2();
            double len = std::hypot(q[0] - p[0], q[1] - p[1]);
            // Points that coincide would leave the piece without a direction for its yaw.
            if (len < 1) pts[i + 1].Fail("points of a strip must differ");
            Box b;
            b.center = {(p[0] + q[0]) / 2, top - t / 2, (p[1] + q[1]) / 2};
            b.size = {w, t, len};
            b.yaw = std::atan2(q[0] - p[0], q[1] - p[1]) * kDeg;
            groundObjects_.push_back(emit::NoShadow(emit::Solid(fmt::format("{}{}", name, i), b, def, {"box", color, surface}, tag)));
        }
    }
    // The terrain joins groundObjects_ here so that base_ includes it, and its samples are ready
    // when the off-road jumps ask for them.
    BuildTerrain(Open("map/offroad.json")["terrain"]);
    Node sea = g["sea"];
    sea.Only({"min", "max", "y", "depth", "color"});
    auto mn = sea["min"].Vec2(), mx = sea["max"].Vec2();
    Box b = SlabBox(mn[0], mn[1], mx[0], mx[1], sea["y"].Num(), 0.01);
    // Kept out of groundObjects_, so a height query over water finds no ground and GroundAt falls
    // back to its sea value.
    sea_ = emit::Visual("Sea", b, {"box", ColorOf(sea, "#2a5f8a"), ""});
    // A bike ridden off the coast comes to rest on the seabed instead of falling for ever. It is no
    // ground for placing things: the map's own checks and props see the sea.
    double depth = sea["depth"].Positive();
    Box bed = SlabBox(mn[0], mn[1], mx[0], mx[1], sea["y"].Num() - depth, 1);
    seabed_.push_back(emit::NoShadow(emit::Solid("SeabedFloor", bed, def, {"box", "#1c3a52", ""})));
    // Its rim stops a bike that rides on along the bottom at the edge of the world.
    double rimTop = sea["y"].Num() + 1, rimDepth = depth + 2, w = 10;
    // Four walls just inside the sea's rectangle; each runs the full side, so they overlap in the
    // corners and close them.
    const Box rims[] = {SlabBox(mn[0], mn[1], mx[0], mn[1] + w, rimTop, rimDepth),
                        SlabBox(mn[0], mx[1] - w, mx[0], mx[1], rimTop, rimDepth),
                        SlabBox(mn[0], mn[1], mn[0] + w, mx[1], rimTop, rimDepth),
                        SlabBox(mx[0] - w, mn[1], mx[0], mx[1], rimTop, rimDepth)};
    for (size_t i = 0; i < std::size(rims); ++i)
        seabed_.push_back(emit::NoShadow(emit::Solid(fmt::format("SeabedRim{}", i), rims[i], def, {"box", "#1c3a52", ""})));
}

// Computes a square grid of heights from a base level, round hills, flattened tracks and a fixed
// profile along the low-z edge. Samples are stored row by row, z by row and x by column, as
// fractions of the terrain's height above "bottom".
void World::BuildTerrain(const Node& t) {
    t.Only({"name", "corner", "size", "resolution", "base", "bottom", "flat", "rim", "hills", "tracks", "color", "surface"});
    auto corner = t["corner"].Vec2();
    auto size = t["size"].Vec3();
    int res = t["resolution"].Int();
    // Two samples per side are the least, because the sample spacing divides by res - 1.
    if (res < 2 || res > 1025) t["resolution"].Fail("a resolution of 2 to 1025 samples per side");
    double base = t["base"].Num(), bottom = t.Num("bottom", -1);
    Node flat = t["flat"];
    flat.Only({"x", "z", "band"});
    auto fx = flat["x"].Vec2(), fz = flat["z"].Vec2();
    double band = flat["band"].Positive();
    Node rim = t["rim"];
    rim.Only({"band", "heights"});
    double rimBand = rim["band"].Positive();
    std::vector<std::array<double, 2>> rimH;
    // Pairs of x and height. They have to be listed with rising x, since rimAt takes the first
    // segment that ends at or beyond the wanted x.
    for (auto& p : rim["heights"].Items()) rimH.push_back(p.Vec2());
    if (rimH.empty()) rim["heights"].Fail("needs one point or more");
    struct Hill {
        double x, z, r, h;
    };
    std::vector<Hill> hills;
    for (auto& h : t["hills"].Items()) {
        h.Only({"at", "radius", "height"});
        auto at = h["at"].Vec2();
        hills.push_back({at[0], at[1], h["radius"].Positive(), h["height"].Num()});
    }
    std::vector<Corridor> tracks;
    for (auto& tr : t["tracks"].Items()) {
        tr.Only({"points", "width"});
        auto pts = tr["points"].Items();
        double w = tr["width"].Positive();
        // One corridor per pair of neighbouring points, with half the track's width; a track with
        // a single point has no effect.
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            auto a = pts[i].Vec2(), b = pts[i + 1].Vec2();
            tracks.push_back({a[0], a[1], b[0], b[1], w / 2});
        }
    }
    // Linear between the listed points and level beyond both ends: with (0, 2) and (100, 6), x =
    // 25 gives 3 and x = 150 gives 6. The list was checked to be non-empty, so front and back
    // exist.
    auto rimAt = [&](double x) {
        if (x <= rimH.front()[0]) return rimH.front()[1];
        for (size_t i = 0; i + 1 < rimH.size(); ++i)
            if (x <= rimH[i + 1][0]) {
                // The lower bound avoids a division by zero when two points share the same x.
                double u = (x - rimH[i][0]) / std::max(1e-9, rimH[i + 1][0] - rimH[i][0]);
                return rimH[i][1] + (rimH[i + 1][1] - rimH[i][1]) * u;
            }
        return rimH.back()[1];
    };
    std::vector<double> heights(size_t(res) * res);
    for (int r = 0; r < res; ++r)
        for (int c = 0; c < res; ++c) {
            // Dividing by res - 1 puts the first and last samples exactly on the edges: a 100 m
            // side with 5 samples has one every 25 m.
            double x = corner[0] + size[0] * c / (res - 1), z = corner[1] + size[2] * r / (res - 1);
            double hill = 0;
            for (auto& h : hills) {
                // A bell shape whose spread is half the radius, so at the radius about 13.5
                // percent of the height (exp(-2)) is left. Overlapping hills add up.
                double s = h.r / 2, d2 = (x - h.x) * (x - h.x) + (z - h.z) * (z - h.z);
                hill += h.h * std::exp(-d2 / (2 * s * s));
            }
            // Distance to the nearest side of the "flat" rectangle, negative outside it. Hills
            // start one band inside and reach full height two bands inside: with a band of 20 they
            // are absent at 20 m, half there at 30 m and full at 40 m.
            double inside = std::min({x - fx[0], fx[1] - x, z - fz[0], fz[1] - z});
            double interior = Smoothstep((inside - band) / band);
            double onTrack = 0;
            // 1 across the track itself, fading to 0 at four half widths from its centre line: a
            // track 8 wide is full to 4 m and gone at 16 m. Taking the maximum keeps crossing
            // tracks from adding up.
            for (auto& tr : tracks) onTrack = std::max(onTrack, 1 - Smoothstep((tr.Distance(x, z) - tr.half) / (tr.half * 3)));
            // On a track 15 percent of the hill remains, so a 20 m hill becomes a 3 m swell there.
            double h = base + hill * interior * (1 - 0.85 * onTrack);
            // Along the edge of lowest z the height is exactly the rim profile, whatever the hills
            // do, and blends back into the terrain over rimBand.
            double fromEdge = z - corner[1];
            if (fromEdge < rimBand) {
                double w = Smoothstep(fromEdge / rimBand);
                double e = rimAt(x);
                h = e + (h - e) * w;
            }
            double n = (h - bottom) / size[1];
            // A height that does not fit is reported, not clipped, because clipping would leave
            // flat tops or pits in the terrain.
            if (n < 0 || n > 1) t["size"].Fail(fmt::format("height {:.2f} at ({:.0f}, {:.0f}) outside the terrain's range", h, x, z));
            // Four decimals keep the file short; with a 40 m range one step is 4 mm.
            heights[size_t(r) * res + c] = std::round(n * 10000.0) / 10000.0;
        }
    V3 c3{corner[0], bottom, corner[1]};
    std::string name = t["name"].Str();
    groundObjects_.push_back(emit::Terrain(name, c3, size, res, heights, ColorOf(t, "#6f8a4a"), SurfaceOf(t)));
    // Relies on the terrain being the object pushed just before.
    groundObjects_.back()["tag"] = SurfaceTag(t, "ground");
    // The same rounded samples as in the file are kept, so jumps are set on exactly the surface
    // that gets ridden.
    terrain_.corner = c3;
    terrain_.size = size;
    terrain_.resolution = res;
    terrain_.heights = heights;
    terrain_.name = name;
}

// Adds the city's streets to the road network: a junction at each crossing of the grid and one
// edge per block side. It must run before BuildRoads, which adds its own roads to these junctions
// and turns the whole network into waypoints and corridors.
void World::BuildCityGrid(const Node& g) {
    g.Only({"x0", "dx", "nx", "z0", "dz", "nz", "street", "avenueWidth", "avenuesX", "avenuesZ", "speed", "avenueSpeed",
            "sidewalk", "height", "seed", "color", "colors", "pavement", "lamps"});
    double x0 = g["x0"].Num(), dx = g["dx"].Positive(), z0 = g["z0"].Num(), dz = g["dz"].Positive();
    int nx = g["nx"].Int(), nz = g["nz"].Int();
    if (nx < 2) g["nx"].Fail("two lines or more");
    if (nz < 2) g["nz"].Fail("two lines or more");
    double street = g["street"].Positive(), avenue = g["avenueWidth"].Positive();
    std::set<int> avX, avZ;
    for (auto& a : g["avenuesX"].Items()) avX.insert(a.Int());
    for (auto& a : g["avenuesZ"].Items()) avZ.insert(a.Int());
    double speed = g["speed"].Positive(), avSpeed = g["avenueSpeed"].Positive();
    // wX is the width of the street at line i, which runs along z; wZ is that of line j, running
    // along x. PlaceCityBlocks repeats both, and they have to agree for the blocks to fit between
    // the streets.
    auto wX = [&](int i) { return avX.count(i) ? avenue : street; };
    auto wZ = [&](int j) { return avZ.count(j) ? avenue : street; };
    auto jn = [](int i, int j) { return fmt::format("C{}_{}", i, j); };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) roads_.junctions[jn(i, j)] = {x0 + dx * i, z0 + dz * j};
    // Each edge remembers where it came from, so that a later error about it can point at the
    // grid.
    const std::string file = g.file(), path = g.path();
    // Edges along x, then along z. A grid of nx = 3 and nz = 2 gives 4 of the first and 3 of the
    // second.
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i + 1 < nx; ++i)
            roads_.edges.push_back({jn(i, j), jn(i + 1, j), wZ(j), avZ.count(j) ? avSpeed : speed, kStreetPaint, file, path});
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j + 1 < nz; ++j)
            roads_.edges.push_back({jn(i, j), jn(i, j + 1), wX(i), avX.count(i) ? avSpeed : speed, kStreetPaint, file, path});
}

// Fills each grid cell with pavement, optional lamps and one to four buildings. It reads the
// grid's values without range checks because BuildCityGrid has already made them, and needs the
// road corridors in place.
void World::PlaceCityBlocks(const Node& g, ZoneItems& items) {
    double x0 = g["x0"].Num(), dx = g["dx"].Num(), z0 = g["z0"].Num(), dz = g["dz"].Num();
    int nx = g["nx"].Int(), nz = g["nz"].Int();
    double street = g["street"].Num(), avenue = g["avenueWidth"].Num(), walk = g["sidewalk"].Num();
    std::set<int> avX, avZ;
    for (auto& a : g["avenuesX"].Items()) avX.insert(a.Int());
    for (auto& a : g["avenuesZ"].Items()) avZ.insert(a.Int());
    auto wX = [&](int i) { return avX.count(i) ? avenue : street; };
    auto wZ = [&](int j) { return avZ.count(j) ? avenue : street; };
    auto hr = g["height"].Vec2();
    // One generator serves the whole grid, so an extra draw anywhere changes the heights and lots
    // that come after it. Colours are therefore picked by Pick and take no draw.
    Rng rng(uint64_t(g["seed"].Int()));
    auto palette = PaletteOf(g, "#b9b4a8");
    std::string pavement = ColorOf(g, "#a5a39c", "pavement");
    bool lamps = g.Bool("lamps", false);
    double cxm = x0 + dx * (nx - 1) / 2, czm = z0 + dz * (nz - 1) / 2;
    // Half the grid's diagonal, the distance at which the extra height towards the middle has
    // faded to nothing.
    double reach = std::hypot(dx * (nx - 1) / 2, dz * (nz - 1) / 2);
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < nz; ++j) {
            // The buildable area starts after half the street and the sidewalk: with lines at 0
            // and 100, streets 12 wide and a sidewalk of 3 it runs from 9 to 91.
            double bx0 = x0 + dx * i + wX(i) / 2 + walk, bx1 = x0 + dx * (i + 1) - wX(i + 1) / 2 - walk;
            double bz0 = z0 + dz * j + wZ(j) / 2 + walk, bz1 = z0 + dz * (j + 1) - wZ(j + 1) / 2 - walk;
            // The block's pavement: a look-only slab a few centimetres over the street, so that the
            // grid reads from above and at street level; riding stays on the plateau below it.
            Rect2 pr = Rect2::FromMinMax(bx0 - walk, bz0 - walk, bx1 + walk, bz1 + walk);
            // Pavement and street share an edge, so the rectangle is shrunk by 1 m first; without
            // that the block's own streets could count as a clash. What remains is a road cutting
            // through the block, and then the pavement is left out.
            if (!RoadClash(pr.Grown(-1), 0)) {
                Box pb;
                // The slab is 0.2 thick and its top lies 6 cm over the ground, 1 cm above the
                // painted road surfaces.
                pb.center = {pr.cx, GroundAt(pr.cx, pr.cz) + 0.06 - 0.1, pr.cz};
                pb.size = {bx1 - bx0 + 2 * walk, 0.2, bz1 - bz0 + 2 * walk};
                items.major.push_back(emit::Visual(fmt::format("Pavement{}_{}", i, j), pb, {"box", pavement, "pavement"}));
            }
            if (lamps) {
                const Prop& lamp = PropKinds().at("lamp");
                // One lamp per corner, 1 m in from the pavement's outer edge. They are placed
                // before the buildings and so claim their spots first; AddProp may still refuse
                // one.
                for (auto [lx, lz] : {std::pair{bx0 - walk + 1, bz0 - walk + 1}, std::pair{bx1 + walk - 1, bz0 - walk + 1},
                                      std::pair{bx0 - walk + 1, bz1 + walk - 1}, std::pair{bx1 + walk - 1, bz1 + walk - 1}})
                    AddProp(items, "StreetLamp", lamp, lx, lz, 0);
            }
            // One, two or four lots, taller towards the middle of the city.
            double pick = rng.Next();
            // Below 0.3 one lot, from 0.3 to 0.6 two side by side along x, from 0.6 on four.
            int sx = pick < 0.3 ? 1 : 2, sz = pick < 0.6 ? 1 : 2;
            double gap = 6;
            // What is left after the gaps, shared equally: 82 m with two lots and a 6 m gap gives
            // 38 m each.
            double lw = (bx1 - bx0 - gap * (sx - 1)) / sx, ld = (bz1 - bz0 - gap * (sz - 1)) / sz;
            double centre = 1 - std::min(1.0, std::hypot((bx0 + bx1) / 2 - cxm, (bz0 + bz1) / 2 - czm) / reach);
            for (int a = 0; a < sx; ++a)
                for (int b = 0; b < sz; ++b) {
                    // A quarter of the range is open to every lot, the rest grows with closeness
                    // to the centre. For heights of 10 to 50 a lot at the outer reach gets 10 to
                    // 20, one in the middle up to 50.
                    double h = hr[0] + (hr[1] - hr[0]) * (0.25 * rng.Next() + 0.75 * centre * rng.Next());
                    double lx0 = bx0 + a * (lw + gap), lz0 = bz0 + b * (ld + gap);
                    // The height is drawn before AddBuilding decides, so a refused lot does not
                    // shift the heights of the others. The number a * 2 + b is unique within the
                    // block for all lot layouts.
                    AddBuilding(items, fmt::format("CityBlock{}_{}_{}", i, j, a * 2 + b), lx0, lz0, lx0 + lw, lz0 + ld,
                                std::round(h), "box", Pick(palette, i, j, a * 2 + b));
                }
        }
}

// Places a building, or silently does nothing when it would stand too near a fixed coordinate, a
// road or another object. Generated rows and blocks depend on that; a caller that must know
// compares the item count before and after.
void World::AddBuilding(ZoneItems& items, const std::string& name, double x0, double z0, double x1, double z1,
                        double height, const std::string& mesh, const std::string& color, bool major,
                        const std::string& surface) {
    Rect2 r = Rect2::FromMinMax(x0, z0, x1, z1);
    if (FixedClash(r) || RoadClash(r, 2) || Occupied(r.Grown(1))) return;
    double base = GroundAt(r.cx, r.cz);
    Box b;
    // The ground is read at the centre alone, so the box reaches 0.75 below it to cover small
    // unevenness at the edges: height 20 on ground at 4 spans 3.25 to 23.75.
    b.center = {r.cx, base + height / 2 - 0.5, r.cz};
    b.size = {x1 - x0, height + 0.5, z1 - z0};
    // Recorded without a margin; the next building adds its own metre when it asks.
    occupied_.push_back(r);
    // Uses zone_, which BuildZone must have set before any building is placed.
    std::string look = surface.empty() ? surfaces::ForBuilding(zone_, height, mesh) : surface;
    (major ? items.major : items.minor).push_back(emit::Solid(name, b, LayerIndex("Buildings"), {mesh, color, look}));
}

// Like AddBuilding it skips a spot that is taken, so a scatter's count is the number of tries, not
// of objects. Props go to the zone's minor items, and their centre is half their height above the
// ground.
void World::AddProp(ZoneItems& items, const std::string& name, const Prop& kind, double x, double z, double yaw) {
    Rect2 r{x, z, kind.size[0] / 2, kind.size[2] / 2, yaw};
    if (FixedClash(r) || RoadClash(r, 0.5) || Occupied(r.Grown(0.5))) return;
    double base = GroundAt(x, z);
    Box b;
    b.center = {x, base + kind.size[1] / 2, z};
    b.size = kind.size;
    b.yaw = yaw;
    occupied_.push_back(r);
    items.minor.push_back(emit::Solid(name, b, LayerIndex(kind.layer), {kind.mesh, kind.color, ""}, kind.tag));
}

// Painted roads (the city's streets, roads across the industry lowland) get a look-only marked
// surface a few centimetres over the ground, and their junctions a plain square as wide as the widest
// road there; the ground under them stays what bikes ride on.
void World::PaintRoads() {
    // Falls back to 0 where there is no ground, unlike GroundAt, which answers with a level for
    // the sea.
    auto groundY = [this](double x, double z) {
        auto h = base_.RayDown(x, z, 1000);
        return h ? h->y : 0.0;
    };
    auto surface = [&](const std::string& name, double cx, double cz, double w, double len, double yaw,
                       const Look& look) {
        Box b;
        // The slab's top ends up 5 cm over the ground measured at its centre; the surface itself
        // stays level.
        b.center = {cx, groundY(cx, cz) + 0.05 - 0.1, cz};
        b.size = {w, 0.2, len};
        b.yaw = yaw;
        groundObjects_.push_back(emit::Visual(name, b, look));
    };
    std::map<std::string, double> pad;  // junction -> side of its square
    for (auto& e : roads_.edges) {
        if (e.paint.empty()) continue;
        // Unpainted roads do not count, so a junction gets a square only when a painted road ends
        // there, as wide as the widest of those.
        for (auto* j : {&e.from, &e.to}) pad[*j] = std::max(pad[*j], e.width);
    }
    for (auto& e : roads_.edges) {
        if (e.paint.empty()) continue;
        auto a = roads_.junctions.at(e.from), c = roads_.junctions.at(e.to);
        double len = std::hypot(c[0] - a[0], c[1] - a[1]);
        double cut0 = pad[e.from] / 2, cut1 = pad[e.to] / 2;
        // The road surface stops at the edges of both junction squares; if half a metre or less
        // would be left, the squares alone cover it. This also catches a road of zero length
        // before the division below.
        if (len <= cut0 + cut1 + 0.5) continue;
        // The middle of the remaining piece, measured from the start. With length 100 and squares
        // of 20 and 12 the piece runs from 10 to 94: its middle is 52 and its length 84.
        double ux = (c[0] - a[0]) / len, uz = (c[1] - a[1]) / len, mid = (cut0 + len - cut1) / 2;
        surface(fmt::format("RoadSurface{}_{}", e.from, e.to), a[0] + ux * mid, a[1] + uz * mid, e.width,
                len - cut0 - cut1, std::atan2(ux, uz) * kDeg, {"box", e.paint, "road"});
    }
    for (auto& [name, side] : pad) {
        auto p = roads_.junctions.at(name);
        surface("RoadSurface" + name, p[0], p[1], side, side, 0, {"box", kJunctionColour, "asphalt"});
    }
}

// Completes the network started by BuildCityGrid, then derives waypoints, painted surfaces and
// clash corridors from it. It needs base_ for the heights and has to finish before the zones are
// built.
void World::BuildRoads() {
    Node r = Open("map/roads.json");
    roads_.spacing = r["spacing"].Positive();
    roads_.laneOffset = r["laneOffset"].Positive();
    for (auto& [name, pos] : r["junctions"].Members()) {
        // The grid's junctions are already in the map, so a name like "C0_0" is refused here,
        // while roads may use it as an end.
        if (roads_.junctions.count(name)) pos.Fail("junction name used twice");
        roads_.junctions[name] = pos.Vec2();
    }
    for (auto& e : r["roads"].Items()) {
        e.Only({"from", "to", "width", "speed", "paint"});
        // An empty paint means that PaintRoads leaves the road alone. The colour is read only when
        // the key is present, because the empty fallback would fail the colour check.
        roads_.edges.push_back({e["from"].Str(), e["to"].Str(), e.Num("width", 12), e.Num("speed", 50),
                                e.Has("paint") ? ColorOf(e, "", "paint") : "", e.file(), e.path()});
    }
    // Written as a negated comparison so that a value that is not a number fails as well.
    for (auto& e : roads_.edges)
        if (!(e.width > 0) || !(e.speed > 0)) throw DescError(e.file, e.path, "width and speed must be above 0");
    // Reports missing ground as nullopt instead of a made-up height, so BuildWaypoints can tell
    // the two apart.
    auto nodes = BuildWaypoints(roads_, [this](double x, double z) -> std::optional<double> {
        auto h = base_.RayDown(x, z, 1000);
        if (!h) return std::nullopt;
        return h->y;
    });
    PaintRoads();
    corridors_ = roads_.Corridors();
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto ids = [](const std::vector<int>& v) {
            std::vector<int> o;
            // Waypoint ids start at 1 while node links are indices from 0, so every link gets the
            // same + 1 as the id: a link to node 0 becomes id 1.
            for (int n : v) o.push_back(n + 1);
            return o;
        };
        waypoints_.push_back(emit::Waypoint(fmt::format("Waypoint{}", i), int(i) + 1, nodes[i].position, ids(nodes[i].next),
                                            ids(nodes[i].previous), ids(nodes[i].otherLane), nodes[i].speed));
    }
}

// Builds one zone in order of priority: ramps and jumps, named buildings, the grid, rows, then
// scattered props, each kept off what came before. Clashes of elements placed by hand stop the
// run; generated ones are dropped.
void World::BuildZone(const std::string& zone) {
    Node z = Open("map/" + zone + ".json");
    z.Only({"zone", "about", "grid", "ramps", "volumes", "buildings", "rows", "scatter", "jumps", "terrain"});
    if (z["zone"].Str() != zone) z["zone"].Fail("expected \"" + zone + "\"");
    // References into a std::map stay valid when other zones are added.
    ZoneItems& items = zones_[zone];
    zone_ = zone;
    for (auto& r : z["ramps"].Items()) {
        r.Only({"name", "from", "to", "width", "thickness", "color", "layer"});
        Box b = RampBox(r["from"].Vec3(), r["to"].Vec3(), r["width"].Positive(), r.Num("thickness", 1.5));
        Rect2 fp = Footprint(b);
        if (FixedClash(fp)) r.Fail("stands within 6 m of a fixed coordinate");
        if (RoadClash(fp, 1)) r.Fail("stands on a road");
        // The 2 m border keeps the way on and off the ramp clear of buildings and props.
        obstacles_.push_back(fp.Grown(2));
        items.major.push_back(emit::Solid(r["name"].Str(), b, Layer(r, "layer", "Ramp"), {"box", ColorOf(r, "#c46a2a"), "concrete"}));
    }
    if (auto jumps = z.Opt("jumps")) {
        for (auto& j : jumps->Items()) {
            j.Only({"name", "at", "to", "length", "rise", "width"});
            auto at = j["at"].Vec2(), to = j["to"].Vec2();
            double dxx = to[0] - at[0], dzz = to[1] - at[1], d = std::hypot(dxx, dzz);
            if (d < 1e-6) j["to"].Fail("must differ from \"at\"");
            double len = j["length"].Positive(), rise = j["rise"].Positive();
            // "to" gives the direction and "length" the extent: from (0, 0) towards (30, 40) with
            // length 10 the jump ends at (6, 8).
            double ex = at[0] + dxx / d * len, ez = at[1] + dzz / d * len;
            // Either end outside the terrain's samples yields no height, and the jump is refused.
            auto h0 = HeightFieldAt(terrain_, at[0], at[1]), h1 = HeightFieldAt(terrain_, ex, ez);
            if (!h0 || !h1) j.Fail("a jump must stand on the terrain");
            // The start is sunk 0.3 into the terrain so that a wheel meets no step. The thickness
            // of rise + 1 brings the underside of the raised end back down to about the ground, so
            // the jump does not float.
            Box b = RampBox({at[0], *h0 - 0.3, at[1]}, {ex, *h1 + rise, ez}, j["width"].Positive(), rise + 1);
            Rect2 fp = Footprint(b);
            if (FixedClash(fp)) j.Fail("stands within 6 m of a fixed coordinate");
            if (RoadClash(fp, 0.5)) j.Fail("stands on a road's lanes");
            obstacles_.push_back(fp.Grown(2));
            items.major.push_back(emit::Solid(j["name"].Str(), b, LayerIndex("Ramp"), {"box", "#8a6a40", "dirt"}));
        }
    }
    for (auto& v : z["volumes"].Items()) {
        v.Only({"name", "tag", "min", "max"});
        // Volumes are triggers and not recorded as occupied, so buildings may stand inside them.
        OJson o = emit::Trigger(v["name"].Str(), v.Has("tag") ? Tag(v["tag"]) : "", VolumeBox(v["min"].Vec3(), v["max"].Vec3()),
                                LayerIndex("Ignore Raycast"));
        items.major.push_back(o);
    }
    for (auto& b : z["buildings"].Items()) {
        b.Only({"name", "min", "max", "height", "mesh", "color", "surface"});
        auto mn = b["min"].Vec2(), mx = b["max"].Vec2();
        if (mn[0] >= mx[0] || mn[1] >= mx[1]) b["max"].Fail("the maximum must lie beyond the minimum");
        Rect2 r = Rect2::FromMinMax(mn[0], mn[1], mx[0], mx[1]);
        if (FixedClash(r)) b.Fail("stands within 6 m of a fixed coordinate");
        if (RoadClash(r, 2)) b.Fail("stands on a road");
        // The same tests as in AddBuilding, repeated here to give each cause its own message.
        if (Occupied(r)) b.Fail("overlaps a ramp or another building");
        std::string mesh = b.Str("mesh", "box");
        if (mesh != "box" && mesh != "cylinder") b["mesh"].Fail("a building is a \"box\" or a \"cylinder\"");
        size_t before = items.major.size();
        AddBuilding(items, b["name"].Str(), mn[0], mn[1], mx[0], mx[1], b["height"].Positive(), mesh,
                    ColorOf(b, "#a0a0a0"), true, SurfaceOf(b));
        // AddBuilding also wants 1 m to its neighbours, which the checks above do not test; a
        // building that fails there shows up as an unchanged count.
        if (items.major.size() == before) b.Fail("could not be placed");
    }
    // The blocks come after the named buildings, so a lot that would overlap one of those is left
    // out.
    if (auto g = z.Opt("grid")) {
        PlaceCityBlocks(*g, items);
    }
    for (auto& row : z["rows"].Items()) {
        row.Only({"name", "origin", "count", "size", "gap", "height", "seed", "color", "colors"});
        auto o = row["origin"].Vec2(), size = row["size"].Vec2(), gap = row["gap"].Vec2(), hr = row["height"].Vec2();
        auto count = row["count"].Items();
        if (count.size() != 2) row["count"].Fail("expected [columns, rows]");
        int cx = count[0].Int(), cz = count[1].Int();
        Rng rng(uint64_t(row["seed"].Int()));
        std::string name = row["name"].Str();
        auto palette = PaletteOf(row, "#8d8a84");
        for (int i = 0; i < cx; ++i)
            for (int k = 0; k < cz; ++k) {
                double x0 = o[0] + i * (size[0] + gap[0]), z0 = o[1] + k * (size[1] + gap[1]);
                // Drawn for every position, even if the building is then refused, so a new
                // obstacle does not change the heights of the rest of the row.
                double h = std::round(rng.Range(hr[0], hr[1]));
                AddBuilding(items, fmt::format("{}{}_{}", name, i, k), x0, z0, x0 + size[0], z0 + size[1], h, "box", Pick(palette, i, k));
            }
    }
    for (auto& s : z["scatter"].Items()) {
        s.Only({"name", "kind", "min", "max", "count", "seed"});
        std::string kindName = s["kind"].Str();
        auto it = PropKinds().find(kindName);
        if (it == PropKinds().end()) s["kind"].Fail("unknown prop kind \"" + kindName + "\"");
        auto mn = s["min"].Vec2(), mx = s["max"].Vec2();
        Rng rng(uint64_t(s["seed"].Int()));
        std::string name = s["name"].Str();
        int count = s["count"].Int();
        for (int i = 0; i < count; ++i) {
            double x = rng.Range(mn[0], mx[0]), zz = rng.Range(mn[1], mx[1]);
            // The yaw takes a draw for kinds with randomYaw alone, so switching that flag on a
            // kind moves all later objects of its scatters.
            double yaw = it->second.randomYaw ? std::round(rng.Range(0, 180)) : 0;
            AddProp(items, name, it->second, x, zz, yaw);
        }
    }
}

// Runs the whole generation and returns the files. The steps depend on each other through the
// members, so their order is part of the logic and not a matter of taste.
ContentFiles World::Build() {
    LoadLists();
    // Needed before the ground is built, since SurfaceOf checks names against this table.
    surfaces::Load(Open("map/surfaces.json"));
    fixed_ = FixedList::Load(Open("fixed_points.json"));
    for (auto& r : fixed_.ranges) {
        auto pts = r.Border(1e9);  // corners only
        // Turns each stretch between two border corners into a corridor, dropping the height.
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            fixedLines_.push_back({pts[i][0], pts[i][2], pts[i + 1][0], pts[i + 1][2], kFixedClearance});
    }
    BuildGround();
    {
        // The ground model reads a parsed scene, so the objects are written out and parsed again,
        // which also makes it see the same values as the file. Taken here, it holds no painted
        // roads yet.
        OJson scene{{"objects", groundObjects_}};
        base_.AddScene(Json::parse(scene.dump()));
    }
    // Before BuildRoads, so that the roads there can start from the grid's junctions.
    BuildCityGrid(Open("map/city.json")["grid"]);
    BuildRoads();

    Node zones = Open("map/zones.json");
    int trig = LayerIndex("Ignore Raycast");
    for (auto& v : zones["restricted"].Items()) {
        v.Only({"tag", "min", "max"});
        std::string tag = Tag(v["tag"]);
        restricted_.push_back(emit::Trigger(tag, tag, VolumeBox(v["min"].Vec3(), v["max"].Vec3()), trig));
    }
    std::vector<OJson> zoneVolumes, targets;
    for (auto& v : zones["zone"].Items())
        v.Only({"name", "tag", "min", "max"}), zoneVolumes.push_back(emit::Trigger(v["name"].Str(), v.Has("tag") ? Tag(v["tag"]) : "",
                                            VolumeBox(v["min"].Vec3(), v["max"].Vec3()), trig));
    for (auto& t : zones["targets"].Items()) t.Only({"name", "pos"}), targets.push_back(emit::Object(t["name"].Str(), t["pos"].Vec3()));
    // A zone's streaming area is one or more boxes; areas of different zones must not overlap, or
    // the entry into one would undo the other's sub-scenes while the player is inside both.
    std::map<std::string, std::vector<Box>> areas;
    std::vector<std::pair<std::string, Node>> areaBoxes;
    for (auto& [zone, list] : zones["areas"].Members()) {
        if (list.Items().empty()) list.Fail("a zone's area needs at least one box");
        for (auto& a : list.Items()) {
            a.Only({"min", "max"});
            V3 mn = a["min"].Vec3(), mx = a["max"].Vec3();
            for (int k = 0; k < 3; ++k)
                if (!(mn[k] < mx[k])) a.Fail("\"min\" must be below \"max\" on every axis");
            for (auto& [other, b] : areaBoxes) {
                V3 bn = b["min"].Vec3(), bx = b["max"].Vec3();
                bool overlap = true;
                // Boxes overlap when their spans cross on all three axes. The comparisons are
                // strict, so areas from 0 to 100 and from 100 to 200 may share a face.
                for (int k = 0; k < 3; ++k) overlap = overlap && mn[k] < bx[k] && bn[k] < mx[k];
                // Boxes of the same zone may overlap, since they stream the same scenes.
                if (overlap && other != zone) a.Fail("overlaps an area box of zone \"" + other + "\" at " + b.path());
            }
            areaBoxes.push_back({zone, a});
            areas[zone].push_back(VolumeBox(mn, mx));
        }
    }

    // After the roads, whose corridors keep buildings away, and before any scene, as each world
    // scene needs all zones.
    for (const char* zone : kZoneFiles) BuildZone(zone);
    Node screensDesc = Open("map/screens.json");
    Node textsDesc = Open("map/localization.json");
    const texts::Localization localization = texts::AddTables(textsDesc, out_);
    effects::AddFiles(Open("map/sound_effects.json"), out_);
    const int uiLayer = LayerIndex("UI");
    Node garageDesc = Open("map/garage.json");
    const bikes::Tuning garageTuning = bikes::LoadTuning(Open("map/bikes.json"));
    challenges::AddFiles(out_, Open("map/challenges.json"), [this](double x, double z) -> std::optional<double> {
        auto h = base_.RayDown(x, z, 1000);
        return h ? std::optional<double>(h->y) : std::nullopt;
    }, uiLayer, trig);

    auto layerOf = [this](const std::string& n) { return LayerIndex(n); };

    // Scenes, by the build list.
    auto group = [](const std::string& name, const std::vector<OJson>& children) {
        OJson g = emit::Group(name);
        for (auto& c : children) g["children"].push_back(c);
        return g;
    };
    const std::map<std::string, std::string> groupName{
        {"city", "City"}, {"industry", "Industry"}, {"offroad", "OffRoad"}, {"port", "Port"}};
    // The lists were the first description opened, by LoadLists.
    Node lists = files_.front().root();
    std::map<std::string, std::string> propsScene;  // zone -> its props sub-scene
    // One props scene per zone; if two name the same zone, the later one is used.
    for (auto& s : lists["scenes"].Items())
        if (s.Has("props")) propsScene[s["props"].Str()] = s["name"].Str();
    // The first matching case decides: the fixed indices 0 to 2, then world scenes, the test scene
    // and props scenes. A scene that matches none is still written, with no objects.
    for (auto& s : lists["scenes"].Items()) {
        std::string name = s["name"].Str();
        std::vector<OJson> roots;
        int index = s["index"].Int();
        if (index == 0) {
            roots = screens::Boot(screensDesc, uiLayer);
            roots.push_back(texts::ManagerObject(localization));
            roots.push_back(surfaces::LightingObject());
        } else if (index == 1) {
            roots = screens::Menu(screensDesc, uiLayer);
            garage::AddToMenu(roots, garageDesc, garageTuning, uiLayer);
            roots.push_back(surfaces::LightingObject());
        } else if (index == 2) {
            roots.push_back(surfaces::LightingObject());
            framework::TagGround(groundObjects_);
            roots.push_back(group("Ground", groundObjects_));
            roots.push_back(sea_);
            roots.push_back(group("Seabed", seabed_));
            roots.push_back(group("RestrictedAreas", restricted_));
            roots.push_back(challenges::TrafficManagerObject(emit::Object("TrafficManager")));
            roots.push_back(emit::Object("TrafficHolder"));
            roots.push_back(group("TrafficWaypoints", waypoints_));
            // The "Sun" among the riding objects is replaced by the one from surfaces, in the same
            // place in the list.
            for (auto& o : bikes::RidingObjects(layerOf)) roots.push_back(o.value("name", "") == "Sun" ? surfaces::Sun() : std::move(o));
            missions::AddToRiding(roots);
            for (auto& o : cars::RidingObjects(Open("map/cars.json"), layerOf, [this](double x, double z) { return GroundAt(x, z); }))
                roots.push_back(std::move(o));
            roots.push_back(screens::SoundPlayer());
            roots.push_back(garage::RidingTailor(garageDesc, garageTuning));
            roots.push_back(challenges::RidingCanvas(uiLayer));
            roots.push_back(challenges::RidingServices(uiLayer));
            // The sub-scene streaming; kept across loads, its lists from the settings asset.
            OJson controller{{"name", "SceneController"}};
            controller["components"] = OJson::array({build::Comp("SceneController")});
            roots.push_back(std::move(controller));
        } else if (s.Has("zone")) {
            std::string own = s["zone"].Str();
            if (!zones_.count(own)) s["zone"].Fail("unknown zone \"" + own + "\"");
            roots.push_back(surfaces::LightingObject());
            // Every zone's major objects are in each world scene, so the other zones stay visible
            // from afar; the props are added for the scene's own zone alone.
            for (const char* zone : kZoneFiles) {
                std::vector<OJson> content = zones_[zone].major;
                if (own == zone) content.insert(content.end(), zones_[zone].minor.begin(), zones_[zone].minor.end());
                roots.push_back(group(groupName.at(zone), content));
            }
            roots.push_back(group("ZoneVolumes", zoneVolumes));
            roots.push_back(cars::NavMeshObject(name));
            roots.push_back(group("ZoneTargets", targets));
            // Over each other zone its props sub-scene; over the scene's own zone none, so that
            // riding home drops the others (and a world switch drops the props it now holds itself).
            std::vector<OJson> streaming;
            auto addArea = [&](const std::string& zone, const std::string& name, const std::vector<std::string>& scenes) {
                if (!areas.count(zone)) lists["scenes"].Fail("no area in map/zones.json for zone \"" + zone + "\"");
                const auto& boxes = areas[zone];
                for (size_t i = 0; i < boxes.size(); ++i)
                    streaming.push_back(emit::StreamingTrigger(
                        i == 0 ? "Stream" + name : "Stream" + name + " (" + std::to_string(i) + ")", boxes[i], trig, scenes));
            };
            // The own zone gets an empty scene list. The loop then covers the other zones that
            // have a props scene, and each of them needs an area too.
            addArea(own, name, {});
            for (auto& [zone, scene] : propsScene)
                if (zone != own) addArea(zone, scene, {scene});
            roots.push_back(group("Streaming", streaming));
        } else if (name == framework::kTestScene) {
            roots = framework::TestSceneObjects(layerOf, BikeSpawn());
        } else if (s.Has("props")) {
            std::string zone = s["props"].Str();
            if (!zones_.count(zone)) s["props"].Fail("unknown zone \"" + zone + "\"");
            roots.push_back(group(name, zones_[zone].minor));
        }
        // Has to come before the roots are turned into text on the next line.
        texts::BindLabels(localization, textsDesc, name, roots);
        out_["scenes/" + name + ".json"] = SceneText(name, roots);
    }
    bikes::AddFiles(out_, bikes::LoadTuning(Open("map/bikes.json")), BikeSpawn(), layerOf);
    garage::AddFiles(out_, garageDesc, garageTuning);
    riders::AddFiles(out_, layerOf);
    sounds::AddBikeClips(out_);
    framework::AddFiles(out_, layerOf, BikeSpawn());
    surfaces::AddFiles(out_);
    // What the remote-configuration server answers when nothing else is set: the game's defaults.
    OJson server = OJson::object();
    for (auto& [key, v] : Open("map/remote_config.json").Members()) {
        // Other JSON types, such as objects or true, are refused so that the defaults stay flat
        // keys with simple values.
        if (!v.json().is_number() && !v.json().is_string()) v.Fail("a remote value is a number or a text");
        server[key] = OJson::parse(v.json().dump());
    }
    out_["remote_config.json"] = server.dump(1) + "\n";
    rig::AddFiles(out_);
    missions::AddFiles(out_);
    {
        std::vector<cars::RoadPiece> pieces;
        for (auto& e : roads_.edges) {
            auto a = roads_.junctions.at(e.from), b = roads_.junctions.at(e.to);
            // A road piece is its centre line with half the width, plus the ground height at both
            // ends.
            pieces.push_back({{a[0], a[1], b[0], b[1], e.width / 2}, GroundAt(a[0], a[1]), GroundAt(b[0], b[1])});
        }
        std::vector<std::string> worlds;
        for (auto& s : lists["scenes"].Items())
            if (s.Has("zone")) worlds.push_back(s["name"].Str());
        cars::AddFiles(out_, Open("map/cars.json"), layerOf, pieces, worlds);
    }
    return out_;
}

}  // namespace

ContentFiles Generate(const std::string& toolsDir) { return World(toolsDir).Build(); }

// Writes everything into a sibling directory first and swaps it in by renaming, so a failure while
// writing leaves the existing output as it was. Files that are no longer generated vanish with the
// old directory.
void WriteContent(const ContentFiles& files, const std::string& outDir) {
    fs::path out = fs::absolute(outDir).lexically_normal();
    // A trailing slash leaves an empty file name; without this step "content/" would put the
    // ".new" and ".old" directories inside the output instead of beside it.
    if (out.filename().empty()) out = out.parent_path();
    fs::path tmp = out.parent_path() / (out.filename().string() + ".new");
    fs::path old = out.parent_path() / (out.filename().string() + ".old");
    std::error_code ec;
    // Clears what an interrupted run may have left. Errors are ignored here; if something stays in
    // the way, the steps below report it.
    fs::remove_all(tmp, ec);
    fs::remove_all(old, ec);
    try {
        for (auto& [rel, text] : files) {
            fs::path p = tmp / rel;
            fs::create_directories(p.parent_path());
            // Binary mode keeps line ends as "\n" on every platform, so the output is the same
            // bytes everywhere.
            std::ofstream f(p, std::ios::binary);
            f << text;
            // Closed before the check, because buffered data may not reach the disk until then and
            // a full disk would go unnoticed.
            f.close();
            if (!f) throw std::runtime_error("cannot write " + p.string());
        }
        // With no files the loop creates nothing, and the rename needs a directory to move.
        if (files.empty()) fs::create_directories(tmp);
        // The old directory steps aside first because a rename cannot replace a directory that has
        // content. For a moment neither stands at the final path.
        if (fs::exists(out)) fs::rename(out, old);
        fs::rename(tmp, out);
    } catch (const std::exception& e) {
        fs::remove_all(tmp, ec);
        // If the second rename failed, the old output is put back; if the failure came earlier, it
        // is still in place and nothing is moved.
        if (!fs::exists(out) && fs::exists(old)) fs::rename(old, out, ec);
        throw std::runtime_error(std::string("writing content failed: ") + e.what());
    }
    // The new content is already in place, so a failed clean-up is no error; the next run tries
    // again at its start.
    fs::remove_all(old, ec);
}

// The entry point that reports failure by value: false, with the message in error unless that is
// null. Generate finishes before WriteContent starts, so a mistake in a description leaves the
// output directory untouched.
bool Run(const std::string& toolsDir, const std::string& outDir, std::string* error) {
    try {
        WriteContent(Generate(toolsDir), outDir);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace contentgen
