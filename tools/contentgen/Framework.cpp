// Component contract of the framework content: VehicleSettings ("GameSettings": EnumMeasurementSystem,
// LayerForAiDetection; "ResourcesSettings": DefaultGroundDetection), GroundDetection ("DefaultGroundType",
// "Configs" of GroundConfig), ObjectGroundEntity ("GroundType"), CarController ("Wheels", "COM",
// "Engine", "Steer", "Gearbox", ...), Wheel ("SteerPercent", "DriveWheel", "MaxBrakeTorque", ...),
// WheelCollider, TestCarInput, Rigidbody, BoxCollider, MeshFilter, MeshRenderer.
#include "tools/contentgen/Framework.h"

#include <cmath>

#include "tools/contentgen/BikeLooks.h"

namespace contentgen::framework {
namespace {

using build::AddChild;
using build::AddComp;
using build::Comp;
using build::Node;
using build::Ref;

// Object ids inside the test car (templates and the scene keep their own id space).
constexpr int kCar = 1, kCom = 2, kWheelBase = 10;
// Several blocks grow by arithmetic, so the ids between the constants are taken too: wheels and
// their views use 10 to 17, the hitch takes kCom + 1 = 3, the smoke covers 53 to 55 and the lamps
// count from 60 to 66. A new id has to avoid these as well.
constexpr int kSound = 40, kOther = 41, kTyres = 42, kEffects = 50, kTrail = 51, kExhaust = 52, kSmoke = 53, kHit = 56,
              kLamps = 60;

// Curves as [time, value] keys with flat tangents.
OJson Keys(std::initializer_list<std::array<double, 2>> keys) {
    OJson a = OJson::array();
    for (auto& k : keys) a.push_back(OJson::array({k[0], k[1]}));
    return a;
}

// A wheel's place in the body's local space. `front` decides in CarWheel whether it steers or
// drives and how hard it brakes.
struct WheelSpot {
    const char* name;
    double x, z;
    bool front;
};

// Builds one wheel and uses two ids, `id` for the wheel and `id + 1` for its view, so callers must
// space wheels two apart. `partnerId` is the wheel across the axle. Layer and groundMask are left
// to the caller, since no layer lookup is passed in.
OJson CarWheel(const WheelSpot& w, int id, int partnerId) {
    // Wheel objects hang from the body at the axle's top; the collider hangs its 0.2 m of travel below.
    OJson o = Node(std::string("Wheel") + w.name, {w.x, 0.35, w.z}, id);
    // With the spring in newtons per metre, a quarter of the 1200 kg car weighs about 2943 N and
    // presses 35000 by about 0.084 m, inside the 0.2 m travel. In both friction sets the extremum
    // slip is below the asymptote slip, so grip peaks first and then drops to its sliding value.
    AddComp(o, Comp("WheelCollider",
                    {{"radius", 0.34},
                     {"mass", 20},
                     {"wheelDampingRate", 0.25},
                     {"suspensionDistance", 0.2},
                     {"suspensionSpring", {{"spring", 35000}, {"damper", 4000}, {"targetPosition", 0.5}}},
                     {"forwardFriction", {{"extremumSlip", 0.3}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.8}, {"asymptoteValue", 0.6}, {"stiffness", 1}}},
                     {"sidewaysFriction", {{"extremumSlip", 0.25}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.6}, {"asymptoteValue", 0.7}, {"stiffness", 1}}}}));
    // Front wheels steer and brake harder; rear wheels drive and take the hand brake. WheelView
    // relies on the view below getting exactly `id + 1`.
    AddComp(o, Comp("Wheel", {{"SteerPercent", w.front ? 1 : 0},
                              {"DriveWheel", !w.front},
                              {"MaxBrakeTorque", w.front ? 2200 : 1500},
                              {"HandBrakeWheel", !w.front},
                              {"WheelView", Ref(id + 1)},
                              {"AntiRollBar", 1},
                              {"AntiRollWheel", Ref(partnerId, "Wheel")},
                              {"MaxSuspensionWheelAngle", 3}}));
    OJson view = Node("View", {0, 0, 0}, id + 1);
    // The 90 degree roll lays the cylinder's axis along x, the axle. 0.68 is twice the collider's
    // radius of 0.34, so change both together.
    AddChild(view, bikes::Look("Tyre", "cylinder", {0, 0, 0}, {0.68, 0.11, 0.68}, "#151515", {0, 0, 90}));
    // The rim is thinner and smaller than the tyre, so without the 0.02 shift to the outer side it
    // would be hidden inside it.
    AddChild(view, bikes::Look("Rim", "cylinder", {w.x < 0 ? -0.02 : 0.02, 0, 0}, {0.42, 0.1, 0.42}, "#B8BCC4", {0, 0, 90}));
    AddChild(o, std::move(view));
    return o;
}

