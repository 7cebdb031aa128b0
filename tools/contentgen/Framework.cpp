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

// Curves as [time, value] keys with flat tangents.
OJson Keys(std::initializer_list<std::array<double, 2>> keys) {
    OJson a = OJson::array();
    for (auto& k : keys) a.push_back(OJson::array({k[0], k[1]}));
    return a;
}

struct WheelSpot {
    const char* name;
    double x, z;
    bool front;
};

OJson CarWheel(const WheelSpot& w, int id, int partnerId) {
    // Wheel objects hang from the body at the axle's top; the collider hangs its 0.2 m of travel below.
    OJson o = Node(std::string("Wheel") + w.name, {w.x, 0.35, w.z}, id);
    AddComp(o, Comp("WheelCollider",
                    {{"radius", 0.34},
                     {"mass", 20},
                     {"wheelDampingRate", 0.25},
                     {"suspensionDistance", 0.2},
                     {"suspensionSpring", {{"spring", 35000}, {"damper", 4000}, {"targetPosition", 0.5}}},
                     {"forwardFriction", {{"extremumSlip", 0.3}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.8}, {"asymptoteValue", 0.6}, {"stiffness", 1}}},
                     {"sidewaysFriction", {{"extremumSlip", 0.25}, {"extremumValue", 1.0}, {"asymptoteSlip", 0.6}, {"asymptoteValue", 0.7}, {"stiffness", 1}}}}));
    AddComp(o, Comp("Wheel", {{"SteerPercent", w.front ? 1 : 0},
                              {"DriveWheel", !w.front},
                              {"MaxBrakeTorque", w.front ? 2200 : 1500},
                              {"HandBrakeWheel", !w.front},
                              {"WheelView", Ref(id + 1)},
                              {"AntiRollBar", 1},
                              {"AntiRollWheel", Ref(partnerId, "Wheel")},
                              {"MaxSuspensionWheelAngle", 3}}));
    OJson view = Node("View", {0, 0, 0}, id + 1);
    AddChild(view, bikes::Look("Tyre", "cylinder", {0, 0, 0}, {0.68, 0.11, 0.68}, "#151515", {0, 0, 90}));
    AddChild(view, bikes::Look("Rim", "cylinder", {w.x < 0 ? -0.02 : 0.02, 0, 0}, {0.42, 0.1, 0.42}, "#B8BCC4", {0, 0, 90}));
    AddChild(o, std::move(view));
    return o;
}

int GroundMask(const std::function<int(const std::string&)>& layer) {
    int mask = 0;
    for (const char* n : {"Default", "Buildings", "Ramp", "Obstacle", "RacingProps"}) mask |= 1 << layer(n);
    return mask;
}

}  // namespace

void TagGround(std::vector<OJson>& groundObjects) {
    for (auto& o : groundObjects) {
        std::string tag = o.value("tag", "");
        if (tag != "street" && tag != "ground") continue;
        AddComp(o, Comp("ObjectGroundEntity", {{"GroundType", tag == "street" ? "Asphalt" : "Ground"}}));
    }
}

OJson TestCar(const std::function<int(const std::string&)>& layer, const V3& position, double yaw) {
    OJson car = Node("FrameworkTestCar", position, kCar);
    if (yaw != 0) car["transform"]["rotation"] = V({0, yaw, 0});
    car["layer"] = layer("Coche");
    AddComp(car, Comp("Rigidbody", {{"mass", 1200}, {"drag", 0.01}, {"angularDrag", 0.3}, {"maxAngularVelocity", 7},
                                    {"interpolation", "Interpolate"}}));
    AddComp(car, Comp("BoxCollider", {{"center", {0, 0.75, 0}}, {"size", {1.76, 0.7, 4.1}}}));
    std::vector<WheelSpot> spots{{"FL", -0.8, 1.35, true}, {"FR", 0.8, 1.35, true}, {"RL", -0.8, -1.3, false}, {"RR", 0.8, -1.3, false}};
    OJson wheels = OJson::array();
    for (size_t i = 0; i < spots.size(); ++i) wheels.push_back(Ref(kWheelBase + static_cast<int>(i) * 2, "Wheel"));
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
    AddChild(car, Node("COM", {0, 0.45, 0.1}, kCom));
    OJson body = bikes::Look("Body", "box", {0, 0.75, 0}, {1.76, 0.7, 4.1}, "#2F6FB0");
    AddChild(car, std::move(body));
    AddChild(car, bikes::Look("Cabin", "box", {0, 1.32, -0.25}, {1.5, 0.5, 2.0}, "#1C2A38"));
    for (size_t i = 0; i < spots.size(); ++i) {
        int id = kWheelBase + static_cast<int>(i) * 2;
        int partner = kWheelBase + static_cast<int>(i ^ 1) * 2;
        OJson w = CarWheel(spots[i], id, partner);
        w["layer"] = layer("Coche");
        for (auto& c : w["components"])
            if (c["type"] == "WheelCollider") c["fields"]["groundMask"] = GroundMask(layer);
        AddChild(car, std::move(w));
    }
    return car;
}

std::vector<OJson> TestSceneObjects(const std::function<int(const std::string&)>& layer, const V3& bikeSpawn) {
    // Beside the player's spawn, on the same avenue and facing the same way.
    return {TestCar(layer, {bikeSpawn[0] + 8, bikeSpawn[1] + 0.2, bikeSpawn[2]}, 0)};
}

void AddFiles(ContentFiles& out, const std::function<int(const std::string&)>& layer, const V3& bikeSpawn) {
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

    OJson car = TestCar(layer, {bikeSpawn[0] + 8, bikeSpawn[1] + 0.2, bikeSpawn[2]}, 0);
    out[std::string(kTestCarTemplate) + ".json"] = OJson{{"template", "FrameworkTestCar"}, {"object", car}}.dump(1) + "\n";
}

}  // namespace contentgen::framework
