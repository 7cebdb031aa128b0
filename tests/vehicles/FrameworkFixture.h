#pragma once
// Scaffolding for the vehicle framework tests: the game's content root (the "Settings" asset and
// the ground detection template), a flat ground and small vehicles built in code or from the test
// car template.
#include <cstdlib>
#include <string>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/GroundDetection.h"
#include "game/vehicles/framework/TestCarInput.h"
#include "game/vehicles/framework/VehicleController.h"
#include "game/vehicles/framework/Wheel.h"

class FrameworkTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;

    void SetUp() override {
        EngineTest::SetUp();
        const char* s = std::getenv("MOTOCITY_SOURCE");
        eng::Resources::SetRoot(std::string(s ? s : ".") + "/content");
        eng::Time::SetFixedDeltaTime(kDt);
    }
    /// n frames of one physics step each.
    static void Steps(int n) { eng::Runtime::AdvanceFrames(n, kDt); }

    /// A static slab whose top face is y = 0.
    eng::GameObject* Ground(const std::string& name = "Ground") {
        auto* g = eng::GameObject::Create(name);
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<eng::BoxCollider>()->size = {2000, 1, 2000};
        return g;
    }

    static eng::GameObject* Mesh(const std::string& name, eng::Transform* parent, eng::Vector3 pos, eng::Vector3 size) {
        auto* m = eng::GameObject::Create(name);
        m->transform()->SetParent(parent, false);
        m->transform()->SetLocalPosition(pos);
        m->transform()->SetLocalScale(size);
        m->AddComponent<eng::MeshFilter>()->SetMeshName("Cube");
        m->AddComponent<eng::MeshRenderer>();
        return m;
    }

    /// A wheel child at a local position, with its collider (0.3 m radius, 0.2 m travel).
    static Wheel* AddWheel(eng::GameObject* car, const std::string& name, eng::Vector3 local) {
        auto* w = eng::GameObject::Create(name);
        w->transform()->SetParent(car->transform(), false);
        w->transform()->SetLocalPosition(local);
        auto* wc = w->AddComponent<eng::WheelCollider>();
        wc->radius = 0.3f;
        wc->suspensionDistance = 0.2f;
        wc->suspensionSpring = {30000, 3000, 0.5f};
        auto* view = Mesh(name + "View", w->transform(), {0, 0, 0}, {0.6f, 0.2f, 0.6f});
        Mesh("Rim", view->transform(), {0, 0, 0}, {0.4f, 0.2f, 0.4f});
        auto* wheel = w->AddComponent<Wheel>();
        wheel->WheelView = eng::Handle<eng::Transform>(view->transform());
        return wheel;
    }

    /// A body with a box look and COM child, not yet awake: components added before the vehicle.
    /// `T` is VehicleController or CarController; `wheels` adds four wheels.
    template <typename T>
    T* Vehicle(eng::Vector3 pos, bool wheels = true, float mass = 1000) {
        auto* go = eng::GameObject::Create("Car");
        go->SetActive(false);
        go->transform()->SetPosition(pos);
        go->AddComponent<eng::Rigidbody>()->mass = mass;
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->size = {1.6f, 0.6f, 3.8f};
        box->center = {0, 0.6f, 0};
        Mesh("Body", go->transform(), {0, 0.6f, 0}, {1.6f, 0.6f, 3.8f});
        auto* com = eng::GameObject::Create("COM");
        com->transform()->SetParent(go->transform(), false);
        com->transform()->SetLocalPosition({0, 0.3f, 0});
        std::vector<Wheel*> ws;
        if (wheels)
            for (auto [n, x, z] : {std::tuple{"FL", -0.75f, 1.3f}, {"FR", 0.75f, 1.3f}, {"RL", -0.75f, -1.3f}, {"RR", 0.75f, -1.3f}})
                ws.push_back(AddWheel(go, n, {x, 0.3f, z}));
        T* v = go->template AddComponent<T>();
        v->COM = eng::Handle<eng::Transform>(com->transform());
        for (auto* w : ws) v->Wheels.emplace_back(w);
        if constexpr (std::is_base_of_v<CarController, T>) {
            for (size_t i = 0; i < ws.size(); ++i) {
                ws[i]->SteerPercent = i < 2 ? 1.0f : 0.0f;
                ws[i]->DriveWheel = i >= 2;
                ws[i]->MaxBrakeTorque = 1500;
                ws[i]->HandBrakeWheel = i >= 2;
            }
            v->Engine.MotorTorqueFromRpmCurve = eng::AnimationCurve({{0.7f, 0.6f}, {4, 1}, {7, 0.7f}});
            v->Gearbox.GearsRatio = {3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
            v->Gearbox.MainRatio = 3.6f;
            v->Gearbox.ReversGearRatio = 3.2f;
            v->Steer.SteerLimitCurve = eng::AnimationCurve({{0, 1}, {10, 0.55f}, {25, 0.28f}});
            v->Steer.SteerChangeSpeedToVelocity = eng::AnimationCurve({{0, 90}, {30, 160}});
            v->Steer.SteerChangeSpeedFromVelocity = eng::AnimationCurve({{0, 45}, {30, 90}});
        }
        return v;
    }
    /// Wakes a vehicle built by Vehicle<T>.
    template <typename T>
    static T* Awake(T* v) {
        v->gameObject()->SetActive(true);
        return v;
    }

    /// The test car template at a position, with its driver.
    CarController* TemplateCar(eng::Vector3 pos) {
        auto t = eng::Resources::Load<eng::Template>("vehicles/framework/TestCar");
        if (!t) return nullptr;
        auto* go = eng::Instantiate(*t, pos, eng::Quaternion::identity);
        return go ? go->GetComponent<CarController>() : nullptr;
    }
    static bool Logged(eng::LogLevel level, const std::string& fragment) { return eng::Log::Count(level, fragment) > 0; }
};
