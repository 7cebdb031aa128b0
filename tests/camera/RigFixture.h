#pragma once
// A real bike without wheels, its body held at a set velocity, and the rig as the riding scene
// builds it: "KadrelCamera" > "Pivot" > "Camera".
#include <cmath>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/bike/BikeCamera.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "game/vehicles/kadrel/Kadrel_HoodCamera.h"
#include "game/vehicles/kadrel/Kadrel_WheelCamera.h"

/// Holds the bike's body at a set world velocity each physics step (the bike itself has no wheels here).
class BodyDriver : public eng::Behaviour {
public:
    eng::Vector3 drive;
    static void Describe(eng::TypeBuilder<BodyDriver>&) {}
    void FixedUpdate() override {
        if (auto* body = GetComponent<eng::Rigidbody>()) body->SetVelocity(drive);
    }
};

class RigTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Frames(int n) { eng::Runtime::AdvanceFrames(n, kDt); }

    /// "Player(Clone)" at the origin facing +z, with hood and wheel camera mounts.
    eng::GameObject* MakeBike(bool mounts = true) {
        bike = eng::GameObject::Create("Player(Clone)");
        auto* body = bike->AddComponent<eng::Rigidbody>();
        body->useGravity = false;
        body->mass = 250;
        bike->AddComponent<eng::BoxCollider>()->size = {0.5f, 1.0f, 2.0f};
        driver = bike->AddComponent<BodyDriver>();
        control = bike->AddComponent<BikeControl>();
        if (mounts) {
            auto* hood = eng::GameObject::Create("HoodCamera");
            hood->transform()->SetParent(bike->transform(), false);
            hood->transform()->SetLocalPosition({0, 1.2f, 0.3f});
            hood->AddComponent<Kadrel_HoodCamera>();
            auto* wheel = eng::GameObject::Create("WheelCamera");
            wheel->transform()->SetParent(bike->transform(), false);
            wheel->transform()->SetLocalPosition({1.5f, 0.5f, 0});
            wheel->AddComponent<Kadrel_WheelCamera>();
        }
        return bike;
    }

    /// Shows reverse (or not) on the dash the bike reads its direction from: a manual gearbox in
    /// gear 0 out of neutral is reverse.
    void Reverse(bool on) {
        if (!dash) {
            auto* m = eng::GameObject::Create("THE MANAGER");
            dash = m->AddComponent<BikeCamera>();
            control->cameraScritp = eng::Handle<BikeCamera>(dash);
        }
        control->bikeSetting.automaticGear = false;
        control->currentGear = 0;
        control->NeutralGear = !on;
    }
    void Drive(eng::Vector3 v) { driver->drive = v; }

    Kadrel_Camera* MakeRig() {
        auto* go = eng::GameObject::Create("KadrelCamera");
        auto* piv = eng::GameObject::Create("Pivot");
        piv->transform()->SetParent(go->transform(), false);
        auto* camGo = eng::GameObject::Create("Camera");
        camGo->transform()->SetParent(piv->transform(), false);
        cam = camGo->AddComponent<eng::Camera>();
        rig = go->AddComponent<Kadrel_Camera>();
        rig->pivot = piv;
        return rig;
    }

    /// The rig's offset from the bike: behind (+ behind), up, and its pitch.
    float Behind() const { return bike->transform()->position().z - rig->transform()->position().z; }
    float Above() const { return rig->transform()->position().y - bike->transform()->position().y; }
    float Pitch() const {
        float x = rig->transform()->eulerAngles().x;
        return x > 180 ? x - 360 : x;
    }

    eng::GameObject* Wall(eng::Vector3 pos, eng::Vector3 size, bool trigger = false) {
        auto* w = eng::GameObject::Create("Wall");
        w->transform()->SetPosition(pos);
        auto* c = w->AddComponent<eng::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return w;
    }

    eng::GameObject* bike = nullptr;
    BodyDriver* driver = nullptr;
    BikeControl* control = nullptr;
    BikeCamera* dash = nullptr;
    Kadrel_Camera* rig = nullptr;
    eng::Camera* cam = nullptr;
};
