// Component contract of the challenges (game types):
//   ChallengeController "startingPosition" {ref}, "checkpoints" [{ref}], "challengeMode" {ref, component},
//     "trafficDensityDuringChallenge", "trafficClearRadius"
//   ContrarelojChallengeMode "startTime", "checkpointTimeBonus", "totalLaps", "aiPath" {ref, "AIPath"}
//   ParkourChallengeMode "challengeUI" {ref}, "checkpointText" {ref, "Text"}, "aiPath"
//   PickUpChallengeMode "targetsToComplete", "timePerTarget", "challengeUI", "timerText", "targetProgressText", "aiPath"
//   Checkpoint "checkpointIndex", "challengeController" {ref, component}, "isFinishLine", "checkpointVisual" {ref}
//   AIPath "LoopedPath", "Waypoints" [{"Point": {ref}}]
//   RaceHUDPanel: its containers and labels by {ref[, component]}
//   Settings assets ChallengeData, ChallengeTypeSettings, ChallengeRewardSettings, ChallengeProgressionData
#include "tools/contentgen/Challenges.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <string>

namespace contentgen::challenges {

namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Ref;

// Turns the challenge description into asset files and builds the riding scene's objects that
// present and launch challenges. For each course, ReadCourse parses the entry, BuildMap places
// gates and waypoints relative to the map's origin, and AddFiles adds the mode and writes the map;
// challenges also get a data asset and a place in their type's progression. RidingCanvas builds
// the HUD, intro and finish panel, and RidingServices the launcher and the progress manager.
// AddFiles has to run before RidingServices, which reads the progression paths it leaves in a
// shared list. Ids start at 1 in each map and at kHudIds in the scene.
constexpr const char* kDir = "challenges/";
// Ids of the riding scene's challenge HUD, clear of the bike's HUD ids.
constexpr int kHudIds = 9500000;

/// The progression assets written, for the riding scene's progress manager (AddFiles runs first).
std::vector<std::string>& progressionPaths() {
    // Lives as long as the program, so it carries the paths from one call to the next; AddFiles
    // empties it first.
    static std::vector<std::string> paths;
    return paths;
}


// A position in world x and z with a yaw in degrees. The width of 16 applies to a checkpoint that
// gives three numbers.
struct Pose {
    double x = 0, z = 0, yaw = 0, width = 16;
};

Pose ReadPose(const Node& n, bool withWidth) {
    const auto& j = n.json();
    // The size is checked on the raw JSON first, because the three items are then read by index
    // without a further check.
    if (!j.is_array() || j.size() < 3 || j.size() > (withWidth ? 4u : 3u))
        n.Fail(withWidth ? "expected [x, z, yaw] or [x, z, yaw, width]" : "expected [x, z, yaw]");
    auto items = n.Items();
    // Leaves width at its default; the next line replaces it when a fourth number is present.
    Pose p{items[0].Num(), items[1].Num(), items[2].Num()};
    if (j.size() == 4) p.width = items[3].Positive();
    return p;
}

std::string Asset(const char* type, OJson fields) { return OJson{{"type", type}, {"fields", std::move(fields)}}.dump(1) + "\n"; }

// The path goes without ".json", unlike the keys of the output map.
OJson AssetRef(const std::string& path) { return OJson{{"asset", path}}; }

/// A map being built: ids for references, one file.
struct MapBuilder {
    // Starts at 1 because 0 stands for "no id" in UiObject.
    int next = 1;
    int Id() { return next++; }
};

// Both anchors are the same point, so the size is fixed, and the position runs from that point to
// the middle of the object. Full-screen objects need separate anchors and write their own
// RectTransform.
OJson Rect(std::array<double, 2> anchor, std::array<double, 2> pos, std::array<double, 2> size) {
    return Comp("RectTransform", {{"anchorMin", {anchor[0], anchor[1]}},
                                  {"anchorMax", {anchor[0], anchor[1]}},
                                  {"pivot", {0.5, 0.5}},
                                  {"anchoredPosition", {pos[0], pos[1]}},
                                  {"sizeDelta", {size[0], size[1]}}});
}

// An id of 0 writes no id, for objects nothing refers to, and "active" is written just when false.
// The rect is the first component, which callers that address components by index count on.
OJson UiObject(const std::string& name, int id, int layer, OJson rect, bool active = true) {
    OJson o{{"name", name}, {"layer", layer}};
    if (id) o["id"] = id;
    if (!active) o["active"] = false;
    AddComp(o, std::move(rect));
    return o;
}

// The Image is the second component, after the rect; RidingCanvas recolours the finish panel
// through that position. It takes no touches, so a plate does not block what lies under it.
OJson Plate(const std::string& name, int id, int layer, std::array<double, 2> anchor, std::array<double, 2> pos,
            std::array<double, 2> size, bool active = true) {
    OJson o = UiObject(name, id, layer, Rect(anchor, pos, size), active);
    AddComp(o, Comp("Image", {{"color", "#12161CB0"}, {"raycastTarget", false}}));
    return o;
}

// type chooses "Text" or "RichText". References to the object must name the same component, or
// they will not match.
OJson TextObject(const std::string& name, int id, int layer, std::array<double, 2> anchor, std::array<double, 2> pos,
                 std::array<double, 2> size, const std::string& text, double fontSize, const std::string& color = "#FFFFFF",
                 const char* type = "Text") {
    OJson o = UiObject(name, id, layer, Rect(anchor, pos, size));
    AddComp(o, Comp(type, {{"text", text}, {"fontSize", fontSize}, {"alignment", "MiddleCenter"}, {"color", color},
                           {"raycastTarget", false}}));
    return o;
}

// Callers stack their canvases by sortingOrder: the challenge HUD at 5, a map's own panel at 6 and
// the loading screen at 50.
OJson OverlayCanvas(const std::string& name, int id, int layer, int sortingOrder) {
    OJson o{{"name", name}, {"layer", layer}};
    if (id) o["id"] = id;
    AddComp(o, Comp("Canvas", {{"renderMode", "ScreenSpaceOverlay"}, {"sortingOrder", sortingOrder}}));
    AddComp(o, Comp("CanvasScaler", {{"uiScaleMode", "ScaleWithScreenSize"}, {"referenceResolution", {1280, 720}},
                                     {"matchWidthOrHeight", 0.5}}));
    return o;
}

// Uses two ids: id for the slot and id + 1 for the button inside it. Callers must space their ids
// by two, as 30, 32 and 34 do in RidingCanvas.
OJson ButtonObject(const std::string& name, int id, int layer, std::array<double, 2> pos, const std::string& caption,
                   const std::string& color) {
    OJson slot = UiObject(name + "Slot", id, layer, Rect({0.5, 0.5}, pos, {190, 64}));
    OJson b = UiObject(name, id + 1, layer, Rect({0.5, 0.5}, {0, 0}, {190, 64}));
    AddComp(b, Comp("Image", {{"color", color}}));
    AddComp(b, Comp("Button"));
    AddChild(b, TextObject("Label", 0, layer, {0.5, 0.5}, {0, 0}, {190, 64}, caption, 26));
    AddChild(slot, std::move(b));
    return slot;
}

/// A gate across the road: two posts and a banner in the course's colour, the trigger between them.
OJson Gate(const std::string& name, int id, const V3& localPos, const Pose& p, const std::string& color, int layer,
           int index, bool finish, int controllerId) {
    OJson g{{"name", name}, {"id", id}, {"layer", layer}};
    // The map's root has no rotation, so the local yaw equals the course's yaw in the world.
    g["transform"] = {{"position", V(localPos)}, {"rotation", OJson::array({0, R(p.yaw), 0})}};
    // The trigger reaches from the ground to 5 m and is 3 m deep along the direction of travel.
    AddComp(g, Comp("BoxCollider", {{"center", {0, 2.5, 0}}, {"size", {R(p.width), 5, 3}}, {"isTrigger", true}}));
    // checkpointVisual points at the gate itself, so switching the visual off takes the trigger
    // with it.
    AddComp(g, Comp("Checkpoint", {{"checkpointIndex", index},
                                   {"challengeController", Ref(controllerId, "ChallengeController")},
                                   {"isFinishLine", finish},
                                   {"checkpointVisual", Ref(id)}}));
    const Look post{"cylinder", "#ECF0F1", ""};
    // The finish is white whatever the colour of the course.
    const Look banner{"box", finish ? std::string("#FFFFFF") : color, ""};
    auto visual = [](const std::string& n, const Box& b, const Look& look) {
        OJson v = emit::Visual(n, b, look);
        v.erase("static");  // shown and hidden with its gate
        return v;
    };
    // At a width of 16 the posts stand at -8 and 8. The banner is 0.4 wider, 16.4, and so ends
    // flush with the outer sides of the 0.4 thick posts.
    const double half = p.width / 2;
    AddChild(g, visual("PostLeft", {{-half, 2.5, 0}, {0.4, 5, 0.4}}, post));
    AddChild(g, visual("PostRight", {{half, 2.5, 0}, {0.4, 5, 0.4}}, post));
    AddChild(g, visual("Banner", {{0, 5.2, 0}, {p.width + 0.4, 0.8, 0.3}}, banner));
    return g;
}

// The course as described, in world coordinates. Pick-ups have no start pose and leave it at zero.
struct Course {
    std::string name;
    Pose start;
    std::vector<Pose> checkpoints;
    bool looped = true;
    std::vector<std::array<double, 2>> corners;
};

/// Corners cut into waypoints at most `spacing` apart; a looped route closes back to its first corner.
std::vector<std::array<double, 2>> Waypoints(const Course& c, double spacing) {
    std::vector<std::array<double, 2>> out;
    const size_t n = c.corners.size();
    // Four corners give four legs when looped and three when open.
    const size_t segments = c.looped ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        // The wrap takes effect just on the last leg of a looped route.
        auto a = c.corners[i], b = c.corners[(i + 1) % n];
        const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
        // Rounds up, so spacing is the greatest distance: 95 m at spacing 20 gives 5 pieces of 19
        // m. Two equal corners still yield one point.
        const int pieces = std::max(1, static_cast<int>(std::ceil(len / spacing)));
        for (int k = 0; k < pieces; ++k) {
            // t stays below 1; a leg's end is the first point of the next one, so no corner is
            // written twice.
            double t = static_cast<double>(k) / pieces;
            out.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
        }
    }
    // No leg starts at the last corner of an open route, so the loop has not written it.
    if (!c.looped) out.push_back(c.corners.back());
    return out;
}

