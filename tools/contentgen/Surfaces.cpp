// Component contract: MeshRenderer "materials" [{"name", "shader", "color", "textures": {"_MainTex"},
// "vectors": {"_MainTex_ST"}, "keywords": ["_MAPPING_BOX" | "_MAPPING_FACADE" | "_MAPPING_STRIP"]}];
// SceneLighting (ambientMode, ambientSkyColor, ambientEquatorColor, ambientGroundColor, fog, fogMode,
// fogColor, fogStartDistance, fogEndDistance, skyGradient, skyZenithColor, sunWrap); Light (type,
// color, intensity, shadows).
#include "tools/contentgen/Surfaces.h"

#include <algorithm>

namespace contentgen::surfaces {
namespace {

// How one named surface is drawn: its texture, the way that is projected, and its repeats per
// metre. An empty color means the surface takes the colour of the look that uses it.
struct Surface {
    std::string texture, mapping, color;
    double tilesX = 1, tilesY = 1;
};

// Everything read from the description, checked and ready for output. Surfaces refer to textures
// by name, and buildings maps a zone to a surface name.
struct Table {
    std::map<std::string, Surface> surfaces;
    std::map<std::string, OJson> textures;
    std::map<std::string, std::string> buildings;
    double officeHeight = 30;
    OJson lighting, sun;
    bool loaded = false;
};
// The one table shared by all functions here, created on first use. Load has to run before the
// others; until then the maps are empty and Material gives plain colours.
Table& T() {
    static Table t;
    return t;
}

bool IsColour(const std::string& c) {
    // Six hex digits in either case, so a colour with alpha is refused. The cast matters because
    // isxdigit is undefined for negative char values.
    return c.size() == 7 && c[0] == '#' &&
           std::all_of(c.begin() + 1, c.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
}
std::string Colour(const Node& n) {
    std::string c = n.Str();
    if (!IsColour(c)) n.Fail("expected \"#RRGGBB\"");
    return c;
}
}  // namespace

void Load(const Node& root) {
    // Filled locally and moved into place on the last line, so a description that fails a check
    // part way does not leave a half-filled table behind.
    Table t;
    root.Only({"about", "officeHeight", "buildings", "lighting", "surfaces", "textures"});
    // Textures come first, then surfaces, then buildings, since each step looks up names stored by
    // the one before.
    for (auto& [name, tex] : root["textures"].Members()) {
        if (!tex.json().is_object()) tex.Fail("expected a texture description");
        tex.Only({"width", "height", "color", "noise", "rects"});
        // The round trip through text gives the table its own OJson copy, which AddFiles later
        // writes out.
        t.textures[name] = OJson::parse(tex.json().dump());
    }
    for (auto& [name, s] : root["surfaces"].Members()) {
        s.Only({"texture", "mapping", "tiles", "color"});
        Surface sf;
        sf.texture = s["texture"].Str();
        if (!t.textures.count(sf.texture)) s["texture"].Fail("no texture \"" + sf.texture + "\" under /textures");
        sf.mapping = s["mapping"].Str();
        if (sf.mapping != "box" && sf.mapping != "facade" && sf.mapping != "strip") s["mapping"].Fail("box, facade or strip");
        auto tiles = s["tiles"].Vec2();
        // Written as a negated "above 0" so that NaN is refused as well; the fog and sunWrap
        // checks below use the same form.
        if (!(tiles[0] > 0) || !(tiles[1] > 0)) s["tiles"].Fail("tiles per metre must be above 0");
        sf.tilesX = tiles[0];
        sf.tilesY = tiles[1];
        if (s.Has("color")) sf.color = Colour(s["color"]);
        t.surfaces[name] = sf;
    }
    t.officeHeight = root["officeHeight"].Positive();
    for (auto& [zone, s] : root["buildings"].Members()) {
        std::string name = s.Str();
        if (!t.surfaces.count(name)) s.Fail("no surface \"" + name + "\"");
        t.buildings[zone] = name;
    }
    Node l = root["lighting"];
    l.Only({"about", "ambientMode", "ambientSkyColor", "ambientEquatorColor", "ambientGroundColor", "fogColor",
            "fogStartDistance", "fogEndDistance", "skyZenithColor", "sunWrap", "sun"});
    std::string mode = l["ambientMode"].Str();
    if (mode != "Flat" && mode != "Trilight") l["ambientMode"].Fail("Flat or Trilight");
    double start = l["fogStartDistance"].Num(), end = l["fogEndDistance"].Positive();
    if (!(start >= 0 && start < end)) l["fogStartDistance"].Fail("0 or more, before the fog's end");
    double wrap = l["sunWrap"].Num();
    if (!(wrap >= 0 && wrap <= 1)) l["sunWrap"].Fail("0..1");
    // ambientLight repeats the equator colour, so Flat mode has its single colour without a key of
    // its own. Linear fog and the sky gradient are always on.
    t.lighting = {{"ambientMode", mode},
                  {"ambientLight", Colour(l["ambientEquatorColor"])},
                  {"ambientSkyColor", Colour(l["ambientSkyColor"])},
                  {"ambientEquatorColor", Colour(l["ambientEquatorColor"])},
                  {"ambientGroundColor", Colour(l["ambientGroundColor"])},
                  {"fog", true},
                  {"fogMode", "Linear"},
                  {"fogColor", Colour(l["fogColor"])},
                  {"fogStartDistance", R(start)},
                  {"fogEndDistance", R(end)},
                  {"skyGradient", true},
                  {"skyZenithColor", Colour(l["skyZenithColor"])},
                  {"sunWrap", R(wrap)}};
    Node sun = l["sun"];
    sun.Only({"rotation", "color", "intensity", "shadows"});
    std::string shadows = sun["shadows"].Str();
    if (shadows != "None" && shadows != "Hard" && shadows != "Soft") sun["shadows"].Fail("None, Hard or Soft");
    // A directional light shines by its rotation alone, so the height of 100 does not affect the
    // lighting.
    OJson o = build::Node("Sun", {0, 100, 0});
    o["transform"]["rotation"] = V(sun["rotation"].Vec3());
    build::AddComp(o, build::Comp("Light", {{"type", "Directional"},
                                            {"color", Colour(sun["color"])},
                                            {"intensity", R(sun["intensity"].Positive())},
                                            {"shadows", shadows}}));
    t.sun = o;
    t.loaded = true;
    T() = std::move(t);
}

void Check(const Node& where, const std::string& name) {
    // An empty name passes, as it stands for a plain colour without a surface.
    if (!name.empty() && !T().surfaces.count(name)) where.Fail("no surface \"" + name + "\" in map/surfaces.json");
}

OJson Material(const Look& look) {
    // An empty name and an unknown one both end at end(), which gives an untextured material named
    // after its colour.
    auto it = look.surface.empty() ? T().surfaces.end() : T().surfaces.find(look.surface);
    if (it == T().surfaces.end()) return OJson{{"name", look.color}, {"shader", "Standard"}, {"color", look.color}};
    const Surface& s = it->second;
    // The surface's own colour wins over the one asked for by the look.
    std::string colour = s.color.empty() ? look.color : s.color;
    const char* keyword = s.mapping == "strip" ? "_MAPPING_STRIP" : s.mapping == "facade" ? "_MAPPING_FACADE" : "_MAPPING_BOX";
    // The name joins colour and surface, so one surface in two colours gives two material names.
    // _MainTex_ST holds the repeats in x and y, then an offset of zero.
    return OJson{{"name", colour + " " + look.surface},
                 {"shader", "Standard"},
                 {"color", colour},
                 {"textures", {{"_MainTex", "textures/" + s.texture + ".json"}}},
                 {"vectors", {{"_MainTex_ST", {s.tilesX, s.tilesY, 0, 0}}}},
                 {"keywords", OJson::array({keyword})}};
}

// Picks a surface name by the first rule that fits: shape, then height, then zone. An empty result
// makes Material fall back to the plain colour.
std::string ForBuilding(const std::string& zone, double height, const std::string& mesh) {
    if (mesh != "box") return T().surfaces.count("concrete") ? "concrete" : "";
    // With officeHeight at 30, a city box of exactly 30 m is an office and one of 29.9 m takes the
    // city entry of the zone table.
    if (zone == "city" && height >= T().officeHeight && T().surfaces.count("office")) return "office";
    auto it = T().buildings.find(zone);
    return it == T().buildings.end() ? "" : it->second;
}

OJson LightingObject() {
    // The settings were checked and rounded in Load, so they are passed on as they are.
    OJson o{{"name", "Lighting"}};
    build::AddComp(o, build::Comp("SceneLighting", T().lighting));
    return o;
}

// Returns a copy, so a caller can change its sun without touching the table.
OJson Sun() { return T().sun; }

void AddFiles(std::map<std::string, std::string>& out) {
    // Writes each described texture, whether or not a surface uses it. The path has to match the
    // one Material puts in _MainTex. The map is sorted by name, which keeps the order steady
    // between runs.
    for (auto& [name, d] : T().textures) out["textures/" + name + ".json"] = d.dump(1) + "\n";
}

}  // namespace contentgen::surfaces
