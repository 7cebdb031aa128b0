#pragma once
// Shared scaffolding for the physics tests: a ground, boxes, a two-wheel body and a callback log.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "TwoWheeler.h"

/// Records the physics callbacks its object receives, as "Enter:<other name>" etc.
class CallbackLog : public eng::Behaviour {
public:
    std::vector<std::string> events;
    std::vector<eng::Collision> collisions;
    std::vector<float> breaks;
    void OnTriggerEnter(eng::Collider* c) override { events.push_back("TriggerEnter:" + c->gameObject()->name()); }
    void OnTriggerStay(eng::Collider* c) override { events.push_back("TriggerStay:" + c->gameObject()->name()); }
    void OnTriggerExit(eng::Collider* c) override { events.push_back("TriggerExit:" + c->gameObject()->name()); }
    void OnCollisionEnter(const eng::Collision& c) override {
        events.push_back("CollisionEnter:" + c.gameObject->name());
        collisions.push_back(c);
    }
    void OnCollisionStay(const eng::Collision& c) override { events.push_back("CollisionStay:" + c.gameObject->name()); }
    void OnCollisionExit(const eng::Collision& c) override { events.push_back("CollisionExit:" + c.gameObject->name()); }
    void OnJointBreak(float f) override { breaks.push_back(f); }
    /// The events with consecutive repeats folded: "TriggerStay:A" x3 -> one entry "TriggerStay:A*".
    std::vector<std::string> Folded() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (!out.empty() && (out.back() == e || out.back() == e + "*")) {
                out.back() = e + "*";
                continue;
            }
            out.push_back(e);
        }
        return out;
    }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Steps(int n) { eng::Runtime::AdvanceFrames(n, kDt); }

    eng::GameObject* Box(const std::string& name, eng::Vector3 pos, eng::Vector3 size, float mass = 0) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<eng::BoxCollider>()->size = size;
        if (mass > 0) go->AddComponent<eng::Rigidbody>()->mass = mass;
        return go;
    }
    /// A static slab whose top face is y = 0.
    eng::GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    using Vehicle = twowheeler::Vehicle;
    /// A 100 kg body on two wheels along its z axis, roll frozen so it stands.
    Vehicle TwoWheeler(eng::Vector3 pos) { return twowheeler::Build(pos); }
};
