// Component contract of the bike content (engine and game side must match these names):
//   Rigidbody, BoxCollider, SphereCollider, WheelCollider, MeshFilter, MeshRenderer ("materials":
//   [{"color"}]), LensFlare, AudioSource, ParticleSystem, Camera, Light, AudioListener;
//   BikeControl (nested bikeSetting, bikeWheels, bikeLights, bikeSounds, bikeParticles),
//   BikeSwitch, TestCollision, CreateCars, CreateRaces, BikeCamera, TouchHoldButton ("onPress",
//   "onRelease"), EngineSoundFeed, EngineSynth; UI: Canvas, CanvasScaler,
//   RectTransform, Image, Text, Slider, EventSystem.
#include "tools/contentgen/Bikes.h"

#include "tools/contentgen/BikeLooks.h"
#include "tools/contentgen/Rig.h"

#include <cmath>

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


/// Shape of a bike by its kind.
struct Frame {
    double wheelbase, mass, steer, shiftUp;
};
Frame FrameOf(const std::string& kind) {
    if (kind == "scooter") return {1.22, 220, 35, 3800};
    if (kind == "cross") return {1.46, 235, 34, 4000};
    if (kind == "chopper") return {1.62, 275, 26, 3600};
    if (kind == "tourer") return {1.52, 270, 30, 3900};
    if (kind == "gp") return {1.38, 245, 30, 4500};
    if (kind == "naked") return {1.42, 245, 31, 4100};
    return {1.40, 250, 30, 4000};  // sport
}

OJson Wheel(const std::string& side, double z, int axleId, int wheelId, int crashLayer, const std::string& rim) {
    OJson axle = Node("Axle" + side, {0, -0.1, z}, axleId);
    OJson wheel = Node("Wheel" + side, {0, 0, 0}, wheelId);
    // The first child is the crash collider, active only while the bike is down.
    OJson crash = Node("Crash" + side, {0, 0, 0});
    crash["active"] = false;
    crash["layer"] = crashLayer;
    AddComp(crash, Comp("SphereCollider", {{"radius", 0.3}}));
    AddChild(wheel, std::move(crash));
    AddChild(wheel, Look("Tyre", "cylinder", {0, 0, 0}, {0.6, 0.13, 0.6}, "#141414", {0, 0, 90}));
    AddChild(wheel, Look("Rim", "cylinder", {0, 0, 0}, {0.38, 0.15, 0.38}, rim, {0, 0, 90}));
    AddChild(axle, std::move(wheel));
    return axle;
}

OJson WheelCollider(const std::string& side, double z, int id, double mass, bool offRoad) {
    OJson o = Node("WheelCollider" + side, {0, 0.05, z}, id);
    double spring = 140.0 * mass;  // about 4 cm of sag on each wheel
    AddComp(o, Comp("WheelCollider",
                    {{"radius", 0.3},
                     {"mass", 20},
                     {"suspensionDistance", 0.2},
                     {"suspensionSpring", {{"spring", R(spring)}, {"damper", R(spring / 8)}, {"targetPosition", 0.5}}},
                     {"forwardFriction",
                      {{"extremumSlip", 0.4}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.8}, {"asymptoteValue", 0.5},
                       {"stiffness", 1.0}}},
                     {"sidewaysFriction",
                      {{"extremumSlip", 0.2}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.5}, {"asymptoteValue", 0.75},
                       {"stiffness", offRoad ? 1.1 : 1.0}}}}));
    return o;
}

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
    return Comp("RectTransform", {{"anchorMin", {anchor[0], anchor[1]}},
                                  {"anchorMax", {anchor[0], anchor[1]}},
                                  {"pivot", {0.5, 0.5}},
                                  {"anchoredPosition", {pos[0], pos[1]}},
                                  {"sizeDelta", {size[0], size[1]}}});
}

