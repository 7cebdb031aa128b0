// The trick sequencer on plain values at 1/16 s frames.
#include <gtest/gtest.h>

#include <vector>

#include "game/bike/tricks/TrickSequencer.h"

namespace {
constexpr float kDt = 1.0f / 16;

/// Answers a fixed list in turn (ints) and the lower end of float ranges.
class FixedRandom : public IRandomSource {
public:
    std::vector<int> ints{0};
    size_t next = 0;
    // The index wraps round the list, so it never runs out, and the second modulo keeps the answer
    // below maxExclusive. ints must hold at least one value, or the first modulo divides by zero.
    int Range(int maxExclusive) override { return ints[next++ % ints.size()] % maxExclusive; }
    // Hold times drawn from a range therefore come out at their minimum, which makes the frame
    // numbers in the tests exact.
    float Range(float min, float) override { return min; }
};

// Owns everything a sequencer is built from. Fill specs before calling Build, which passes them
// on. s is declared last, so it is destroyed before the tunings, specs and random source it was
// given.
struct Rig {
    SequencerTuning seq;
    WheelieTuning wheelie;
    AirTuning air;
    BurnoutTuning burnout;
    FixedRandom random;
    std::vector<TrickSpec> specs;
    std::unique_ptr<TrickSequencer> s;
    void Build(bool allowInChallenges = true) {
        s = std::make_unique<TrickSequencer>(seq, wheelie, air, burnout, allowInChallenges, specs, random);
    }
};

// One frame of riding on the rear wheel with the wheelie control held. Both pitches get the same
// value, as they would on level ground.
BikeTrickSignals Wheelie(float kmh, float pitch) {
    BikeTrickSignals s;
    s.DeltaTime = kDt;
    s.FrontGrounded = false;
    s.RearGrounded = true;
    s.WheelieHeld = true;
    s.PitchToGroundDeg = s.PitchWorldDeg = pitch;
    s.Kmh = kmh;
    return s;
}

// A wheelie trick with 0.5 s in, a 1 s hold and 0.5 s out, from 20 km/h.
TrickSpec Stand(TrickId id = TrickId::WheelieStand) { return TrickSpec(id, TrickCategory::Wheelie, 0.5f, 0.5f, 1, 1, 20, 0.2f); }
}  // namespace

// The frames follow from 16 per second: 0.5 s of wheelie before the start (frame 8), 0.5 s in
// (16), 1 s hold (32), 0.5 s out (40) and 1 s of cooldown (56). The wheelie never stopped, so the
// next start needs no new wait and comes at frame 57.
TEST(TrickSequencer, AHeldWheeliePlaysInHoldsOutCompletesCoolsAndStartsAgain) {
    Rig r;
    r.specs = {Stand()};
    r.Build();
    struct Seen {
        int frame;
        TrickAnimAction action;
        TrickPhase phase;
    };
    std::vector<Seen> seen;
    TrickCommand completed;
    int completedAt = 0, idleAt = 0;
    for (int frame = 1; frame <= 57; ++frame) {
        TrickCommand c = r.s->Tick(Wheelie(60, 25));
        if (c.Action != TrickAnimAction::None) seen.push_back({frame, c.Action, r.s->Phase()});
        if (c.HasEvent && c.Event.Kind == TrickEventKind::Completed) completed = c, completedAt = frame;
        if (frame == 16) EXPECT_EQ(r.s->Phase(), TrickPhase::Holding);
        // Idle is also the phase before the first start, so it counts only after the completion.
        if (!idleAt && completedAt && r.s->Phase() == TrickPhase::Idle) idleAt = frame;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].frame, 8);
    EXPECT_EQ(seen[0].action, TrickAnimAction::PlayIn);
    EXPECT_EQ(seen[1].frame, 32);
    EXPECT_EQ(seen[1].action, TrickAnimAction::PlayOut);
    EXPECT_EQ(completedAt, 40);
    // Frames 8 to 40 are 32 / 16 = 2 s, so the held time covers the in and out segments as well as
    // the hold.
    EXPECT_NEAR(completed.Event.HeldSeconds, 2.0f, 1e-4f);
    EXPECT_EQ(completed.Event.Trick, TrickId::WheelieStand);
    EXPECT_EQ(idleAt, 56);
    EXPECT_EQ(seen[2].frame, 57);
    EXPECT_EQ(seen[2].action, TrickAnimAction::PlayIn);
}

