// The same check as GroundTest, through the engine: the riding base scene built by the object
// loader and a physics ray cast down from 50 m above each fixed coordinate.
#include <optional>

#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/core/Runtime.h"

using namespace worldtest;

namespace {

struct Hit {
    float y;
    int layer;
};

// The nearest solid collider straight below; triggers are ignored.
// Layers that are not ground (vehicles, props, triggers) are looked through.
std::optional<Hit> CastDown(float x, float fromY, float z, float maxDistance) {
    static const int mask = [] {
        int m = eng::Physics::kDefaultRaycastLayers;
        for (int l : NonGroundLayers()) m &= ~(1 << l);
        return m;
    }();
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast({x, fromY, z}, {0, -1, 0}, hit, maxDistance, mask, eng::QueryTriggerInteraction::Ignore))
        return std::nullopt;
    return Hit{hit.point.y, hit.collider->gameObject()->layer()};
}

class PhysicsGround : public EngineTest {};

TEST_F(PhysicsGround, FixedCoordinatesStandOnGroundByPhysicsRaycast) {
    eng::HierarchyBuilder b("scenes/Riding.json");
    const auto riding = Scene("Riding");  // kept: the loop below holds references into it
    for (auto& o : riding["objects"]) b.Add(o, nullptr, scene);
    b.Finish();
    Frame();
    // The bike the riding scene spawns stands on its spawn point; the ground under it is the subject.
    if (auto* bike = eng::GameObject::Find("Player(Clone)")) eng::Runtime::DestroyImmediate(bike);
    for (auto& p : Fixed().All(10)) {
        auto hit = CastDown(float(p.pos[0]), float(p.pos[1] + 50), float(p.pos[2]), 100);
        ASSERT_TRUE(hit) << p.name << ": the ray cast hit nothing";
        EXPECT_LE(hit->y, p.pos[1] + 0.01) << p.name;
        EXPECT_GE(hit->y, p.pos[1] - 2) << p.name;
    }
}

}  // namespace
