/*
 * Turns per-frame signals into animation commands, with the timing rules kept apart from the state
 * machine. The snapshot given to Tick is what the wheelie, air and burnout contexts evaluate; each
 * condenses it into a report, backed by its own StableTimers. TryStart takes the signals and the
 * reports to open a trick, while UpdateActive works from the reports alone to carry one on or end
 * it. The current trick lives in current_ and its phase in phase_. Tunings and the random source
 * are held by reference, so their owner must outlive the sequencer.
 */
#pragma once
// The rider's trick sequencer: once a frame it takes a snapshot of the bike, runs the wheelie,
// air and burnout detectors and a five-phase state machine, and answers one animation command
// (maybe with a trick event). Plain values only: it touches no scene, physics or animator.
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The values are explicit and 2 is left out, so a cast from an integer or a loop from 1 to 8 must
// allow for that gap.
enum class TrickId { None = 0, WheelieStand = 1, WheelieHighChair = 3, AirSuperman = 4, WheelieTailStand = 5, WheelieTankFoot = 6,
                     WheelieTailOneLeg = 7, BurnoutStand = 8 };
enum class TrickCategory { Wheelie = 0, Air = 1, Burnout = 2 };
enum class TrickPhase { Idle = 0, Entering = 1, Holding = 2, Exiting = 3, Cooldown = 4 };
enum class TrickSegment { In = 0, Loop = 1, Out = 2 };
enum class TrickEventKind { Started = 0, Completed = 1, Cancelled = 2 };
enum class TrickEndReason { Completed = 0, Crash = 1, AnimatorDisabled = 2, FirstPerson = 3, Reverse = 4, Reset = 5, ContextLost = 6,
                            LandedEarly = 7, ControlLost = 8, Disabled = 9 };
enum class TrickAnimAction { None = 0, PlayIn = 1, PlayOut = 2, ReturnToRiding = 3, ReturnToStand = 4 };

const char* TrickIdName(TrickId id);
const char* TrickEndReasonName(TrickEndReason r);

// The defaults describe a bike on both wheels, not crashed, with a ready animator and control on.
// DeltaTime starts at 0, which adds nothing to any StableTimer.
struct BikeTrickSignals {
    float DeltaTime = 0;
    bool FrontGrounded = true, RearGrounded = true;
    bool WheelieHeld = false;
    bool BurnoutHeld = false;
    float PitchToGroundDeg = 0;
    float PitchWorldDeg = 0;
    float Kmh = 0;
    bool Crashed = false;
    bool AnimatorReady = true;
    bool Reversing = false;
    bool FirstPerson = false;
    bool ControlActive = true;
    bool Braking = false;
    bool InChallenge = false;
    // Infinity is greater than every finite threshold, so an unfilled value reads as all the time
    // in the world and not as an imminent landing.
    float TimeToLand = std::numeric_limits<float>::infinity();
    bool ResetThisFrame = false;
    bool BothWheelsAirborne() const { return !FrontGrounded && !RearGrounded; }
    // Not the opposite of BothWheelsAirborne: with the front wheel up and the rear one down, both
    // answers are false.
    bool BothWheelsGrounded() const { return FrontGrounded && RearGrounded; }
};

// Neither Category nor Reason has a neutral value: an unfilled event reads as Wheelie and
// Completed. Look at Trick and Kind first, since the default Kind is Started and Reason alone
// proves no ending.
struct TrickEvent {
    TrickId Trick = TrickId::None;
    TrickCategory Category = TrickCategory::Wheelie;
    TrickEventKind Kind = TrickEventKind::Started;
    TrickEndReason Reason = TrickEndReason::Completed;
    float HeldSeconds = 0;
    float Kmh = 0;
    bool Forced = false;
};

struct TrickCommand {
    TrickAnimAction Action = TrickAnimAction::None;
    TrickId Trick = TrickId::None;
    float FadeSeconds = 0;
    float OutSpeed = 1;
    bool Urgent = false;
    bool HasEvent = false;
    TrickEvent Event;
    // Only declared here, because the type is still incomplete inside its own braces; one source
    // file has to define it.
    static const TrickCommand Nothing;
};