// hasStart is false for pick-ups, whose entries have no "start" key.
Course ReadCourse(const Node& n, bool hasStart) {
    Course c;
    c.name = n["name"].Str();
    if (hasStart) c.start = ReadPose(n["start"], false);
    // Gates may be wider or narrower than the default, hence the optional fourth number.
    for (auto& cp : n["checkpoints"].Items()) c.checkpoints.push_back(ReadPose(cp, true));
    if (c.checkpoints.empty()) n["checkpoints"].Fail("a course needs at least one checkpoint");
    Node route = n["route"];
    route.Only({"looped", "points"});
    c.looped = route.Bool("looped", true);
    for (auto& p : route["points"].Items()) c.corners.push_back(p.Vec2());
    // Waypoints relies on this: with no corners, n - 1 would wrap round to a huge count and back()
    // would have nothing to return.
    if (c.corners.size() < 2) route["points"].Fail("a route needs at least two points");
    return c;
}

// The map's JSON and the ids needed to refer to its parts. The ids hold inside this one map.
struct Built {
    OJson root;
    int controller, mode, route;
};

/// The map root with its controller, start, gates and route; the caller adds the mode.
Built BuildMap(const Course& c, const Node& at, const GroundFn& ground, double spacing, const std::string& color,
               int triggerLayer, const V3& origin, MapBuilder& ids) {
    // ground returns an empty value where there is none. where is the description node to blame,
    // so the error points at the right entry.
    auto height = [&](double x, double z, const Node& where) {
        auto h = ground(x, z);
        if (!h) where.Fail("no ground under (" + std::to_string(x) + ", " + std::to_string(z) + ")");
        return *h;
    };
    // Subtracts the origin because the children hang under a root placed there. With origin (100,
    // 5, 200), a gate at (130, 240) on ground of height 7 gets the local position (30, 2, 40).
    auto local = [&](double x, double z, const Node& where) {
        return V3{x - origin[0], height(x, z, where) - origin[1], z - origin[2]};
    };
    Built b;
    // The order of these calls fixes the numbering: controller 1, route 2, start 3, then the gates
    // and the waypoints. ModePanel continues from the same builder, which keeps the ids of a map
    // unique.
    b.controller = ids.Id();
    b.route = ids.Id();
    b.mode = b.controller;  // the mode sits on the root beside the controller
    const int start = ids.Id();
    b.root = OJson{{"name", c.name}, {"id", b.controller}};
    b.root["transform"] = {{"position", V(origin)}};
    // Sits at local zero because the map's origin is the start itself; for a pick-up it is the
    // first target, with yaw 0.
    OJson startObj{{"name", "StartPosition"}, {"id", start}};
    startObj["transform"] = {{"position", V({0, 0, 0})}, {"rotation", OJson::array({0, R(c.start.yaw), 0})}};
    AddChild(b.root, std::move(startObj));

    OJson gates = emit::Group("Checkpoints");
    gates.erase("static");
    OJson refs = OJson::array();
    // Runs parallel to c.checkpoints, so a gate without ground is reported at its own entry.
    auto cpNodes = at["checkpoints"].Items();
    for (size_t i = 0; i < c.checkpoints.size(); ++i) {
        const Pose& p = c.checkpoints[i];
        const int id = ids.Id();
        refs.push_back(Ref(id));
        // The last gate in the list is the finish; with one checkpoint, gate 0 is also the finish.
        AddChild(gates, Gate("Checkpoint" + std::to_string(i), id, local(p.x, p.z, cpNodes[i]), p, color, triggerLayer,
                             static_cast<int>(i), i + 1 == c.checkpoints.size(), b.controller));
    }
    AddChild(b.root, std::move(gates));

    OJson route{{"name", "Route"}, {"id", b.route}};
    OJson waypoints = OJson::array();
    auto points = Waypoints(c, spacing);
    for (size_t i = 0; i < points.size(); ++i) {
        const int id = ids.Id();
        OJson w{{"name", "Waypoint" + std::to_string(i)}, {"id", id}};
        // Most waypoints lie between described points and have no entry of their own, so missing
        // ground is reported at the route as a whole.
        w["transform"] = {{"position", V(local(points[i][0], points[i][1], at["route"]))}};
        AddChild(route, std::move(w));
        waypoints.push_back(OJson{{"Point", Ref(id)}});
    }
    // LoopedPath must agree with the way Waypoints cut the route: a looped list does not repeat
    // its first point at the end.
    AddComp(route, Comp("AIPath", {{"LoopedPath", c.looped}, {"Waypoints", waypoints}}));
    AddChild(b.root, std::move(route));

    // Starts the list afresh so that ChallengeController is component 0. AddFiles writes further
    // fields through that index.
    b.root["components"] = OJson::array();
    b.root["components"].push_back(Comp("ChallengeController", {{"startingPosition", Ref(start)}, {"checkpoints", refs},
                                                                 {"challengeSequencer", Ref(b.controller, "ChallengeSequencer")}}));
    // The intro and the finish panel live on the riding scene's "ChallengeCanvas"; the sequencer finds them.
    b.root["components"].push_back(Comp("ChallengeSequencer", {{"challengeController", Ref(b.controller, "ChallengeController")}}));
    return b;
}