OJson Label(const std::string& name, int id, const std::array<double, 2>& anchor, const std::array<double, 2>& pos,
            const std::array<double, 2>& size, const std::string& text, double fontSize, const char* alignment) {
    OJson o{{"name", name}};
    if (id) o["id"] = id;
    AddComp(o, Rect(anchor, pos, size));
    AddComp(o, Comp("Text", {{"text", text}, {"fontSize", fontSize}, {"alignment", alignment}, {"raycastTarget", false}}));
    return o;
}

OJson Binding(int manager, const char* method, const OJson& argument) {
    return OJson{{"target", Ref(manager, "BikeCamera")}, {"method", method}, {"argument", argument}};
}

// Dark, see-through faces with a light rim and white captions read over sky and road alike; a held
// button lights up.
OJson HoldButton(const std::string& name, int id, const std::array<double, 2>& anchor, const std::array<double, 2>& pos,
                 int manager, const char* method, const OJson& press, const OJson& release) {
    OJson o{{"name", name}};
    if (id) o["id"] = id;
    const int face = id ? id + 1 : 0;
    AddComp(o, Rect(anchor, pos, {110, 110}));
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

/// A button's caption; its id lets the key hints switch it.
OJson Caption(int id, const std::string& text) { return Label("Label", id, {0.5, 0.5}, {0, 0}, {110, 110}, text, 21, "MiddleCenter"); }

OJson Manager() {
    constexpr int kManager = kSceneIds, kSpeed = kSceneIds + 1, kGear = kSceneIds + 2, kUnit = kSceneIds + 3,
                  kBar = kSceneIds + 4, kFill = kSceneIds + 5, kStoppie = kSceneIds + 6, kButtons = kSceneIds + 20,
                  kCaptions = kSceneIds + 60;
    OJson m{{"name", "THE MANAGER"}, {"id", kManager}, {"layer", 5}};
    AddComp(m, Comp("Canvas", {{"renderMode", "ScreenSpaceOverlay"}}));
    AddComp(m, Comp("CanvasScaler", {{"uiScaleMode", "ScaleWithScreenSize"}, {"referenceResolution", {1280, 720}},
                                     {"matchWidthOrHeight", 0.5}}));
    AddComp(m, Comp("BikeCamera", {{"BikeUI", {{"speedText", Ref(kSpeed, "Text")}, {"GearText", Ref(kGear, "Text")}}},
                                   {"slider", Ref(kBar, "Slider")},
                                   {"FillRPM", Ref(kFill, "Image")},
                                   {"UnitLetra", Ref(kUnit, "Text")},
                                   {"Stoppie", Ref(kStoppie, "Image")}}));
    // The camera drag surface lies under every other control.
    for (auto& c : rig::HudControls()) AddChild(m, std::move(c));
    const std::array<double, 2> br{1, 0}, bl{0, 0};
    // The dash: speed and unit on a dark plate, the gear in a box of its own beside it.
    OJson plate{{"name", "Dash"}};
    AddComp(plate, Rect(br, {-165, 82}, {310, 120}));
    AddComp(plate, Comp("Image", {{"color", "#12161C9A"}, {"raycastTarget", false}}));
    AddChild(m, std::move(plate));
    AddChild(m, Label("Speed", kSpeed, br, {-190, 70}, {190, 60}, "0", 50, "MiddleRight"));
    AddChild(m, Label("Unit", kUnit, br, {-130, 34}, {70, 24}, "KMH", 18, "MiddleRight"));
    OJson gearBox{{"name", "GearBox"}};
    AddComp(gearBox, Rect(br, {-55, 70}, {60, 66}));
    AddComp(gearBox, Comp("Image", {{"color", "#F2A23A"}, {"raycastTarget", false}}));
    AddChild(m, std::move(gearBox));
    OJson gear = Label("Gear", kGear, br, {-55, 70}, {60, 66}, "N", 46, "MiddleCenter");
    gear["components"][1]["fields"]["color"] = "#12161C";
    AddChild(m, std::move(gear));
    // The rpm bar: the slider sets its fill's width.
    OJson bar{{"name", "RPM"}, {"id", kBar}};
    AddComp(bar, Rect(br, {-165, 126}, {290, 12}));
    AddComp(bar, Comp("Image", {{"color", "#000000A0"}, {"raycastTarget", false}}));
    AddComp(bar, Comp("Slider", {{"minValue", 0}, {"maxValue", 1}, {"interactable", false}, {"fillRect", Ref(kFill, "RectTransform")}}));
    OJson fill{{"name", "Fill"}, {"id", kFill}};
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
        OJson press, release;
    };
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
    OJson labels = OJson::array(), touch = OJson::array(), keys = OJson::array();
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const B& b = buttons[i];
        int id = std::string(b.name) == "ButtonStoppie" ? kStoppie : kButtons + 2 * int(i);
        OJson button = HoldButton(b.name, id, b.anchor, b.pos, kManager, b.method, b.press, b.release);
        int caption = kCaptions + int(i);
        AddChild(button, Caption(caption, b.caption));
        AddChild(m, std::move(button));
        labels.push_back(Ref(caption, "Text"));
        touch.push_back(b.caption);
        keys.push_back(b.keys);
    }
    // In the keyboard mode the buttons name their keys.
    AddComp(m, Comp("KeyHints", {{"labels", labels}, {"touchCaptions", touch}, {"keyCaptions", keys}}));
    return m;
}

