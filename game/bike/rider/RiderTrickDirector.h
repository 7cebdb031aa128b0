/*
 * Ties authored trick data to the bike's frame loop. The asset holds one tuning struct per model
 * or context plus the trick list, and the director owns everything built at run time through smart
 * pointers, so its accessors fall back to neutral values while a part does not exist. Sequencer
 * commands reach the rider through RiderTrickAnimator, which can hold back one of them, while
 * trick events go out through static state shared by the whole program. The NestedFields
 * specialisations give generic code access to each tuning struct by field name.
 */
#pragma once
// The engine side of the rider's tricks: the trick set asset, the trick animator that turns the
// sequencer's commands into cross-fades of the rider animator, the static trick events, and the
// director component on the bike that runs sensor, landing predictor, tuck and lean models and
// the sequencer every frame.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector2.h"
#include "engine/physics/Rigidbody.h"
#include "game/bike/NestedFields.h"
#include "game/bike/rider/BikeTrickSensor.h"
#include "game/bike/tricks/RiderTrickModels.h"
#include "game/bike/tricks/TrickSequencer.h"
#include "game/world/ResourcesRef.h"

class BikeControl;
class BikeAnimation;

// Entries are positional: the "-" fills index 2 so that WheelieHighChair stays at index 3.
// Dropping it would move each later name down by one.
template <> struct eng::EnumNames<TrickId> {
    static constexpr std::array names{"None", "WheelieStand", "-", "WheelieHighChair", "AirSuperman", "WheelieTailStand",
                                      "WheelieTankFoot", "WheelieTailOneLeg", "BurnoutStand"};
};
template <> struct eng::EnumNames<TrickCategory> { static constexpr std::array names{"Wheelie", "Air", "Burnout"}; };

struct TrickDefinition {
    TrickId id = TrickId::None;
    TrickCategory category = TrickCategory::Wheelie;
    bool enabled = true;
    std::string inClip, loopClip, outClip;  ///< clip names of the rider controller
    // TrickSpec takes the hold range as a separate minimum and maximum, and raises a maximum that
    // lies below the minimum.
    eng::Vector2 holdSeconds{1.6f, 3};
    float minKmh = 20;
    float enterFadeSeconds = 0.2f;
    // Tests only that three names are set; whether the controller plays those clips is a separate
    // question, for TrickClipResolver.
    bool IsComplete() const { return !inClip.empty() && !loopClip.empty() && !outClip.empty(); }
};

class RiderTrickSet : public eng::Asset {
public:
    bool tricksEnabled = false;
    bool allowInChallenges = true;
    // TuckModel keeps a reference to the tuning it is given, not a copy. A model built on this
    // member needs the asset to stay alive and sees later changes to it.
    TuckTuning tuck;
    WheelieTuning wheelie;
    AirTuning air;
    BurnoutTuning burnout;
    SequencerTuning sequencer;
    std::vector<TrickDefinition> tricks;
    static void Describe(eng::AssetBuilder<RiderTrickSet>& b);
    /// Times that divide (or must pass) are checked: one warning per bad value, which falls back
    /// to its default.
    void CheckDivisors();
};

struct TrickClipResolver {
    /// Seconds of a clip as the controller plays it (after overrides); 0 for no clip or one the
    /// controller does not play.
    static float EffectiveLength(const eng::RuntimeAnimatorController* controller, const std::string& clip);
};

// There is one copy of these events and of the active trick per program. They outlive any
// director, so a subscription or flag left set stays until something clears it.
struct RiderTrickEvents {
    static inline eng::Event<const TrickEvent&> TrickStarted, TrickCompleted, TrickCancelled;
    static inline bool HasActiveTrick = false;
    static inline TrickEvent ActiveTrick;
    static void Raise(const TrickEvent& e);
    static void ResetStaticState();
};

class RiderTrickAnimator {
public:
    static constexpr float kMaxDeferral = 0.3f, kStuckSeconds = 0.3f, kWatchdogFade = 0.15f;
    RiderTrickAnimator(eng::Animator* animator, const std::vector<TrickId>& tricks);
    bool Ready() const;
    bool Validate(std::string& error) const;
    void Apply(const TrickCommand& command);
    void Tick(bool sequencerActive, float deltaTime);
    void SetTuck(float v);
    void SetLean(float v);
    void SnapOutOfTrick();
    bool hasPending() const { return hasPending_; }

private:
    void Execute(const TrickCommand& c);
    void ReturnToRiding(float fade);
    int Hash(TrickId id, TrickSegment seg) const;
    eng::Handle<eng::Animator> animator_;
    std::map<std::pair<int, int>, int> stateHashes_;
    // A single slot, so two commands cannot wait at once. hasPending_ has to be checked first,
    // because a default TrickCommand is itself a valid value, the same as TrickCommand::Nothing.
    TrickCommand pending_;
    bool hasPending_ = false;
    float pendingAge_ = 0, stuckSeconds_ = 0;
};

class RiderTrickDirector : public eng::Behaviour {
public:
    eng::Handle<BikeControl> bike;
    eng::Handle<eng::Rigidbody> bikeBody;
    eng::Handle<BikeAnimation> bikeAnimation;
    eng::Handle<eng::Animator> riderAnimator;
    ResourcesRef trickSet;
    float leanResponseSeconds = 0.15f;
    float leanGain = 2.5f;
    bool verboseLogs = false;