// Makes a system that neither plays on creation nor emits until something switches it on. Callers
// move it or overwrite fields afterwards. The ParticleSystem must stay the first component,
// because EffectsChild reaches it by index 0.
OJson Particles(const std::string& name, int id, const std::string& color, double size, double lifetime, double speed) {
    OJson o = Node(name, {0, 0, 0}, id);
    AddComp(o, Comp("ParticleSystem", {{"loop", true},
                                       {"playOnAwake", false},
                                       {"emissionEnabled", false},
                                       {"startLifetime", lifetime},
                                       {"startSpeed", speed},
                                       {"startSize", size},
                                       {"startColor", color},
                                       {"maxParticles", 300},
                                       {"simulationSpace", "World"}}));
    return o;
}

OJson Source(const std::string& name, int id, const char* clip, bool loop) {
    OJson o = Node(name, {0, 0.4, 0}, id);
    OJson f{{"playOnAwake", false}, {"loop", loop}, {"spatialBlend", 1}, {"volume", 0.8}};
    if (clip) f["clip"] = clip;
    AddComp(o, Comp("AudioSource", f));
    return o;
}

// The sound child: tyres per ground (the bikes' street and ground clips), hits and the start.
OJson SoundChild() {
    OJson o = Node("Sound", {0, 0, 0}, kSound);
    // The GroundType strings must be spelt as TagGround and AddFiles write them, or a surface
    // would find no sounds here.
    OJson grounds = OJson::array({OJson{{"GroundType", "Asphalt"}, {"IdleGroundClip", "sounds/bike/StreetRoll.wav"}, {"SlipGroundClip", "sounds/bike/StreetSkid.wav"}},
                                  OJson{{"GroundType", "Ground"}, {"IdleGroundClip", "sounds/bike/GroundRoll.wav"}, {"SlipGroundClip", "sounds/bike/GroundSkid.wav"}}});
    // Single effects and the looping tyre sound get separate sources, so one need not interrupt
    // the other. The Refs go by id to children added further down.
    AddComp(o, Comp("CarSFX", {{"OtherEffectsSource", Ref(kOther, "AudioSource")},
                               {"WheelsEffectSourceRef", Ref(kTyres, "AudioSource")},
                               {"GroundSounds", grounds},
                               {"DefaultCollisionClip", "sounds/bike/Crash.wav"},
                               {"StartEngineClip", "sounds/CarStart.wav"},
                               {"BackFireClips", OJson::array({"sounds/bike/GearChange.wav"})}}));
    AddChild(o, Source("OtherEffects", kOther, nullptr, false));
    AddChild(o, Source("Tyres", kTyres, "sounds/bike/StreetRoll.wav", true));
    return o;
}

// The effects child: a skid trail template, exhaust, engine smoke by health and the impact dust.
OJson EffectsChild() {
    OJson o = Node("Effects", {0, 0, 0}, kEffects);
    AddComp(o, Comp("CarVFX", {{"TrailRef", Ref(kTrail, "TrailRenderer")},
                               {"ExhaustParticles", OJson::array({Ref(kExhaust, "ParticleSystem")})},
                               {"EngineHealth75Particles", Ref(kSmoke, "ParticleSystem")},
                               {"EngineHealth50Particles", Ref(kSmoke + 1, "ParticleSystem")},
                               {"EngineHealth25Particles", Ref(kSmoke + 2, "ParticleSystem")},
                               {"DefaultCollisionParticles", Ref(kHit, "ParticleSystem")}}));
    OJson trail = Node("SkidTrail", {0, 0, 0}, kTrail);
    AddComp(trail, Comp("TrailRenderer", {{"time", 4}, {"startWidth", 0.22}, {"endWidth", 0.22}, {"startColor", "#141414C0"}, {"endColor", "#14141400"}}));
    AddChild(o, std::move(trail));
    OJson exhaust = Particles("Exhaust", kExhaust, "#9A9A9A80", 0.25, 0.8, 0.6);
    exhaust["transform"]["position"] = V({0.45, 0.3, -2.1});
    AddChild(o, std::move(exhaust));
    const char* smokeColor[3] = {"#C8C8C8A0", "#707070B0", "#202020C0"};
    for (int i = 0; i < 3; ++i) {
        // Smoke thickens as health falls: i = 0 gives "75", id 53, size 0.6 and rate 8; i = 1
        // gives "50", id 54, 0.9 and 14; i = 2 gives "25", id 55, 1.2 and 20.
        OJson smoke = Particles(std::string("EngineSmoke") + (i == 0 ? "75" : i == 1 ? "50" : "25"), kSmoke + i, smokeColor[i], 0.6 + 0.3 * i, 2, 1.2);
        smoke["transform"]["position"] = V({0, 1.05, 1.6});
        // These three reverse the silent defaults of Particles, so each smoke system plays and
        // emits once its object is active.
        smoke["components"][0]["fields"]["emissionEnabled"] = true;
        smoke["components"][0]["fields"]["playOnAwake"] = true;
        smoke["components"][0]["fields"]["rateOverTime"] = 8 + 6 * i;
        AddChild(o, std::move(smoke));
    }
    AddChild(o, Particles("ImpactDust", kHit, "#B0A89880", 0.5, 0.7, 3));
    return o;
}

