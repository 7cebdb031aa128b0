// The same check as GroundTest, through the engine: the riding base scene built by the object
// loader and a physics ray cast down from 50 m above each fixed coordinate. Until the physics
// components are in the build this test is skipped; then replace CastDown with the physics ray
// cast (ground mask: every layer except the non-ground ones and triggers ignored).
#include <optional>

#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/TypeRegistry.h"

using namespace worldtest;

namespace {

struct Hit {
    float y;
    int layer;
};

// Switch point: the physics ray cast. Returns nothing until it is written.
std::optional<Hit> CastDown(float x, float fromY, float z, float maxDistance) { return std::nullopt; }

class PhysicsGround : public EngineTest {};

TEST_F(PhysicsGround, FixedCoordinatesStandOnGroundByPhysicsRaycast) {
    if (!eng::TypeRegistry::Find("BoxCollider") || !eng::TypeRegistry::Find("TerrainCollider"))
        GTEST_SKIP() << "physics colliders are not in this build yet";
    eng::HierarchyBuilder b("scenes/Riding.json");
    for (auto& o : Scene("Riding")["objects"]) b.Add(o, nullptr, scene);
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