// ---- engine sound

OJson Synth(const std::string& name, int id, bool active, int cylinders, double idle, double brightness, double roughness) {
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

const std::vector<BikeEntry>& Catalogue() {
    // Bars, classes and sound sets as the garage lists them; looks and kinds are ours.
    static const std::vector<BikeEntry> list{
        {"R3", "sport", "D", 20, 600, 0, "#1E4FD8", "#E0E0E0"},
        {"Ninja 250", "sport", "D", 22, 630, 0, "#3FBF3F", "#202020"},
        {"Vespa", "scooter", "D", 5, 500, 2, "#E8D9B0", "#8A6F3A"},
        {"Aerox", "scooter", "D", 10, 550, 2, "#F2F2F2", "#D02020"},
        {"KLX 250", "cross", "M", 13, 640, 2, "#2FA84F", "#F2F2F2"},
        {"Bobber", "chopper", "M", 20, 650, 3, "#2B2B2B", "#B08A3A"},
        {"CBR 650", "sport", "C", 28, 700, 0, "#C81E1E", "#F2F2F2"},
        {"R 1250", "tourer", "C", 36, 800, 0, "#5A6A78", "#1C1C1C"},
        {"Super Duke", "naked", "A", 38, 900, 1, "#F27A12", "#1C1C1C"},
        {"Hayabusa", "sport", "A", 42, 1000, 1, "#7A7F86", "#B01818"},
        {"Panigale", "sport", "A", 44, 1050, 0, "#D01A1A", "#F2F2F2"},
        {"H2R", "sport", "A", 46, kSceneIds + 100, 1, "#101010", "#3FD83F"},
        {"RC213V", "gp", "A", 50, 1150, 1, "#F2F2F2", "#E06010"},
        {"Ducati GP", "gp", "A", 55, kSceneIds + 200, 1, "#B0121A", "#F2F2F2"},
        {"450 SX-F", "cross", "ZV", 16, 670, 2, "#F28C0F", "#1E2A6E"},
        {"Street Bob", "chopper", "HR", 24, 600, 3, "#3A3A3A", "#C0C0C0"},
        {"Africa Twin", "tourer", "C", 32, 750, 0, "#E8E8E8", "#C21F2E"},
        {"Cyberpunk", "naked", "C", 44, 1000, 1, "#F2E21A", "#12E0E0"},
    };
    return list;
}

std::string TemplatePath(int index) { return fmt::format("bikes/Bike{}", index); }

OJson Template(int index, const V3& spawn, const std::function<int(const std::string&)>& layer) {
    const BikeEntry& b = Catalogue().at(index);
    Frame f = FrameOf(b.kind);
    double half = f.wheelbase / 2;
    double power = 70 + 2.5 * b.powerBar;
    double top = std::round(220 * std::sqrt(b.speedBar / 600.0));
    bool offRoad = b.kind == "cross";
    enum : int { kRoot = 1, kBody = 10, kSteer = 11, kAxleF = 20, kWheelF = 21, kAxleB = 30, kWheelB = 31,
                 kColF = 40, kColB = 41, kMain = 50, kLamp = 60, kGearSound = 70, kCrashSound = 71,
                 kSkid = 80, kSpark = 81, kSparkL = 90, kSparkR = 91, kSparkF = 92, kSparkB = 93 };

    OJson root = Node("Player", spawn, kRoot);
    root["layer"] = layer("Player");
    AddComp(root, Comp("Rigidbody", {{"mass", f.mass}, {"drag", 0.05}, {"angularDrag", 5}, {"maxAngularVelocity", 7}}));
    OJson setting{{"hitGround", OJson::array({OJson{{"tag", "street"}, {"grounded", false}, {"brakeColor", "#B0B0B0"}},
                                              OJson{{"tag", "ground"}, {"grounded", true}, {"brakeColor", "#8A6A45"}}})},
                  {"MainBody", Ref(kBody)},
                  {"bikeSteer", Ref(kSteer)},
                  {"bikePower", R(power)},
                  {"shiftPower", R(power * 1.25)},
                  {"brakePower", 8000},
                  {"maxSteerAngle", f.steer},
                  {"maxTurn", 1.5},
                  {"shiftDownRPM", 1500},
                  {"shiftUpRPM", f.shiftUp},
                  {"idleRPM", b.kind == "chopper" ? 600 : 700},
                  {"automaticGear", true},
                  {"gears", {-10, 9, 6, 4.5, 3, 2.5}},
                  {"LimitBackwardSpeed", 60},
                  {"LimitForwardSpeed", top}};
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
                        {"bikeSetting", setting}}));
    AddComp(root, Comp("BikeSwitch"));

    // The bike's collider, tagged for the world's triggers.
    OJson main = Node("Main", {0, 0.2, 0}, kMain);
    main["tag"] = "PlayerColl";
    main["layer"] = layer("BikeCollXRoad");
    AddComp(main, Comp("BoxCollider", {{"center", {0, 0, 0}}, {"size", {0.35, 0.5, R(f.wheelbase + 0.1)}}}));
    AddComp(main, Comp("TestCollision", {{"collisionint", 0}}));
    AddChild(root, std::move(main));

    // The visual body that leans, with the handlebar.
    OJson body = Node("MainBody", {0, 0.25, 0}, kBody);
    AddBodyLooks(body, b.kind, b.color, b.accent, half);
    OJson steer = Node("Handlebar", {0, b.kind == "chopper" ? 0.62 : 0.52, R(half * 0.6)}, kSteer);
    AddChild(steer, Look("Bar", "box", {0, 0, 0}, {b.kind == "chopper" ? 0.85 : 0.66, 0.04, 0.04}, "#202020"));
    AddChild(body, std::move(steer));
    AddChild(root, std::move(body));

    AddChild(root, WheelCollider("Front", half, kColF, f.mass, offRoad));
    AddChild(root, WheelCollider("Back", -half, kColB, f.mass, offRoad));
    int crash = layer("Coche");
    AddChild(root, Wheel("Front", half, kAxleF, kWheelF, crash, b.accent));
    AddChild(root, Wheel("Back", -half, kAxleB, kWheelB, crash, b.accent));

    OJson lamp = Look("BrakeLight", "box", {0, 0.62, R(-half - 0.05)}, {0.14, 0.06, 0.03}, "#5A0A0A");
    lamp["id"] = kLamp;
    AddComp(lamp, Comp("LensFlare", {{"brightness", 0.15}, {"color", "#FF2010"}}));
    AddChild(root, std::move(lamp));

    OJson gear = Node("SwitchGearSound", {0, 0.3, 0}, kGearSound);
    AddComp(gear, Comp("AudioSource", {{"playOnAwake", false}, {"volume", 0.6}}));
    AddChild(root, std::move(gear));
    OJson low = Node("LowCrashSound", {0, 0.3, 0}, kCrashSound);
    AddComp(low, Comp("AudioSource", {{"playOnAwake", false}}));
    AddChild(root, std::move(low));

    AddChild(root, Particles("SkidParticles", kSkid, "#B0B0B0", 0.35, 30));
    AddChild(root, Particles("Sparks", kSpark, "#FFB030", 0.06, 60));
    AddChild(root, Node("SparkLeft", {-0.3, 0, 0}, kSparkL));
    AddChild(root, Node("SparkRight", {0.3, 0, 0}, kSparkR));
    AddChild(root, Node("SparkFront", {0, 0.3, R(half + 0.3)}, kSparkF));
    AddChild(root, Node("SparkBack", {0, 0.3, R(-half - 0.3)}, kSparkB));
    AddChild(root, rig::WheelCamera(f.wheelbase));

    return OJson{{"template", "Player"}, {"object", std::move(root)}};
}

