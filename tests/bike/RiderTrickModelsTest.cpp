// The riding-pose models (lean, tuck, outside knee, reach assist) and the contact weights read
// from the rider animator.
#include <cmath>
#include <memory>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/bike/rider/RiderContactWeights.h"
#include "game/bike/tricks/RiderTrickModels.h"

using namespace eng;

// The tests drive the models directly with hand-picked time steps, so each expected value can be
// worked out from the dt passed in.
class RiderModels : public EngineTest {};

TEST_F(RiderModels, LeanWithNoResponseJumpsWithinAFrame) {
    // A response of 0 is raised to 0.001 s, which keeps the exponential step from dividing by
    // zero. With a dt of 1/30 s the remaining error is about exp(-33), far below the 1e-6
    // tolerance, so one step lands on the target.
    LeanModel lean(0);
    EXPECT_FLOAT_EQ(lean.responseSeconds(), 0.001f);
    EXPECT_NEAR(lean.Step(0.7f, true, 1.0f / 30), 0.7f, 1e-6f);
    EXPECT_NEAR(lean.Step(3, true, 1.0f / 30), 1.0f, 1e-6f) << "clamped to 1";
    EXPECT_NEAR(lean.Step(1, false, 1.0f / 30), 0.0f, 1e-6f) << "not allowed: back to 0";
    LeanModel slow(0.15f);
    // Stepping for exactly one time constant covers 1 - 1/e of the way, about 0.632.
    EXPECT_NEAR(slow.Step(1, true, 0.15f), 1 - std::exp(-1.0f), 1e-6f);
}

TEST_F(RiderModels, TuckTargetsAndTimeConstants) {
    TuckTuning tuning;
    TuckModel tuck(tuning);
    // Target answers from speed and permission and leaves Value alone, so the first Step below
    // still starts from 0.
    EXPECT_FLOAT_EQ(tuck.Target(100, true), 0.5f);
    EXPECT_FLOAT_EQ(tuck.Target(40, true), 0.0f);
    EXPECT_FLOAT_EQ(tuck.Target(200, true), 1.0f);
    EXPECT_FLOAT_EQ(tuck.Target(200, false), 0.0f);
    // Grows with 0.6 s, falls with 0.25 s.
    EXPECT_NEAR(tuck.Step(100, true, 0.6f), 0.5f * (1 - std::exp(-1.0f)), 1e-6f);
    // Value is the tuck reached so far, about 0.316. One 0.25 s fall constant leaves v / e, about
    // 0.116; falling at the slower 0.6 s rate would leave about 0.208 and fail.
    float v = tuck.Value;
    EXPECT_NEAR(tuck.Step(0, true, 0.25f), v - v * (1 - std::exp(-1.0f)), 1e-6f);
    TuckTuning flat;
    // Equal speeds give the ramp zero width, where a plain division would be undefined. Even 500
    // km/h, far above both, has to give 0.
    flat.startKmh = flat.fullKmh = 80;
    TuckModel same(flat);
    EXPECT_FLOAT_EQ(same.Target(500, true), 0.0f) << "equal speeds always target 0";
    // The tuning is shared: a change shows at once.
    tuning.maxTuck = 0.5f;
    // The model was built before this change and still sees it, so it refers to the caller's
    // tuning, which must outlive it. The target at 200 km/h was 1 and is now held to 0.5.
    EXPECT_FLOAT_EQ(tuck.Target(200, true), 0.5f);
}

TEST_F(RiderModels, OutsideKneeWeightAndPosition) {
    struct Case {
        float shift;
        bool right;
        float weight;
    };
    // The weight ramps from 0 at a shift of 0.02 to 1 at 0.25, so 0.135 gives 0.115 / 0.23 = 0.5.
    // The left knee answers to positive shifts and the right knee to negative ones; a shift toward
    // the wrong side gives 0.
    for (const Case& c : {Case{0.02f, false, 0}, Case{0.25f, false, 1}, Case{0.135f, false, 0.5f}, Case{0.25f, true, 0},
                          Case{-0.25f, true, 1}, Case{-0.02f, true, 0}, Case{-0.135f, true, 0.5f}})
        EXPECT_NEAR(OutsideKneeHint::Weight(c.shift, c.right), c.weight, 1e-5f) << c.shift << (c.right ? " right" : " left");
    auto* frame = GameObject::Create("Frame")->transform();
    frame->SetRotation(Quaternion::Euler(0, 90, 0));  // forward is world +x, right is world -z
    // The hint lies 0.28 m forward, 0.45 m up and, for the right knee, 0.04 m to the right of the
    // given point. The turned frame shows that these offsets follow its axes: forward adds to x,
    // and right subtracts from z.
    Vector3 p = OutsideKneeHint::Position({1, 2, 3}, frame, true);
    EXPECT_NEAR(p.x, 1 + 0.28f, 1e-5f);
    EXPECT_NEAR(p.y, 2 + 0.45f, 1e-5f);
    EXPECT_NEAR(p.z, 3 - 0.04f, 1e-5f);
}

