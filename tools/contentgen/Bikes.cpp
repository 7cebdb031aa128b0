// Component contract of the bike content (engine and game side must match these names):
//   Rigidbody, BoxCollider, SphereCollider, WheelCollider, MeshFilter, MeshRenderer ("materials":
//   [{"color"}]), LensFlare, AudioSource, ParticleSystem, Camera, Light, AudioListener;
//   BikeControl (nested bikeSetting, bikeWheels, bikeLights, bikeSounds, bikeParticles),
//   BikeSwitch, TestCollision, CreateCars, CreateRaces, BikeCamera, TouchHoldButton ("onPress",
//   "onRelease"), EngineSoundFeed, EngineSynth; UI: Canvas, CanvasScaler,
//   RectTransform, Image, Text, Slider, EventSystem.
#include "tools/contentgen/Bikes.h"

#include "tools/contentgen/BikeLooks.h"
#include "tools/contentgen/Riders.h"
#include "tools/contentgen/Cockpit.h"
#include "tools/contentgen/Garage.h"
#include "tools/contentgen/Rig.h"
#include "tools/contentgen/Sounds.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

namespace contentgen::bikes {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Object ids of the riding scene's bike objects, above any the world's objects use.
constexpr int kSceneIds = 9000000;

// Builds the visible wheel as Axle > Wheel > shapes, kept apart from the physics collider that
// WheelCollider makes. The axle height of -0.1 in the root's axes must match the looks: MainBody
// stands at 0.25 and AddBodyLooks ends the fork and swingarm at -0.35, and 0.25 - 0.35 = -0.1.
// Move one of the three and the fork no longer meets the wheel.
OJson Wheel(const std::string& side, double z, int axleId, int wheelId, int crashLayer, const std::string& rim) {
    OJson axle = Node("Axle" + side, {0, -0.1, z}, axleId);
    OJson wheel = Node("Wheel" + side, {0, 0, 0}, wheelId);
    // The first child is the crash collider, active only while the bike is down.
    OJson crash = Node("Crash" + side, {0, 0, 0});
    crash["active"] = false;
    crash["layer"] = crashLayer;
    // The sphere has the tyre's radius: the Tyre cylinder below is scaled to a diameter of 0.6, so
    // 0.3.
    AddComp(crash, Comp("SphereCollider", {{"radius", 0.3}}));
    // Added before Tyre and Rim, because the crash collider has to stay child 0 of the wheel.
    AddChild(wheel, std::move(crash));
    // The cylinder's own axis is y, so 90 degrees about z lays it along x, across the bike. Its
    // mesh is 2 units tall, so a y scale of 0.13 gives a tyre 0.26 wide.
    AddChild(wheel, Look("Tyre", "cylinder", {0, 0, 0}, {0.6, 0.13, 0.6}, "#141414", {0, 0, 90}));
    // At a y scale of 0.15 the rim is 0.30 wide against the tyre's 0.26, so it stands out 2 cm on
    // each side and stays visible instead of being hidden inside the solid tyre cylinder.
    AddChild(wheel, Look("Rim", "cylinder", {0, 0, 0}, {0.38, 0.15, 0.38}, rim, {0, 0, 90}));
    AddChild(axle, std::move(wheel));
    return axle;
}

// Takes the two slips and two values from c[0] to c[3]. The fifth figure, c[4], is not read here:
// the caller passes the stiffness itself, so that an off-road bike can put another grip on the
// same curve.
OJson Curve(const std::array<double, 5>& c, double stiffness) {
    return {{"extremumSlip", c[0]}, {"extremumValue", c[1]}, {"asymptoteSlip", c[2]}, {"asymptoteValue", c[3]}, {"stiffness", stiffness}};
}

// Builds the physics wheel for one end of the bike; `z` is plus or minus half the wheelbase and
// `mass` is that of the whole bike. `offRoad` swaps the stiffness of the sideways curve alone, so
// drive and braking grip are the same for every kind.
OJson WheelCollider(const std::string& side, double z, int id, double mass, bool offRoad, const Drive& d, int groundMask) {
    OJson o = Node("WheelCollider" + side, {0, 0.05, z}, id);
    // With the weight shared evenly, a 200 kg bike puts about 981 N on each wheel; the spring is
    // 28000 N/m, so it gives 3.5 cm. As the spring grows with the mass, the sag is the same for
    // light and heavy bikes. The damper is an eighth of the spring, here 3500.
    double spring = 140.0 * mass;  // about 4 cm of sag on each wheel
    AddComp(o, Comp("WheelCollider",
                    {{"radius", d.tyreRadius},
                     {"mass", 20},
                     {"groundMask", groundMask},
                     {"wheelDampingRate", d.wheelDampingRate},
                     {"suspensionDistance", 0.2},
                     {"suspensionSpring", {{"spring", R(spring)}, {"damper", R(spring / 8)}, {"targetPosition", 0.5}}},
                     {"forwardFriction", Curve(d.forwardFriction, d.forwardFriction[4])},
                     {"sidewaysFriction", Curve(d.sidewaysFriction, offRoad ? d.offRoadSideGrip : d.sidewaysFriction[4])}}));
    return o;
}

// Makes a particle source that stays silent by itself: inactive, not playing on awake and with
// emission off. World simulation space leaves particles where they were born while the bike rides
// on.
OJson Particles(const std::string& name, int id, const std::string& color, double size, double rate) {
    OJson o = Node(name, {0, 0, 0}, id);
    o["active"] = false;  // a template the bike copies
    AddComp(o, Comp("ParticleSystem", {{"loop", true},
                                       {"playOnAwake", false},
                                       {"emissionEnabled", false},
                                       {"startLifetime", 0.6},
                                       {"startSpeed", 1.5},
                                       {"startSize", size},
                                       {"startColor", color},
                                       {"rateOverTime", rate},
                                       {"simulationSpace", "World"}}));
    return o;
}

// ---- HUD

OJson Rect(const std::array<double, 2>& anchor, const std::array<double, 2>& pos, const std::array<double, 2>& size) {
    // Both anchors are the same point, so sizeDelta is the full size in canvas units rather than a
    // margin. With the pivot in the middle, `pos` runs from the anchor to the centre of the
    // rectangle.
    return Comp("RectTransform", {{"anchorMin", {anchor[0], anchor[1]}},
                                  {"anchorMax", {anchor[0], anchor[1]}},
                                  {"pivot", {0.5, 0.5}},
                                  {"anchoredPosition", {pos[0], pos[1]}},
                                  {"sizeDelta", {size[0], size[1]}}});
}

// An id of 0 means that nothing refers to the label, and no id is written. The RectTransform goes
// in first and the Text second: KeyLabel and the gear label in Manager reach the Text as
// components[1] to recolour it, so keep that order.
OJson Label(const std::string& name, int id, const std::array<double, 2>& anchor, const std::array<double, 2>& pos,
            const std::array<double, 2>& size, const std::string& text, double fontSize, const char* alignment) {
    OJson o{{"name", name}};
    if (id) o["id"] = id;
    AddComp(o, Rect(anchor, pos, size));
    // The text takes no raycasts, so a touch on a caption goes through to the button under it.
    AddComp(o, Comp("Text", {{"text", text}, {"fontSize", fontSize}, {"alignment", alignment}, {"raycastTarget", false}}));
    return o;
}

// One event entry: call `method` on the manager's BikeCamera with a fixed argument. The argument
// keeps its JSON type, a number for steering and throttle and a boolean for the on/off controls.
OJson Binding(int manager, const char* method, const OJson& argument) {
    return OJson{{"target", Ref(manager, "BikeCamera")}, {"method", method}, {"argument", argument}};
}

// Dark, see-through faces with a light rim and white captions read over sky and road alike; a held
// button lights up.
OJson HoldButton(const std::string& name, int id, const std::array<double, 2>& anchor, const std::array<double, 2>& pos,
                 int manager, const char* method, const OJson& press, const OJson& release) {
    OJson o{{"name", name}};
    if (id) o["id"] = id;
    // The face takes the id after the button's own, so a button with an id uses up two numbers.
    // With an id of 0 neither gets one, and pressedGraphic becomes null.
    const int face = id ? id + 1 : 0;
    AddComp(o, Rect(anchor, pos, {110, 110}));
    // This outer image is the rim: it is 110 wide and the face 104, which leaves 3 units showing
    // all round. It is also the part that catches the touch, as the face has raycastTarget off.
    AddComp(o, Comp("Image", {{"color", "#FFFFFF38"}}));
    AddComp(o, Comp("TouchHoldButton", {{"onPress", OJson::array({Binding(manager, method, press)})},
                                        {"onRelease", OJson::array({Binding(manager, method, release)})},
                                        {"pressedGraphic", face ? Ref(face, "Image") : OJson(nullptr)},
                                        {"pressedColor", "#F2A23ADD"}}));
    OJson f{{"name", "Face"}};
    if (face) f["id"] = face;
    AddComp(f, Rect({0.5, 0.5}, {0, 0}, {104, 104}));
    AddComp(f, Comp("Image", {{"color", "#12161CB4"}, {"raycastTarget", false}}));
    AddChild(o, std::move(f));
    return o;
}

/// A button's caption (translated), and under it the key that does the same (shown in the keyboard mode).
OJson Caption(const std::string& text) { return Label("Label", 0, {0.5, 0.5}, {0, 6}, {110, 60}, text, 21, "MiddleCenter"); }
OJson KeyLabel(int id, const std::string& keys) {
    OJson o = Label("Keys", id, {0.5, 0.5}, {0, -32}, {110, 30}, keys, 17, "MiddleCenter");
    // Index 1 is the Text component, by the order in which Label adds them.
    o["components"][1]["fields"]["color"] = "#F2A23A";
    return o;
}

// Builds the whole HUD under one canvas object, which also carries the BikeCamera component that
// the buttons call. References go by id, so components here can name children that are added
// further down.
OJson Manager() {
    // Offsets 0 to 6 are single parts, with 7 taken by the face of the stoppie button. Buttons
    // start at 20 and use two ids each, captions start at 60 and use one. Eight buttons reach 35
    // and 67; RidingObjects starts its own ids at 100, so a longer button list has to stay within
    // these gaps.
    constexpr int kManager = kSceneIds, kSpeed = kSceneIds + 1, kGear = kSceneIds + 2, kUnit = kSceneIds + 3,
                  kBar = kSceneIds + 4, kFill = kSceneIds + 5, kStoppie = kSceneIds + 6, kButtons = kSceneIds + 20,
                  kCaptions = kSceneIds + 60;
    OJson m{{"name", "THE MANAGER"}, {"id", kManager}, {"layer", 5}};
    AddComp(m, Comp("Canvas", {{"renderMode", "ScreenSpaceOverlay"}}));
    AddComp(m, Comp("CanvasScaler", {{"uiScaleMode", "ScaleWithScreenSize"}, {"referenceResolution", {1280, 720}},
                                     {"matchWidthOrHeight", 0.5}}));
    // Stoppie refers to the outer Image of the stoppie button, not to a separate picture. That is
    // why the button loop below gives this one button a fixed id.
    AddComp(m, Comp("BikeCamera", {{"BikeUI", {{"speedText", Ref(kSpeed, "Text")}, {"GearText", Ref(kGear, "Text")}}},
                                   {"slider", Ref(kBar, "Slider")},
                                   {"FillRPM", Ref(kFill, "Image")},
                                   {"UnitLetra", Ref(kUnit, "Text")},
                                   {"Stoppie", Ref(kStoppie, "Image")}}));
    // The camera drag surface lies under every other control.
    for (auto& c : rig::HudControls()) AddChild(m, std::move(c));
    // Bottom right and bottom left corners as anchors. From `br` a negative x leads into the
    // screen: the dash at -165 with a width of 310 covers -320 to -10.
    const std::array<double, 2> br{1, 0}, bl{0, 0};
    // The dash: speed and unit on a dark plate, the gear in a box of its own beside it.
    OJson plate{{"name", "Dash"}};
    AddComp(plate, Rect(br, {-165, 82}, {310, 120}));
    AddComp(plate, Comp("Image", {{"color", "#12161C9A"}, {"raycastTarget", false}}));
    AddChild(m, std::move(plate));
    // Speed and Unit share a right edge so that their right-aligned texts line up: -190 + 95 and
    // -130 + 35 are both -95. The gear box begins at -85, 10 units further right.
    AddChild(m, Label("Speed", kSpeed, br, {-190, 70}, {190, 60}, "0", 50, "MiddleRight"));
    AddChild(m, Label("Unit", kUnit, br, {-130, 34}, {70, 24}, "KMH", 18, "MiddleRight"));
    OJson gearBox{{"name", "GearBox"}};
    AddComp(gearBox, Rect(br, {-55, 70}, {60, 66}));
    AddComp(gearBox, Comp("Image", {{"color", "#F2A23A"}, {"raycastTarget", false}}));
    AddChild(m, std::move(gearBox));
    // Same place and size as the gear box, and added after it, since later siblings are drawn on
    // top.
    OJson gear = Label("Gear", kGear, br, {-55, 70}, {60, 66}, "N", 46, "MiddleCenter");
    gear["components"][1]["fields"]["color"] = "#12161C";
    AddChild(m, std::move(gear));
    // The rpm bar: the slider sets its fill's width.
    OJson bar{{"name", "RPM"}, {"id", kBar}};
    AddComp(bar, Rect(br, {-165, 126}, {290, 12}));
    AddComp(bar, Comp("Image", {{"color", "#000000A0"}, {"raycastTarget", false}}));
    // The range 0 to 1 makes the slider's value a fraction of the full bar. It is a display, so it
    // does not respond to input.
    AddComp(bar, Comp("Slider", {{"minValue", 0}, {"maxValue", 1}, {"interactable", false}, {"fillRect", Ref(kFill, "RectTransform")}}));
    OJson fill{{"name", "Fill"}, {"id", kFill}};
    // Anchors from 0 to 1 with no extra size stretch the fill over its whole parent; the slider
    // then narrows it by moving the anchors.
    AddComp(fill, Comp("RectTransform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}));
    AddComp(fill, Comp("Image", {{"color", "#FFFFFF"}, {"raycastTarget", false}}));
    AddChild(bar, std::move(fill));
    AddChild(m, std::move(bar));

    struct B {
        const char* name;
        std::array<double, 2> anchor, pos;
        const char* caption;
        const char* keys;  // what does it in the keyboard mode
        const char* method;
        // Arguments sent on touch and on release. They are JSON values because some methods take a
        // number and others a boolean.
        OJson press, release;
    };
    // Buttons stand 130 units apart and are 110 wide, which leaves gaps of 20. Each release value
    // undoes its press, 0 for the axes and false for the switches, so letting go brings the
    // control back to rest. The order also fixes the ids and the order of the key labels.
    const B buttons[] = {
        {"ButtonLeft", bl, {80, 80}, "<", "A  \u2190", "BikeSteer", -1.0, 0.0},
        {"ButtonRight", bl, {210, 80}, ">", "D  \u2192", "BikeSteer", 1.0, 0.0},
        {"ButtonAccel", br, {-80, 230}, "GAS", "W  \u2191", "BikeAccelForward", 1.0, 0.0},
        {"ButtonBrake", br, {-210, 230}, "BRAKE", "S  \u2193", "BikeAccelBack", -1.0, 0.0},
        {"ButtonHandBrake", br, {-340, 230}, "HAND", "SPACE", "BikeHandBrake", true, false},
        {"ButtonWheelie", br, {-80, 360}, "WHEELIE", "X", "BikeShift", true, false},
        {"ButtonStoppie", br, {-210, 360}, "STOPPIE", "Z", "BikeStoppie", true, false},
        {"ButtonBurnout", br, {-340, 360}, "BURNOUT", "V", "BikeBurnout", true, false},
    };
    OJson labels = OJson::array();
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const B& b = buttons[i];
        // The id follows from the position: ButtonBrake is entry 3 and gets offset 26, with its
        // face at 27. ButtonStoppie is entry 6 but takes kStoppie, the id BikeCamera refers to, so
        // offsets 32 and 33 stay unused.
        int id = std::string(b.name) == "ButtonStoppie" ? kStoppie : kButtons + 2 * int(i);
        OJson button = HoldButton(b.name, id, b.anchor, b.pos, kManager, b.method, b.press, b.release);
        int keys = kCaptions + int(i);
        AddChild(button, Caption(b.caption));
        AddChild(button, KeyLabel(keys, b.keys));
        AddChild(m, std::move(button));
        labels.push_back(Ref(keys, "Text"));
    }
    // In the keyboard mode the buttons name their keys.
    AddComp(m, Comp("KeyHints", {{"labels", labels}}));
    return m;
}

// ---- engine sound

OJson Synth(const std::string& name, int id, bool active, int cylinders, double idle, double brightness, double roughness) {
    // Makes one engine voice. `active` is written only when it is false; each voice has the same
    // reference of 3000 rpm, so the voices differ in cylinders, idle, brightness and roughness.
    OJson o = Node(name, {0, 0, 0}, id);
    if (!active) o["active"] = false;
    AddComp(o, Comp("EngineSynth", {{"cylinders", cylinders},
                                    {"idleRPM", idle},
                                    {"referenceRPM", 3000},
                                    {"brightness", brightness},
                                    {"roughness", roughness}}));
    return o;
}

}  // namespace

namespace {

/// The garage's fixed tables, by bike index: the class code and the engine-sound set.
std::string ClassOf(int i) {
    // The tests run upwards and the first match wins, so 4 and 5 give M and 8 to 13 give A. Index
    // 16 and above falls through to C, the same code as 6 and 7. LoadTuning refuses a catalogue
    // that disagrees.
    if (i <= 3) return "D";
    if (i <= 5) return "M";
    if (i <= 7) return "C";
    if (i <= 13) return "A";
    if (i == 14) return "ZV";
    if (i == 15) return "HR";
    return "C";
}
int SoundSetOf(int i) {
    // The table needs an entry for each index below kBikeCount, as the bounds check goes by that
    // constant and not by the table's length. An index outside the range gives set 0.
    static const int table[] = {0, 0, 2, 2, 2, 3, 0, 0, 1, 1, 0, 1, 1, 1, 2, 3, 0, 1};
    return i >= 0 && i < kBikeCount ? table[i] : 0;
}

bool IsColour(const std::string& c) {
    // The length test comes first, so an empty string never reaches c[0]. "#12161C" passes;
    // "#12161C9A" fails on length, so the colours with alpha used in the HUD are not accepted for
    // bikes.
    return c.size() == 7 && c[0] == '#' && c.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
}

double InRange(const contentgen::Node& n, double lo, double hi) {
    double v = n.Num();
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too. Both limits are allowed values.
    if (!(v >= lo && v <= hi)) n.Fail(fmt::format("expected {} to {}, got {}", lo, hi, v));
    return v;
}

}  // namespace

// Reads the tuning file and checks it as it goes, so that DrivetrainOf and Template can divide and
// look up without tests of their own. The order matters: the documented names come before
// everything that is checked against them, and the frames before the catalogue that refers to
// them. The checks count on Fail not returning; steps[0], for one, is read right after the size
// test.
Tuning LoadTuning(const contentgen::Node& root) {
    root.Only({"about", "fields", "drive", "frames", "catalogue"});
    // Every figure says what it is measured in and where it comes from.
    std::set<std::string> documented;
    for (auto& [key, f] : root["fields"].Members()) {
        f.Only({"unit", "source"});
        if (f["unit"].Str().empty()) f["unit"].Fail("a unit is required");
        if (f["source"].Str().empty()) f["source"].Fail("a source is required");
        documented.insert(key);
    }
    // Matches by key name alone, wherever the key stands: one "mass" entry covers all frames. It
    // looks at every member, so text keys such as "model" and "color" need an entry as well.
    auto checkDocumented = [&](const contentgen::Node& n) {
        for (auto& [key, v] : n.Members())
            if (!documented.count(key)) v.Fail("\"" + key + "\" has no entry under /fields");
    };

    Tuning t;
    contentgen::Node d = root["drive"];
    d.Only({"dashSpeedPerSpeedBar", "topGearRPM", "shiftUpRPM", "shiftDownRPM", "gearSteps", "launchTorque",
            "launchTorquePerBar", "wheelieTorqueFactor", "drag", "tyreRadius", "maxLaunchTorque", "forwardFriction",
            "sidewaysFriction", "offRoadSideGrip", "wheelDampingRate"});
    checkDocumented(d);
    t.drive.dashSpeedPerSpeedBar = InRange(d["dashSpeedPerSpeedBar"], 0.01, 1);
    t.drive.topGearRPM = InRange(d["topGearRPM"], 500, 5500);
    t.drive.shiftUpRPM = InRange(d["shiftUpRPM"], 500, 5500);
    t.drive.shiftDownRPM = InRange(d["shiftDownRPM"], 100, 5500);
    // Keeps a margin between the two shift points. With shiftUpRPM at 5000, a shiftDownRPM of 4100
    // passes (4920) and 4200 is refused (5040).
    if (t.drive.shiftDownRPM * 1.2 >= t.drive.shiftUpRPM) d["shiftDownRPM"].Fail("must lie well below shiftUpRPM");
    for (auto& g : d["gearSteps"].Items()) t.drive.gearSteps.push_back(g.Num());
    // Index 0 is reverse, index 1 the first forward gear and the last one top gear. DrivetrainOf
    // relies on this layout when it takes gears[1] for the launch.
    auto& steps = t.drive.gearSteps;
    if (steps.size() < 3) d["gearSteps"].Fail("a reverse and two forward gears or more");
    if (steps[0] >= 0) d["gearSteps"].Fail("the first (reverse) ratio is negative");
    // The comparison with the gear before starts at index 2, because index 1 would be compared
    // with the negative reverse ratio and always fail. So -3, 3, 2, 1 passes, while 3, 2, 2, 1
    // after reverse is refused for the repeated 2.
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i] <= 0 || (i > 1 && steps[i] >= steps[i - 1])) d["gearSteps"].Fail("forward ratios are positive and fall gear by gear");
    // The steps are relative to top gear. DrivetrainOf multiplies them by the ratio that reaches
    // top speed at topGearRPM, which holds for the last gear only if its step is exactly 1.
    if (steps.back() != 1) d["gearSteps"].Fail("the top gear's step is 1");
    t.drive.launchTorque = InRange(d["launchTorque"], 10, 5000);
    t.drive.launchTorquePerBar = InRange(d["launchTorquePerBar"], 0, 100);
    t.drive.wheelieTorqueFactor = InRange(d["wheelieTorqueFactor"], 1, 3);
    t.drive.drag = InRange(d["drag"], 0, 1);
    t.drive.tyreRadius = InRange(d["tyreRadius"], 0.1, 1);
    t.drive.maxLaunchTorque = InRange(d["maxLaunchTorque"], 10, 5000);
    auto curve = [](const contentgen::Node& n) {
        auto items = n.Items();
        if (items.size() != 5) n.Fail("five figures: extremum slip and value, asymptote slip and value, stiffness");
        std::array<double, 5> c{};
        for (int i = 0; i < 5; ++i) c[i] = InRange(items[i], 0, 10);
        // The slips must rise strictly: 0.4 then 0.8 passes, 0.4 twice does not. The two values
        // and the stiffness may be anything from 0 to 10.
        if (c[0] <= 0 || c[2] <= c[0]) n.Fail("the asymptote slip lies beyond the extremum slip, both above 0");
        return c;
    };
    t.drive.forwardFriction = curve(d["forwardFriction"]);
    t.drive.sidewaysFriction = curve(d["sidewaysFriction"]);
    t.drive.offRoadSideGrip = InRange(d["offRoadSideGrip"], 0.1, 5);
    t.drive.wheelDampingRate = InRange(d["wheelDampingRate"], 0, 5);

    for (auto& [kind, f] : root["frames"].Members()) {
        f.Only({"wheelbase", "mass", "steer", "idleRPM"});
        checkDocumented(f);
        // The values are matched to the frame's fields by position, so their order here must
        // follow the struct.
        t.frames[kind] = {InRange(f["wheelbase"], 0.8, 2.5), InRange(f["mass"], 50, 600), InRange(f["steer"], 5, 60),
                          InRange(f["idleRPM"], 200, 2000)};
    }

    auto items = root["catalogue"].Items();
    if (items.size() != kBikeCount) root["catalogue"].Fail(fmt::format("the garage has {} bikes", kBikeCount));
    for (int i = 0; i < kBikeCount; ++i) {
        const contentgen::Node& b = items[i];
        b.Only({"model", "kind", "class", "powerBar", "speedBar", "soundSet", "color", "accent"});
        checkDocumented(b);
        BikeEntry e{b["model"].Str(), b["kind"].Str(), b["class"].Str(), InRange(b["powerBar"], 0, 60),
                    InRange(b["speedBar"], 100, 1250), b["soundSet"].Int(), b["color"].Str(), b["accent"].Str()};
        // Template looks the frame up with at(), so an unknown kind is stopped here, where the
        // message can point at the entry.
        if (!t.frames.count(e.kind)) b["kind"].Fail("no frame \"" + e.kind + "\" under /frames");
        // The class and the sound set are stated in the file but fixed by index in ClassOf and
        // SoundSetOf. Reordering the catalogue therefore fails here unless those tables change
        // with it.
        if (e.classCode != ClassOf(i)) b["class"].Fail("the garage gives bike " + std::to_string(i) + " the class " + ClassOf(i));
        if (e.soundSet != SoundSetOf(i))
            b["soundSet"].Fail(fmt::format("the garage gives bike {} the sound set {}", i, SoundSetOf(i)));
        if (!IsColour(e.color)) b["color"].Fail("expected #RRGGBB");
        if (!IsColour(e.accent)) b["accent"].Fail("expected #RRGGBB");
        // Entries keep the file's order, so the position in the catalogue is the bike index that
        // Template and TemplatePath use.
        t.catalogue.push_back(std::move(e));
    }
    return t;
}

