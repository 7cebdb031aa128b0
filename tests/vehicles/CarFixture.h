#pragma once
// A package car built in code: a 1,400 kg box body on four wheel colliders of radius 0.34 on a
// flat 2 km ground. Its own wheels carry the four stabiliser names unless asked otherwise, so
// one car is a whole scene; `Parked` adds a second car that holds them instead.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/vehicles/kadrel/Kadrel_AICarController.h"
#include "game/vehicles/kadrel/Kadrel_AIWaypoints.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_WheelCollider.h"

class CarTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Steps(int n) { eng::Runtime::AdvanceFrames(n, kDt); }
    static void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    eng::GameObject* Ground(float size = 2000) {
        auto* g = eng::GameObject::Create("Ground");
        g->SetTag("street");
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<eng::BoxCollider>()->size = {size, 1, size};
        return g;
    }

    static eng::Transform* Child(eng::Transform* parent, const std::string& name, eng::Vector3 local) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }

    /// A car built from a template as the generator writes one. `names` gives the four wheel
    /// objects' names (front left, front right, rear left, rear right); `fields` are merged into
    /// the car component's (they are in place before its creation); `ai` adds the driver.
    Kadrel_CarControllerV3* Car(eng::Vector3 pos = {0, 0.55f, 0}, const std::string& name = "Car",
                                std::vector<std::string> names = {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"},
                                eng::Json fields = eng::Json::object(), bool ai = false,
                                eng::Json aiFields = eng::Json::object()) {
        using eng::Json;
        auto ref = [](int id) { return Json{{"ref", id}}; };
        Json root{{"name", name}, {"id", 1}};
        Json comps = Json::array();
        comps.push_back({{"type", "Rigidbody"}, {"fields", {{"mass", 1400}, {"drag", 0.02}}}});
        comps.push_back({{"type", "BoxCollider"}, {"fields", {{"center", {0, 0.5, 0}}, {"size", {1.8, 1.2, 4.2}}}}});
        Json car = {{"COM", ref(2)}};
        Json children = Json::array({Json{{"name", "COM"}, {"id", 2}, {"transform", {{"position", {0, 0.1, 0.1}}}}}});
        const char* slots[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
        const double at[4][3] = {{-0.8, 0, 1.35}, {0.8, 0, 1.35}, {-0.8, 0, -1.35}, {0.8, 0, -1.35}};
        for (int i = 0; i < 4; ++i) {
            Json w{{"name", names[i]}, {"id", 10 + i}, {"transform", {{"position", {at[i][0], at[i][1], at[i][2]}}}}};
            w["components"] = Json::array(
                {Json{{"type", "WheelCollider"},
                      {"fields", {{"radius", 0.34}, {"mass", 20}, {"wheelDampingRate", 1}, {"suspensionDistance", 0.2},
                                  {"suspensionSpring", {{"spring", 45000}, {"damper", 4500}, {"targetPosition", 0.5}}},
                                  {"sidewaysFriction", {{"extremumSlip", 0.2}, {"extremumValue", 1}, {"asymptoteSlip", 0.5},
                                                        {"asymptoteValue", 0.75}, {"stiffness", 1}}}}}},
                 Json{{"type", "Kadrel_WheelCollider"}, {"fields", Json::object()}}});
            children.push_back(w);
            car[std::string(slots[i]) + "WheelCollider"] = {{"ref", 10 + i}, {"component", "Kadrel_WheelCollider"}};
        }
        car.update(fields);
        comps.push_back({{"type", "Kadrel_CarControllerV3"}, {"fields", car}});
        if (ai) comps.push_back({{"type", "Kadrel_AICarController"}, {"fields", aiFields}});
        root["components"] = comps;
        root["children"] = children;
        auto* go = eng::Instantiate(root, name, pos, eng::Quaternion::identity);
        go->SetName(name);
        return go->GetComponent<Kadrel_CarControllerV3>();
    }

    /// Kept for the tests' reading: the car is live from its creation.
    static Kadrel_CarControllerV3* Activate(Kadrel_CarControllerV3* c) { return c; }

    /// A car on the ground, settled for a second.
    Kadrel_CarControllerV3* SettledCar() {
        Ground();
        auto* c = Activate(Car());
        Seconds(1);
        return c;
    }

    static eng::Rigidbody* Body(Kadrel_CarControllerV3* c) { return c->rigid.get(); }
    static float Forward(Kadrel_CarControllerV3* c) {
        return eng::Vector3::Dot(Body(c)->velocity(), c->transform()->forward());
    }

    /// A straight route of waypoints along +z every `spacing` metres.
    Kadrel_AIWaypointsContainer* Route(int count, float spacing = 30, float x = 0) {
        auto* go = eng::GameObject::Create("Route");
        auto* wc = go->AddComponent<Kadrel_AIWaypointsContainer>();
        for (int i = 0; i < count; ++i)
            wc->waypoints.emplace_back(Child(go->transform(), "Waypoint" + std::to_string(i), {x, 0.5f, spacing * (i + 1)}));
        return wc;
    }
};