namespace {
// A shoulder-forearm-hand chain of 0.3 + 0.3 m hanging from `at`.
struct Chain {
    // The three transforms are not parented to one another, so moving one leaves the others in
    // place. Nothing here moves them after MakeChain, so repeated Measure calls see the same
    // shoulders.
    Transform *upper, *fore, *hand;
};
Chain MakeChain(const Vector3& at) {
    auto* u = GameObject::Create("U")->transform();
    auto* f = GameObject::Create("F")->transform();
    auto* h = GameObject::Create("H")->transform();
    u->SetPosition(at);
    // The joints run along +z, 0.3 m apart. The tests below depend on the bone lengths adding up
    // to 0.6 m.
    f->SetPosition(at + Vector3(0, 0, 0.3f));
    h->SetPosition(at + Vector3(0, 0, 0.6f));
    return {u, f, h};
}
}  // namespace

TEST_F(RiderModels, ReachAssistShiftsTowardFarGripsWithinItsLimits) {
    auto* frame = GameObject::Create("Rider")->transform();
    auto* pelvis = GameObject::Create("Pelvis")->transform();
    pelvis->SetPosition({0, 1, 0});
    RiderReachAssist assist(frame);
    Chain l = MakeChain({-0.2f, 1.5f, 0}), r = MakeChain({0.2f, 1.5f, 0});
    // Grips 2 m ahead: the arms push forward; the shift runs at 0.6 m/s and stops at 0.3 m.
    RiderReachAssist::Arm left(l.upper, l.fore, l.hand, {-0.2f, 1.5f, 2}, 1), right(r.upper, r.fore, r.hand, {0.2f, 1.5f, 2}, 1);
    // The grips are about 1.4 m out of reach, but one 0.1 s call may move the shift no more than
    // 0.6 * 0.1 = 0.06 m.
    assist.Measure(left, right, pelvis, 0.1f);
    EXPECT_NEAR(assist.shiftLocal.z, 0.06f, 1e-5f);
    // Twenty more calls would allow another 1.2 m, so the final value comes from the limit and not
    // from the speed.
    for (int i = 0; i < 20; ++i) assist.Measure(left, right, pelvis, 0.1f);
    EXPECT_NEAR(assist.shiftLocal.z, 0.3f, 1e-5f);
    // Each grip is straight ahead of its own shoulder, so the pull has no sideways part and x
    // stays exactly 0.
    EXPECT_EQ(assist.shiftLocal.x, 0);
    // Far below: down no further than 0.15 m (the pelvis is high enough).
    RiderReachAssist::Arm ld(l.upper, l.fore, l.hand, {-0.2f, -5, 0}, 1), rd(r.upper, r.fore, r.hand, {0.2f, -5, 0}, 1);
    // The same assist carries on from its forward shift. Forty calls allow 2.4 m of travel, plenty
    // to reach the downward limit.
    for (int i = 0; i < 40; ++i) assist.Measure(ld, rd, pelvis, 0.1f);
    EXPECT_NEAR(assist.shiftLocal.y, -0.15f, 1e-5f);
    // A low pelvis (0.2 m up before the shift, moved with it) drops no further than 0.08 m.
    RiderReachAssist low(frame);
    for (int i = 0; i < 40; ++i) {
        // The pelvis is placed again before each call because the shift is part of its height.
        // That keeps the unshifted height at 0.2 m while the shift grows, and the pelvis ends at
        // 0.12 m.
        pelvis->SetPosition({0, 0.2f + low.shiftLocal.y, 0});
        low.Measure(ld, rd, pelvis, 0.1f);
    }
    EXPECT_NEAR(low.shiftLocal.y, -0.08f, 1e-5f);
    // Up and back are held to 0.05 m.
    RiderReachAssist up(frame);
    RiderReachAssist::Arm lu(l.upper, l.fore, l.hand, {-0.2f, 5, -3}, 1), ru(r.upper, r.fore, r.hand, {0.2f, 5, -3}, 1);
    // These grips are 3.5 m above and 3 m behind the shoulders, so both limits are reached in the
    // same run.
    for (int i = 0; i < 40; ++i) up.Measure(lu, ru, pelvis, 0.1f);
    EXPECT_NEAR(up.shiftLocal.y, 0.05f, 1e-5f);
    EXPECT_NEAR(up.shiftLocal.z, -0.05f, 1e-5f);
    // The offset is the shift in world axes.
    frame->SetRotation(Quaternion::Euler(0, 90, 0));
    // With the frame turned 90 degrees, local z points along world x, so the stored z of -0.05
    // comes out as x. shiftLocal itself does not change when the frame turns.
    EXPECT_NEAR(up.BodyOffset().x, -0.05f, 1e-5f);
}

