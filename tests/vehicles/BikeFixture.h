/*
 * Assembles bikes and routes from code so that tests need no scene or asset files. Bike() hands
 * back an inactive object with its body, wheels and controller already linked, which leaves the
 * test free to add a driver or change fields before Awake(). AIBike() runs that whole sequence for
 * a race driver: build, turn, attach a path from Loop() and settings from RaceConfig(), then wake.
 * Several tests compare against the numbers set here, so changing a value means checking those
 * expectations as well.
 */
#pragma once
// Framework bikes built in code: a light body on a front (steered) and a rear (driven) wheel in
// line, with the lean curves, on the flat test ground; and closed AI paths to ride.
#include <cmath>
#include <memory>

#include "FrameworkFixture.h"
#include "game/vehicles/ai/AIControl.h"
#include "game/vehicles/ai/AIPath.h"
#include "game/vehicles/framework/BikeController.h"

class FrameworkBikeTest : public FrameworkTest {
protected:
    /// A bike not yet awake; Awake() it after adding its driver.
    BikeController* Bike(eng::Vector3 pos, const std::string& name = "Bike") {
        auto* go = eng::GameObject::Create(name);
        // Switched off before the first component goes on, so that none of them wakes with
        // half-set fields. The caller has to wake the bike before it can be simulated.
        go->SetActive(false);
        go->transform()->SetPosition(pos);
        auto* rb = go->AddComponent<eng::Rigidbody>();
        rb->mass = 220;
        rb->angularDrag = 0.5f;
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->size = {0.4f, 0.5f, 1.6f};
        box->center = {0, 0.75f, 0};
        Mesh("Body", go->transform(), {0, 0.75f, 0}, {0.4f, 0.5f, 1.6f});
        // COM is a direct child of the root, so its local position can be compared with the body's
        // centre of mass as it stands. At 0.35 m it lies well below the box centre at 0.75 m.
        auto* com = eng::GameObject::Create("COM");
        com->transform()->SetParent(go->transform(), false);
        com->transform()->SetLocalPosition({0, 0.35f, 0});
        // With a radius of 0.3 at height 0.3, a wheel's lowest point is level with the bike's
        // origin before any suspension travel. The wheelbase is 1.5 m.
        Wheel* front = AddBikeWheel(go, "Front", {0, 0.3f, 0.75f});
        Wheel* rear = AddBikeWheel(go, "Rear", {0, 0.3f, -0.75f});
        front->SteerPercent = 1;
        // The only driven wheel, so it takes the whole engine torque; BikeStatsLevelTest relies on
        // that when it expects the controller's MaxMotorTorque to equal the engine's.
        rear->DriveWheel = true;
        front->MaxBrakeTorque = 600;
        rear->MaxBrakeTorque = 400;
        rear->HandBrakeWheel = true;
        auto* b = go->AddComponent<BikeController>();
        b->COM = eng::Handle<eng::Transform>(com->transform());
        b->Wheels = {eng::Handle<Wheel>(front), eng::Handle<Wheel>(rear)};
        b->StartEngineInAwake = true;
        b->Engine.MaxMotorTorque = 330;
        b->Engine.MotorTorqueFromRpmCurve = eng::AnimationCurve({{0.7f, 0.7f}, {5, 1}, {9, 0.8f}});
        // Keep these limits in order: RPMToNextGear 8800, TargetCutOffRPM 9000, CutOffRPM 9300,
        // MaxRPM 9500. The next-gear point is then reached before either cut-off.
        b->Engine.MaxRPM = 9500;
        b->Engine.CutOffRPM = 9300;
        b->Engine.TargetCutOffRPM = 9000;
        b->Engine.RPMToNextGear = 8800;
        b->Gearbox.GearsRatio = {2.6f, 1.8f, 1.35f, 1.1f, 0.92f};
        b->Gearbox.MainRatio = 3.2f;
        b->Gearbox.ReversGearRatio = 2.6f;
        b->Steer.MaxSteerAngle = 25;
        b->Steer.SteerLimitCurve = eng::AnimationCurve({{0, 1}, {10, 0.45f}, {30, 0.2f}});
        b->Steer.SteerChangeSpeedToVelocity = eng::AnimationCurve({{0, 120}, {30, 200}});
        b->Steer.SteerChangeSpeedFromVelocity = eng::AnimationCurve({{0, 60}, {30, 120}});
        // The value is 30 at both ends, so this curve adds no change with speed. The growth that
        // the lean test sees between 0 and 30 m/s must come from the controller.
        b->Bike.SpeedRollAngle = eng::AnimationCurve({{0, 30}, {40, 30}});
        b->Bike.RollAngualrLimit = eng::AnimationCurve({{0, 0}, {10, 1}, {45, 4}});
        return b;
    }