std::string Template(const std::string& name, OJson root) {
    return OJson{{"template", name}, {"object", std::move(root)}}.dump(1) + "\n";
}

/// The map's own label panel (top centre), hidden until the mode shows it: one label, or two side by
/// side, each with its caption (none when empty) on its left.
OJson ModePanel(MapBuilder& ids, int uiLayer, int& panelId, std::vector<std::pair<std::string, int>>& labels,
                const std::vector<std::pair<std::string, std::string>>& names) {
    // One above the riding scene's challenge canvas, so the map's panel shows over it.
    OJson canvas = OverlayCanvas("ModeCanvas", ids.Id(), uiLayer, 6);
    // Handed back to the caller, who needs it for the mode's "challengeUI" reference.
    panelId = ids.Id();
    OJson panel = Plate("ChallengeUI", panelId, uiLayer, {0.5, 1}, {0, -46}, {300, 64}, false);
    const bool one = names.size() == 1;
    // Two labels are centred on -75 and 75. With captions, the first pair has its caption at -115
    // and its text at -50, and the second at 35 and 100.
    double x = one ? 0 : -75;
    for (const auto& [name, caption] : names) {
        const int id = ids.Id();
        // Entries follow the order of names, and callers pick them by index.
        labels.push_back({name, id});
        if (!caption.empty())
            AddChild(panel, TextObject(name + "Caption", 0, uiLayer, {0.5, 0.5}, {x - 40, 0}, {70, 56}, caption, 16, "#F2A23A"));
        // A single label takes nearly the whole 300 wide plate. Paired ones get 80 each and move
        // 25 to the right to make room for the caption.
        AddChild(panel, TextObject(name, id, uiLayer, {0.5, 0.5}, {caption.empty() ? x : x + 25, 0}, {one ? 280.0 : 80.0, 56},
                                   "", 30));
        x += 150;
    }
    AddChild(canvas, std::move(panel));
    return canvas;
}

}  // namespace

