/*
 * Runs a trick from start to finish as a state machine that Tick advances once a frame. Three
 * contexts first turn raw signals into timed reports; Tick then cancels, starts or advances the
 * trick and returns at most one command, which may carry an event. The normal path is Idle,
 * Entering, Holding, Exiting, Cooldown and back to Idle. Commands and events read the trick from
 * current_, which EndTrick clears, so they must be built before it runs. The caller has to carry
 * out the returned command, as nothing here moves the animator.
 */
#include "game/bike/tricks/TrickSequencer.h"

#include <algorithm>
#include <cmath>

const TrickCommand TrickCommand::Nothing{};

const char* TrickIdName(TrickId id) {
    switch (id) {
    case TrickId::WheelieStand: return "WheelieStand";
    case TrickId::WheelieHighChair: return "WheelieHighChair";
    case TrickId::AirSuperman: return "AirSuperman";
    case TrickId::WheelieTailStand: return "WheelieTailStand";
    case TrickId::WheelieTankFoot: return "WheelieTankFoot";
    case TrickId::WheelieTailOneLeg: return "WheelieTailOneLeg";
    case TrickId::BurnoutStand: return "BurnoutStand";
    default: return "None";
    }
}

const char* TrickEndReasonName(TrickEndReason r) {
    // Indexed by the enum's value, so the order must match TrickEndReason, and the limit of 10
    // below must grow with the list.
    static const char* names[] = {"Completed", "Crash", "AnimatorDisabled", "FirstPerson", "Reverse", "Reset", "ContextLost",
                                  "LandedEarly", "ControlLost", "Disabled"};
    int i = static_cast<int>(r);
    return i >= 0 && i < 10 ? names[i] : "Completed";
}

// A maximum below the minimum is raised to it: 3 and 2 become a fixed hold of 3 seconds.
TrickSpec::TrickSpec(TrickId id, TrickCategory category, float inSeconds, float outSeconds, float holdMinSeconds, float holdMaxSeconds,
                     float minKmh, float enterFadeSeconds)
    : Id(id), Category(category), InSeconds(inSeconds), OutSeconds(outSeconds), HoldMinSeconds(holdMinSeconds),
      HoldMaxSeconds(std::max(holdMaxSeconds, holdMinSeconds)), MinKmh(minKmh), EnterFadeSeconds(enterFadeSeconds) {}

int SystemRandomSource::Range(int maxExclusive) {
    // An empty range would break the distribution's precondition. The 0 returned here is not a
    // valid index into an empty list, so callers test for that themselves.
    if (maxExclusive <= 0) return 0;
    return std::uniform_int_distribution<int>(0, maxExclusive - 1)(gen_);
}