    static void Describe(eng::TypeBuilder<RiderTrickDirector>& t);
    RiderTrickDirector();
    ~RiderTrickDirector() override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

    // The null tests let other components read these before the models exist; they then see an
    // upright, untucked, idle rider.
    float Tuck() const { return tuck_ ? tuck_->Value : 0; }
    float Lean() const { return lean_ ? lean_->Value : 0; }
    TrickPhase Phase() const { return sequencer_ ? sequencer_->Phase() : TrickPhase::Idle; }
    // None means either no sequencer or no current trick, so use Phase() to tell cooldown from
    // idle.
    TrickId CurrentTrick() const { return sequencer_ && sequencer_->Current() ? sequencer_->Current()->Id : TrickId::None; }
    const BikeTrickSignals& LastSignals() const { return lastSignals_; }
    bool started() const { return started_; }
    // The director keeps ownership; the pointer is null until the animator is created and must not
    // be kept beyond the director's life.
    RiderTrickAnimator* trickAnimator() const { return animator_.get(); }

private:
    void OnRiderReset();
    void RaiseEvent(const TrickEvent& e);
    std::shared_ptr<RiderTrickSet> set_;
    std::unique_ptr<BikeTrickSensor> sensor_;
    std::unique_ptr<LandingPredictor> predictor_;
    std::unique_ptr<TuckModel> tuck_;
    std::unique_ptr<LeanModel> lean_;
    std::unique_ptr<RiderTrickAnimator> animator_;
    // Members are destroyed in reverse order of declaration. The sequencer and its picker draw
    // from a random source they do not own, so random_ must stay declared above sequencer_.
    std::unique_ptr<SystemRandomSource> random_;
    std::vector<TrickSpec> specs_;
    std::unique_ptr<TrickSequencer> sequencer_;
    bool started_ = false;
    BikeTrickSignals lastSignals_;
    eng::Subscription resetSub_;
    bool subscribed_ = false;
};

// Each hands the visitor a name and a writable reference per field, in the order written here. A
// field added to the struct but not listed is invisible to visitors, and renaming a member leaves
// its string unchanged.
template <> struct NestedFields<TuckTuning> {
    static constexpr const char* kName = "TuckTuning";
    template <typename F> static void Each(TuckTuning& v, F&& f) {
        f("startKmh", v.startKmh); f("fullKmh", v.fullKmh); f("maxTuck", v.maxTuck);
        f("tuckInSeconds", v.tuckInSeconds); f("tuckOutSeconds", v.tuckOutSeconds);
    }
};
template <> struct NestedFields<WheelieTuning> {
    static constexpr const char* kName = "WheelieTuning";
    template <typename F> static void Each(WheelieTuning& v, F&& f) {
        // startPitchDeg and endPitchDeg are compared with the pitch to the ground,
        // savePitchWorldDeg with the world pitch, so on a slope the two kinds are not
        // interchangeable.
        f("startPitchDeg", v.startPitchDeg); f("stableSeconds", v.stableSeconds); f("endPitchDeg", v.endPitchDeg);
        f("savePitchWorldDeg", v.savePitchWorldDeg); f("wheelieFallSeconds", v.wheelieFallSeconds);
    }
};
template <> struct NestedFields<AirTuning> {
    static constexpr const char* kName = "AirTuning";
    template <typename F> static void Each(AirTuning& v, F&& f) {
        f("confirmSeconds", v.confirmSeconds); f("minTakeoffKmh", v.minTakeoffKmh); f("landingMarginSeconds", v.landingMarginSeconds);
        f("minLoopSeconds", v.minLoopSeconds); f("rearmSeconds", v.rearmSeconds);
        // Zero keeps air tricks from starting when no landing time is predicted; a positive value
        // also limits how long such a trick runs after its In part.
        f("unknownLandingMaxLoopSeconds", v.unknownLandingMaxLoopSeconds);
    }
};
template <> struct NestedFields<BurnoutTuning> {
    static constexpr const char* kName = "BurnoutTuning";
    template <typename F> static void Each(BurnoutTuning& v, F&& f) { f("startKmh", v.startKmh); f("stableSeconds", v.stableSeconds); }
};
template <> struct NestedFields<SequencerTuning> {
    static constexpr const char* kName = "SequencerTuning";
    template <typename F> static void Each(SequencerTuning& v, F&& f) {
        f("cooldownSeconds", v.cooldownSeconds); f("suppressAfterResetSeconds", v.suppressAfterResetSeconds);
        // Burnouts are credited by the wheelie threshold, since Finish singles out only the Air
        // category.
        f("minHoldForCreditWheelie", v.minHoldForCreditWheelie); f("minHoldForCreditAir", v.minHoldForCreditAir);
        f("cancelFadeSeconds", v.cancelFadeSeconds); f("loopToOutFadeSeconds", v.loopToOutFadeSeconds);
    }
};
// The fields mix enums, a bool, strings, a vector and floats, so a visitor must accept all of
// these types.
template <> struct NestedFields<TrickDefinition> {
    static constexpr const char* kName = "TrickDefinition";
    template <typename F> static void Each(TrickDefinition& v, F&& f) {
        f("id", v.id); f("category", v.category); f("enabled", v.enabled); f("inClip", v.inClip); f("loopClip", v.loopClip);
        f("outClip", v.outClip); f("holdSeconds", v.holdSeconds); f("minKmh", v.minKmh); f("enterFadeSeconds", v.enterFadeSeconds);
    }
};
