// Timing, loops, sequences, kills and target lifetime of the tweening kit.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "kits/tween/Tween.h"

using namespace eng;

namespace {

class TweenTest : public EngineTest {
protected:
    static constexpr float dt = 0.25f;  // exact in binary, so times land on keys
    float value = 0;
    // The tween reads and writes the fixture's value, so it starts from what an earlier tween or
    // the test left there.
    tween::TweenPtr FloatTween(float end, float duration) {
        return tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST_F(TweenTest, SequenceCallbackRunsOnceAtItsTimeAndRealTimeIgnoresTimeScale) {
    int calls = 0;
    double calledAt = -1;
    auto seq = tween::NewSequence();
    seq->AppendInterval(1).AppendCallback([&] {
        ++calls;
        calledAt = Time::time();
    });
    auto ramp = FloatTween(10, 1);
    ramp->SetEase(tween::Ease::Linear);
    seq->Append(ramp);
    // Three quarter-second frames reach 0.75 s, still short of the callback at 1 s; the fourth
    // lands exactly on it.
    for (int i = 0; i < 3; ++i) Frame(dt);
    EXPECT_EQ(calls, 0);
    Frame(dt);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(calledAt, 1.0);
    Frame(dt);
    // At 1.25 s the ramp is a quarter through: 10 * 0.25 = 2.5.
    EXPECT_NEAR(value, 2.5f, 1e-4f);
    // Eight more frames reach 3.25 s, well past the sequence's end at 2 s, so a repeated callback
    // would show.
    for (int i = 0; i < 8; ++i) Frame(dt);
    EXPECT_EQ(calls, 1) << "the callback never runs twice";
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_FALSE(seq->IsActive());

    // Paused game: a scaled sequence stands still, a real-time one keeps going.
    calls = 0;
    value = 0;
    Time::SetTimeScale(0);
    auto scaled = tween::NewSequence();
    scaled->AppendInterval(0.5f).AppendCallback([&] { ++calls; });
    auto real = tween::NewSequence();
    // Adding 100 instead of 1 lets the total tell which callback ran: exactly 100 means the
    // real-time one ran once and the scaled one not at all.
    real->AppendInterval(0.5f).AppendCallback([&] { calls += 100; }).Append(FloatTween(1, 0.5f));
    real->SetUpdate(true);
    // One unscaled second covers the 0.5 s interval and the 0.5 s ramp.
    for (int i = 0; i < 4; ++i) Frame(dt);
    EXPECT_EQ(calls, 100);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_TRUE(scaled->IsActive());
    EXPECT_EQ(scaled->Elapsed(), 0);
}

TEST_F(TweenTest, KilledTweenLeavesItsValueWhereItWas) {
    bool completed = false;
    auto t = FloatTween(10, 1);
    t->SetEase(tween::Ease::Linear).OnComplete([&] { completed = true; });
    // Half of a one-second linear ramp to 10 leaves 5, and the four frames after the kill would
    // have finished it.
    for (int i = 0; i < 2; ++i) Frame(dt);
    EXPECT_FLOAT_EQ(value, 5);
    t->Kill();
    for (int i = 0; i < 4; ++i) Frame(dt);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t->IsActive());

    // This tween starts from the 5 left by the killed one, and a single frame leaves it short of
    // 20, so only the completing kill can bring it there.
    auto u = FloatTween(20, 1);
    Frame(dt);
    u->Kill(true);
    EXPECT_FLOAT_EQ(value, 20) << "kill with complete jumps to the end";
}

TEST_F(TweenTest, KillAllOfATargetAndTweensDieWithTheirTarget) {
    auto* go = GameObject::Create("Panel");
    auto* other = GameObject::Create("Other");
    tween::Move(go->transform(), {10, 0, 0}, 1);
    tween::Scale(go->transform(), 2.0f, 1);
    tween::Move(other->transform(), {0, 10, 0}, 1);
    Frame(dt);
    // Kill returns how many tweens it ended: the move and the scale share one transform, while the
    // other object's move is untouched.
    EXPECT_EQ(tween::Kill(go->transform()), 2);
    EXPECT_FALSE(tween::IsTweening(go->transform()));
    EXPECT_TRUE(tween::IsTweening(other->transform()));

    bool completed = false;
    tween::Move(other->transform(), {0, 0, 5}, 1).get()->OnComplete([&] { completed = true; });
    // Two moves are running on this transform by now, and both have to vanish with it for the
    // active total to reach 0.
    Destroy(other);
    Frame(dt);
    Frame(dt);
    EXPECT_EQ(tween::TotalActive(), 0);
    EXPECT_FALSE(completed) << "a tween of a destroyed target dies without completing";
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
    auto t = FloatTween(4, 1);
    t->SetEase(tween::Ease::Linear).SetLoops(2, tween::LoopType::Yoyo);
    // At 1.25 s the first pass has reached 4 and the way back has covered a quarter: 4 - 1 = 3.
    // Three more frames end the second loop at 0.
    for (int i = 0; i < 5; ++i) Frame(dt);
    EXPECT_FLOAT_EQ(value, 3) << "a quarter back into the return";
    for (int i = 0; i < 3; ++i) Frame(dt);
    EXPECT_FLOAT_EQ(value, 0);
    EXPECT_FALSE(t->IsActive());

    value = 0;
    int ticks = 0;
    auto seq = tween::NewSequence();
    seq->AppendCallback([&] { ++ticks; }).AppendInterval(0.5f);
    // A loop count of -1 repeats without end, so the sequence is still active after the check.
    seq->SetLoops(-1);
    for (int i = 0; i < 8; ++i) Frame(dt);  // two seconds: loops start at 0, 0.5, 1, 1.5 and 2
    EXPECT_EQ(ticks, 5);
    EXPECT_TRUE(seq->IsActive());
}

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
    using E = tween::Ease;
    for (E e : {E::Linear, E::InQuad, E::OutQuad, E::InOutQuad, E::InCubic, E::OutCubic, E::InOutCubic, E::InQuart,
                E::OutQuart, E::InOutQuart, E::InOutSine, E::OutBack}) {
        // Both ends have to be exact, or a tween would jump on its first frame or stop short of
        // its target.
        EXPECT_NEAR(tween::Evaluate(e, 0), 0, 1e-6f) << int(e);
        EXPECT_NEAR(tween::Evaluate(e, 1), 1, 1e-6f) << int(e);
    }
    // InQuad is 0.5 * 0.5 = 0.25, OutQuad mirrors it as 1 - 0.25 = 0.75, and the in-out curve
    // crosses its middle at 0.5.
    EXPECT_FLOAT_EQ(tween::Evaluate(E::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(tween::Evaluate(E::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(tween::Evaluate(E::InOutCubic, 0.5f), 0.5f);
    EXPECT_GT(tween::Evaluate(E::OutBack, 0.8f), 1) << "OutBack overshoots";

    // An authored curve: a step up at half time.
    AnimationCurve step({Keyframe(0, 0, 0, 0), Keyframe(2, 1, 0, 0)});
    auto t = FloatTween(10, 1);
    // The curve's keys span 0 to 2 while the tween lasts 1 s, so the curve is stretched over the
    // tween: half the duration reads the curve at time 1.
    t->SetEase(step);
    for (int i = 0; i < 2; ++i) Frame(dt);
    EXPECT_NEAR(value, 10 * step.Evaluate(1), 1e-4f);
}

TEST_F(TweenTest, RotationFullTurnsPunchAndUiTargets) {
    auto* go = GameObject::Create("Wheel");
    // This mode keeps both turns; reduced to an angle within one turn, 720 degrees would be no
    // rotation at all.
    tween::Rotate(go->transform(), {0, 0, 720}, 1, tween::RotateMode::FastBeyond360)->SetEase(tween::Ease::Linear);
    Frame(dt);
    EXPECT_NEAR(go->transform()->eulerAngles().z, 180, 1e-2f) << "a quarter of two turns is half a turn";

    auto* icon = GameObject::Create("Icon");
    tween::PunchScale(icon->transform(), {0.5f, 0.5f, 0}, 1, 4);
    Frame(dt);
    EXPECT_NE(icon->transform()->localScale(), Vector3(1, 1, 1));
    // Five frames in all make 1.25 s, past the punch's one second, and the scale must then equal
    // its start exactly.
    for (int i = 0; i < 4; ++i) Frame(dt);
    EXPECT_EQ(icon->transform()->localScale(), Vector3(1, 1, 1)) << "a punch settles where it started";

    auto* group = GameObject::Create("Fader")->AddComponent<ui::CanvasGroup>();
    tween::Fade(group, 0, 0.5f)->SetEase(tween::Ease::Linear);
    // One frame is half of the 0.5 s fade, so alpha is halfway from 1 to 0.
    Frame(dt);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
}

}  // namespace