struct AirTuning {
    float confirmSeconds = 0.12f;
    float minTakeoffKmh = 35;
    float landingMarginSeconds = 0.12f;
    float minLoopSeconds = 0.25f;
    float rearmSeconds = 0.3f;
    float unknownLandingMaxLoopSeconds = 2.5f;
};
// With these defaults the start pitch lies 5 degrees above the end pitch. At 17 degrees a bike is
// below the first and above the second, and keeping that gap avoids flicker around a single angle.
struct WheelieTuning {
    float startPitchDeg = 20;
    float stableSeconds = 0.5f;
    float endPitchDeg = 15;
    float savePitchWorldDeg = 48;
    float wheelieFallSeconds = 0.45f;
};
struct BurnoutTuning {
    float startKmh = 2.5f;
    float stableSeconds = 0.2f;
};
// Wheelies and air tricks have separate minimum hold times here; there is none for burnouts.
struct SequencerTuning {
    float cooldownSeconds = 1;
    float suppressAfterResetSeconds = 1.5f;
    float minHoldForCreditWheelie = 0.5f;
    float minHoldForCreditAir = 0.3f;
    float cancelFadeSeconds = 0.2f;
    float loopToOutFadeSeconds = 0.1f;
};

class TrickSpec {
public:
    // Six floats follow one another, so the compiler accepts two swapped values without a word.
    // Check the order whenever a spec is added.
    TrickSpec(TrickId id, TrickCategory category, float inSeconds, float outSeconds, float holdMinSeconds, float holdMaxSeconds,
              float minKmh, float enterFadeSeconds);
    TrickId Id;
    TrickCategory Category;
    float InSeconds, OutSeconds, HoldMinSeconds, HoldMaxSeconds, MinKmh, EnterFadeSeconds;
    // The shortest flight that fits the whole trick: in, the shortest loop, out and the landing
    // margin. With 0.4 s in, 0.5 s out and the default tuning that is 0.4 + 0.25 + 0.5 + 0.12 =
    // 1.27 s.
    float MinimumAirTime(const AirTuning& air) const {
        return InSeconds + air.minLoopSeconds + OutSeconds + air.landingMarginSeconds;
    }
};

struct StableTimer {
    float Elapsed = 0;
    // The condition has to hold without a break, as one false frame zeroes the count. With frames
    // of 0.2 s and 0.5 s required, Elapsed goes 0.2, 0.4, 0.6 and the third call answers true.
    bool Update(bool condition, float deltaTime, float requiredSeconds) {
        if (!condition) {
            Elapsed = 0;
            return false;
        }
        Elapsed += deltaTime;
        return Elapsed >= requiredSeconds;
    }
    void Reset() { Elapsed = 0; }
};

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual int Range(int maxExclusive) = 0;
    // The overloads differ by argument count, so Range(0, 5) with two integers still lands here
    // and returns a float.
    virtual float Range(float min, float max) = 0;
};

class SystemRandomSource : public IRandomSource {
public:
    explicit SystemRandomSource(uint32_t seed) : gen_(seed) {}
    int Range(int maxExclusive) override;
    float Range(float min, float max) override;

private:
    std::mt19937 gen_;
};

class WheelieContext {
public:
    struct Report {
        bool Established = false, FrontTouched = false, RearLost = false, Released = false, LowPitch = false, SavePitch = false;
        // A wheel changing its contact with the ground is a hard end; letting go or a pitch out of
        // bounds is a soft one. Both can be true in the same report.
        bool HardEnd() const { return FrontTouched || RearLost; }
        bool SoftEnd() const { return Released || LowPitch || SavePitch; }
    };
    explicit WheelieContext(const WheelieTuning& t) : tuning_(t) {}
    Report Evaluate(const BikeTrickSignals& s);
    void Reset();

private:
    const WheelieTuning& tuning_;
    // A StableTimer holds a single count, so each condition that is timed separately needs its
    // own.
    StableTimer established_, front_, rear_, released_, lowPitch_;
};

class BurnoutContext {
public:
    struct Report {
        bool Established = false, Ended = false;
    };
    explicit BurnoutContext(const BurnoutTuning& t) : tuning_(t) {}
    Report Evaluate(const BikeTrickSignals& s);
    // Drops the armed flag and nothing else: the timers and burning_ keep their values. Reset is
    // the call meant for a fresh start.
    void Consume() { armed_ = false; }
    void Reset();

private:
    const BurnoutTuning& tuning_;
    StableTimer established_, released_;
    bool burning_ = false, armed_ = true;
};