void AddFiles(ContentFiles& out, const Node& desc, const GroundFn& ground, int uiLayer, int triggerLayer) {
    // Without this a second run would list the paths of the first one again.
    progressionPaths().clear();
    desc.Only({"about", "waypointSpacing", "types", "pickUpColor", "rewards", "challenges", "pickUps"});
    const double spacing = desc["waypointSpacing"].Positive();

    // Types and their colours.
    std::map<std::string, std::string> typeColor;
    // The types that may have settings. Race is among them, although the challenge loop below
    // refuses race maps.
    const std::set<std::string> typeNames{"Race", "Contrareloj", "Parkour"};
    for (auto& [type, t] : desc["types"].Members()) {
        t.Only({"displayName", "color"});
        if (!typeNames.count(type)) t.Fail("unknown challenge type (Race, Contrareloj or Parkour)");
        typeColor[type] = t["color"].Str();
        out[std::string(kDir) + "types/" + type + ".json"] =
            Asset("ChallengeTypeSettings", {{"challengeType", type}, {"displayName", t["displayName"].Str()},
                                            {"color", t["color"].Str()}});
    }
    Node rewards = desc["rewards"];
    rewards.Only({"firstPlaceReward", "secondPlaceReward", "thirdPlaceReward", "failReward", "contrarelojWinReward",
                  "contrarelojFailReward"});
    OJson rewardFields = OJson::object();
    // Copies just the keys that are present; a reward left out of the description is left out of
    // the asset too.
    for (auto& [k, v] : rewards.Members()) {
        if (v.Int() < 0) v.Fail("a reward is a coin amount of 0 or more");
        rewardFields[k] = v.Int();
    }
    const std::string rewardPath = std::string(kDir) + "rewards/Default";
    out[rewardPath + ".json"] = Asset("ChallengeRewardSettings", rewardFields);

    // Sorted by type name, while each list keeps the order in which the challenges are described,
    // which becomes the order of the levels.
    std::map<std::string, OJson> order;  // type -> progression list
    std::set<std::string> ids;
    for (auto& n : desc["challenges"].Items()) {
        n.Only({"name", "id", "number", "type", "title", "description", "scene", "start", "checkpoints", "route", "mode",
                "traffic"});
        const std::string type = n["type"].Str();
        // Comes before the look-up in typeColor, whose [] would otherwise add an empty colour for
        // an unknown type.
        if (!typeColor.count(type)) n["type"].Fail("no type settings for \"" + type + "\"");
        if (type == "Race") n["type"].Fail("race maps carry opponents; none are described here");
        const std::string id = n["id"].Str();
        // insert reports false for an id seen before, so one condition covers both an empty and a
        // repeated id.
        if (id.empty() || !ids.insert(id).second) n["id"].Fail("a challenge id is required and used once");
        Course c = ReadCourse(n, true);
        auto origin = ground(c.start.x, c.start.z);
        if (!origin) n["start"].Fail("no ground under the start");
        MapBuilder b;
        // The origin is the start on its ground, so the map opens with its root under the player's
        // starting place.
        Built m = BuildMap(c, n, ground, spacing, typeColor[type], triggerLayer, {c.start.x, *origin, c.start.z}, b);
        // A reference into the components array. Adding a component may move the elements, so all
        // writes through it have to come before the push_back of the mode below.
        OJson& controllerFields = m.root["components"][0]["fields"];
        // An empty "traffic" block still writes both fields, with 0 and 200; without the block
        // neither is written.
        if (auto t = n.Opt("traffic")) {
            t->Only({"during", "clearRadius"});
            controllerFields["trafficDensityDuringChallenge"] = t->Int("during", 0);
            controllerFields["trafficClearRadius"] = t->Num("clearRadius", 200);
        }
        OJson modeFields{{"aiPath", Ref(m.route, "AIPath")}};
        // Race has been refused above, so anything but Contrareloj is Parkour here.
        const char* modeType = type == "Contrareloj" ? "ContrarelojChallengeMode" : "ParkourChallengeMode";
        if (type == "Contrareloj") {
            // As with traffic, a present block fills its gaps with 30, 15 and 1, while a missing
            // one leaves the fields out of the map.
            if (auto mode = n.Opt("mode")) {
                mode->Only({"startTime", "checkpointTimeBonus", "totalLaps"});
                modeFields["startTime"] = mode->Num("startTime", 30);
                modeFields["checkpointTimeBonus"] = mode->Num("checkpointTimeBonus", 15);
                modeFields["totalLaps"] = mode->Int("totalLaps", 1);
            }
        } else {
            if (n.Has("mode")) n["mode"].Fail("a parkour course has no mode settings");
            int panel = 0;
            std::vector<std::pair<std::string, int>> labels;
            // Must run before the two references below, since it sets panel and fills labels.
            AddChild(m.root, ModePanel(b, uiLayer, panel, labels, {{"CheckpointText", ""}}));
            modeFields["challengeUI"] = Ref(panel);
            modeFields["checkpointText"] = Ref(labels[0].second, "Text");
        }
        // The mode component sits on the root, hence the controller's id with the mode's type.
        // Last write through controllerFields before the array grows.
        controllerFields["challengeMode"] = Ref(m.controller, modeType);
        m.root["components"].push_back(Comp(modeType, modeFields));
        // The course name becomes the file name. Challenges and pick-ups share this folder, so a
        // name used twice would replace the earlier map.
        const std::string mapPath = std::string(kDir) + "maps/" + c.name;
        out[mapPath + ".json"] = Template(c.name, std::move(m.root));

        const std::string dataPath = std::string(kDir) + "data/" + c.name;
        // A "scene" key does two things: it switches on the reload and names the scene to load.
        // Without it the reload is off and the name is "CurrentScene".
        out[dataPath + ".json"] = Asset(
            "ChallengeData", {{"challengeId", id},
                              {"challengeNumber", n["number"].Int()},
                              {"displayName", n["title"].Str()},
                              {"description", n["description"].Str()},
                              {"typeSettings", AssetRef(std::string(kDir) + "types/" + type)},
                              {"challengeMap", {{"assetGuid", ""}, {"path", mapPath}}},
                              {"reloadSceneBeforeChallenge", n.Has("scene")},
                              {"sceneToReload", n.Str("scene", "CurrentScene")},
                              {"rewardSettings", AssetRef(rewardPath)}});
        order[type].push_back(AssetRef(dataPath));
    }
    // The paths here carry no ".json" and match the files written just below. Types without a
    // challenge have no entry in order and get no progression.
    for (auto& [type, list] : order)
        progressionPaths().push_back(std::string(kDir) + "progression/" + type);
    for (auto& [type, list] : order)
        out[std::string(kDir) + "progression/" + type + ".json"] =
            Asset("ChallengeProgressionData",
                  {{"progressionId", type}, {"displayName", type}, {"challengeType", type}, {"orderedChallenges", list}});

    {
        // Written as a template of its own; the finish panel refers to it as
        // "challenges/ui/FlyingCoin", so the two paths must change together.
        OJson coin{{"name", "FlyingCoin"}, {"layer", uiLayer}};
        AddComp(coin, Rect({0.5, 0.5}, {0, 0}, {36, 36}));
        AddComp(coin, Comp("Image", {{"color", "#F2C12E"}, {"raycastTarget", false}}));
        AddComp(coin, Comp("CanvasGroup"));
        AddComp(coin, Comp("FlyingCoinUI"));
        out[std::string(kDir) + "ui/FlyingCoin.json"] = Template("FlyingCoin", std::move(coin));
    }
    const std::string pickColor = desc["pickUpColor"].Str();
    // Pick-ups get a map and nothing more: no data asset, no reward reference and no progression
    // entry.
    for (auto& n : desc["pickUps"].Items()) {
        n.Only({"name", "targets", "timePerTarget", "checkpoints", "route"});
        Course c = ReadCourse(n, false);
        // A pick-up starts where the player stands; its root sits at the first target.
        const Pose& first = c.checkpoints.front();
        auto origin = ground(first.x, first.z);
        if (!origin) n["checkpoints"].Fail("no ground under the first target");
        MapBuilder b;
        Built m = BuildMap(c, n, ground, spacing, pickColor, triggerLayer, {first.x, *origin, first.z}, b);
        OJson& controllerFields = m.root["components"][0]["fields"];
        // Written before the mode is added below, for the same reason as in the challenge loop:
        // the reference may not outlive a growing array.
        controllerFields["challengeMode"] = Ref(m.controller, "PickUpChallengeMode");
        int panel = 0;
        std::vector<std::pair<std::string, int>> labels;
        // Fixes the label order used below: 0 is the timer and 1 the progress.
        AddChild(m.root, ModePanel(b, uiLayer, panel, labels, {{"TimerText", "TIME"}, {"TargetProgressText", "TARGET"}}));
        if (n["targets"].Int() < 1) n["targets"].Fail("at least one target");
        m.root["components"].push_back(Comp("PickUpChallengeMode", {{"aiPath", Ref(m.route, "AIPath")},
                                                                    {"targetsToComplete", n["targets"].Int()},
                                                                    {"timePerTarget", n["timePerTarget"].Positive()},
                                                                    {"challengeUI", Ref(panel)},
                                                                    {"timerText", Ref(labels[0].second, "Text")},
                                                                    {"targetProgressText", Ref(labels[1].second, "Text")}}));
        out[std::string(kDir) + "maps/" + c.name + ".json"] = Template(c.name, std::move(m.root));
    }
}

