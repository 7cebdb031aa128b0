// The jointed head body and the rider's first-person parts.
#include "FirstPersonFixture.h"
#include "engine/physics/Joint.h"
#include "engine/render/Renderer.h"
#include "game/bike/RiderFirstPersonParts.h"
#include "game/bike/camera/FPVJointRig.h"

using namespace eng;

namespace {

// Covers two first-person parts: a light head body held at the anchor by a joint, and the
// renderers that change when the rider is seen from inside. The joint tests build the head
// inactive, fill in its fields and then activate it, because the rig configures body and joint on
// activation. The renderer tests drive RiderFirstPersonParts directly through SetFirstPerson and
// SetEnabled, without a camera or a running bike.
TEST_F(FirstPersonTest, JointRigWithoutAnchorWarnsOnceAndStops) {
    auto* go = GameObject::Create("Head");
    go->SetActive(false);
    go->AddComponent<Rigidbody>();
    go->AddComponent<ConfigurableJoint>();
    auto* r = go->AddComponent<FPVJointRig>();
    go->SetActive(true);
    Frames(5);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "FPVJointRig: Anchor no asignado."), 1);
    EXPECT_FALSE(r->enabled());
}

struct LimitCase {
    bool limit;
    float expected;
};
class JointRigLimit : public FirstPersonTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(JointRigLimit, HoldsALightBodyAtTheAnchor) {
    MakeBikeWithAnchor();
    auto* go = GameObject::Create("Head");
    // Inactive until the anchor and the limit are set, since activation reads both. Activating
    // first would take the missing-anchor path of the test above, which disables the rig.
    go->SetActive(false);
    // The body starts on the anchor, so the joint has no gap to close when it connects.
    go->transform()->SetPosition(anchor->position());
    auto* body = go->AddComponent<Rigidbody>();
    auto* joint = go->AddComponent<ConfigurableJoint>();
    auto* r = go->AddComponent<FPVJointRig>();
    r->anchor = Handle<Transform>(anchor);
    r->limitDistance = GetParam().limit;
    go->SetActive(true);
    // No frame has run yet: mass, connection, limit and drive mode must all be in place once
    // SetActive returns.
    EXPECT_FLOAT_EQ(body->mass, 0.2f);
    EXPECT_EQ(joint->connectedBody.get(), bike->GetComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(joint->linearLimit.limit, GetParam().expected);
    EXPECT_EQ(joint->rotationDriveMode, RotationDriveMode::Slerp);
    EXPECT_TRUE(Vector3::Approximately(joint->connectedAnchor, {0, 1.2f, 0}, 1e-4f));
    Drive({0, 0, 5});
    // One second at 5 m/s carries the bike about 5 m, so a head that did not follow would miss the
    // bound by far.
    Frames(50);
    // The body's own pose: its transform is interpolated between steps.
    auto* bikeBody = bike->GetComponent<Rigidbody>();
    Vector3 anchorAt = bikeBody->position() + bikeBody->rotation() * Vector3{0, 1.2f, 0};
    // The 0.01 is solver slack on top of the limit: 0.06 in the limited case, 0.011 in the tight
    // one.
    EXPECT_LT(Vector3::Distance(body->position(), anchorAt), GetParam().expected + 0.01f);
}

// Turning the limit off does not free the head: it leaves a tighter 0.001 limit in place of 0.05.
INSTANTIATE_TEST_SUITE_P(Limits, JointRigLimit, ::testing::Values(LimitCase{true, 0.05f}, LimitCase{false, 0.001f}),
                         [](const auto& info) { return std::string(info.param.limit ? "Limited" : "Tight"); });

class RiderPartsTest : public EngineTest {
protected:
    MeshRenderer* Part(const char* name, const char* mesh) {
        auto* go = GameObject::Create(name);
        go->AddComponent<MeshFilter>()->SetMeshName(mesh);
        return go->AddComponent<MeshRenderer>();
    }
};

TEST_F(RiderPartsTest, HidesTheHeadAndSwapsBakedArms) {
    auto* head = Part("Head", "Sphere");
    auto* arm = Part("Arm", "Cube");
    auto* parts = GameObject::Create("Rider")->AddComponent<RiderFirstPersonParts>();
    parts->hideInFirstPerson = {Handle<Renderer>(head)};
    parts->armRenderers = {Handle<MeshRenderer>(arm)};
    parts->fullMeshes = {"Cube"};
    parts->armsOnlyMeshes = {"Capsule"};
    // One arm renderer with both a full and an arms-only mesh counts as baked, which is the
    // condition for the swap below.
    ASSERT_TRUE(parts->IsBaked());
    parts->SetFirstPerson(true);
    EXPECT_FALSE(head->enabled());
    EXPECT_EQ(arm->GetComponent<MeshFilter>()->meshName(), "Capsule");
    parts->SetFirstPerson(false);
    EXPECT_TRUE(head->enabled());
    EXPECT_EQ(arm->GetComponent<MeshFilter>()->meshName(), "Cube");

    parts->SetFirstPerson(true);
    parts->SetEnabled(false);  // switched off in first person: the rider is whole again
    EXPECT_TRUE(head->enabled());
    EXPECT_EQ(arm->GetComponent<MeshFilter>()->meshName(), "Cube");
}

TEST_F(RiderPartsTest, UnbakedArmsStayWhileTheHeadHides) {
    auto* head = Part("Head", "Sphere");
    auto* arm = Part("Arm", "Cube");
    auto* parts = GameObject::Create("Rider")->AddComponent<RiderFirstPersonParts>();
    parts->hideInFirstPerson = {Handle<Renderer>(head)};
    parts->armRenderers = {Handle<MeshRenderer>(arm)};
    parts->fullMeshes = {"Cube"};  // no arms-only mesh
    EXPECT_FALSE(parts->IsBaked());
    parts->SetFirstPerson(true);
    EXPECT_FALSE(head->enabled());
    // Without an arms-only mesh the swap is skipped, not done with an empty name, while hiding the
    // head does not depend on it.
    EXPECT_EQ(arm->GetComponent<MeshFilter>()->meshName(), "Cube");
}

}  // namespace
