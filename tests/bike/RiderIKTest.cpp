// The rider's IK arithmetic against poses worked out by hand: the two-bone solver, the
// first-person arm's reach and pole, and the throttle twist around a measured grip pivot.
#include <cmath>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"
#include "kits/fullbodyik/TwoBoneIK.h"

using namespace eng;

namespace {
void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// An arm of 0.3 + 0.3 m along +x from the origin.
struct Arm {
    Transform *upper, *fore, *hand;
};
Arm MakeArm(float a = 0.3f, float c = 0.3f) {
    auto* u = GameObject::Create("Upper")->transform();
    auto* f = GameObject::Create("Fore")->transform();
    auto* h = GameObject::Create("Hand")->transform();
    f->SetParent(u, false);
    h->SetParent(f, false);
    f->SetLocalPosition({a, 0, 0});
    h->SetLocalPosition({c, 0, 0});
    return {u, f, h};
}
}  // namespace

class RiderIK : public EngineTest {};

TEST_F(RiderIK, TwoBoneSolverMeetsGoalsByTheCosineRule) {
    // 3-4-5: upper 0.3, lower 0.4, goal 0.5 along x bending toward +y: the elbow sits at
    // (0.3 cos A, 0.3 sin A) with cos A = (0.09 + 0.25 - 0.16) / (2 * 0.3 * 0.5) = 0.6.
    ik::TwoBonePose p = ik::SolveTwoBone({0, 0, 0}, 0.3f, 0.4f, {0.5f, 0, 0}, {0, 1, 0});
    ExpectNear(p.mid, {0.18f, 0.24f, 0}, 1e-5f, "elbow");
    ExpectNear(p.end, {0.5f, 0, 0}, 1e-5f, "hand");
    EXPECT_TRUE(p.reached);
    // The bend's part along the limb does not count.
    p = ik::SolveTwoBone({0, 0, 0}, 0.3f, 0.4f, {0.5f, 0, 0}, {5, 1, 0});
    ExpectNear(p.mid, {0.18f, 0.24f, 0}, 1e-5f, "elbow with a slanted pole");
    // Out of reach: the limb straightens toward the goal and stops at its length.
    p = ik::SolveTwoBone({0, 0, 0}, 0.3f, 0.4f, {0, 0, 2}, {0, 1, 0});
    EXPECT_FALSE(p.reached);
    ExpectNear(p.end, {0, 0, 0.7f}, 1e-4f, "straightened");
    ExpectNear(p.mid, {0, 0, 0.3f}, 0.01f, "straight elbow");
}

TEST_F(RiderIK, SolveLimbPutsTheHandOnTheGoalAndKeepsTheBoneLengths) {
    Arm arm = MakeArm();
    arm.fore->SetLocalPosition({0.3f, 0.05f, 0});  // a slight bend toward +y
    ik::LimbGoal g;
    g.position = {0.3f, 0.2f, 0.2f};
    g.positionWeight = 1;
    g.rotation = Quaternion::Euler(0, 90, 0);
    g.rotationWeight = 1;
    ik::SolveLimb(arm.upper, arm.fore, arm.hand, g);
    ExpectNear(arm.hand->position(), g.position, 1e-4f, "hand");
    EXPECT_NEAR(Vector3::Distance(arm.upper->position(), arm.fore->position()), std::sqrt(0.09f + 0.0025f), 1e-4f);
    EXPECT_NEAR(Vector3::Distance(arm.fore->position(), arm.hand->position()), 0.3f, 1e-4f);
    EXPECT_LT(Quaternion::Angle(arm.hand->rotation(), g.rotation), 0.01f);
    // Half the weight: halfway from where the hand was.
    Arm b = MakeArm();
    b.fore->SetLocalPosition({0.3f, 0.05f, 0});
    Vector3 start = b.hand->position();
    g.positionWeight = 0.5f;
    g.rotationWeight = 0;
    ik::SolveLimb(b.upper, b.fore, b.hand, g);
    ExpectNear(b.hand->position(), Vector3::Lerp(start, g.position, 0.5f), 1e-4f, "half weight");
}

TEST_F(RiderIK, KneeHintTurnsTheBendTowardIt) {
    Arm leg = MakeArm(0.4f, 0.4f);
    leg.fore->SetLocalPosition({0.4f, 0.02f, 0});
    ik::LimbGoal g;
    g.position = {0.6f, 0, 0};
    g.positionWeight = 1;
    g.hint = {0.3f, 0, 1};
    g.hintWeight = 1;
    ik::SolveLimb(leg.upper, leg.fore, leg.hand, g);
    // The cosine rule with the thigh's 0.4005 m and the shin's 0.4 m; the knee on the hint's side (+z).
    float a = std::sqrt(0.16f + 0.0004f), c = 0.4f, d = 0.6f;
    float cosA = (a * a + d * d - c * c) / (2 * a * d);
    ExpectNear(leg.fore->position(), {a * cosA, 0, a * std::sqrt(1 - cosA * cosA)}, 1e-4f, "knee");
}