TEST(TrickSequencer, TooSlowForTheSpecNeverStarts) {
    Rig r;
    r.specs = {Stand()};
    r.Build();
    // 15 km/h is under the 20 km/h that Stand asks for. 200 frames are 12.5 s, far longer than the
    // 0.5 s a fast enough wheelie waits.
    for (int frame = 0; frame < 200; ++frame) EXPECT_EQ(r.s->Tick(Wheelie(15, 25)).Action, TrickAnimAction::None);
    EXPECT_EQ(r.s->Phase(), TrickPhase::Idle);
}

TEST(TrickSequencer, ThePickerAlternatesTwoSpecs) {
    Rig r;
    r.specs = {Stand(TrickId::WheelieStand), Stand(TrickId::WheelieHighChair)};
    // The random source answers 0 every time, so the alternation must come from the picker leaving
    // out the last trick and not from luck.
    r.random.ints = {0};
    r.Build();
    std::vector<TrickId> started;
    // One round from start to start takes 49 frames (8 to 57 in the test above), so 400 frames
    // leave ample room for the four starts asked for.
    for (int frame = 0; frame < 400; ++frame) {
        TrickCommand c = r.s->Tick(Wheelie(60, 25));
        if (c.Action == TrickAnimAction::PlayIn) started.push_back(c.Trick);
    }
    ASSERT_GE(started.size(), 4u);
    for (size_t i = 1; i < started.size(); ++i) EXPECT_NE(started[i], started[i - 1]) << i;
    // With one spec the same trick repeats.
    NonRepeatingPicker picker(r.random);
    EXPECT_EQ(picker.Pick({TrickId::WheelieStand}, TrickId::WheelieStand), TrickId::WheelieStand);
    // With no candidates the picker answers None instead of indexing an empty list.
    EXPECT_EQ(picker.Pick({}, TrickId::None), TrickId::None);
}

TEST(TrickSequencer, AnAirTrickStartsOnTheSecondAirborneFrameOnlyWhenItFits) {
    // 0.3 s in and out: the jump must last 0.3 + 0.25 + 0.3 + 0.12 = 0.97 s.
    for (float timeToLand : {1.0f, 0.8f}) {
        Rig r;
        r.specs = {TrickSpec(TrickId::AirSuperman, TrickCategory::Air, 0.3f, 0.3f, 0, 0, 35, 0.1f)};
        r.Build();
        BikeTrickSignals s;
        s.DeltaTime = kDt;
        s.Kmh = 40;
        // A grounded frame comes first, so that the next tick is the first airborne one.
        r.s->Tick(s);  // on the ground
        s.FrontGrounded = s.RearGrounded = false;
        s.TimeToLand = timeToLand;
        TrickCommand first = r.s->Tick(s);
        // The signals are the same as for the first airborne tick, so only the count of airborne
        // frames can make the difference.
        TrickCommand second = r.s->Tick(s);
        EXPECT_EQ(first.Action, TrickAnimAction::None) << timeToLand;
        EXPECT_EQ(second.Action, timeToLand >= 0.97f ? TrickAnimAction::PlayIn : TrickAnimAction::None) << timeToLand;
    }
}

TEST(TrickSequencer, ABurnoutFromRestPlaysInAtFrameFourOneFromThreeKmhNever) {
    // The two speeds lie on either side of the 2.5 km/h used in the expectation.
    for (float kmh : {2.0f, 3.0f}) {
        Rig r;
        r.specs = {TrickSpec(TrickId::BurnoutStand, TrickCategory::Burnout, 0.4f, 0.4f, 1, 2, 0, 0.2f)};
        r.Build();
        BikeTrickSignals s;
        s.DeltaTime = kDt;
        s.BurnoutHeld = true;
        s.Kmh = kmh;
        int startedAt = 0;
        for (int frame = 1; frame <= 40 && !startedAt; ++frame)
            if (r.s->Tick(s).Action == TrickAnimAction::PlayIn) startedAt = frame;
        // Frame 4 is 4 / 16 = 0.25 s of held burnout; 0 means that none of the 40 frames brought a
        // start.
        EXPECT_EQ(startedAt, kmh <= 2.5f ? 4 : 0) << kmh;
    }
}