// Lamps on the body: soft head lamps, brake, turn and reverse lamps as breakable glass.
std::vector<OJson> Lamps() {
    struct L { const char* name; const char* type; double x, y, z; const char* off; const char* on; bool soft; };
    const std::vector<L> lamps{{"HeadLeft", "Main", -0.6, 0.85, 2.06, "#D8D8D0", "#FFFFE8", true},
                               {"HeadRight", "Main", 0.6, 0.85, 2.06, "#D8D8D0", "#FFFFE8", true},
                               {"BrakeLeft", "Brake", -0.6, 0.85, -2.06, "#5A0E0E", "#FF2020", false},
                               {"BrakeRight", "Brake", 0.6, 0.85, -2.06, "#5A0E0E", "#FF2020", false},
                               {"TurnLeft", "TurnLeft", -0.8, 0.7, 2.06, "#6A4A10", "#FFB020", false},
                               {"TurnRight", "TurnRight", 0.8, 0.7, 2.06, "#6A4A10", "#FFB020", false},
                               {"Reverse", "Reverse", 0, 0.7, -2.06, "#C8C8C8", "#FFFFFF", false}};
    std::vector<OJson> out;
    int id = kLamps;
    for (auto& l : lamps) {
        OJson o = bikes::Look(l.name, "box", {l.x, l.y, l.z}, {0.3, 0.12, 0.04}, l.off);
        // Look is given no id, so it is set afterwards; the lamps take 60 to 66 in table order.
        o["id"] = id++;
        // The look carries the unlit colour and this material the lit one. Its name comes from the
        // type, so two lamps of one type share a name and must share the colour too. Unity's
        // Standard shader shows an emission colour only with the _EMISSION keyword on.
        AddComp(o, Comp("LightObject", {{"CarLightType", l.type},
                                        {"IsSoftSwitch", l.soft},
                                        {"OnLightMaterial", OJson{{"name", std::string("Lamp") + l.type + "On"},
                                                                   {"color", l.on},
                                                                   {"colors", {{"_EmissionColor", l.on}}},
                                                                   {"keywords", OJson::array({"_EMISSION"})}}},
                                        {"SoundShardsType", "Easy"},
                                        {"Health", 30}}));
        out.push_back(std::move(o));
    }
    return out;
}

// Turns layer indices into a bit mask: indices 0 and 8 would give 1 | 256 = 257. Each lookup must
// return 0 to 31 for the shift to be valid. The vehicles' own layer, "Coche", is not listed, so
// that the wheels do not take a vehicle body for ground.
int GroundMask(const std::function<int(const std::string&)>& layer) {
    int mask = 0;
    for (const char* n : {"Default", "Buildings", "Ramp", "Obstacle", "RacingProps"}) mask |= 1 << layer(n);
    return mask;
}

}  // namespace

void TagGround(std::vector<OJson>& groundObjects) {
    for (auto& o : groundObjects) {
        std::string tag = o.value("tag", "");
        // An object without a tag reads as "" and is skipped like the other tags. Nothing looks
        // for a component already there, so run this once per list.
        if (tag != "street" && tag != "ground") continue;
        AddComp(o, Comp("ObjectGroundEntity", {{"GroundType", tag == "street" ? "Asphalt" : "Ground"}}));
    }
}

