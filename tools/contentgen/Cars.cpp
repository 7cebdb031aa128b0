// Component contract of the car content: Rigidbody, BoxCollider, WheelCollider, MeshFilter/MeshRenderer,
// Kadrel_CarControllerV3 (wheel and model references, "COM", "chassis", "maxspeed", "engineTorque",
// "brakeTorque", "canControl"), Kadrel_WheelCollider, Kadrel_AICarController ("limitSpeed",
// "maximumSpeed", "nextWaypointPassRadius", "targetTag", "_AIType"), Kadrel_AIWaypointsContainer
// ("waypoints"), Kadrel_AIBrakeZone ("targetSpeed"), Kadrel_AIBrakeZonesContainer, Kadrel_SceneManager
// ("registerFirstVehicleAsPlayer"), Kadrel_MobileButtons, Kadrel_UIController, NavMeshSurface ("data"),
// the Kadrel_Settings, Kadrel_GroundMaterials and NavMeshData assets.
#include "tools/contentgen/Cars.h"

#include <Recast.h>

#include <cmath>
#include <numbers>

#include "tools/contentgen/BikeLooks.h"

namespace contentgen::cars {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Turns the car description into content files and scene objects. AddFiles writes the settings
// asset, the ground table, a template per AI car and the navigation mesh of the world scenes,
// while RidingObjects builds the roots of the riding scene. Both get their cars from Car, which
// takes its figures from a CarLook and shifts its object ids so that a car can live in its own
// template or inside a scene. Roads reach BuildNavMesh as quads, pass through Recast and come out
// as plain number arrays. Bad input ends in Fail, which the code relies on not to return.
constexpr double kDeg = 180.0 / std::numbers::pi;

// The defaults matter for the parked car, which sets just a colour; ReadLook overwrites every
// field but brake, whose fallback repeats the 2500 given here.
struct CarLook {
    double maxspeed = 180, torque = 2000, mass = 1400, brake = 2500;
    std::string color = "#808080";
};

// "name" is accepted but not read here, because AddFiles takes it for the folder of the class.
// Speed, torque and mass go through Positive; brakeTorque may be left out and then becomes 2500.
CarLook ReadLook(const contentgen::Node& n) {
    n.Only({"name", "maxspeed", "engineTorque", "mass", "brakeTorque", "color"});
    CarLook c;
    c.maxspeed = n["maxspeed"].Positive();
    c.torque = n["engineTorque"].Positive();
    c.mass = n["mass"].Positive();
    c.brake = n.Num("brakeTorque", 2500);
    c.color = n["color"].Str();
    return c;
}

// Object ids inside one car template.
enum Id { kRoot = 1, kChassis, kCOM, kWheel0, kModel0 = kWheel0 + 4, kSteer = kModel0 + 4 };

/// A car: body box, chassis look, four wheels with their models, centre of mass, the car
/// component and, when `ai`, the driver.
OJson Car(const std::string& name, const std::string& tag, const CarLook& look, int layer, bool ai, bool sign,
          double passRadius, bool limitSpeed, double maximumSpeed, const std::vector<std::string>& wheelNames, int ids = 0) {
    // In a template the ids are its own; in a scene they start at `ids`.
    auto Node = [ids](const std::string& n, const V3& pos, int id = 0) { return build::Node(n, pos, id ? ids + id : 0); };
    // Shifts by the same amount as the Node lambda above, so a reference meets its object. With
    // ids = 9103000 the front left wheel is object 9103004 and the steering wheel 9103012; with
    // ids = 0 they are 4 and 12.
    auto Ref = [ids](int id, const char* comp = nullptr) { return comp ? build::Ref(ids + id, comp) : build::Ref(ids + id); };
    OJson root = Node(name, {0, 0, 0}, kRoot);
    // Without a tag the key is left out altogether, as for the guide and the parked car.
    if (!tag.empty()) root["tag"] = tag;
    root["layer"] = layer;
    AddComp(root, Comp("Rigidbody", {{"mass", look.mass}, {"drag", 0.02}, {"angularDrag", 0.05},
                                     {"interpolation", "Interpolate"}}));
    // The body reaches below the wheel centres, so a car landing hard on its body still has its
    // wheels above the ground.
    AddComp(root, Comp("BoxCollider", {{"center", V({0, 0.5, 0})}, {"size", V({1.8, 1.2, 4.2})}}));
    // Looks.
    OJson chassis = Node("Chassis", {0, 0, 0}, kChassis);
    // The visible body spans heights 0.2 to 1.0, while the collider above reaches from -0.1 to
    // 1.1, so the two are not interchangeable when one is resized.
    AddChild(chassis, bikes::Look("Body", "box", {0, 0.6, 0}, {1.8, 0.8, 4.2}, look.color));
    AddChild(chassis, bikes::Look("Cabin", "box", {0, 1.3, -0.3}, {1.6, 0.55, 2.0}, "#2a3440"));
    AddChild(root, std::move(chassis));
    AddChild(root, Node("COM", {0, 0.1, 0.1}, kCOM));
    OJson steer = Node("SteeringWheel", {-0.4, 0.9, 0.5}, kSteer);
    AddChild(root, std::move(steer));
    if (sign) {
        // The rival's sign above the roof; the world-sign behaviour lands with the HUD markers.
        AddChild(root, bikes::Look("IndicatorAICar", "box", {0, 2.2, 0}, {0.4, 0.4, 0.05}, "#ffd21f"));
    }
    // One order serves the positions, the wheel names, the ids and the controller's field names,
    // which are built from these strings ("FrontLeft" + "WheelCollider"). Reordering or renaming
    // an entry changes the fields the controller reads.
    static const char* kSlots[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    // Wheel centres lie at height 0 of the root, 1.6 m apart across the car and 2.7 m along it.
    const V3 at[4] = {{-0.8, 0, 1.35}, {0.8, 0, 1.35}, {-0.8, 0, -1.35}, {0.8, 0, -1.35}};
    // These are the fields known before the wheels; the loop adds eight more, so the controller
    // component can be created after it and not before.
    OJson fields{{"maxspeed", look.maxspeed}, {"engineTorque", look.torque}, {"brakeTorque", look.brake},
                 {"COM", Ref(kCOM)}, {"chassis", Ref(kChassis)}, {"SteeringWheel", Ref(kSteer)}};
    // Wheel and model are siblings under the root, tied together through the controller's fields
    // alone. For i = 1 the wheel is id 5, the model id 9, and the fields are
    // FrontRightWheelCollider and FrontRightWheelTransform.
    for (int i = 0; i < 4; ++i) {
        // A list that is not empty must hold four names, since it is indexed by slot without a
        // check.
        std::string wname = wheelNames.empty() ? std::string(kSlots[i]) + "Wheel" : wheelNames[i];
        OJson w = Node(wname, at[i], kWheel0 + i);
        // The radius of 0.34 is half the 0.68 diameter of the model below; change both together or
        // the tyre will seem to float or sink.
        AddComp(w, Comp("WheelCollider", {{"radius", 0.34},
                                          {"mass", 20},
                                          {"wheelDampingRate", 1},
                                          {"suspensionDistance", 0.2},
                                          {"suspensionSpring", {{"spring", 45000}, {"damper", 4500}, {"targetPosition", 0.5}}},
                                          {"forwardFriction", {{"extremumSlip", 0.4}, {"extremumValue", 1}, {"asymptoteSlip", 0.8},
                                                               {"asymptoteValue", 0.5}, {"stiffness", 1}}},
                                          {"sidewaysFriction", {{"extremumSlip", 0.2}, {"extremumValue", 1}, {"asymptoteSlip", 0.5},
                                                                {"asymptoteValue", 0.75}, {"stiffness", 1}}}}));
        AddComp(w, Comp("Kadrel_WheelCollider"));
        AddChild(root, std::move(w));
        // The 90 degree turn about z lays the cylinder's axis, upright by default, along x, which
        // is the axle.
        OJson m = bikes::Look(std::string(kSlots[i]) + "Model", "cylinder", {at[i][0], -0.05, at[i][2]}, {0.68, 0.13, 0.68},
                              "#1c1c1c", {0, 0, 90});
        // The id is added afterwards because the call above passes none; it has to equal the one
        // used in Ref(kModel0 + i).
        m["id"] = ids + kModel0 + i;
        AddChild(root, std::move(m));
        fields[std::string(kSlots[i]) + "WheelCollider"] = Ref(kWheel0 + i, "Kadrel_WheelCollider");
        fields[std::string(kSlots[i]) + "WheelTransform"] = Ref(kModel0 + i);
    }
    AddComp(root, Comp("Kadrel_CarControllerV3", std::move(fields)));
    // The driver takes a whole number as pass radius, so a description value of 40.9 becomes 40.
    // maximumSpeed is written even when limitSpeed is false.
    if (ai)
        AddComp(root, Comp("Kadrel_AICarController", {{"nextWaypointPassRadius", static_cast<int>(passRadius)},
                                                     {"limitSpeed", limitSpeed},
                                                     {"maximumSpeed", maximumSpeed}}));
    return root;
}

OJson TemplateFile(const std::string& name, OJson root) { return OJson{{"template", name}, {"object", std::move(root)}}; }

/// A navigation mesh from the road pieces: two triangles per piece, Recast's usual pipeline.
OJson BuildNavMesh(const std::vector<RoadPiece>& roads, const contentgen::Node& desc) {
    // Flat lists in the form Recast takes: three floats per vertex and three vertex indices per
    // triangle.
    std::vector<float> verts;
    std::vector<int> tris;
    for (const auto& r : roads) {
        double dx = r.c.bx - r.c.ax, dz = r.c.bz - r.c.az, len = std::hypot(dx, dz);
        // A piece of no length has no direction, and the divisions below would yield NaN corners.
        if (len <= 0) continue;
        // Extended by the half width at both ends so that pieces meet at the junctions.
        double ux = dx / len, uz = dz / len, px = -uz * r.c.half, pz = ux * r.c.half;
        // Example: a piece from (0, 0) to (100, 0) with half width 4 has px = 0 and pz = 4, and
        // becomes a quad from x = -4 to 104 and z = -4 to 4. The end heights stay as given, so a
        // slope is spread over the longer quad.
        double ax = r.c.ax - ux * r.c.half, az = r.c.az - uz * r.c.half, bx = r.c.bx + ux * r.c.half, bz = r.c.bz + uz * r.c.half;
        // Index of this quad's first vertex. It comes from the list size and not the loop count,
        // because skipped pieces add no vertices.
        int base = static_cast<int>(verts.size() / 3);
        for (auto [x, y, z] : {std::array<double, 3>{ax + px, r.ya, az + pz}, {ax - px, r.ya, az - pz},
                               {bx - px, r.yb, bz - pz}, {bx + px, r.yb, bz + pz}}) {
            verts.push_back(static_cast<float>(x)), verts.push_back(static_cast<float>(y) + 0.05f),
                verts.push_back(static_cast<float>(z));
        }
        // Wound so that the faces point up in Recast's frame.
        for (int i : {0, 2, 1, 0, 3, 2}) tris.push_back(base + i);
    }
    // Has to stop here: rcCalcBounds starts from the first vertex and would read an empty array.
    if (tris.empty()) desc.Fail("no road to build a navigation mesh from");
    rcConfig cfg{};
    // The grid has 1 m cells on the ground and 0.2 m steps in height. The limits below that are
    // counted in cells change their meaning in metres when either figure changes.
    cfg.cs = 1.0f;
    cfg.ch = 0.2f;
    cfg.walkableSlopeAngle = 45;
    cfg.walkableHeight = 10;  // cells: 2 m
    // Height cells: 3 x 0.2 = 0.6 m may be stepped over.
    cfg.walkableClimb = 3;
    // One ground cell, so erosion takes about 1 m off each side of a road and an 8 m road keeps
    // about 6 m.
    cfg.walkableRadius = 1;
    cfg.maxEdgeLen = 40;
    cfg.maxSimplificationError = 1.3f;
    // Region limits are cell counts: islands under 8 cells are dropped, and regions under 400
    // cells are merged into a neighbour where possible.
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = 6;
    // Both detail figures reach Recast in world units, not cells: samples 6 m apart and a height
    // error of up to 1 m.
    cfg.detailSampleDist = 6;
    cfg.detailSampleMaxError = 1;
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), cfg.bmin, cfg.bmax);
    // A flat road has equal lowest and highest points, so the box gets height of its own: 1 m
    // below and 3 m above, more than the 2 m of walkable height.
    cfg.bmin[1] -= 1, cfg.bmax[1] += 3;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // false switches off Recast's log and timers, so failures are reported by the lambda below
    // instead.
    rcContext ctx(false);
    // Declared to return OJson so that each failing step can be written as a return, though Fail
    // ends the run.
    auto fail = [&](const char* what) -> OJson { desc.Fail(std::string("navigation mesh: ") + what); };
    rcHeightfield* hf = rcAllocHeightfield();
    if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return fail("heightfield");
    const int nt = static_cast<int>(tris.size() / 3);
    // Zero is Recast's unwalkable area. The next call marks the triangles that face up within the
    // slope limit; one wound the wrong way keeps 0 and leaves no walkable ground.
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), nt,
                            areas.data());
    rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(), nt, *hf,
                         cfg.walkableClimb);
    // Runs on the heightfield, before it is compacted. The ledge filter often run beside it is
    // left out: it rules out spans with nothing next to them, which here would be the road edges.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return fail("compact heightfield");
    // The compact heightfield holds its own data, and nothing below reads the first one again.
    rcFreeHeightField(hf);
    // Erosion must come before the distance field and the regions, or they would still cover the
    // strip along the edges.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    rcBuildDistanceField(&ctx, *chf);
    // The 0 is the border size: the mesh is one piece, with no tiles to stitch together.
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return fail("contours");
    rcPolyMesh* pm = rcAllocPolyMesh();
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm)) return fail("polygons");
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    // Samples heights from the compact heightfield, which is why that one stays alive until after
    // this step.
    if (!rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm)) return fail("detail");
    OJson f = OJson::object();
    f["bmin"] = {pm->bmin[0], pm->bmin[1], pm->bmin[2]};
    f["bmax"] = {pm->bmax[0], pm->bmax[1], pm->bmax[2]};
    f["cs"] = pm->cs;
    f["ch"] = pm->ch;
    f["nvp"] = pm->nvp;
    // Turns cells back into metres for the reader of the asset: 10 x 0.2 = 2 m, then 1 m of radius
    // and 0.6 m of climb.
    f["walkableHeight"] = cfg.walkableHeight * cfg.ch;
    f["walkableRadius"] = cfg.walkableRadius * cfg.cs;
    f["walkableClimb"] = cfg.walkableClimb * cfg.ch;
    // Vertices are whole cell numbers counted from bmin; a reader needs cs and ch to place them.
    // The int vector also makes the narrower Recast types come out as plain numbers.
    f["verts"] = std::vector<int>(pm->verts, pm->verts + pm->nverts * 3);
    // Each polygon takes 2 x nvp = 12 entries: six vertex indices, then six neighbour entries.
    // Unused vertex slots hold 65535.
    f["polys"] = std::vector<int>(pm->polys, pm->polys + pm->npolys * 2 * pm->nvp);
    f["areas"] = std::vector<int>(pm->areas, pm->areas + pm->npolys);
    // Four numbers per polygon: first vertex, vertex count, first triangle, triangle count.
    f["detailMeshes"] = std::vector<int>(dm->meshes, dm->meshes + dm->nmeshes * 4);
    std::vector<double> dv;
    for (int i = 0; i < dm->nverts * 3; ++i) dv.push_back(R(dm->verts[i]));
    f["detailVerts"] = dv;
    // Four values per triangle: three vertex indices and the edge flags.
    f["detailTris"] = std::vector<int>(dm->tris, dm->tris + dm->ntris * 4);
    // Safe to release from here on, as the arrays above are copies.
    rcFreePolyMeshDetail(dm);
    rcFreePolyMesh(pm);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
    return OJson{{"type", "NavMeshData"}, {"fields", std::move(f)}};
}

}  // namespace