TEST(TrickSequencer, EarlyFrontTouchCancelsLaterOnePlaysOutAtDoubleSpeed) {
    Rig r;
    r.specs = {Stand()};
    r.Build();
    // The eighth tick gives PlayIn, so the sequencer is at the very beginning of the in segment.
    for (int i = 0; i < 8; ++i) r.s->Tick(Wheelie(60, 25));
    ASSERT_EQ(r.s->Phase(), TrickPhase::Entering);
    BikeTrickSignals down = Wheelie(60, 25);
    down.FrontGrounded = true;
    TrickCommand c = r.s->Tick(down);  // one frame (1/16 s) on the front wheel passes 0.06 s, inside half the in segment
    EXPECT_EQ(c.Action, TrickAnimAction::ReturnToRiding);
    EXPECT_FLOAT_EQ(c.FadeSeconds, 0.2f);
    EXPECT_EQ(c.Event.Reason, TrickEndReason::ContextLost);
    EXPECT_EQ(r.s->Phase(), TrickPhase::Cooldown);

    Rig late;
    late.specs = {Stand()};
    late.Build();
    // Holding begins at frame 16 and would last until 32, so 20 ticks end well inside it. The same
    // front touch now asks for the out segment instead of a cancel.
    for (int i = 0; i < 20; ++i) late.s->Tick(Wheelie(60, 25));
    ASSERT_EQ(late.s->Phase(), TrickPhase::Holding);
    TrickCommand out = late.s->Tick(down);
    EXPECT_EQ(out.Action, TrickAnimAction::PlayOut);
    EXPECT_FLOAT_EQ(out.OutSpeed, 2);
}

TEST(TrickSequencer, ResetCancelsToStandAndSuppressesTheNextStart) {
    Rig r;
    r.specs = {Stand()};
    r.Build();
    // Two frames past the start at frame 8, so there is a running trick to cancel.
    for (int i = 0; i < 10; ++i) r.s->Tick(Wheelie(60, 25));
    ASSERT_TRUE(r.s->IsActive());
    BikeTrickSignals reset = Wheelie(60, 25);
    reset.ResetThisFrame = true;
    TrickCommand c = r.s->Tick(reset);
    EXPECT_EQ(c.Action, TrickAnimAction::ReturnToStand);
    EXPECT_TRUE(c.Urgent);
    EXPECT_EQ(c.Event.Reason, TrickEndReason::Reset);
    // A reset goes straight to Idle, unlike the lost context above, which goes through Cooldown.
    EXPECT_EQ(r.s->Phase(), TrickPhase::Idle);
    // 1.5 s of suppression after the 0.5 s the wheelie needs again: nothing for 24 frames.
    int startedAt = 0;
    for (int frame = 1; frame <= 40 && !startedAt; ++frame)
        if (r.s->Tick(Wheelie(60, 25)).Action == TrickAnimAction::PlayIn) startedAt = frame;
    // The start comes on the first frame after 24 / 16 = 1.5 s. Without the suppression the
    // wheelie alone would bring it at frame 8.
    EXPECT_EQ(startedAt, 25);
}

TEST(TrickSequencer, StateNames) {
    EXPECT_EQ(TrickStateNames::State(TrickId::WheelieStand, TrickSegment::In), "WheelieStand_In");
    EXPECT_EQ(TrickStateNames::FullPath(TrickId::AirSuperman, TrickSegment::Loop), "Base Layer.Tricks.AirSuperman_Loop");
    EXPECT_EQ(TrickStateNames::RidingPath("Riding"), "Base Layer.Riding");
    // The hold range is given upside down, minimum 3 and maximum 1. The maximum is raised to the
    // minimum, so a draw from the range stays valid.
    TrickSpec bad(TrickId::WheelieStand, TrickCategory::Wheelie, 1, 1, 3, 1, 0, 0);
    EXPECT_EQ(bad.HoldMaxSeconds, 3);
}