// Adds the root's components first, with references to children that come later, then the body
// parts, and the wheels last. The references hold only while both loops compute the wheel ids the
// same way.
OJson TestCar(const std::function<int(const std::string&)>& layer, const V3& position, double yaw) {
    OJson car = Node("FrameworkTestCar", position, kCar);
    if (yaw != 0) car["transform"]["rotation"] = V({0, yaw, 0});
    car["layer"] = layer("Coche");
    AddComp(car, Comp("Rigidbody", {{"mass", 1200}, {"drag", 0.01}, {"angularDrag", 0.3}, {"maxAngularVelocity", 7},
                                    {"interpolation", "Interpolate"}}));
    AddComp(car, Comp("BoxCollider", {{"center", {0, 0.75, 0}}, {"size", {1.76, 0.7, 4.1}}}));
    // The two wheels of an axle must be neighbours here, the first at an even index, because the
    // partner is found below by flipping the lowest bit.
    std::vector<WheelSpot> spots{{"FL", -0.8, 1.35, true}, {"FR", 0.8, 1.35, true}, {"RL", -0.8, -1.3, false}, {"RR", 0.8, -1.3, false}};
    OJson wheels = OJson::array();
    for (size_t i = 0; i < spots.size(); ++i) wheels.push_back(Ref(kWheelBase + static_cast<int>(i) * 2, "Wheel"));
    // The torque curve peaks at key 4, where 1.0 leaves the full 260. The steering limit falls to
    // 0.15 at key 50, so 32 degrees shrink to 4.8. Overall gearing runs from 3.3 * 3.6 = 11.88 in
    // first to 0.92 * 3.6 = 3.312 in fifth.
    AddComp(car, Comp("CarController",
                      {{"VehicleName", "Framework test car"},
                       {"Wheels", wheels},
                       {"COM", Ref(kCom)},
                       {"StartEngineInAwake", false},
                       {"Engine",
                        {{"MaxMotorTorque", 260},
                         {"MotorTorqueFromRpmCurve", Keys({{0.7, 0.55}, {2, 0.8}, {4, 1.0}, {5.5, 0.95}, {7, 0.7}})},
                         {"MaxRPM", 7000},
                         {"MinRPM", 800},
                         {"SpeedLimit", 50},
                         {"RPMToNextGear", 6200},
                         {"RPMToPrevGearDiff", 500}}},
                       {"Steer",
                        {{"MaxSteerAngle", 32},
                         {"SteerLimitCurve", Keys({{0, 1}, {10, 0.55}, {25, 0.28}, {50, 0.15}})},
                         {"SteerChangeSpeedToVelocity", Keys({{0, 90}, {30, 160}})},
                         {"SteerChangeSpeedFromVelocity", Keys({{0, 45}, {30, 90}})},
                         {"HandBrakeAngularHelpCurve", Keys({{0, 2}, {3, 0}})},
                         {"DriftResistanceCurve", Keys({{-2, 0}, {0, 1}, {2, 2}})},
                         {"ABS", 1},
                         {"TCS", 1}}},
                       {"Gearbox",
                        {{"GearsRatio", {3.3, 2.1, 1.5, 1.15, 0.92}}, {"MainRatio", 3.6}, {"ReversGearRatio", 3.2}}}}));
    AddComp(car, Comp("TestCarInput"));
    AddComp(car, Comp("CarLighting"));
    // Index 2 is the CarController only because Rigidbody and BoxCollider were added before it; a
    // component inserted ahead of it would receive these fields instead. The mask names the layer
    // the trailer's connector sits on.
    car["components"][2]["fields"]["TrailerConnectorMask"] = 1 << layer("Ignore Raycast");
    car["components"][2]["fields"]["TrailerConnectorPosition"] = Ref(kCom + 1);
    AddComp(car, Comp("VehicleDamageController", {{"DamageDistanceCurve", Keys({{0, 1}, {1, 0}})}}));
    AddChild(car, Node("COM", {0, 0.45, 0.1}, kCom));
    AddChild(car, Node("Hitch", {0, 0.5, -2.2}, kCom + 1));
    OJson body = bikes::Look("Body", "box", {0, 0.75, 0}, {1.76, 0.7, 4.1}, "#2F6FB0");
    AddChild(car, std::move(body));
    AddChild(car, bikes::Look("Cabin", "box", {0, 1.32, -0.25}, {1.5, 0.5, 2.0}, "#1C2A38"));
    for (auto& l : Lamps()) AddChild(car, std::move(l));
    AddChild(car, SoundChild());
    AddChild(car, EffectsChild());
    for (size_t i = 0; i < spots.size(); ++i) {
        int id = kWheelBase + static_cast<int>(i) * 2;
        // i ^ 1 pairs 0 with 1 and 2 with 3, so FL (10) gets FR (12) and RL (14) gets RR (16).
        int partner = kWheelBase + static_cast<int>(i ^ 1) * 2;
        OJson w = CarWheel(spots[i], id, partner);
        w["layer"] = layer("Coche");
        for (auto& c : w["components"])
            if (c["type"] == "WheelCollider") c["fields"]["groundMask"] = GroundMask(layer);
        AddChild(car, std::move(w));
    }
    return car;
}