TEST_F(RiderIK, FirstPersonArmFollowsTheReachAndPoleRule) {
    auto* owner = GameObject::Create("Rider");
    auto* rider = owner->AddComponent<BikeAnimation>();
    auto* cam = GameObject::Create("Camera")->transform();  // at the origin, looking along +z
    Arm arm = MakeArm(0.3f, 0.3f);
    Quaternion handRot = Quaternion::Euler(10, 20, 30);
    arm.hand->SetRotation(handRot);
    const Vector3 target{0.3f, -0.5f, 0.4f};
    rider->PoseFirstPersonArm(cam, target, arm.upper, arm.fore, arm.hand, 1);

    // By hand: anchor (0.18, -0.35, -0.25); n = (anchor - target) / |..|; r = 0.6 * 0.92; the
    // shoulder at target + n r; θ from the cosine rule; the bend is the pole (0.6, -1, 0) without
    // its part along n.
    Vector3 anchor{0.18f, -0.35f, -0.25f};
    Vector3 n = (anchor - target).normalized();
    float r = 0.6f * 0.92f;
    Vector3 shoulder = target + n * r;
    float theta = std::acos((0.09f + r * r - 0.09f) / (2 * 0.3f * r));
    Vector3 pole{0.6f, -1, 0};
    Vector3 bend = (pole - n * Vector3::Dot(pole, n)).normalized();
    Vector3 elbow = shoulder - n * (0.3f * std::cos(theta)) + bend * (0.3f * std::sin(theta));
    ExpectNear(arm.upper->position(), shoulder, 1e-4f, "shoulder");
    ExpectNear(arm.fore->position(), elbow, 1e-4f, "elbow");
    ExpectNear(arm.hand->position(), target, 1e-4f, "hand");
    EXPECT_LT(Quaternion::Angle(arm.hand->rotation(), handRot), 0.01f) << "the hand keeps its world rotation";

    // The left arm mirrors the anchor and the pole's x.
    Arm left = MakeArm(0.3f, 0.3f);
    Vector3 lt{-0.3f, -0.5f, 0.4f};
    rider->PoseFirstPersonArm(cam, lt, left.upper, left.fore, left.hand, -1);
    ExpectNear(left.upper->position(), {-shoulder.x, shoulder.y, shoulder.z}, 1e-4f, "left shoulder");
    ExpectNear(left.fore->position(), {-elbow.x, elbow.y, elbow.z}, 1e-4f, "left elbow");

    // The reach is clamped to 0.6..1 of the arm.
    Arm far = MakeArm(0.3f, 0.3f);
    rider->fpvArmReach = 3;
    rider->PoseFirstPersonArm(cam, target, far.upper, far.fore, far.hand, 1);
    EXPECT_NEAR(Vector3::Distance(far.upper->position(), target), 0.6f, 1e-4f);
}

TEST_F(RiderIK, ThrottleTwistTurnsTheRightHandAroundTheMeasuredFist) {
    auto* owner = GameObject::Create("Rider");
    auto* rider = owner->AddComponent<BikeAnimation>();
    auto* grip = GameObject::Create("GripRight")->transform();
    grip->SetPosition({0.3f, 1, 0.5f});
    rider->IKPoints.rightHand = Handle<Transform>(grip);
    // A hand 3 cm from the grip with three fingers whose middle is 2 cm below and 4 cm ahead.
    auto* hand = GameObject::Create("Bip01 R Hand")->transform();
    hand->SetPosition({0.3f, 1.03f, 0.5f});
    std::vector<Handle<Transform>> fingers;
    for (float dx : {-0.02f, 0.0f, 0.02f}) {
        auto* f = GameObject::Create("Finger")->transform();
        f->SetPosition({0.3f + dx, 0.98f, 0.54f});
        fingers.emplace_back(f);
    }
    Vector3 pivot;
    ASSERT_TRUE(BikeAnimation::TryMeasureFistCenter(hand, fingers, grip, pivot));
    ExpectNear(pivot, {0, -0.02f, 0.04f}, 1e-5f, "fist centre in the grip's space");
    rider->throttleAutoPivotLocal = pivot;
    rider->throttleAutoPivotValid = true;

    // Full throttle: -25 degrees about the grip's x axis around that pivot.
    rider->throttleTwist = 1;
    auto t = rider->GetRightHandTarget();
    Vector3 p = grip->position() + pivot;
    Quaternion q = Quaternion::AngleAxis(-25, Vector3::right);
    ExpectNear(t.position, p + q * (grip->position() - p), 1e-5f, "rolled grip point");
    EXPECT_LT(Quaternion::Angle(t.rotation, q), 0.01f);
    // Closed throttle: the grip point itself.
    rider->throttleTwist = 0;
    ExpectNear(rider->GetRightHandTarget().position, grip->position(), 1e-6f, "no twist");

    // A hand 6 cm away gives no measurement.
    hand->SetPosition({0.3f, 1.06f, 0.5f});
    EXPECT_FALSE(BikeAnimation::TryMeasureFistCenter(hand, fingers, grip, pivot));
    EXPECT_FALSE(BikeAnimation::TryMeasureFistCenter(hand, {}, grip, pivot));
}

TEST_F(RiderIK, LeftGripRollsAboutTheMirroredAxis) {
    auto* rider = GameObject::Create("Rider")->AddComponent<BikeAnimation>();
    EXPECT_EQ(rider->GripAxisLocal(), Vector3(1, 0, 0));
    rider->throttleGripAxis = {0, 0, 0};
    EXPECT_EQ(rider->GripAxisLocal(), Vector3(1, 0, 0)) << "a zero axis falls back to x";
    rider->throttleGripAxis = {0, 3, 4};
    EXPECT_NEAR(rider->GripAxisLocal().y, 0.6f, 1e-6f);
    // Without contact weights the left hand has no roll: its target is the grip.
    auto* grip = GameObject::Create("GripLeft")->transform();
    grip->SetPosition({-0.3f, 1, 0.5f});
    rider->IKPoints.leftHand = Handle<Transform>(grip);
    EXPECT_EQ(rider->GetLeftHandTarget().position, grip->position());
    auto g = BikeAnimation::RollAroundGrip(grip, {0, 1, 0}, {0.1f, 0, 0}, 90);
    ExpectNear(g.position, {-0.3f + 0.1f, 1, 0.5f + 0.1f}, 1e-5f, "quarter turn about y around a pivot 10 cm to the side");
}