    // The wheel is parented to the inactive bike before it gets its components, so they don't wake
    // until the bike does. WheelView is linked last, once its mesh object exists.
    static Wheel* AddBikeWheel(eng::GameObject* bike, const std::string& name, eng::Vector3 local) {
        auto* w = eng::GameObject::Create(name);
        w->transform()->SetParent(bike->transform(), false);
        w->transform()->SetLocalPosition(local);
        auto* wc = w->AddComponent<eng::WheelCollider>();
        wc->radius = 0.3f;
        wc->suspensionDistance = 0.15f;
        wc->suspensionSpring = {25000, 2500, 0.5f};
        // BikeStatsLevelTest uses the first two numbers: the front extremumValue is 2.2 times the
        // level's factor, and the front extremumSlip must still be 0.4 after tuning.
        wc->forwardFriction = {0.4f, 2.2f, 0.8f, 1.2f, 1};
        wc->sidewaysFriction = {0.2f, 4.6f, 0.5f, 3, 1};
        // The view is 0.6 high and deep, twice the collider's radius of 0.3.
        auto* view = Mesh(name + "View", w->transform(), {0, 0, 0}, {0.15f, 0.6f, 0.6f});
        auto* wheel = w->AddComponent<BikeWheel>();
        wheel->WheelView = eng::Handle<eng::Transform>(view->transform());
        return wheel;
    }

    /// A race settings asset with its defaults and the given top speed.
    static std::shared_ptr<RaceAIConfigAsset> RaceConfig(float maxSpeed = 18) {
        auto a = std::make_shared<RaceAIConfigAsset>();
        a->AIConfig.MaxSpeed = maxSpeed;
        return a;
    }

    /// A closed rounded-rectangle path (corners of radius r) with a speed limit and overtake zones.
    AIPath* Loop(float halfX, float halfZ, float speedLimit, float zone = 2) {
        auto* go = eng::GameObject::Create("Route");
        // Stays inactive until the waypoint list is full, so that AIPath wakes with the complete
        // route.
        go->SetActive(false);
        auto* path = go->AddComponent<AIPath>();
        path->LoopedPath = true;
        // halfX and halfZ must be greater than this radius. With halfX 20 the corner centres lie
        // at x = 8 and -8; at 12 they meet and neighbouring corners share a point, and below 12
        // they change sides and the loop crosses itself.
        const float r = 12;
        std::vector<eng::Vector3> pts;
        // Adds four points 30 degrees apart, so the loop has 16 waypoints, and a straight is just
        // the gap between two corners. For a 20 by 20 loop, the first corner runs from (20, 0, 8)
        // to (8, 0, 20).
        auto corner = [&](float cx, float cz, float a0) {
            for (int i = 0; i <= 3; ++i) {
                float a = (a0 + 30.0f * i) * 3.14159265f / 180.0f;
                pts.push_back({cx + r * std::cos(a), 0, cz + r * std::sin(a)});
            }
        };
        // counter-clockwise seen from above, starting on the +x side going +z
        corner(halfX - r, halfZ - r, 0);
        corner(-halfX + r, halfZ - r, 90);
        corner(-halfX + r, -halfZ + r, 180);
        corner(halfX - r, -halfZ + r, 270);
        for (size_t i = 0; i < pts.size(); ++i) {
            auto* p = eng::GameObject::Create("WP" + std::to_string(i));
            p->transform()->SetParent(go->transform(), false);
            p->transform()->SetPosition(pts[i]);
            AIPath::WaypointData w;
            w.Point = eng::Handle<eng::Transform>(p->transform());
            w.SpeedLimit = speedLimit;
            w.OvertakeZoneLeft = zone;
            w.OvertakeZoneRight = zone;
            path->Waypoints.push_back(w);
        }
        go->SetActive(true);
        return path;
    }

    /// A bike with a race driver on a path, awake.
    RaceAIControl* AIBike(eng::Vector3 pos, float yaw, AIPath* path, std::shared_ptr<RaceAIConfigAsset> cfg, const std::string& name = "AIBike") {
        BikeController* b = Bike(pos, name);
        b->transform()->SetRotation(eng::Quaternion::Euler(0, yaw, 0));
        auto* ai = b->gameObject()->AddComponent<RaceAIControl>();
        ai->Path = eng::Handle<AIPath>(path);
        // The driver shares ownership of the asset, so bikes given the same cfg start from one
        // settings object.
        ai->AIConfigAsset.asset = cfg;
        Awake(b);
        return ai;
    }
};