// A two-wheeled trailer parked on its leg, with a connector trigger the car's hitch finds.
OJson Trailer(const std::function<int(const std::string&)>& layer, const V3& at) {
    // Ids of its own, apart from the car's in the same scene.
    constexpr int kRoot = 1001, kHitch = 1002, kLeg = 1003, kConnector = 1004, kW = 1010;
    OJson t = Node("FrameworkTrailer", at, kRoot);
    t["layer"] = layer("Coche");
    AddComp(t, Comp("Rigidbody", {{"mass", 350}, {"angularDrag", 0.3}}));
    AddComp(t, Comp("BoxCollider", {{"center", {0, 0.7, 0}}, {"size", {1.6, 0.5, 2.6}}}));
    OJson wheels = OJson::array({Ref(kW, "Wheel"), Ref(kW + 2, "Wheel")});
    // The leg is 0.5 tall, so centred at 0.25 its foot stands at height 0; connected, it is lifted
    // to 0.6 and its foot hangs at 0.35.
    AddComp(t, Comp("TrailerController", {{"Wheels", wheels},
                                          {"COM", Ref(kRoot + 5)},
                                          {"TrailerConnectorPosition", Ref(kHitch)},
                                          {"TrailerSupportObject", Ref(kLeg)},
                                          {"DisconnectedSupportPosition", {0, 0.25, 1.6}},
                                          {"ConnectedSupportPosition", {0, 0.6, 1.6}}}));
    AddComp(t, Comp("CarLighting"));
    AddChild(t, Node("COM", {0, 0.5, -0.2}, kRoot + 5));
    AddChild(t, bikes::Look("Bed", "box", {0, 0.75, 0}, {1.6, 0.4, 2.6}, "#7A6A50"));
    AddChild(t, bikes::Look("Drawbar", "box", {0, 0.55, 1.6}, {0.12, 0.1, 0.8}, "#303030"));
    AddChild(t, Node("Hitch", {0, 0.5, 2.0}, kHitch));
    OJson leg = bikes::Look("Leg", "box", {0, 0.25, 1.6}, {0.08, 0.5, 0.08}, "#303030");
    leg["id"] = kLeg;
    AddChild(t, std::move(leg));
    // The trigger shares the Hitch's point at the tip of the drawbar and must stay on the layer in
    // the car's TrailerConnectorMask to be found.
    OJson connector = Node("Connector", {0, 0.5, 2.0}, kConnector);
    connector["layer"] = layer("Ignore Raycast");
    AddComp(connector, Comp("BoxCollider", {{"isTrigger", true}, {"size", {1.2, 1.0, 1.2}}}));
    AddChild(t, std::move(connector));
    for (int i = 0; i < 2; ++i) {
        WheelSpot spot{i == 0 ? "TL" : "TR", i == 0 ? -0.85 : 0.85, -0.3, false};
        OJson w = CarWheel(spot, kW + 2 * i, kW + 2 * (1 - i));
        w["layer"] = layer("Coche");
        for (auto& c : w["components"]) {
            if (c["type"] == "WheelCollider") c["fields"]["groundMask"] = GroundMask(layer);
            // CarWheel made these driven, as it does for rear wheels; the trailer only rolls, so
            // the drive goes off and the brake drops from 1500 to 900.
            if (c["type"] == "Wheel") {
                c["fields"]["DriveWheel"] = false;
                c["fields"]["MaxBrakeTorque"] = 900;
            }
        }
        AddChild(t, std::move(w));
    }
    struct L { const char* name; const char* type; double x; };
    int id = 1030;
    for (L l : {L{"BrakeLeft", "Brake", -0.6}, L{"BrakeRight", "Brake", 0.6}, L{"TurnLeft", "TurnLeft", -0.75}, L{"TurnRight", "TurnRight", 0.75}}) {
        OJson o = bikes::Look(l.name, "box", {l.x, 0.8, -1.31}, {0.2, 0.1, 0.03}, "#5A0E0E");
        o["id"] = id++;
        AddComp(o, Comp("LightObject", {{"CarLightType", l.type},
                                        {"OnLightMaterial", OJson{{"name", std::string("TrailerLamp") + l.type},
                                                                   {"color", "#FF3020"},
                                                                   {"colors", {{"_EmissionColor", "#FF3020"}}},
                                                                   {"keywords", OJson::array({"_EMISSION"})}}}}));
        AddChild(t, std::move(o));
    }
    return t;
}