// Turns the bars of one bike into gear ratios and power. Example: 0.27 x 1000 gives a top speed of
// 270 on the dash, or 100 m/s. A tyre of radius 0.3 then turns at 3183 rpm, and with topGearRPM
// 5000 the top ratio is 1.571. A first step of 2.5 gives 3.927.
Drivetrain DrivetrainOf(const Tuning& t, const BikeEntry& b) {
    const Drive& d = t.drive;
    Drivetrain out;
    // Rounded before the ratios are worked out, so that the gearing fits the same whole number
    // that Template writes as LimitForwardSpeed.
    out.topSpeed = std::round(d.dashSpeedPerSpeedBar * b.speedBar);
    // The dash reads |v| x 2.7; the engine turns at the rear wheel's rpm times the gear ratio.
    double topMetres = out.topSpeed / 2.7;
    double wheelRPM = topMetres * 60 / (2 * 3.14159265358979 * d.tyreRadius);
    double top = d.topGearRPM / wheelRPM;
    // Ratios are kept to three decimals. The factor `top` is positive, so reverse stays negative.
    for (double s : d.gearSteps) out.gears.push_back(std::round(s * top * 1000) / 1000);
    // The motor torque settles at ten times the step's base torque (it keeps 0.9 of the last one);
    // the base is ratio x power x the torque table, which peaks at 1.
    double launch = std::min(d.launchTorque + d.launchTorquePerBar * b.powerBar, d.maxLaunchTorque);
    // Divides by the rounded first gear, the figure that is written out; LoadTuning has made sure
    // its step is above 0. Example: 400 + 10 x 30 = 700, capped at 600, over 10 x 3.927 gives
    // 15.28.
    out.bikePower = std::round(launch / (10 * out.gears[1]) * 100) / 100;
    // Scaled from the rounded bikePower: 15.28 with a factor of 1.5 gives 22.92.
    out.shiftPower = std::round(out.bikePower * d.wheelieTorqueFactor * 100) / 100;
    return out;
}

