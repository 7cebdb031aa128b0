// Cost of one 0.02 s physics step on a city-sized scene: 2,000 static boxes, 16 bodies on two
// wheel colliders each and 30 dynamic props; compared with a plain Bullet world holding the same
// bodies (wheels as plain ray tests) stepped directly in the same run.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

constexpr int kStatics = 2000, kVehicles = 16, kProps = 30;
constexpr float kDt = 0.02f;

Vector3 StaticPos(int i) { return {static_cast<float>(i % 50) * 4.0f - 100, 0.5f, static_cast<float>(i / 50) * 4.0f - 80}; }
Vector3 VehiclePos(int i) { return {static_cast<float>(i % 8) * 8.0f - 98, 0.6f, static_cast<float>(i / 8) * 8.0f - 78 + 2}; }
Vector3 PropPos(int i) { return {static_cast<float>(i % 10) * 4.0f - 98, 2.0f + static_cast<float>(i / 10), 40.0f}; }

// Two wheel colliders under a body, as every vehicle of the benchmark scenes has.
void AddWheels(GameObject* v, float rearTorque) {
    for (float z : {0.8f, -0.8f}) {
        auto* w = GameObject::Create("Wheel");
        w->transform()->SetParent(v->transform(), false);
        w->transform()->SetLocalPosition({0, -0.1f, z});
        auto* wc = w->AddComponent<WheelCollider>();
        wc->radius = 0.3f;
        wc->suspensionSpring = {20000, 2000, 0.5f};
        wc->motorTorque = z > 0 ? 0 : rearTorque;
    }
}

void BuildEngineScene() {
    StaticReset::ResetAll();
    Scenes::Create("Bench");
    auto box = [](const char* name, Vector3 pos, Vector3 size, float mass) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->AddComponent<BoxCollider>()->size = size;
        if (mass > 0) go->AddComponent<Rigidbody>()->mass = mass;
        return go;
    };
    box("Ground", {0, -0.5f, 0}, {400, 1, 400}, 0);
    for (int i = 0; i < kStatics; ++i) box("Static", StaticPos(i), {1, 1, 1}, 0);
    for (int i = 0; i < kVehicles; ++i) {
        auto* v = box("Vehicle", VehiclePos(i), {0.4f, 0.4f, 2}, 100);
        v->GetComponent<Rigidbody>()->constraints = kFreezeRotationZ;
        AddWheels(v, 40);
    }
    for (int i = 0; i < kProps; ++i) box("Prop", PropPos(i), {0.5f, 0.5f, 0.5f}, 5);
    Runtime::AdvanceFrames(50, kDt);  // settle
}

struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> vehicles;

    btRigidBody* Add(const Vector3& p, const Vector3& size, float mass) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shapes.back()->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shapes.back().get(), inertia);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    PlainWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        Add({0, -0.5f, 0}, {400, 1, 400}, 0);
        for (int i = 0; i < kStatics; ++i) Add(StaticPos(i), {1, 1, 1}, 0);
        for (int i = 0; i < kVehicles; ++i) {
            vehicles.push_back(Add(VehiclePos(i), {0.4f, 0.4f, 2}, 100));
            vehicles.back()->setAngularFactor(btVector3(1, 1, 0));
        }
        for (int i = 0; i < kProps; ++i) Add(PropPos(i), {0.5f, 0.5f, 0.5f}, 5);
        for (int i = 0; i < 50; ++i) Step();
    }
    void Step() {
        // Two suspension rays and springs per vehicle, as the wheels do.
        for (auto* v : vehicles) {
            for (float z : {0.8f, -0.8f}) {
                btVector3 top = v->getWorldTransform() * btVector3(0, -0.1f, z);
                btVector3 down = v->getWorldTransform().getBasis() * btVector3(0, -1, 0);
                btCollisionWorld::ClosestRayResultCallback cb(top, top + down * 0.6f);
                world.rayTest(top, top + down * 0.6f, cb);
                if (cb.hasHit()) {
                    float len = cb.m_closestHitFraction * 0.6f - 0.3f;
                    v->applyForce(-down * std::max(0.0f, 20000 * (0.15f - len)), cb.m_hitPointWorld - v->getWorldTransform().getOrigin());
                }
            }
        }
        world.stepSimulation(kDt, 0, kDt);
    }
};

std::map<std::string, double> g_ns;

// A smaller scene: 200 dynamic boxes resting on the ground and one two-wheel body.
void BM_EngineStepSmallScene(benchmark::State& state) {
    StaticReset::ResetAll();
    Scenes::Create("Bench");
    auto* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    for (int i = 0; i < 200; ++i) {
        auto* b = GameObject::Create("Box");
        b->transform()->SetPosition({static_cast<float>(i % 20) * 1.5f - 15, 0.5f, static_cast<float>(i / 20) * 1.5f});
        b->AddComponent<BoxCollider>();
        b->AddComponent<Rigidbody>()->sleepThreshold = 0;  // keep them all simulated
    }
    auto* v = GameObject::Create("Bike");
    v->transform()->SetPosition({0, 0.6f, -10});
    v->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 2};
    auto* rb = v->AddComponent<Rigidbody>();
    rb->mass = 100;
    rb->constraints = kFreezeRotationZ;
    AddWheels(v, 0);
    Runtime::AdvanceFrames(20, kDt);
    for (auto _ : state) Runtime::Tick(kDt);
    StaticReset::ResetAll();
}
BENCHMARK(BM_EngineStepSmallScene)->Unit(benchmark::kMicrosecond);

void BM_EngineStep(benchmark::State& state) {
    BuildEngineScene();
    for (auto _ : state) Runtime::Tick(kDt);
    StaticReset::ResetAll();
}
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PlainBulletStep(benchmark::State& state) {
    PlainWorld w;
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_PlainBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.iterations > 0) g_ns[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double e = g_ns["BM_EngineStep/min_time:1.000"], p = g_ns["BM_PlainBulletStep/min_time:1.000"];
    if (e > 0 && p > 0)
        std::printf("one 0.02 s step: engine %.1f us, plain Bullet %.1f us, ratio %.2f (targets: < 1000 us, < 1.5)\n", e, p,
                    e / p);
    return 0;
}
