#pragma once
// A challenge map built in code beside a bare player bike: a floating body (no gravity, no drag)
// that keeps whatever velocity a test gives it, with a disabled BikeControl whose control gate the
// challenge writes. Checkpoints are trigger boxes a "PlayerColl" collider can enter.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/bike/BikeControl.h"
#include "game/challenges/BaseChallengeMode.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/Checkpoint.h"
#include "game/vehicles/ai/AIPath.h"

class ChallengeTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Steps(int n) { eng::Runtime::AdvanceFrames(n, kDt); }
    static void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    /// The bare bike "Player(Clone)" at `pos`, facing +z.
    BikeControl* Bike(eng::Vector3 pos = {0, 0, 0}) {
        auto* go = eng::GameObject::Create("Player(Clone)");
        go->SetActive(false);
        go->transform()->SetPosition(pos);
        body = go->AddComponent<eng::Rigidbody>();
        body->useGravity = false;
        body->mass = 250;
        auto* coll = eng::GameObject::Create("Main");
        coll->transform()->SetParent(go->transform(), false);
        coll->SetTag("PlayerColl");
        coll->AddComponent<eng::BoxCollider>()->size = {0.4f, 1, 1.5f};
        bike = go->AddComponent<BikeControl>();
        bike->SetEnabled(false);
        go->SetActive(true);
        return bike;
    }

    struct MapSpec {
        eng::Vector3 start{0, 0, 0};
        float startYaw = 0;
        std::vector<eng::Vector3> checkpoints;  ///< checkpoint poses, each facing +z
        std::vector<eng::Vector3> route;        ///< route waypoints (looped) or none
    };

    /// The map root "Map" with a controller and a mode of type M, built inactive; `Start` activates it.
    template <typename M>
    M* Map(const MapSpec& spec) {
        map = eng::GameObject::Create("Map");
        map->SetActive(false);
        auto* start = eng::GameObject::Create("Start");
        start->transform()->SetParent(map->transform(), false);
        start->transform()->SetPosition(spec.start);
        start->transform()->SetEulerAngles({0, spec.startYaw, 0});
        controller = map->AddComponent<ChallengeController>();
        controller->startingPosition = start->transform();
        M* m = map->AddComponent<M>();
        mode = m;
        for (size_t i = 0; i < spec.checkpoints.size(); ++i) {
            auto* cp = eng::GameObject::Create("Checkpoint" + std::to_string(i));
            cp->transform()->SetParent(map->transform(), false);
            cp->transform()->SetPosition(spec.checkpoints[i]);
            auto* box = cp->AddComponent<eng::BoxCollider>();
            box->isTrigger = true;
            box->size = {8, 4, 2};
            auto* c = cp->AddComponent<Checkpoint>();
            c->checkpointIndex = static_cast<int>(i);
            c->challengeController = controller;
            c->checkpointVisual = cp;
            controller->checkpoints.push_back(cp->transform());
        }
        if (!spec.route.empty()) {
            auto* p = eng::GameObject::Create("Route");
            p->transform()->SetParent(map->transform(), false);
            auto* path = p->AddComponent<AIPath>();
            for (size_t i = 0; i < spec.route.size(); ++i) {
                auto* w = eng::GameObject::Create("W" + std::to_string(i));
                w->transform()->SetParent(p->transform(), false);
                w->transform()->SetPosition(spec.route[i]);
                path->Waypoints.push_back({w->transform()});
            }
            m->aiPath = path;
        }
        return m;
    }

    /// Activates the map: its first frame prepares and (without a sequencer) starts the run.
    void StartMap() {
        map->SetActive(true);
        Steps(1);
    }

    /// Moves the bike (body and transform) without any velocity.
    void PlaceBike(eng::Vector3 pos, float yaw = 0) {
        body->SetPosition(pos);
        body->SetRotation(eng::Quaternion::Euler(0, yaw, 0));
        bike->transform()->SetPositionAndRotation(pos, eng::Quaternion::Euler(0, yaw, 0));
        body->SetVelocity({});
        body->SetAngularVelocity({});
    }

    Checkpoint* CheckpointScript(int i) const {
        return controller->checkpoints[i]->gameObject()->GetComponent<Checkpoint>();
    }

    BikeControl* bike = nullptr;
    eng::Rigidbody* body = nullptr;
    eng::GameObject* map = nullptr;
    ChallengeController* controller = nullptr;
    BaseChallengeMode* mode = nullptr;
};