// A slab shuttling across an empty lane behind the car: something moving to be hit or ridden.
OJson MovingPlatform(const V3& from, const V3& to) {
    OJson p = Node("MovingPlatform", from);
    p["transform"]["scale"] = V({4, 0.3, 4});
    AddComp(p, Comp("BoxCollider"));
    // Kinematic, so collisions do not push the slab off its path.
    AddComp(p, Comp("Rigidbody", {{"mass", 500}, {"isKinematic", true}}));
    AddComp(p, Comp("MoveRB", {{"StartPosition", V(from)}, {"EndPosition", V(to)}, {"Speed", 2}, {"UseRBMovePosition", true}}));
    AddComp(p, Comp("MeshFilter", {{"mesh", "box"}}));
    AddComp(p, Comp("MeshRenderer", {{"materials", OJson::array({OJson{{"color", "#C8A020"}}})}}));
    return p;
}

std::vector<OJson> TestSceneObjects(const std::function<int(const std::string&)>& layer, const V3& bikeSpawn) {
    // Beside the player's spawn, on the same avenue and facing the same way; the trailer parked
    // behind it, the platform further back.
    const V3 car{bikeSpawn[0] + 8, bikeSpawn[1] + 0.2, bikeSpawn[2]};
    // For a spawn at the origin the car stands at (8, 0.2, 0) and the trailer at z -6.5. The car's
    // hitch is then at z -2.2 and the connector's trigger spans -5.1 to -3.9, so they start apart
    // and the car has to back up.
    return {TestCar(layer, car, 0), Trailer(layer, {car[0], car[1], car[2] - 6.5}),
            MovingPlatform({car[0], bikeSpawn[1] - 0.25, car[2] - 30}, {car[0], bikeSpawn[1] - 0.25, car[2] - 45})};
}

void AddFiles(ContentFiles& out, const std::function<int(const std::string&)>& layer, const V3& bikeSpawn) {
    // The AI layer is written as a plain index, not as a bit mask like groundMask. The ground
    // detection asset is named by the constant that also names its file below, so the two move
    // together.
    OJson settings{{"type", "VehicleSettings"},
                   {"fields",
                    {{"GameSettings", {{"EnumMeasurementSystem", "KM"}, {"LayerForAiDetection", layer("AIDetection")}}},
                     {"ResourcesSettings", {{"DefaultGroundDetection", {{"asset", kGroundDetectionTemplate}}}}}}}};
    out["Settings.json"] = settings.dump(1) + "\n";

    // Stiffness is the tyre's grip on each kind; asphalt is the reference.
    OJson configs = OJson::array();
    auto config = [&](const char* caption, const char* type, double stiffness) {
        configs.push_back({{"Caption", caption}, {"GroundType", type}, {"WheelStiffness", stiffness}});
    };
    config("Asphalt", "Asphalt", 1.0);
    config("Grass", "Ground", 0.75);
    config("Sand", "Sand", 0.55);
    config("Gravel", "Gravel", 0.7);
    OJson gd = Node("GroundDetection", {0, 0, 0});
    AddComp(gd, Comp("GroundDetection", {{"DefaultGroundType", "Asphalt"}, {"Configs", configs}}));
    out[std::string(kGroundDetectionTemplate) + ".json"] = OJson{{"template", "GroundDetection"}, {"object", gd}}.dump(1) + "\n";

    // Repeats the car position used in TestSceneObjects; change the offsets in both places, or the
    // template and the placed car drift apart.
    OJson car = TestCar(layer, {bikeSpawn[0] + 8, bikeSpawn[1] + 0.2, bikeSpawn[2]}, 0);
    out[std::string(kTestCarTemplate) + ".json"] = OJson{{"template", "FrameworkTestCar"}, {"object", car}}.dump(1) + "\n";
}

}  // namespace contentgen::framework