std::vector<OJson> RidingObjects(const contentgen::Node& desc, const LayerOf& layer, const GroundFn& ground) {
    std::vector<OJson> out;
    // The bike is the player here: no parked or rival car becomes the package's player car.
    OJson manager{{"name", "_KadrelSceneManager"}};
    AddComp(manager, Comp("Kadrel_SceneManager", {{"registerFirstVehicleAsPlayer", false}}));
    out.push_back(std::move(manager));

    // The parked car holds the four wheels every package car's stabiliser reads.
    contentgen::Node parked = desc["parked"];
    parked.Only({"pos", "yaw", "color"});
    auto p = parked["pos"].Items();
    double px = p.at(0).Num(), pz = p.at(1).Num();
    CarLook look;
    look.color = parked["color"].Str();
    // With ai false the radius and the two speed arguments have no effect. The wheel names replace
    // the slot names on the wheel objects, and the ids start at 9103000 because this car shares
    // the scene with other objects.
    OJson car = Car("KadrelParkedCar", "", look, layer("KadrelVehicle"), false, false, 40, false, 100,
                    {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"}, 9103000);
    // The root stands 0.55 above the ground: 0.34 of wheel radius, 0.2 of suspension travel and
    // 0.01 to spare.
    car["transform"]["position"] = V({px, R(ground(px, pz) + 0.55), pz});
    car["transform"]["rotation"] = V({0, parked["yaw"].Num(), 0});
    for (auto& c : car["components"])
        if (c["type"] == "Kadrel_CarControllerV3") c["fields"]["canControl"] = false;
    out.push_back(std::move(car));

    // The city route: corners in driving order, waypoints along the right-hand lane, a brake zone
    // before each corner.
    contentgen::Node route = desc["route"];
    route.Only({"corners", "laneOffset", "spacing", "brakeSpeed", "brakeLength"});
    std::vector<std::array<double, 2>> corners;
    for (auto& c : route["corners"].Items()) corners.push_back({c.Items().at(0).Num(), c.Items().at(1).Num()});
    if (corners.size() < 3) route["corners"].Fail("a route needs at least three corners");
    const double lane = route["laneOffset"].Positive(), spacing = route["spacing"].Positive();
    const double brakeSpeed = route["brakeSpeed"].Positive(), brakeLength = route["brakeLength"].Positive();
    OJson container = Node("KadrelRoute", {0, 0, 0});
    OJson zones = Node("KadrelBrakeZones", {0, 0, 0});
    OJson wpList = OJson::array(), zoneList = OJson::array();
    // Waypoints count up from 9100000, zones from 9101000, touch controls from 9102000 and the
    // parked car from 9103000. A route must stay within 1000 waypoints, or its ids run into those
    // of the zones.
    int wpId = 9100000, zoneId = 9101000;
    const int trig = layer("Ignore Raycast");
    for (size_t i = 0; i < corners.size(); ++i) {
        // The index wraps, so the last leg leads back to the first corner. Neighbouring corners
        // must differ, since the direction is divided by the leg's length.
        auto a = corners[i], b = corners[(i + 1) % corners.size()];
        double dx = b[0] - a[0], dz = b[1] - a[1], len = std::hypot(dx, dz);
        double ux = dx / len, uz = dz / len;
        // Right of the travel direction (x right, z forward: right is (uz, -ux)).
        double ox = uz * lane, oz = -ux * lane;
        // Rounds down, so spacing is the least distance on a longer leg: 95 m at spacing 20 gives
        // 4 steps of 23.75 m. A shorter leg still gets its starting waypoint.
        int steps = std::max(1, static_cast<int>(len / spacing));
        for (int k = 0; k < steps; ++k) {
            double t = static_cast<double>(k) / steps;
            double x = a[0] + dx * t + ox, z = a[1] + dz * t + oz;
            OJson w = Node("Waypoint" + std::to_string(wpList.size()), {R(x), R(ground(x, z) + 0.5), R(z)}, wpId);
            // Steps the id after the object above has used it, so the reference and the object
            // carry the same number.
            wpList.push_back(Ref(wpId++));
            AddChild(container, std::move(w));
        }
        // The centre lies half a brake length before the corner, so the box ends level with it: at
        // length 30 the centre is 15 m back.
        double bx = b[0] - ux * brakeLength / 2 + ox, bz = b[1] - uz * brakeLength / 2 + oz;
        OJson zone = Node("BrakeZone" + std::to_string(i), {R(bx), R(ground(bx, bz) + 1.5), R(bz)}, zoneId);
        zone["layer"] = trig;
        // Yaw is measured from z towards x, hence x as the first argument: a leg along +x gives 90
        // degrees.
        zone["transform"]["rotation"] = V({0, R(std::atan2(ux, uz) * kDeg), 0});
        // Width lies across the lane and length along it: a lane offset of 3 gives a box 10 m
        // wide. The centre is 1.5 m up, so the 3 m height starts at the ground.
        AddComp(zone, Comp("BoxCollider", {{"isTrigger", true}, {"size", V({2 * lane + 4, 3, brakeLength})}}));
        AddComp(zone, Comp("Kadrel_AIBrakeZone", {{"targetSpeed", brakeSpeed}}));
        zoneList.push_back(Ref(zoneId++));
        AddChild(zones, std::move(zone));
    }
    AddComp(container, Comp("Kadrel_AIWaypointsContainer", {{"waypoints", wpList}}));
    AddComp(zones, Comp("Kadrel_AIBrakeZonesContainer", {{"brakeZones", zoneList}}));
    out.push_back(std::move(container));
    out.push_back(std::move(zones));

    // Touch controls for a player's car; they wait switched off while the player rides the bike.
    const int ui = layer("UI");
    OJson controls = Node("KadrelCarControls", {0, 0, 0}, 9102000);
    controls["active"] = false;
    controls["layer"] = ui;
    AddComp(controls, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
    AddComp(controls, Comp("Canvas"));
    OJson buttons = OJson::object();
    struct B {
        const char* name;
        const char* field;
        double x, y;
        std::vector<double> anchor;
    };
    // Anchor {1, 0} is the bottom right corner, so x is negative there; {0, 0} is the bottom left.
    // Pedals end up on the right and steering on the left.
    const B list[] = {{"Gas", "gasButton", -90, 110, {1, 0}},        {"Brake", "brakeButton", -230, 110, {1, 0}},
                      {"Handbrake", "handbrakeButton", -160, 230, {1, 0}}, {"Left", "leftButton", 90, 110, {0, 0}},
                      {"Right", "rightButton", 230, 110, {0, 0}}};
    int bid = 9102001;
    for (const auto& b : list) {
        OJson o = Node(b.name, {0, 0, 0}, bid);
        o["layer"] = ui;
        AddComp(o, Comp("RectTransform", {{"anchorMin", b.anchor}, {"anchorMax", b.anchor}, {"pivot", {0.5, 0.5}},
                                          {"anchoredPosition", {b.x, b.y}}, {"sizeDelta", {120, 100}}}));
        AddComp(o, Comp("Image", {{"color", "#12161CB4"}}));
        AddComp(o, Comp("Kadrel_UIController"));
        OJson label{{"name", "Label"}};
        AddComp(label, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
        // The label lies over the whole button and must not catch touches meant for the image
        // under it.
        AddComp(label, Comp("Text", {{"text", b.name}, {"fontSize", 20}, {"alignment", "MiddleCenter"}, {"raycastTarget", false}}));
        AddChild(o, std::move(label));
        AddChild(controls, std::move(o));
        buttons[b.field] = Ref(bid++, "Kadrel_UIController");
    }
    AddComp(controls, Comp("Kadrel_MobileButtons", std::move(buttons)));
    out.push_back(std::move(controls));
    return out;
}

// The asset path has to match the file AddFiles writes for the same scene, less its ".json".
OJson NavMeshObject(const std::string& scene) {
    OJson o{{"name", "NavMesh"}};
    AddComp(o, Comp("NavMeshSurface", {{"data", {{"asset", "navmesh/" + scene}}}}));
    return o;
}

// "parked" and "route" are allowed here but read by RidingObjects, which gets the same
// description.
void AddFiles(ContentFiles& out, const contentgen::Node& desc, const LayerOf& layer, const std::vector<RoadPiece>& roads,
              const std::vector<std::string>& worldScenes) {
    desc.Only({"about", "classes", "police", "guide", "parked", "route", "passRadius", "groundMaterials"});
    OJson settings{{"type", "Kadrel_Settings"},
                   {"fields", {{"changeCameraKB", "C"}, {"KadrelLayer", "KadrelVehicle"}, {"units", "KMH"},
                               {"behaviorType", "Default"}, {"fixedTimeStep", 0.02}, {"maxAngularVelocity", 6}}}};
    out["Kadrel Assets/Kadrel_Settings.json"] = settings.dump(1) + "\n";

    // Keeps the order of the description, which counts because the first entry has a role of its
    // own.
    OJson frictions = OJson::array();
    for (auto& g : desc["groundMaterials"].Items()) {
        g.Only({"groundMaterial", "forwardStiffness", "sidewaysStiffness", "slip", "damp"});
        frictions.push_back({{"groundMaterial", g["groundMaterial"].Str()},
                             {"forwardStiffness", g["forwardStiffness"].Positive()},
                             {"sidewaysStiffness", g["sidewaysStiffness"].Positive()},
                             {"slip", g["slip"].Positive()},
                             {"damp", g["damp"].Positive()}});
    }
    if (frictions.empty()) desc["groundMaterials"].Fail("at least one ground (entry 0 serves unknown ground)");
    out["Kadrel Assets/Kadrel_GroundMaterials.json"] =
        OJson{{"type", "Kadrel_GroundMaterials"}, {"fields", {{"frictions", frictions}}}}.dump(1) + "\n";

    const double pass = desc["passRadius"].Positive();
    const int carLayer = layer("KadrelVehicle");
    auto classes = desc["classes"].Items();
    if (classes.size() != 7) desc["classes"].Fail("seven classes expected");
    for (auto& c : classes) {
        CarLook look = ReadLook(c);
        std::string cls = c["name"].Str();
        // The tag runs one ahead of the name: CarAI1 is tagged "Car2" and CarAI5 "Car6". The five
        // cars of a class share one look.
        for (int n = 1; n <= 5; ++n) {
            std::string name = "CarAI" + std::to_string(n);
            out["AI_Cars/" + cls + "/" + name + ".json"] =
                TemplateFile(name, Car(name, "Car" + std::to_string(n + 1), look, carLayer, true, true, pass, false, 100, {}))
                    .dump() + "\n";
        }
    }
    // Police cars are held to 110 and the guide to 95, while the rivals above run without a limit.
    CarLook police = ReadLook(desc["police"]);
    for (const char* name : {"PoliceCar1", "PoliceCar2"})
        out["AI_Cars/" + std::string(name) + ".json"] =
            TemplateFile(name, Car(name, "PoliceCar", police, carLayer, true, false, pass, true, 110, {})).dump() + "\n";
    CarLook guide = ReadLook(desc["guide"]);
    out["AI_Cars/CarAI.json"] = TemplateFile("CarAI", Car("CarAI", "", guide, carLayer, true, false, pass, true, 95, {})).dump() + "\n";

    // Built once and written under each scene's name, since all of them share the same roads.
    const std::string mesh = BuildNavMesh(roads, desc).dump() + "\n";
    for (const auto& s : worldScenes) out["navmesh/" + s + ".json"] = mesh;
}

}  // namespace contentgen::cars