std::vector<OJson> RidingObjects(const std::function<int(const std::string&)>& layer) {
    std::vector<OJson> roots;
    // The HUD first: the bike looks it up when it is created.
    roots.push_back(Manager());

    OJson races{{"name", "CreateRaces"}, {"id", kSceneIds + 101}};
    AddComp(races, OJson{{"type", "CreateRaces"}, {"enabled", false}, {"fields", OJson::object()}});
    roots.push_back(std::move(races));

    OJson spawner{{"name", "CreateCars"}, {"id", kSceneIds + 100}};
    OJson motos = OJson::array();
    for (int i = 0; i < kBikeCount; ++i) motos.push_back(OJson{{"assetGuid", fmt::format("bike-{:02}", i)}, {"path", TemplatePath(i)}});
    AddComp(spawner, Comp("CreateCars", {{"motos", motos}, {"racesScript", Ref(kSceneIds + 101, "CreateRaces")}}));
    roots.push_back(std::move(spawner));

    // Engine sound: four set-ups, switched on by the saved sound set, and the fallback.
    OJson sound{{"name", "EngineSound"}, {"id", kSceneIds + 200}};
    AddChild(sound, Synth("Sport", kSceneIds + 201, false, 4, 900, 0.6, 0.15));
    AddChild(sound, Synth("SuperSport", kSceneIds + 202, false, 4, kSceneIds + 100, 0.85, 0.1));
    AddChild(sound, Synth("Cross", kSceneIds + 203, false, 1, 1000, 0.5, 0.35));
    AddChild(sound, Synth("Chopped", kSceneIds + 204, false, 2, 700, 0.25, 0.4));
    AddComp(sound, Comp("EngineSoundFeed", {{"Sport", Ref(kSceneIds + 201, "EngineSynth")},
                                            {"SuperSport", Ref(kSceneIds + 202, "EngineSynth")},
                                            {"Cross", Ref(kSceneIds + 203, "EngineSynth")},
                                            {"Chopped", Ref(kSceneIds + 204, "EngineSynth")},
                                            {"waitAtShifting", 0.2}}));
    roots.push_back(std::move(sound));
    roots.push_back(Synth("RealSounds", 0, true, 2, 900, 0.5, 0.25));

    // After the spawner: the rig takes up "Player(Clone)" when it is created.
    roots.push_back(rig::CameraRig(layer));

    OJson sun = Node("Sun", {0, 100, 0});
    sun["transform"]["rotation"] = V({50, -30, 0});
    AddComp(sun, Comp("Light", {{"type", "Directional"}, {"intensity", 1}}));
    roots.push_back(std::move(sun));

    OJson events{{"name", "EventSystem"}};
    AddComp(events, Comp("EventSystem"));
    roots.push_back(std::move(events));
    return roots;
}

void AddFiles(ContentFiles& out, const V3& spawn, const std::function<int(const std::string&)>& layer) {
    for (int i = 0; i < kBikeCount; ++i) out[TemplatePath(i) + ".json"] = Template(i, spawn, layer).dump(1) + "\n";
}

}  // namespace contentgen::bikes