class AirContext {
public:
    struct Report {
        // A default report is unarmed and landed, whereas a new context has armed_ set, so an
        // unevaluated report can't stand in for a context's state.
        bool Confirmed = false, Armed = false;
        float TakeoffKmh = 0;
        bool Landed = true;
        float TimeToLand = std::numeric_limits<float>::infinity();
    };
    explicit AirContext(const AirTuning& t) : tuning_(t) {}
    Report Evaluate(const BikeTrickSignals& s);
    void Consume() { armed_ = false; }
    void Reset();

private:
    const AirTuning& tuning_;
    StableTimer airborne_, grounded_;
    bool wasAirborne_ = false, armed_ = true;
    float takeoffKmh_ = 0;
};

class NonRepeatingPicker {
public:
    // TrickId has seven real tricks, so eight places hold each of them once without a reallocation
    // during play.
    explicit NonRepeatingPicker(IRandomSource& random) : random_(random) { buffer_.reserve(8); }
    TrickId Pick(const std::vector<TrickId>& eligible, TrickId last);

private:
    IRandomSource& random_;
    std::vector<TrickId> buffer_;
};

struct TrickStateNames {
    static std::string State(TrickId trick, TrickSegment segment);
    static std::string FullPath(TrickId trick, TrickSegment segment) { return "Base Layer.Tricks." + State(trick, segment); }
    // Riding states sit directly under the layer, without the "Tricks." part that FullPath
    // inserts.
    static std::string RidingPath(const std::string& state) { return "Base Layer." + state; }
};

// The reference members rule out assignment; to change the specs or swap a tuning object, build a
// new sequencer.
class TrickSequencer {
public:
    TrickSequencer(const SequencerTuning& sequencer, const WheelieTuning& wheelie, const AirTuning& air, const BurnoutTuning& burnout,
                   bool allowInChallenges, const std::vector<TrickSpec>& specs, IRandomSource& random);
    TrickCommand Tick(const BikeTrickSignals& s);

    TrickPhase Phase() const { return phase_; }
    // Points into the sequencer's own optional, or is null when it is empty. Use it at once and
    // don't keep it across a Tick, which may replace or clear the trick.
    const TrickSpec* Current() const { return current_ ? &*current_ : nullptr; }
    float PhaseTime() const { return phaseTime_; }
    float ActiveTime() const { return activeTime_; }
    // Cooldown counts as inactive, so false doesn't mean that the phase is Idle.
    bool IsActive() const { return phase_ == TrickPhase::Entering || phase_ == TrickPhase::Holding || phase_ == TrickPhase::Exiting; }

private:
    TrickCommand TryStart(const BikeTrickSignals& s, const WheelieContext::Report& w, const AirContext::Report& a,
                          const BurnoutContext::Report& b);
    TrickCommand UpdateActive(const WheelieContext::Report& w, const AirContext::Report& a, const BurnoutContext::Report& b);
    TrickCommand Start(const TrickSpec& spec);
    TrickCommand BeginOut(float speed);
    TrickCommand Finish(TrickAnimAction action, float fade);
    TrickCommand Cancel(TrickEndReason reason, TrickAnimAction action, float fade, bool urgent, TrickPhase next);
    TrickCommand Make(TrickAnimAction action, float fade, bool urgent) const;
    TrickCommand WithEvent(TrickCommand c, TrickEventKind kind, TrickEndReason reason) const;
    void EndTrick(TrickPhase next);

    const SequencerTuning& sequencer_;
    const WheelieTuning& wheelie_;
    const AirTuning& air_;
    bool allowInChallenges_;
    std::vector<TrickSpec> specs_;
    IRandomSource& random_;
    NonRepeatingPicker picker_;
    WheelieContext wheelieContext_;
    AirContext airContext_;
    BurnoutContext burnoutContext_;
    std::vector<TrickId> eligible_;
    float holdTarget_ = 0, outSpeed_ = 1, cooldownLeft_ = 0, suppressLeft_ = 0, lastKmh_ = 0;
    TrickId lastWheelieTrick_ = TrickId::None;
    TrickPhase phase_ = TrickPhase::Idle;
    std::optional<TrickSpec> current_;
    float phaseTime_ = 0, activeTime_ = 0;
};