// The spawner's list and the file names in AddFiles both come from here, so they cannot drift
// apart. The extension is added in AddFiles alone.
std::string TemplatePath(int index) { return fmt::format("bikes/Bike{}", index); }

// Builds the complete player object for one bike. Physics parts, wheels, lamp and sounds hang on
// the root, while the looks, handlebar, rider and dash hang on MainBody, which leans by itself. An
// index outside the catalogue makes at() throw.
OJson Template(const Tuning& tuning, int index, const V3& spawn, const std::function<int(const std::string&)>& layer) {
    const BikeEntry& b = tuning.catalogue.at(index);
    const Frame& f = tuning.frames.at(b.kind);
    const Drivetrain dt = DrivetrainOf(tuning, b);
    double half = f.wheelbase / 2;
    bool offRoad = b.kind == "cross";
    // Ids within this one template, the same for every bike. Components refer to objects by these
    // numbers, so each must be unique here; the scene's objects count from kSceneIds instead.
    enum : int { kRoot = 1, kBody = 10, kSteer = 11, kAxleF = 20, kWheelF = 21, kAxleB = 30, kWheelB = 31,
                 kColF = 40, kColB = 41, kMain = 50, kLamp = 60, kGearSound = 70, kCrashSound = 71,
                 kSkid = 80, kSpark = 81, kSparkL = 90, kSparkR = 91, kSparkF = 92, kSparkB = 93,
                 kRider = 100, kGripL = 101, kGripR = 102, kPegL = 103, kPegR = 104, kPoseTargets = 110 };

    OJson root = Node("Player", spawn, kRoot);
    root["layer"] = layer("Player");
    AddComp(root, Comp("Rigidbody", {{"mass", f.mass}, {"drag", tuning.drive.drag}, {"angularDrag", 5}, {"maxAngularVelocity", 7}}));
    // The gears, both powers and the forward limit come from one DrivetrainOf result and belong
    // together: changing one by hand would break the match between top speed and topGearRPM. The
    // two hitGround entries choose sounds and skid colour by the tag of the surface.
    OJson setting{{"hitGround", OJson::array({OJson{{"tag", "street"}, {"grounded", false}, {"brakeSound", sounds::kStreetSkid},
                                                    {"groundSound", sounds::kStreetRoll}, {"brakeColor", "#B0B0B0"}},
                                              OJson{{"tag", "ground"}, {"grounded", true}, {"brakeSound", sounds::kGroundSkid},
                                                    {"groundSound", sounds::kGroundRoll}, {"brakeColor", "#8A6A45"}}})},
                  {"MainBody", Ref(kBody)},
                  {"bikeSteer", Ref(kSteer)},
                  {"bikePower", dt.bikePower},
                  {"shiftPower", dt.shiftPower},
                  {"brakePower", 8000},
                  {"maxSteerAngle", f.steer},
                  {"maxTurn", 1.5},
                  {"shiftDownRPM", tuning.drive.shiftDownRPM},
                  {"shiftUpRPM", tuning.drive.shiftUpRPM},
                  {"idleRPM", f.idleRPM},
                  {"automaticGear", true},
                  {"gears", dt.gears},
                  {"LimitBackwardSpeed", 60},
                  {"LimitForwardSpeed", dt.topSpeed}};
    // Most references name objects that are added further down, which works because they go by id.
    // Note the two sets of wheels: wheelFront and wheelBack are the visible ones, ruedaDelantera
    // and ruedaTrasera the WheelCollider components.
    AddComp(root, Comp("BikeControl",
                       {{"controlMode", "simple"},
                        // Low and a little forward, so that full traction does not lift the front wheel.
                        {"BikeCOM", {0, 0, 0.08}},
                        {"activeControl", true},
                        {"Wheelie", 0},
                        {"colliderObject", Ref(kMain)},
                        {"bikeLights", {{"brakeLights", OJson::array({Ref(kLamp, "LensFlare")})}}},
                        {"brakeRenderer", Ref(kLamp, "MeshRenderer")},
                        {"brakeMaterialIndex", 0},
                        {"bikeSounds", {{"lowCrash", Ref(kCrashSound, "AudioSource")}, {"switchGear", Ref(kGearSound, "AudioSource")}}},
                        {"bikeParticles", {{"brakeParticlePrefab", Ref(kSkid)}}},
                        {"sparkPrefab", Ref(kSpark, "ParticleSystem")},
                        {"sparkLeft", Ref(kSparkL)},
                        {"sparkRight", Ref(kSparkR)},
                        {"sparkFront", Ref(kSparkF)},
                        {"sparkBack", Ref(kSparkB)},
                        {"sparkGroundMask", (1 << 0) | (1 << layer("Ramp"))},
                        {"bikeWheels",
                         {{"wheels", {{"wheelFront", Ref(kWheelF)}, {"wheelBack", Ref(kWheelB)}, {"AxleFront", Ref(kAxleF)},
                                      {"AxleBack", Ref(kAxleB)}}},
                          {"setting", {{"Radius", 0.3}, {"Weight", 1000}, {"Distance", 0.2}}}}},
                        {"ruedaDelantera", Ref(kColF, "WheelCollider")},
                        {"ruedaTrasera", Ref(kColB, "WheelCollider")},
                        {"myRigidbody", Ref(kRoot, "Rigidbody")},
                        {"TestCollScript", Ref(kMain, "TestCollision")},
                        {"playerScript", Ref(kRider, "BikeAnimation")},
                        {"bikeSetting", setting}}));
    AddComp(root, Comp("BikeSwitch"));
    AddComp(root, riders::Director(kRoot, kRider));

    // The bike's collider, tagged for the world's triggers.
    OJson main = Node("Main", {0, 0.2, 0}, kMain);
    main["tag"] = "PlayerColl";
    main["layer"] = layer("BikeCollXRoad");
    // The box reaches 5 cm past each axle: a wheelbase of 1.4 gives a length of 1.5. With its
    // centre at 0.2 it covers heights from -0.05 to 0.45, well above the bottom of the tyres at
    // -0.4, so the wheels carry the bike and not the box.
    AddComp(main, Comp("BoxCollider", {{"center", {0, 0, 0}}, {"size", {0.35, 0.5, R(f.wheelbase + 0.1)}}}));
    AddComp(main, Comp("TestCollision", {{"collisionint", 0}}));
    AddChild(root, std::move(main));

    // The visual body that leans, with the handlebar.
    OJson body = Node("MainBody", {0, 0.25, 0}, kBody);
    AddBodyLooks(body, b.kind, b.color, b.accent, half);
    // AddBodyLooks and RiderShoulder work out this handlebar position again with the same 0.62,
    // 0.52 and 0.6, and cockpitFrame below repeats the height. Change them together, or the fork,
    // the rider and the dash no longer fit the bar.
    const V3 bar{0, b.kind == "chopper" ? 0.62 : 0.52, R(half * 0.6)};
    OJson steer = Node("Handlebar", bar, kSteer);
    AddChild(steer, Look("Bar", "box", {0, 0, 0}, {b.kind == "chopper" ? 0.85 : 0.66, 0.04, 0.04}, "#202020"));
    const riders::Seat seat = riders::SeatFor(b.kind, half, bar);
    // The grips are children of the handlebar and turn with it; the pegs below are children of the
    // body and only follow its lean.
    AddChild(steer, riders::Grip("GripLeft", seat.leftGrip, kGripL));
    AddChild(steer, riders::Grip("GripRight", seat.rightGrip, kGripR));
    AddChild(body, std::move(steer));
    AddChild(body, riders::Peg("PegLeft", seat.leftPeg, kPegL));
    AddChild(body, riders::Peg("PegRight", seat.rightPeg, kPegR));
    OJson targets = Node("PoseTargets", {0, 0, 0});
    for (auto& t : riders::PoseTargets(seat, kPoseTargets)) AddChild(targets, std::move(t));
    AddChild(body, std::move(targets));
    AddChild(body, riders::PlayerObject(seat, {kRider, kRoot, kMain, kGripL, kGripR, kPegL, kPegR, kPoseTargets}));
    const V3 shoulder = RiderShoulder(b.kind, half);
    // The point is given in the body's axes, 0.2 above and 0.22 ahead of the rider's shoulders, so
    // it follows the seat of each kind of bike.
    const cockpit::Frame cockpitFrame{half, b.kind == "chopper" ? 0.62 : 0.52, {0, R(shoulder[1] + 0.2), R(shoulder[2] + 0.22)}};
    AddChild(body, cockpit::Anchor(cockpitFrame));
    AddChild(body, cockpit::Dash(cockpitFrame));
    // The body is moved into the root here, so whatever belongs on it has to be added before this
    // line.
    AddChild(root, std::move(body));

    // Not the bike's own layers: the landing prediction casts with the rear wheel's mask too.
    const int ground = ~((1 << 2) | (1 << layer("Player")) | (1 << layer("BikeCollXRoad")));
    // The colliders sit on the root and not on MainBody, so the visual lean does not tilt the
    // suspension. They use the same z as the visible wheels below, plus half the wheelbase in
    // front and minus half behind.
    AddChild(root, WheelCollider("Front", half, kColF, f.mass, offRoad, tuning.drive, ground));
    AddChild(root, WheelCollider("Back", -half, kColB, f.mass, offRoad, tuning.drive, ground));
    int crash = layer("Coche");
    AddChild(root, Wheel("Front", half, kAxleF, kWheelF, crash, b.accent));
    AddChild(root, Wheel("Back", -half, kAxleB, kWheelB, crash, b.accent));
    // The cockpit fork goes on the root, unlike the anchor and the dash, and is given the id of
    // the front collider.
    AddChild(root, cockpit::Fork(cockpitFrame, kColF));

    OJson lamp = Look("BrakeLight", "box", {0, 0.62, R(-half - 0.05)}, {0.14, 0.06, 0.03}, "#5A0A0A");
    // Look takes no id, so it is set afterwards. BikeControl refers to this object twice: to the
    // LensFlare added below and to the MeshRenderer that Look has already made, whose single
    // material is brakeMaterialIndex 0.
    lamp["id"] = kLamp;
    AddComp(lamp, Comp("LensFlare", {{"brightness", 0.15}, {"color", "#FF2010"}}));
    AddChild(root, std::move(lamp));

    OJson gear = Node("SwitchGearSound", {0, 0.3, 0}, kGearSound);
    AddComp(gear, Comp("AudioSource", {{"clip", sounds::kGearChange}, {"playOnAwake", false}, {"volume", 0.6}}));
    AddChild(root, std::move(gear));
    OJson low = Node("LowCrashSound", {0, 0.3, 0}, kCrashSound);
    AddComp(low, Comp("AudioSource", {{"clip", sounds::kCrash}, {"playOnAwake", false}}));
    AddChild(root, std::move(low));

    // These two are the sources behind brakeParticlePrefab and sparkPrefab; the four empty nodes
    // after them only mark places for sparks.
    AddChild(root, Particles("SkidParticles", kSkid, "#B0B0B0", 0.35, 30));
    AddChild(root, Particles("Sparks", kSpark, "#FFB030", 0.06, 60));
    AddChild(root, Node("SparkLeft", {-0.3, 0, 0}, kSparkL));
    AddChild(root, Node("SparkRight", {0.3, 0, 0}, kSparkR));
    // 0.3 past the axle is the tyre's radius, so the front and back marks lie level with the outer
    // edge of the wheels.
    AddChild(root, Node("SparkFront", {0, 0.3, R(half + 0.3)}, kSparkF));
    AddChild(root, Node("SparkBack", {0, 0.3, R(-half - 0.3)}, kSparkB));
    AddChild(root, rig::WheelCamera(f.wheelbase));
    garage::DressBike(root, index, b);

    return OJson{{"template", "Player"}, {"object", std::move(root)}};
}