TEST_F(RiderModels, ReachAssistRelaxesByTheSmallerSlackAndIgnoresLetGoHands) {
    auto* frame = GameObject::Create("Rider")->transform();
    auto* pelvis = GameObject::Create("Pelvis")->transform();
    pelvis->SetPosition({0, 1, 0});
    RiderReachAssist assist(frame);
    // The shift is preset because relaxing can be seen only when there is something to give back.
    assist.shiftLocal = {0, 0, 0.2f};
    Chain l = MakeChain({-0.2f, 1.5f, 0}), r = MakeChain({0.2f, 1.5f, 0});
    // Both grips within reach: slack 0.594 - 0.5 = 0.094 on the left, 0.594 - 0.55 = 0.044 on the right.
    RiderReachAssist::Arm left(l.upper, l.fore, l.hand, {-0.2f, 1.5f, 0.5f}, 1), right(r.upper, r.fore, r.hand, {0.2f, 1.5f, 0.55f}, 1);
    // A whole second would allow 0.6 m, so slack is the limit here. Giving back the left arm's
    // 0.094 m would pull the right hand off its grip, hence 0.044 m.
    assist.Measure(left, right, pelvis, 1);
    EXPECT_NEAR(assist.shiftLocal.z, 0.2f - 0.044f, 1e-5f) << "no further than the smaller slack";
    // Slack is again 0.044 m because the shoulders have not moved, but 0.01 s allows only 0.006 m.
    assist.Measure(left, right, pelvis, 0.01f);
    EXPECT_NEAR(assist.shiftLocal.z, 0.2f - 0.044f - 0.006f, 1e-5f) << "no faster than 0.6 m/s";
    // Hands let go (weight below 0.99): the shift freezes.
    float before = assist.shiftLocal.z;
    RiderReachAssist::Arm lf(l.upper, l.fore, l.hand, {-0.2f, 1.5f, 5}, 0.98f), rf(r.upper, r.fore, r.hand, {0.2f, 1.5f, 5}, 0.5f);
    // The grips are 5 m away, so counting either hand would push the shift forward. With neither
    // counted it does not relax either, even over a full second.
    assist.Measure(lf, rf, pelvis, 1);
    EXPECT_EQ(assist.shiftLocal.z, before);
    EXPECT_FALSE(RiderReachAssist::Arm().Usable());
}

namespace {
// Builds a one-state rider controller whose parameter list is chosen by the flags, so a test can
// leave out the contact weights, the grip rolls or both. The Animator belongs to the new
// GameObject.
Animator* RiderAnimator(bool weights, bool rolls) {
    nlohmann::json params = nlohmann::json::array();
    if (weights)
        for (const char* n : {"IKW_LeftHand", "IKW_RightHand", "IKW_LeftFoot", "IKW_RightFoot", "TrickPose"})
            params.push_back({{"name", n}, {"type", "Float"}});
    if (rolls)
        for (const char* n : {"IKR_LeftHand", "IKR_RightHand"}) params.push_back({{"name", n}, {"type", "Float"}});
    // This parameter is present in each variant, so leaving out the others still gives a
    // controller with parameters.
    params.push_back({{"name", "speed"}, {"type", "Float"}});
    nlohmann::json j{{"name", "R"}, {"parameters", params},
                     {"layers", {{{"name", "Base Layer"}, {"states", {{{"name", "Riding"}, {"loop", true}}}}}}}};
    auto* a = GameObject::Create("Rider")->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(RuntimeAnimatorController::FromJson(j, "test"));
    return a;
}
}  // namespace

