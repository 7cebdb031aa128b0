// The navigation agent over the city's road mesh, as the content generator builds it.
#include <cmath>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "kits/navigation/NavMesh.h"
#include "ProbeProcess.h"

// Builds the navigation surface from the city's stored mesh and checks which way an agent on it
// wants to go. The surface is built before the agent is created, and the agent then takes a
// destination and offers a desired velocity. No frames run, so the tests move the agent by hand.
class NavMeshTest : public EngineTest {
protected:
    kits::NavMeshAgent* Agent(eng::Vector3 at) {
        auto* go = eng::GameObject::Create("Navigator");
        go->transform()->SetPosition(at);
        auto* a = go->AddComponent<kits::NavMeshAgent>();
        // With a speed of 1 the desired velocity is a plain direction, so its x and z can be
        // checked directly.
        a->speed = 1;
        return a;
    }
    kits::NavMeshSurface* CityMesh() {
        eng::Resources::SetRoot(testsupport::Env("MOTOCITY_SOURCE", ".") + std::string("/content"));
        auto data = eng::Resources::Load<kits::NavMeshData>("navmesh/MyCity");
        EXPECT_TRUE(data);
        auto* s = eng::GameObject::Create("NavMesh")->AddComponent<kits::NavMeshSurface>();
        // The check above does not stop the test, so missing data has to be skipped here before it
        // is dereferenced.
        if (data) EXPECT_TRUE(s->Build(*data));
        return s;
    }
};

TEST_F(NavMeshTest, AgentOnACityStreetIsLedRoundTheCornerToTheCrossStreet) {
    CityMesh();
    auto* a = Agent({33.5f, 3.9f, 60});
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination({60, 4, 86.5f}));
    eng::Vector3 v = a->desiredVelocity();
    EXPECT_NEAR(v.magnitude(), 1, 1e-3f);
    EXPECT_GT(v.z, 0.3f) << "first along the street toward the junction";
    // Past the junction, the cross street is to the right.
    a->transform()->SetPosition({31, 3.9f, 100});
    // Set again after the jump, so that the route starts from the new position.
    ASSERT_TRUE(a->SetDestination({60, 4, 86.5f}));
    v = a->desiredVelocity();
    EXPECT_GT(v.x, 0.5f) << v.x << " " << v.z;
}

TEST_F(NavMeshTest, OffTheRoadsThereIsNoMeshAndNoVelocity) {
    CityMesh();
    auto* a = Agent({100, 3.9f, 20});  // inside a block
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({60, 4, 86.5f}));
    EXPECT_EQ(a->desiredVelocity().magnitude(), 0);
}

TEST_F(NavMeshTest, MalformedMeshDataIsRefusedWithOneLine) {
    kits::NavMeshData d;
    // Nine numbers make three vertices, so the valid indices are 0 to 2 and the 7 below is out of
    // range.
    d.verts = {0, 0, 0, 10, 0, 0, 10, 0, 10};
    d.polys = std::vector<int>(12, 0xffff);
    d.polys[0] = 0, d.polys[1] = 1, d.polys[2] = 7;  // a vertex past the list
    d.areas = {63};
    d.detailMeshes = {0, 0, 0, 0};
    auto* s = eng::GameObject::Create("NavMesh")->AddComponent<kits::NavMeshSurface>();
    EXPECT_FALSE(s->Build(d));
    EXPECT_EQ(Warnings(), 1);
    // A refused build must not leave its surface behind as the active one.
    EXPECT_EQ(kits::NavMeshSurface::active(), nullptr);
}