// Returns the scene's root objects in the order in which they are to be created. The HUD, the
// spawner and the camera rig depend on that order, so add new objects with care rather than
// sorting the list.
std::vector<OJson> RidingObjects(const std::function<int(const std::string&)>& layer) {
    std::vector<OJson> roots;
    // The HUD first: the bike looks it up when it is created.
    roots.push_back(Manager());

    OJson races{{"name", "CreateRaces"}, {"id", kSceneIds + 101}};
    // Written out as plain JSON because the component starts disabled, which the Comp calls here
    // do not express. CreateCars below holds the reference to it.
    AddComp(races, OJson{{"type", "CreateRaces"}, {"enabled", false}, {"fields", OJson::object()}});
    roots.push_back(std::move(races));

    OJson spawner{{"name", "CreateCars"}, {"id", kSceneIds + 100}};
    OJson motos = OJson::array();
    // The list position is the bike index, and the guid has two digits: bike 3 is "bike-03" with
    // the path "bikes/Bike3".
    for (int i = 0; i < kBikeCount; ++i) motos.push_back(OJson{{"assetGuid", fmt::format("bike-{:02}", i)}, {"path", TemplatePath(i)}});
    AddComp(spawner, Comp("CreateCars", {{"motos", motos}, {"racesScript", Ref(kSceneIds + 101, "CreateRaces")}}));
    roots.push_back(std::move(spawner));

    // Engine sound: four set-ups, switched on by the saved sound set, and the fallback.
    OJson sound{{"name", "EngineSound"}, {"id", kSceneIds + 200}};
    // All four start inactive, so none sounds until one is switched on. Their ids must match the
    // references in EngineSoundFeed below.
    AddChild(sound, Synth("Sport", kSceneIds + 201, false, 4, 900, 0.6, 0.15));
    AddChild(sound, Synth("SuperSport", kSceneIds + 202, false, 4, 1100, 0.85, 0.1));
    AddChild(sound, Synth("Cross", kSceneIds + 203, false, 1, 1000, 0.5, 0.35));
    AddChild(sound, Synth("Chopped", kSceneIds + 204, false, 2, 700, 0.25, 0.4));
    AddComp(sound, Comp("EngineSoundFeed", {{"Sport", Ref(kSceneIds + 201, "EngineSynth")},
                                            {"SuperSport", Ref(kSceneIds + 202, "EngineSynth")},
                                            {"Cross", Ref(kSceneIds + 203, "EngineSynth")},
                                            {"Chopped", Ref(kSceneIds + 204, "EngineSynth")},
                                            {"waitAtShifting", 0.2}}));
    roots.push_back(std::move(sound));
    // The fallback is a root of its own, outside EngineSound, and starts active.
    roots.push_back(Synth("RealSounds", 0, true, 2, 900, 0.5, 0.25));

    // After the spawner: the rig takes up "Player(Clone)" when it is created.
    roots.push_back(rig::CameraRig(layer));

    OJson sun = Node("Sun", {0, 100, 0});
    // A directional light shines the same way everywhere, so this rotation sets the light and the
    // height of 100 has no effect on it.
    sun["transform"]["rotation"] = V({50, -30, 0});
    AddComp(sun, Comp("Light", {{"type", "Directional"}, {"intensity", 1}}));
    roots.push_back(std::move(sun));

    // Without an event system in the scene the HUD's buttons receive no touches.
    OJson events{{"name", "EventSystem"}};
    AddComp(events, Comp("EventSystem"));
    roots.push_back(std::move(events));
    return roots;
}

// Writes one file per bike, with the same spawn point in each. It needs a tuning that LoadTuning
// has accepted, since Template looks up every index below kBikeCount in the catalogue.
void AddFiles(ContentFiles& out, const Tuning& tuning, const V3& spawn, const std::function<int(const std::string&)>& layer) {
    for (int i = 0; i < kBikeCount; ++i) out[TemplatePath(i) + ".json"] = Template(tuning, i, spawn, layer).dump(1) + "\n";
}

}  // namespace contentgen::bikes