float SystemRandomSource::Range(float min, float max) {
    double u = std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
    return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

// ---------------------------------------------------------------- contexts

WheelieContext::Report WheelieContext::Evaluate(const BikeTrickSignals& s) {
    Report r;
    float dt = s.DeltaTime;
    r.Established = established_.Update(s.WheelieHeld && s.RearGrounded && !s.FrontGrounded && s.PitchToGroundDeg >= tuning_.startPitchDeg,
                                        dt, tuning_.stableSeconds);
    // Each contact or input change has its own timer and threshold, so that a brief bounce of a
    // wheel or flicker of the input need not end a trick.
    r.FrontTouched = front_.Update(s.FrontGrounded, dt, 0.06f);
    r.RearLost = rear_.Update(!s.RearGrounded, dt, 0.1f);
    r.Released = released_.Update(!s.WheelieHeld, dt, 0.05f);
    r.LowPitch = lowPitch_.Update(s.PitchToGroundDeg < tuning_.endPitchDeg, dt, 0.1f);
    // The one test here without a timer: a steep world pitch is reported in the same frame.
    r.SavePitch = s.PitchWorldDeg >= tuning_.savePitchWorldDeg;
    return r;
}

void WheelieContext::Reset() {
    established_.Reset();
    front_.Reset();
    rear_.Reset();
    released_.Reset();
    lowPitch_.Reset();
}

BurnoutContext::Report BurnoutContext::Evaluate(const BikeTrickSignals& s) {
    Report r;
    // burning_ latches once the speed is at or below startKmh while the burnout is held. Speeding
    // up afterwards does not clear it; only release or Reset does, and both also arm the next
    // burnout.
    if (!s.BurnoutHeld) {
        burning_ = false;
        armed_ = true;
    } else if (s.Kmh <= tuning_.startKmh) {
        burning_ = true;
    }
    // armed_ is tested after Update, so the timer advances even when no new trick may start.
    if (burning_) r.Established = established_.Update(true, s.DeltaTime, tuning_.stableSeconds) && armed_;
    else established_.Reset();
    r.Ended = released_.Update(!s.BurnoutHeld, s.DeltaTime, 0.05f);
    return r;
}

void BurnoutContext::Reset() {
    established_.Reset();
    released_.Reset();
    burning_ = false;
    armed_ = true;
}

AirContext::Report AirContext::Evaluate(const BikeTrickSignals& s) {
    Report r;
    if (s.FrontGrounded || s.RearGrounded) {
        wasAirborne_ = false;
        // Re-arming needs rearmSeconds on the ground, and leaving the ground resets that timer, so
        // a quick bounce between two jumps does not count.
        if (grounded_.Update(true, s.DeltaTime, tuning_.rearmSeconds)) armed_ = true;
        airborne_.Reset();
        r.Confirmed = false;
        r.Landed = true;
    } else {
        // Captured only on the first airborne frame, so later speed changes in flight do not
        // affect which air tricks qualify.
        if (!wasAirborne_) takeoffKmh_ = s.Kmh;
        wasAirborne_ = true;
        grounded_.Reset();
        r.Confirmed = airborne_.Update(true, s.DeltaTime, tuning_.confirmSeconds);
        r.Landed = false;
    }
    r.Armed = armed_;
    r.TakeoffKmh = takeoffKmh_;
    r.TimeToLand = s.TimeToLand;
    return r;
}

void AirContext::Reset() {
    takeoffKmh_ = 0;
    airborne_.Reset();
    grounded_.Reset();
    wasAirborne_ = false;
    // Unlike the burnout, which is armed after a reset, air tricks must first earn it with time on
    // the ground; a bike respawned in mid-air starts none.
    armed_ = false;
}

// Leaves out the last trick when there is another choice. If WheelieStand is the only eligible one
// and was also the last, it is repeated; an empty list gives None.
TrickId NonRepeatingPicker::Pick(const std::vector<TrickId>& eligible, TrickId last) {
    buffer_.clear();
    for (TrickId id : eligible)
        if (id != last) buffer_.push_back(id);
    if (!buffer_.empty()) return buffer_[random_.Range(static_cast<int>(buffer_.size()))];
    return eligible.empty() ? TrickId::None : eligible[0];
}

// AirSuperman with Loop gives "AirSuperman_Loop". Changing a string in TrickIdName therefore
// changes the state names too, and the segment values must keep the order In, Loop, Out.
std::string TrickStateNames::State(TrickId trick, TrickSegment segment) {
    static const char* seg[] = {"In", "Loop", "Out"};
    return std::string(TrickIdName(trick)) + "_" + seg[static_cast<int>(segment)];
}

// ---------------------------------------------------------------- sequencer

TrickSequencer::TrickSequencer(const SequencerTuning& sequencer, const WheelieTuning& wheelie, const AirTuning& air,
                               const BurnoutTuning& burnout, bool allowInChallenges, const std::vector<TrickSpec>& specs,
                               IRandomSource& random)
    : sequencer_(sequencer), wheelie_(wheelie), air_(air), allowInChallenges_(allowInChallenges), specs_(specs), random_(random),
      picker_(random), wheelieContext_(wheelie), airContext_(air), burnoutContext_(burnout) {
    eligible_.reserve(8);
}

TrickCommand TrickSequencer::Make(TrickAnimAction action, float fade, bool urgent) const {
    TrickCommand c;
    c.Action = action;
    // Reads current_ and outSpeed_ as they stand, so both must be set before the call.
    c.Trick = current_ ? current_->Id : TrickId::None;
    c.FadeSeconds = fade;
    c.OutSpeed = outSpeed_;
    c.Urgent = urgent;
    return c;
}

TrickCommand TrickSequencer::WithEvent(TrickCommand c, TrickEventKind kind, TrickEndReason reason) const {
    c.HasEvent = true;
    c.Event.Trick = current_ ? current_->Id : TrickId::None;
    c.Event.Category = current_ ? current_->Category : TrickCategory::Wheelie;
    c.Event.Kind = kind;
    c.Event.Reason = reason;
    // Time since Start, covering the In and Out parts as well as the hold.
    c.Event.HeldSeconds = activeTime_;
    c.Event.Kmh = lastKmh_;
    c.Event.Forced = false;
    return c;
}

void TrickSequencer::EndTrick(TrickPhase next) {
    phase_ = next;
    current_.reset();
    // Set for every ending, but counted down only in the Cooldown phase. An ending that goes
    // straight to Idle, as after a crash or reset, relies on suppressLeft_ for its pause.
    cooldownLeft_ = sequencer_.cooldownSeconds;
    phaseTime_ = 0;
}

TrickCommand TrickSequencer::Cancel(TrickEndReason reason, TrickAnimAction action, float fade, bool urgent, TrickPhase next) {
    TrickCommand c = WithEvent(Make(action, fade, urgent), TrickEventKind::Cancelled, reason);
    EndTrick(next);
    return c;
}

TrickCommand TrickSequencer::Finish(TrickAnimAction action, float fade) {
    float credit = current_->Category == TrickCategory::Air ? sequencer_.minHoldForCreditAir : sequencer_.minHoldForCreditWheelie;
    // Decides between Completed and Cancelled by total active time. With a threshold of 1 second,
    // a trick that lasted 0.8 is reported as cancelled with ContextLost, even though its Out part
    // played.
    bool done = activeTime_ >= credit;
    TrickCommand c = WithEvent(Make(action, fade, false), done ? TrickEventKind::Completed : TrickEventKind::Cancelled,
                               done ? TrickEndReason::Completed : TrickEndReason::ContextLost);
    EndTrick(TrickPhase::Cooldown);
    return c;
}

TrickCommand TrickSequencer::BeginOut(float speed) {
    // Must be read before phase_ changes: leaving during the In part uses a fixed 0.12 s fade,
    // leaving the loop the tuned one.
    float fade = phase_ == TrickPhase::Entering ? 0.12f : sequencer_.loopToOutFadeSeconds;
    outSpeed_ = speed;
    phase_ = TrickPhase::Exiting;
    phaseTime_ = 0;
    return Make(TrickAnimAction::PlayOut, fade, false);
}

TrickCommand TrickSequencer::Start(const TrickSpec& spec) {
    current_ = spec;
    phaseTime_ = activeTime_ = 0;
    phase_ = TrickPhase::Entering;
    // Put back to 1 before Make, or the PlayIn command would carry the previous trick's exit
    // speed.
    outSpeed_ = 1;
    // Drawn once per trick, so the hold length stays fixed while it runs.
    holdTarget_ = random_.Range(spec.HoldMinSeconds, spec.HoldMaxSeconds);
    if (spec.Category == TrickCategory::Wheelie) lastWheelieTrick_ = spec.Id;
    return WithEvent(Make(TrickAnimAction::PlayIn, spec.EnterFadeSeconds, false), TrickEventKind::Started, TrickEndReason::Completed);
}

TrickCommand TrickSequencer::Tick(const BikeTrickSignals& s) {
    lastKmh_ = s.Kmh;
    // All contexts are evaluated before any early return, so their timers stay current during
    // cooldowns and gates too.
    WheelieContext::Report w = wheelieContext_.Evaluate(s);
    AirContext::Report a = airContext_.Evaluate(s);
    BurnoutContext::Report b = burnoutContext_.Evaluate(s);
    if (IsActive()) {
        phaseTime_ += s.DeltaTime;
        activeTime_ += s.DeltaTime;
    }
    // Checked first, so a reset wins over a crash in the same frame. The contexts are cleared
    // after their evaluation, which discards what this frame added to the timers.
    if (s.ResetThisFrame) {
        suppressLeft_ = sequencer_.suppressAfterResetSeconds;
        wheelieContext_.Reset();
        airContext_.Reset();
        burnoutContext_.Reset();
        if (IsActive())
            return Cancel(TrickEndReason::Reset, s.AnimatorReady ? TrickAnimAction::ReturnToStand : TrickAnimAction::None, 0, true,
                          TrickPhase::Idle);
        return TrickCommand::Nothing;
    }
    if (s.Crashed) {
        // Set again on each crashed frame, so the pause starts to run down only once the crash is
        // over.
        suppressLeft_ = sequencer_.suppressAfterResetSeconds;
        if (IsActive())
            return Cancel(TrickEndReason::Crash, s.AnimatorReady ? TrickAnimAction::ReturnToRiding : TrickAnimAction::None, 0.15f, true,
                          TrickPhase::Idle);
        return TrickCommand::Nothing;
    }
    struct Gate {
        bool when;
        TrickEndReason reason;
        TrickAnimAction action;
        float fade;
        bool urgent;
    };
    const float soft = sequencer_.cancelFadeSeconds;
    // Order matters, as the first true gate decides the reason and the fade. A missing animator
    // comes first because no animation can be asked of it. While a gate holds, neither the
    // cooldown nor the suppression counts down.
    const Gate gates[] = {{!s.AnimatorReady, TrickEndReason::AnimatorDisabled, TrickAnimAction::None, 0, true},
                          {s.FirstPerson, TrickEndReason::FirstPerson, TrickAnimAction::ReturnToRiding, 0, true},
                          {s.Reversing, TrickEndReason::Reverse, TrickAnimAction::ReturnToRiding, soft, false},
                          {!s.ControlActive, TrickEndReason::ControlLost, TrickAnimAction::ReturnToRiding, soft, false},
                          {s.InChallenge && !allowInChallenges_, TrickEndReason::Disabled, TrickAnimAction::ReturnToRiding, soft, false}};
    for (const Gate& g : gates)
        if (g.when) return IsActive() ? Cancel(g.reason, g.action, g.fade, g.urgent, TrickPhase::Cooldown) : TrickCommand::Nothing;

    switch (phase_) {
    case TrickPhase::Cooldown:
        cooldownLeft_ -= s.DeltaTime;
        // The change to Idle takes effect on the next Tick, so no trick starts in the frame that
        // ends the cooldown.
        if (cooldownLeft_ <= 0) phase_ = TrickPhase::Idle;
        return TrickCommand::Nothing;
    case TrickPhase::Idle: return TryStart(s, w, a, b);
    default: return UpdateActive(w, a, b);
    }
}

TrickCommand TrickSequencer::TryStart(const BikeTrickSignals& s, const WheelieContext::Report& w, const AirContext::Report& a,
                                      const BurnoutContext::Report& b) {
    // Runs down only while idle, and the frame that uses up the last of it still starts nothing.
    if (suppressLeft_ > 0) {
        suppressLeft_ -= s.DeltaTime;
        return TrickCommand::Nothing;
    }
    // Burnout goes before wheelie and wheelie before air. If no burnout is in the list, the search
    // goes on to the others.
    if (b.Established)
        for (const TrickSpec& spec : specs_)
            if (spec.Category == TrickCategory::Burnout) return Start(spec);
    if (w.Established) {
        eligible_.clear();
        for (const TrickSpec& spec : specs_)
            if (spec.Category == TrickCategory::Wheelie && s.Kmh >= spec.MinKmh) eligible_.push_back(spec.Id);
        TrickId pick = picker_.Pick(eligible_, lastWheelieTrick_);
        if (pick != TrickId::None)
            for (const TrickSpec& spec : specs_)
                if (spec.Id == pick) return Start(spec);
    }
    if (a.Confirmed && a.Armed && a.TakeoffKmh >= air_.minTakeoffKmh) {
        for (const TrickSpec& spec : specs_) {
            if (spec.Category != TrickCategory::Air || spec.MinKmh > a.TakeoffKmh) continue;
            // An infinite time means that no landing is predicted; the trick then starts only if
            // the tuning allows a loop without one. Otherwise the flight must last at least the
            // trick's minimum air time.
            bool fits = std::isinf(a.TimeToLand) ? air_.unknownLandingMaxLoopSeconds > 0 : a.TimeToLand >= spec.MinimumAirTime(air_);
            if (!fits) continue;
            airContext_.Consume();
            return Start(spec);
        }
    }
    return TrickCommand::Nothing;
}

TrickCommand TrickSequencer::UpdateActive(const WheelieContext::Report& w, const AirContext::Report& a, const BurnoutContext::Report& b) {
    // Requires a current trick, which holds since Tick comes here only in Entering, Holding or
    // Exiting. The reference points into current_, so it must not be used once Cancel or Finish
    // has cleared it.
    const TrickSpec& spec = *current_;
    const bool exiting = phase_ == TrickPhase::Exiting;
    if (spec.Category == TrickCategory::Wheelie && !exiting) {
        if (w.HardEnd()) {
            // With an In part of 0.8 s, a hard end before 0.4 s fades straight back to riding;
            // from then on the Out part plays at double speed.
            if (phase_ == TrickPhase::Entering && phaseTime_ < spec.InSeconds / 2)
                return Cancel(TrickEndReason::ContextLost, TrickAnimAction::ReturnToRiding, sequencer_.cancelFadeSeconds, false,
                              TrickPhase::Cooldown);
            return BeginOut(2);
        }
        // Speeds up the Out part to fit the time the front wheel takes to fall: 1.2 s of Out
        // against a 0.8 s fall gives 1.5. The clamp keeps it between normal and double speed.
        if (w.SoftEnd()) return BeginOut(std::clamp(spec.OutSeconds / std::max(wheelie_.wheelieFallSeconds, 0.001f), 1.0f, 2.0f));
    }
    if (spec.Category == TrickCategory::Burnout && !exiting && b.Ended) return BeginOut(1);
    if (spec.Category == TrickCategory::Air) {
        // Touching down during the Out part is a normal finish that can earn credit; before that
        // it always cancels.
        if (a.Landed) {
            if (exiting) return Finish(TrickAnimAction::ReturnToRiding, 0.1f);
            return Cancel(TrickEndReason::LandedEarly, TrickAnimAction::ReturnToRiding, 0.12f, false, TrickPhase::Cooldown);
        }
        if (!exiting) {
            if (std::isinf(a.TimeToLand) && activeTime_ >= spec.InSeconds + air_.unknownLandingMaxLoopSeconds) return BeginOut(1);
            // Starts the Out part when just enough air time is left for it and the margin. With an
            // Out part of 0.8 and a margin of 0.2 that is at 1.0 s; if the prediction suddenly
            // falls to 0.7, the speed becomes 0.8 / 0.5 = 1.6. The floor of 0.05 keeps the divisor
            // positive when less than the margin remains.
            if (!std::isinf(a.TimeToLand) && a.TimeToLand <= air_.landingMarginSeconds + spec.OutSeconds)
                return BeginOut(std::clamp(spec.OutSeconds / std::max(a.TimeToLand - air_.landingMarginSeconds, 0.05f), 1.0f, 2.0f));
        }
    }
    switch (phase_) {
    case TrickPhase::Entering:
        if (phaseTime_ >= spec.InSeconds) {
            phase_ = TrickPhase::Holding;
            // Restarted so that the hold is measured without the In part; activeTime_ runs on.
            phaseTime_ = 0;
        }
        break;
    case TrickPhase::Holding:
        // Air tricks skip the hold target, since the landing checks above decide when they end.
        if (spec.Category != TrickCategory::Air && phaseTime_ >= holdTarget_) {
            // Needed because the burnout may still be held after the trick; without it the same
            // hold could start another one after the cooldown.
            if (spec.Category == TrickCategory::Burnout) burnoutContext_.Consume();
            return BeginOut(1);
        }
        break;
    case TrickPhase::Exiting:
        // A faster Out part is over sooner: 1.2 s at speed 1.5 takes 0.8 s.
        if (phaseTime_ >= spec.OutSeconds / outSpeed_) return Finish(TrickAnimAction::None, 0);
        break;
    default: break;
    }
    return TrickCommand::Nothing;
}
