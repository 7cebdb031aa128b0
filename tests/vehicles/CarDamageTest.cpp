// Collision damage of the package car: which hits dent, how far a vertex may move, the repair.
#include <cmath>

#include "CarFixture.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

// Hands made-up collisions straight to the car's OnCollisionEnter() and measures how far the
// body's vertices have moved from a copy taken in SetUp(). Hit() fixes the contact point, normal
// and relative velocity, so each case depends on chosen numbers and not on a simulated crash. The
// repaired flag turns false on a damaging hit and true again once a requested repair has finished.
// That repair runs over time, so only its test has to step or advance the runtime.
class CarDamageTest : public CarTest {
protected:
    Kadrel_CarControllerV3* car = nullptr;
    eng::MeshFilter* body = nullptr;
    eng::GameObject* wall = nullptr;
    std::vector<eng::Vector3> original;

    void SetUp() override {
        CarTest::SetUp();
        Ground();
        // A unit box as the car's one deformable mesh, its top at 1.1 m.
        eng::Json fields = eng::Json::object();
        car = Car({0, 0.55f, 0}, "Car", {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"}, fields);
        car->useDamage = true;
        auto* b = eng::GameObject::Create("Body");
        b->transform()->SetParent(car->transform(), false);
        b->transform()->SetLocalPosition({0, 0.6f, 0});
        body = b->AddComponent<eng::MeshFilter>();
        body->SetMesh(eng::Mesh::Primitive("box"));
        // Emptied so that DamageInit() gathers the meshes afresh; Body was added after the car was
        // built and has to be in the list to be dented.
        car->deformableMeshFilters.clear();
        car->DamageInit();
        // A copy and not a reference, so later dents leave it alone. MostMoved() compares by index
        // and relies on the vertex count and order staying the same.
        original = body->mesh()->vertices;
        wall = eng::GameObject::Create("Wall");
    }
    eng::Collision Hit(eng::Vector3 point, eng::Vector3 normal, eng::Vector3 relativeVelocity) {
        eng::Collision c;
        c.contacts.push_back({point, normal, 0, nullptr, nullptr});
        c.relativeVelocity = relativeVelocity;
        c.gameObject = wall;
        return c;
    }
    float MostMoved() {
        float most = 0;
        const auto& v = body->mesh()->vertices;
        for (size_t i = 0; i < v.size(); ++i) most = std::max(most, (v[i] - original[i]).magnitude());
        return most;
    }
    // The box is one unit wide, so this is the corner vertex itself, in world space. A hit here
    // has a vertex at distance zero.
    eng::Vector3 Corner() { return body->transform()->TransformPoint({0.5f, 0.5f, 0.5f}); }
};

TEST_F(CarDamageTest, AHitAt4MetresASecondDoesNothing) {
    car->OnCollisionEnter(Hit(Corner(), {1, 0, 0}, {-4, 0, 0}));
    EXPECT_EQ(MostMoved(), 0);
    EXPECT_TRUE(car->repaired);
}

TEST_F(CarDamageTest, AHitStraightOntoTheRoofDentsNothing) {
    // The side hit that dents below has the same 10 m/s, so here it is the upward normal that
    // spares the body, not the speed.
    car->OnCollisionEnter(Hit(Corner(), {0, 1, 0}, {0, -10, 0}));
    EXPECT_EQ(MostMoved(), 0);
    EXPECT_TRUE(car->repaired);
}

TEST_F(CarDamageTest, SideHitsDentNearTheContactOnlyAndNeverPastTheLimit) {
    const eng::Vector3 at = Corner();
    car->OnCollisionEnter(Hit(at, {1, 0, 0}, {-10, 0, 0}));
    EXPECT_FALSE(car->repaired);
    EXPECT_GT(MostMoved(), 0.001f);
    // Sixty further hits on the same point would add up without a limit; the loop below checks
    // that no vertex ends more than 0.1 from its original place.
    for (int i = 0; i < 60; ++i) car->OnCollisionEnter(Hit(at, {1, 0, 0}, {-12, 0, 0}));
    const auto& v = body->mesh()->vertices;
    eng::Vector3 p = body->transform()->InverseTransformPoint(at);
    for (size_t i = 0; i < v.size(); ++i) {
        EXPECT_LE((v[i] - original[i]).magnitude(), 0.1f + 1e-5f) << i;
        // Distance is measured from the undented position, and equality is exact: a vertex outside
        // the radius must not have been touched at all. The next corner of the box is 1 away, so
        // it has to stay put.
        if ((original[i] - p).magnitude() >= 0.5f) EXPECT_EQ(v[i], original[i]) << "vertex " << i << " is 0.5 or more away";
    }
}

TEST_F(CarDamageTest, ARepairOfAnIntactCarDoesNothingAndADentedOneEasesBack) {
    car->repairNow = true;
    Steps(10);
    EXPECT_TRUE(car->repairNow) << "nothing to repair: the request stays";
    EXPECT_EQ(MostMoved(), 0);
    car->OnCollisionEnter(Hit(Corner(), {1, 0, 0}, {-10, 0, 0}));
    ASSERT_FALSE(car->repaired);
    car->repairNow = true;
    // The repair eases back frame by frame, so it gets 5 seconds in frames of 1/30 s, and the
    // final check allows a remainder below 0.002 instead of exactly zero.
    eng::Runtime::AdvanceSeconds(5, 1.0f / 30);
    EXPECT_TRUE(car->repaired);
    EXPECT_FALSE(car->repairNow);
    EXPECT_LT(MostMoved(), 0.002f);
}

TEST_F(CarDamageTest, ACarWithoutDeformableMeshesTakesHitsWithoutCrashing) {
    // Both lists are emptied together, so that no stored mesh data is left without its filter.
    car->deformableMeshFilters.clear();
    car->originalMeshData.clear();
    car->OnCollisionEnter(Hit(Corner(), {1, 0, 0}, {-10, 0, 0}));
    // The hit still marks the car as damaged, even though there is no vertex to move.
    EXPECT_FALSE(car->repaired);
    EXPECT_EQ(MostMoved(), 0);
}
