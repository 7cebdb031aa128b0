/*
 * Sets up small bike scenes and moves them forward in fixed steps of 0.02 s. A bike is assembled
 * on an inactive object, tuned by the caller, and woken by `Activate`, so settings that are read
 * on waking must be made between the two. `SettledTouchBike` runs that whole sequence, while tests
 * with other needs call the parts themselves. The bike and the HUD object are built separately,
 * and a test may use either without the other.
 */
#pragma once
// A bike built in code: a 250 kg body on two wheel colliders of radius 0.3 with the visual
// transforms the bike expects, on a flat ground, and optionally the HUD object "THE MANAGER".
#include <string>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/bike/BikeCamera.h"
#include "game/bike/BikeControl.h"

class BikeTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Steps(int n) { eng::Runtime::AdvanceFrames(n, kDt); }
    // Adding 0.5 rounds to the nearest step instead of truncating, so a quotient just below a
    // whole number does not lose a step: 0.6 s is 30 steps and 1.5 s is 75.
    static void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    eng::GameObject* Ground() {
        auto* g = eng::GameObject::Create("Ground");
        // The box is 1 high and centred half a unit down, which puts the surface at y = 0.
        g->transform()->SetPosition({0, -0.5f, 0});
        g->AddComponent<eng::BoxCollider>()->size = {400, 1, 400};
        return g;
    }

    static eng::Transform* Child(eng::Transform* parent, const std::string& name, eng::Vector3 local) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetParent(parent, false);
        // Set after parenting, so `local` is measured from the parent.
        go->transform()->SetLocalPosition(local);
        return go->transform();
    }

    /// The bike, created inactive so that the caller can tune it; `Activate` wakes it.
    BikeControl* Bike(eng::Vector3 pos = {0, 0.75f, 0}, const std::string& name = "Player(Clone)") {
        auto* go = eng::GameObject::Create(name);
        // Inactive before the first component is added, so nothing wakes while the bike is half
        // built.
        go->SetActive(false);
        go->transform()->SetPosition(pos);
        auto* rb = go->AddComponent<eng::Rigidbody>();
        rb->mass = 250;
        auto* box = go->AddComponent<eng::BoxCollider>();
        // The underside of the box is 0.05 below the bike's origin. At the default height of 0.75
        // it starts 0.7 above the ground, which leaves the wheels to carry the bike.
        box->center = {0, 0.15f, 0};
        box->size = {0.3f, 0.4f, 1.2f};
        // Both wheels get the same settings and differ in name and z: 0.7 ahead of and behind the
        // origin, a wheelbase of 1.4.
        auto wheelCollider = [&](const char* n, float z) {
            auto* t = Child(go->transform(), n, {0.05f, 0, z});
            auto* wc = t->gameObject()->AddComponent<eng::WheelCollider>();
            wc->radius = 0.3f;
            wc->mass = 20;
            wc->suspensionDistance = 0.2f;
            wc->suspensionSpring = {35000, 4500, 0.5f};
            return wc;
        };
        auto* front = wheelCollider("WheelColliderFront", 0.7f);
        auto* rear = wheelCollider("WheelColliderBack", -0.7f);
        auto* body = Child(go->transform(), "MainBody", {0, 0.2f, 0});
        // The handlebar hangs under the body visual and so leans with it. The axles hang under the
        // bike itself and do not, and each wheel hangs under its axle.
        auto* steerT = Child(body, "Handlebar", {0, 0.5f, 0.5f});
        auto* axleF = Child(go->transform(), "AxleFront", {0, -0.1f, 0.7f});
        auto* wheelF = Child(axleF, "WheelFront", {0, 0, 0});
        auto* crashF = Child(wheelF, "CrashFront", {0, 0, 0});
        auto* axleB = Child(go->transform(), "AxleBack", {0, -0.1f, -0.7f});
        auto* wheelB = Child(axleB, "WheelBack", {0, 0, 0});
        Child(wheelB, "CrashBack", {0, 0, 0});
        crashF->gameObject()->SetActive(false);
        auto* main = Child(go->transform(), "Main", {0, 0.3f, 0});
        auto* b = go->AddComponent<BikeControl>();
        // The game's bikes ride with a low centre of mass; the field's default lifts the front at full throttle.
        b->BikeCOM = {0, 0, 0.08f};
        b->bikeSetting.MainBody = eng::Handle<eng::Transform>(body);
        b->bikeSetting.bikeSteer = eng::Handle<eng::Transform>(steerT);
        // The order counts, as the list has no names: front wheel, rear wheel, front axle, rear
        // axle.
        b->bikeWheels.wheels = {eng::Handle<eng::Transform>(wheelF), eng::Handle<eng::Transform>(wheelB),
                                eng::Handle<eng::Transform>(axleF), eng::Handle<eng::Transform>(axleB)};
        b->ruedaDelantera = eng::Handle<eng::WheelCollider>(front);
        b->ruedaTrasera = eng::Handle<eng::WheelCollider>(rear);
        b->TestCollScript = eng::Handle<TestCollision>(main->gameObject()->AddComponent<TestCollision>());
        return b;
    }

    // Call this after the last change to fields that the bike reads when it wakes. It returns the
    // same bike, so it can be chained.
    static BikeControl* Activate(BikeControl* b) {
        b->gameObject()->SetActive(true);
        return b;
    }

    /// "THE MANAGER" with the dash labels, the rpm bar and the stoppie button.
    BikeCamera* Manager() {
        auto* m = eng::GameObject::Create("THE MANAGER");
        auto* cam = m->AddComponent<BikeCamera>();
        // Makes a child object with a text on it and returns the handle that the camera's fields
        // hold.
        auto label = [&](const char* n) {
            return eng::Handle<eng::ui::Text>(Child(m->transform(), n, {})->gameObject()->AddComponent<eng::ui::Text>());
        };
        cam->BikeUI.speedText = label("Speed");
        cam->BikeUI.GearText = label("Gear");
        cam->UnitLetra = label("Unit");
        auto* bar = Child(m->transform(), "RPM", {})->gameObject();
        cam->slider = eng::Handle<eng::ui::Slider>(bar->AddComponent<eng::ui::Slider>());
        cam->FillRPM = eng::Handle<eng::ui::Image>(Child(bar->transform(), "Fill", {})->gameObject()->AddComponent<eng::ui::Image>());
        cam->Stoppie = eng::Handle<eng::ui::Image>(Child(m->transform(), "Stoppie", {})->gameObject()->AddComponent<eng::ui::Image>());
        return cam;
    }

    /// A touch-mode bike standing on the ground, settled.
    BikeControl* SettledTouchBike() {
        Ground();
        auto* b = Bike();
        // The control mode is set while the bike is still inactive, and the ground already exists
        // when it wakes, so it has something to land on.
        b->controlMode = ControlMode::touch;
        Activate(b);
        Seconds(1);
        return b;
    }

    static eng::Rigidbody* Body(BikeControl* b) { return b->myRigidbody.get(); }
    // Speed along the way the bike faces, in m/s. It is negative when the bike rolls backwards,
    // which a plain magnitude would hide.
    static float Forward(BikeControl* b) { return eng::Vector3::Dot(Body(b)->velocity(), b->transform()->forward()); }
};