TEST_F(RiderModels, ContactWeightsWithoutParametersAreOneAndLogOnce) {
    auto* a = RiderAnimator(false, false);
    RiderContactWeights w(a);
    EXPECT_FALSE(w.IsAvailable());
    // Without parameters the limbs count as fully in contact and the trick pose as absent, which
    // leaves the rider holding on.
    EXPECT_EQ(w.Get(AvatarIKGoal::LeftHand), 1);
    EXPECT_EQ(w.Get(AvatarIKGoal::RightFoot), 1);
    EXPECT_EQ(w.TrickPoseWeight(), 0);
    EXPECT_EQ(w.GripRoll(AvatarIKGoal::RightHand), 0);
    // Five queries have been made by now, and they share one error line.
    EXPECT_EQ(Errors(), 1);
    EXPECT_NE(Log::History().back().text.find("[Trucos piloto]"), std::string::npos);
}

TEST_F(RiderModels, ContactWeightsReadAndClampTheAnimator) {
    auto* a = RiderAnimator(true, true);
    RiderContactWeights w(a);
    a->SetFloat("IKW_LeftHand", 0.25f);
    a->SetFloat("IKW_RightHand", 1.7f);
    a->SetFloat("IKW_LeftFoot", -1);
    a->SetFloat("TrickPose", 0.5f);
    a->SetFloat("IKR_LeftHand", 40);
    a->SetFloat("IKR_RightHand", -3);
    EXPECT_TRUE(w.IsAvailable());
    EXPECT_FLOAT_EQ(w.Get(AvatarIKGoal::LeftHand), 0.25f);
    EXPECT_FLOAT_EQ(w.Get(AvatarIKGoal::RightHand), 1);
    EXPECT_FLOAT_EQ(w.Get(AvatarIKGoal::LeftFoot), 0);
    EXPECT_FLOAT_EQ(w.TrickPoseWeight(), 0.5f);
    // 40 * 0.5 = 20. The roll is an angle and not a weight, so the 0 to 1 clamp does not apply to
    // it.
    EXPECT_FLOAT_EQ(w.GripRoll(AvatarIKGoal::LeftHand), 20) << "times the trick pose, not clamped";
    EXPECT_FLOAT_EQ(w.GripRoll(AvatarIKGoal::RightHand), -1.5f);
    EXPECT_EQ(Errors(), 0);
    // Weights without the roll parameters: no roll.
    auto* b = RiderAnimator(true, false);
    RiderContactWeights nb(b);
    // A full trick pose makes sure the zero roll below comes from the missing parameter and not
    // from a multiplication by 0.
    b->SetFloat("TrickPose", 1);
    EXPECT_FLOAT_EQ(nb.TrickPoseWeight(), 1);
    EXPECT_EQ(nb.GripRoll(AvatarIKGoal::LeftHand), 0);
    // An animator not yet initialised is asked again later.
    auto* late = GameObject::Create("Late")->AddComponent<Animator>();
    RiderContactWeights lw(late);
    // No controller has been set yet, so the answer is false without an error, unlike a controller
    // that lacks the parameters.
    EXPECT_FALSE(lw.IsAvailable());
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RiderModels, StateCurvesDriveTheContactParameters) {
    nlohmann::json j{{"name", "R"},
                     {"parameters", {{{"name", "IKW_LeftHand"}, {"type", "Float"}, {"default", 1}}}},
                     {"layers", {{{"name", "Base Layer"},
                                  {"states", {{{"name", "Riding"}, {"loop", true}, {"length", 1},
                                               {"curves", {{"IKW_LeftHand", {{0, 1}, {0.5, 0}, {1, 1}}}}}}}}}}}};
    auto* a = GameObject::Create("Rider")->AddComponent<Animator>();
    a->SetRuntimeAnimatorController(RuntimeAnimatorController::FromJson(j, "test"));
    // The curve falls from 1 to 0 over the first half second, so a quarter second in it reads 0.5.
    // The parameter's default is 1, which shows that the curve wrote the value.
    a->Evaluate(0.25f);
    EXPECT_NEAR(a->GetFloat("IKW_LeftHand"), 0.5f, 1e-5f);
    a->Evaluate(0.25f);
    EXPECT_NEAR(a->GetFloat("IKW_LeftHand"), 0.0f, 1e-5f);
    // This brings the clip to its full 1 s. The first and last keys are both 1, so the result is
    // the same whether the loop has wrapped or not.
    a->Evaluate(0.5f);
    EXPECT_NEAR(a->GetFloat("IKW_LeftHand"), 1.0f, 1e-5f);
    // A curve on a parameter the controller lacks is refused with the place named.
    nlohmann::json bad = j;
    // Only the curve's target changes from the accepted controller above, so the refusal can be
    // put down to that name.
    bad["layers"][0]["states"][0]["curves"] = {{"Nope", {{0, 1}}}};
    EXPECT_EQ(RuntimeAnimatorController::FromJson(bad, "bad.json"), nullptr);
    EXPECT_GE(Errors(), 1);
}
