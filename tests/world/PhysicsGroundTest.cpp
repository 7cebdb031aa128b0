// The same check as GroundTest, through the engine: the riding base scene built by the object
// loader and a physics ray cast down from 50 m above each fixed coordinate.
#include <optional>

#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Physics.h"

using namespace worldtest;

namespace {

struct Hit {
    float y;
    int layer;
};

// The nearest solid collider straight below; triggers are ignored.
std::optional<Hit> CastDown(float x, float fromY, float z, float maxDistance) {
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast({x, fromY, z}, {0, -1, 0}, hit, maxDistance, eng::Physics::kDefaultRaycastLayers, eng::QueryTriggerInteraction::Ignore))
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
    auto nonGround = NonGroundLayers();
    for (auto& p : Fixed().All(10)) {
        auto hit = CastDown(float(p.pos[0]), float(p.pos[1] + 50), float(p.pos[2]), 100);
        ASSERT_TRUE(hit) << p.name << ": the ray cast hit nothing";
        EXPECT_FALSE(nonGround.count(hit->layer)) << p.name;
        EXPECT_LE(hit->y, p.pos[1] + 0.01) << p.name;
        EXPECT_GE(hit->y, p.pos[1] - 2) << p.name;
    }
}

}  // namespace
