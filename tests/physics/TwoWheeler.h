#pragma once
// The two-wheel body shared by the physics tests and the physics benchmark: a 100 kg box of
// 0.4 x 0.4 x 2 m on two wheel colliders along its z axis, roll frozen so it stands.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

namespace twowheeler {

/// Wheel settings of the two-wheeler (engine defaults for the rest).
constexpr float kRadius = 0.3f, kWheelMass = 15, kSuspension = 0.3f;
constexpr eng::JointSpring kSpring{20000, 2000, 0.5f};
/// Wheel positions under the body: y, then z of the front and the rear wheel.
constexpr float kWheelY = -0.1f, kFrontZ = 0.8f, kRearZ = -0.8f;

struct Vehicle {
    eng::GameObject* go;
    eng::Rigidbody* body;
    eng::WheelCollider* front;
    eng::WheelCollider* rear;
};

inline Vehicle Build(eng::Vector3 pos, const char* name = "Bike") {
    Vehicle v;
    v.go = eng::GameObject::Create(name);
    v.go->transform()->SetPosition(pos);
    v.go->AddComponent<eng::BoxCollider>()->size = {0.4f, 0.4f, 2.0f};
    v.body = v.go->AddComponent<eng::Rigidbody>();
    v.body->mass = 100;
    v.body->constraints = eng::kFreezeRotationZ;
    auto wheel = [&](const char* wheelName, float z) {
        auto* w = eng::GameObject::Create(wheelName);
        w->transform()->SetParent(v.go->transform(), false);
        w->transform()->SetLocalPosition({0, kWheelY, z});
        auto* wc = w->AddComponent<eng::WheelCollider>();
        wc->radius = kRadius;
        wc->mass = kWheelMass;
        wc->suspensionDistance = kSuspension;
        wc->suspensionSpring = kSpring;
        return wc;
    };
    v.front = wheel("Front", kFrontZ);
    v.rear = wheel("Rear", kRearZ);
    return v;
}

}  // namespace twowheeler