OJson RidingCanvas(int uiLayer) {
    // Ids are offsets from kHudIds and kept in blocks: 0 to 12 for the HUD, 20 to 35 for the
    // finish panel and its buttons, 50 and 51 for the loading screen, 60 to 74 for the intro, and
    // 80 to 89 for the stars and the spinner. A new object needs a free number across all of them.
    const int canvas = kHudIds, laps = kHudIds + 1, lap = kHudIds + 2, total = kHudIds + 3, time = kHudIds + 4,
              positions = kHudIds + 5, place = kHudIds + 6, places = kHudIds + 7, finalInfo = kHudIds + 8,
              finalPlace = kHudIds + 9, finalTime = kHudIds + 10, titleRace = kHudIds + 11, titleTrial = kHudIds + 12;
    OJson c = OverlayCanvas("ChallengeCanvas", canvas, uiLayer, 5);
    // digits is the first of four ids, 67 to 70, which is why the next name starts at 72.
    const int bars = kHudIds + 60, top = kHudIds + 61, bottom = kHudIds + 62, banner = kHudIds + 63, bannerBg = kHudIds + 64,
              bannerText = kHudIds + 65, countdown = kHudIds + 66, digits = kHudIds + 67, fade = kHudIds + 72,
              fadeImage = kHudIds + 73, sound = kHudIds + 74;
    // References are plain ids, so they may name objects that are built further down. The sequence
    // is given the laps container as its raceHUD, not the canvas.
    AddComp(c, Comp("RaceSequenceController", {{"countdownAnimator", Ref(countdown, "CountdownAnimator")},
                                               {"fade", Ref(fade, "UIFade")},
                                               {"cinematicBars", Ref(bars, "CinematicBarsAnimator")},
                                               {"SoundCountdown", Ref(sound)},
                                               {"raceHUD", Ref(laps)},
                                               {"missionIntroPanel", Ref(banner, "MissionIntroPanel")}}));
    // The component named must be the one the label was built with: "Text" for the live figures,
    // "RichText" for the final place and time.
    AddComp(c, Comp("RaceHUDPanel", {{"lapsContainer", Ref(laps)},
                                     {"currentLapText", Ref(lap, "Text")},
                                     {"totalLapsText", Ref(total, "Text")},
                                     {"positionsContainer", Ref(positions)},
                                     {"currentPositionText", Ref(place, "Text")},
                                     {"totalPositionsText", Ref(places, "Text")},
                                     {"raceTimeText", Ref(time, "Text")},
                                     {"finalPositionText", Ref(finalPlace, "RichText")},
                                     {"finalTimeText", Ref(finalTime, "RichText")},
                                     {"finalPosInfoPanel", Ref(finalInfo)},
                                     {"finalPanelTitleRace", Ref(titleRace)},
                                     {"finalPanelTitleContrarreloj", Ref(titleTrial)}}));
    // The intro: the black fade, the letterbox bars, the objective banner, 3-2-1-GO and its sound.
    // Full-screen holders: their children stretch over the screen.
    OJson fadeObj = UiObject("Fade", fade, uiLayer, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
    AddComp(fadeObj, Comp("UIFade", {{"fadeImage", Ref(fadeImage, "Image")}}));
    // The holder stays active while its black image starts inactive, so the UIFade on the holder
    // exists from the start without covering the screen.
    OJson black = UiObject("FadeImage", fadeImage, uiLayer,
                           Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}), false);
    AddComp(black, Comp("Image", {{"color", "#000000"}, {"raycastTarget", false}}));
    AddChild(fadeObj, std::move(black));
    AddChild(c, std::move(fadeObj));
    OJson barsObj = UiObject("CinematicBars", bars, uiLayer, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
    AddComp(barsObj, Comp("CinematicBarsAnimator", {{"topBar", Ref(top, "RectTransform")}, {"bottomBar", Ref(bottom, "RectTransform")}}));
    // y serves as anchor and pivot alike, so each bar lies against its own screen edge, 1 for the
    // top and 0 for the bottom, and reaches 110 inwards over the full width.
    for (auto [name, id, y] : {std::tuple{"TopBar", top, 1.0}, std::tuple{"BottomBar", bottom, 0.0}}) {
        OJson bar = UiObject(name, id, uiLayer,
                             Comp("RectTransform", {{"anchorMin", {0, y}}, {"anchorMax", {1, y}}, {"pivot", {0.5, y}},
                                                    {"sizeDelta", {0, 110}}}),
                             false);
        AddComp(bar, Comp("Image", {{"color", "#000000"}, {"raycastTarget", false}}));
        AddChild(barsObj, std::move(bar));
    }
    AddChild(c, std::move(barsObj));
    // Active as authored: the banner hides itself at creation.
    OJson bannerObj = UiObject("MissionIntroPanel", banner, uiLayer, Rect({0.5, 0.5}, {-1200, 222}, {800, 90}));
    AddComp(bannerObj, Comp("CanvasGroup", {{"alpha", 0}}));
    AddComp(bannerObj, Comp("MissionIntroPanel", {{"backgroundRect", Ref(bannerBg, "RectTransform")},
                                                  {"missionText", Ref(bannerText, "RichText")}}));
    OJson bannerBack = UiObject("Background", bannerBg, uiLayer, Rect({0.5, 0.5}, {0, 0}, {800, 90}));
    AddComp(bannerBack, Comp("Image", {{"color", "#F2A23AE6"}, {"raycastTarget", false}}));
    AddChild(bannerObj, std::move(bannerBack));
    AddChild(bannerObj, TextObject("MissionText", bannerText, uiLayer, {0.5, 0.5}, {0, 0}, {1300, 90}, "", 40, "#12161C", "RichText"));
    AddChild(c, std::move(bannerObj));
    // Has no size of its own; it serves as the centre point on which the digits are stacked.
    OJson countdownObj = UiObject("Countdown", countdown, uiLayer, Rect({0.5, 0.5}, {0, 0}, {0, 0}));
    OJson digitRefs = OJson::object();
    // Runs parallel to digitFields: index 0 is the "3" and index 3 the "GO", which also gets the
    // green label.
    const char* digitNames[] = {"3", "2", "1", "GO"};
    const char* digitFields[] = {"img3", "img2", "img1", "imgGO"};
    for (int i = 0; i < 4; ++i) {
        // Each digit starts both inactive and, through its CanvasGroup, fully transparent, so
        // showing one takes both changes.
        OJson d = UiObject(std::string("Digit") + digitNames[i], digits + i, uiLayer, Rect({0.5, 0.5}, {0, 0}, {260, 200}), false);
        AddComp(d, Comp("Image", {{"color", "#12161CC0"}, {"raycastTarget", false}}));
        AddComp(d, Comp("CanvasGroup", {{"alpha", 0}}));
        AddChild(d, TextObject("Label", 0, uiLayer, {0.5, 0.5}, {0, 0}, {260, 200}, digitNames[i], 150,
                               i == 3 ? "#2ECC71" : "#FFFFFF"));
        digitRefs[digitFields[i]] = Ref(digits + i, "Image");
        AddChild(countdownObj, std::move(d));
    }
    AddComp(countdownObj, Comp("CountdownAnimator", digitRefs));
    AddChild(c, std::move(countdownObj));
    // Named apart from the older missions' "SoundCountdown", which the mission HUD finds by name.
    OJson soundObj{{"name", "ChallengeSoundCountdown"}, {"id", sound}, {"active", false}};
    // playOnAwake on an inactive object means that switching the object on starts the sound.
    AddComp(soundObj, Comp("AudioSource", {{"clip", "sounds/Countdown.wav"}, {"playOnAwake", true}, {"spatialBlend", 0}}));
    AddChild(c, std::move(soundObj));
    // Laps and the clock, top centre.
    OJson lapsPanel = Plate("LapsContainer", laps, uiLayer, {0.5, 1}, {0, -46}, {300, 64});
    AddChild(lapsPanel, TextObject("LapCaption", 0, uiLayer, {0.5, 0.5}, {-118, 0}, {60, 56}, "LAP", 18, "#F2A23A"));
    AddChild(lapsPanel, TextObject("CurrentLap", lap, uiLayer, {0.5, 0.5}, {-80, 0}, {30, 56}, "1", 30));
    AddChild(lapsPanel, TextObject("TotalLaps", total, uiLayer, {0.5, 0.5}, {-58, 0}, {36, 56}, "/1", 22));
    AddChild(lapsPanel, TextObject("RaceTime", time, uiLayer, {0.5, 0.5}, {62, 0}, {170, 56}, "00:00:00", 34));
    AddChild(c, std::move(lapsPanel));
    // The live place, under the laps.
    OJson posPanel = Plate("PositionsContainer", positions, uiLayer, {0.5, 1}, {0, -112}, {160, 52});
    AddChild(posPanel, TextObject("CurrentPosition", place, uiLayer, {0.5, 0.5}, {-20, 0}, {50, 48}, "1", 32));
    AddChild(posPanel, TextObject("TotalPositions", places, uiLayer, {0.5, 0.5}, {30, 0}, {60, 48}, "/1", 22));
    AddChild(c, std::move(posPanel));
    // The finish panel: the result title holders, the final place and time, the reward and the coin
    // counter, and the three buttons; hidden until a finish shows it.
    const int panel = kHudIds + 20, coins = kHudIds + 21, reward = kHudIds + 22, next = kHudIds + 30, retry = kHudIds + 32,
              close = kHudIds + 34;
    OJson result = Plate("FinalPanel", panel, uiLayer, {0.5, 0.5}, {0, 0}, {720, 540}, false);
    // Index 1 is the Image that Plate adds after the rect; adding a component before it would send
    // the colour to the wrong place.
    result["components"][1]["fields"]["color"] = "#12161CF0";  // the result reads over a busy street
    // The + 1 ids are the buttons inside their slots. 80, 85 and 89 repeat the numbers of starsId,
    // spinner and coinParent, which are declared further down, so they have to be changed in both
    // places.
    AddComp(result, Comp("FinalPanelAnimator", {{"rewardBaseText", Ref(reward, "RichText")},
                                                {"moneyText", Ref(coins, "RichText")},
                                                {"nextChallengeButtonSlot", Ref(next)},
                                                {"retryButtonSlot", Ref(retry)},
                                                {"closeButtonSlot", Ref(close)},
                                                {"nextChallengeButton", Ref(next + 1, "Button")},
                                                {"retryButton", Ref(retry + 1, "Button")},
                                                {"closeButton", Ref(close + 1, "Button")},
                                                {"starsAnimator", Ref(kHudIds + 80, "StarsRatingAnimator")},
                                                {"spinnerUI", Ref(kHudIds + 85, "RewardSpinnerUI")},
                                                {"spinnerContainer", Ref(kHudIds + 85)},
                                                {"flyingCoinTemplate", AssetRef("challenges/ui/FlyingCoin")},
                                                {"flyingCoinsParent", Ref(kHudIds + 89)}}));
    // The two title holders share one position, so they are meant as alternatives. Both start
    // hidden, and their text starts empty.
    OJson race = UiObject("FinalPanelTitleRace", titleRace, uiLayer, Rect({0.5, 0.5}, {0, 215}, {680, 70}), false);
    AddChild(race, TextObject("Title", 0, uiLayer, {0.5, 0.5}, {0, 0}, {680, 70}, "", 46, "#FFFFFF", "RichText"));
    OJson trial = UiObject("FinalPanelTitleContrarreloj", titleTrial, uiLayer, Rect({0.5, 0.5}, {0, 215}, {680, 70}), false);
    AddChild(trial, TextObject("Title", 0, uiLayer, {0.5, 0.5}, {0, 0}, {680, 70}, "", 46, "#F2A23A", "RichText"));
    // Has its own hidden holder, so the place can stay away when a result has just a time.
    OJson info = UiObject("FinalPosInfoPanel", finalInfo, uiLayer, Rect({0.5, 0.5}, {-220, 60}, {200, 60}), false);
    AddChild(info, TextObject("FinalPosition", finalPlace, uiLayer, {0.5, 0.5}, {0, 0}, {200, 60}, "", 40, "#FFFFFF", "RichText"));
    AddChild(result, std::move(race));
    AddChild(result, std::move(trial));
    AddChild(result, std::move(info));
    AddChild(result, TextObject("TimeCaption", 0, uiLayer, {0.5, 0.5}, {0, 95}, {300, 30}, "TIME", 18, "#F2A23A"));
    AddChild(result, TextObject("FinalTime", finalTime, uiLayer, {0.5, 0.5}, {0, 60}, {300, 50}, "", 40, "#FFFFFF", "RichText"));
    AddChild(result, TextObject("RewardCaption", 0, uiLayer, {0.5, 0.5}, {-150, 15}, {280, 30}, "REWARD", 18, "#F2A23A"));
    AddChild(result, TextObject("RewardBase", reward, uiLayer, {0.5, 0.5}, {-150, -20}, {280, 50}, "", 36, "#FFFFFF", "RichText"));
    AddChild(result, TextObject("CoinsCaption", 0, uiLayer, {0.5, 0.5}, {150, 15}, {280, 30}, "COINS", 18, "#F2A23A"));
    AddChild(result, TextObject("Money", coins, uiLayer, {0.5, 0.5}, {150, -20}, {280, 50}, "", 36, "#FFFFFF", "RichText"));
    const int starsId = kHudIds + 80, spinner = kHudIds + 85, needle = kHudIds + 86, spinText = kHudIds + 87,
              spinButton = kHudIds + 88, coinParent = kHudIds + 89;
    OJson starsObj = UiObject("Stars", starsId, uiLayer, Rect({0.5, 0.5}, {0, 150}, {300, 70}));
    OJson starRefs = OJson::array();
    for (int i = 0; i < 3; ++i) {
        // The stars stand at -90, 0 and 90 with ids 81 to 83. One more would still fit before the
        // spinner's 85, a fifth would not.
        OJson star = UiObject("Star" + std::to_string(i), starsId + 1 + i, uiLayer, Rect({0.5, 0.5}, {-90.0 + 90 * i, 0}, {64, 64}), false);
        AddComp(star, Comp("Image", {{"color", "#FFFFFF"}, {"raycastTarget", false}}));
        AddChild(star, TextObject("Glyph", 0, uiLayer, {0.5, 0.5}, {0, 0}, {64, 64}, "\u2605", 56, "#F2C12E"));
        starRefs.push_back(Ref(starsId + 1 + i, "Image"));
        AddChild(starsObj, std::move(star));
    }
    // The references are gathered from left to right, so the list order is the order on the
    // screen.
    AddComp(starsObj, Comp("StarsRatingAnimator", {{"stars", starRefs}}));
    AddChild(result, std::move(starsObj));
    // The bonus spinner: a needle over the x1.5 / x2 / x3 zones, pressed to watch a video.
    OJson spinnerObj = UiObject("Spinner", spinner, uiLayer, Rect({0.5, 0.5}, {0, -100}, {300, 80}));
    AddComp(spinnerObj, Comp("CanvasGroup"));
    AddComp(spinnerObj, Comp("RewardSpinnerUI", {{"needle", Ref(needle, "RectTransform")},
                                                 {"rewardText", Ref(spinText, "RichText")},
                                                 {"ButtonReward", Ref(spinButton, "RectTransform")}}));
    // Starts near the left end: the spinner is 300 wide, so its edge is at -150 and the needle at
    // -110.
    OJson needleObj = UiObject("Needle", needle, uiLayer, Rect({0.5, 0.5}, {-110, 0}, {6, 60}));
    AddComp(needleObj, Comp("Image", {{"color", "#F2A23A"}, {"raycastTarget", false}}));
    AddChild(spinnerObj, std::move(needleObj));
    OJson spinBtn = UiObject("ButtonReward", spinButton, uiLayer, Rect({0.5, 0.5}, {40, 0}, {200, 60}));
    AddComp(spinBtn, Comp("Image", {{"color", "#8E44AD"}}));
    // The click is wired in the data to OnPressReward on the spinner's own component. The three
    // buttons below have no such entry and are handed to FinalPanelAnimator by reference instead.
    AddComp(spinBtn, Comp("Button", {{"onClick", OJson::array({OJson{{"target", Ref(spinner, "RewardSpinnerUI")},
                                                                     {"method", "OnPressReward"}}})}}));
    AddChild(spinBtn, TextObject("Reward", spinText, uiLayer, {0.5, 0.5}, {0, 0}, {200, 60}, "", 28, "#FFFFFF", "RichText"));
    AddChild(spinnerObj, std::move(spinBtn));
    AddChild(result, std::move(spinnerObj));
    // An empty holder in the middle of the panel, passed to FinalPanelAnimator as
    // flyingCoinsParent.
    OJson coinsParent = UiObject("FlyingCoins", coinParent, uiLayer, Rect({0.5, 0.5}, {0, 0}, {0, 0}));
    AddChild(result, std::move(coinsParent));
    // The three buttons are 190 wide and 220 apart, which leaves 30 between them.
    AddChild(result, ButtonObject("ButtonNext", next, uiLayer, {-220, -205}, "NEXT", "#2E86C1"));
    AddChild(result, ButtonObject("ButtonRetry", retry, uiLayer, {0, -205}, "RETRY", "#F39C12"));
    AddChild(result, ButtonObject("ButtonClose", close, uiLayer, {220, -205}, "CLOSE", "#7F8C8D"));
    AddChild(c, std::move(result));
    return c;
}

OJson RidingServices(int uiLayer) {
    OJson group = emit::Group("Challenges");
    group.erase("static");
    // The launcher with its loading screen (shown during a launch, over everything).
    const int screen = kHudIds + 50;
    OJson launcher{{"name", "ChallengeLauncher"}};
    AddComp(launcher, Comp("ChallengeLauncher", {{"loadingScreenUI", Ref(screen)}}));
    // The canvas itself is active; just the cover inside it is hidden, and the launcher's
    // reference points at that cover.
    OJson canvas = OverlayCanvas("LoadingCanvas", 0, uiLayer, 50);
    OJson cover = UiObject("ChallengeLoading", screen, uiLayer, Comp("RectTransform", {{"anchorMin", {0, 0}},
                                                                                       {"anchorMax", {1, 1}},
                                                                                       {"sizeDelta", {0, 0}}}),
                           false);
    // Unlike the plates, this image does not turn raycastTarget off.
    AddComp(cover, Comp("Image", {{"color", "#0B0E12"}}));
    AddChild(cover, TextObject("Label", kHudIds + 51, uiLayer, {0.5, 0.5}, {0, 0}, {600, 60}, "Loading...", 34));
    AddChild(canvas, std::move(cover));
    AddChild(launcher, std::move(canvas));
    AddChild(group, std::move(launcher));
    // The progress: the level list of each type, each spot standing for its type's current level.
    OJson progress{{"name", "ChallengeProgressManager"}};
    OJson lists = OJson::array();
    // The list is empty if AddFiles has not run before; nothing here reports that.
    for (const auto& p : progressionPaths()) lists.push_back(AssetRef(p));
    AddComp(progress, Comp("ChallengeProgressManager", {{"useProgressionMode", true}, {"progressions", lists}}));
    AddChild(group, std::move(progress));
    return group;
}

OJson TrafficManagerObject(OJson object) {
    // The object comes in by value, so the caller's copy is left as it was and the extended one is
    // returned.
    AddComp(object, Comp("TrafficManager"));
    return object;
}

}  // namespace contentgen::challenges
