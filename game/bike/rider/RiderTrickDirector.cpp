/*
 * Runs the rider's tricks frame by frame: the bike's signals go to the sequencer, its command goes
 * to the trick animator as a cross-fade, and its event goes out through the static
 * RiderTrickEvents. Awake checks the references and builds the sensing and pose models; Start
 * builds the trick list, animator and sequencer, and until it succeeds the updates do nothing. A
 * rider reset acts on the animator at once but reaches the sequencer through the next frame's
 * signals. Tuck and lean are driven beside the tricks and are disallowed while one is active.
 */
#include "game/bike/rider/RiderTrickDirector.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/services/RemoteConfigService.h"

using namespace eng;

ENG_ASSET(RiderTrickSet);
ENG_COMPONENT(RiderTrickDirector, eng::Behaviour);

namespace {
const char* KindName(TrickEventKind k) {
    return k == TrickEventKind::Started ? "Started" : k == TrickEventKind::Completed ? "Completed" : "Cancelled";
}
const std::string& RidePath() { static const std::string s = TrickStateNames::RidingPath("Ride"); return s; }
const std::string& JumpPath() { static const std::string s = TrickStateNames::RidingPath("Jump"); return s; }
const std::string& StandPath() { static const std::string s = TrickStateNames::RidingPath("Stand"); return s; }
// The variable exists for its initialiser, which registers the clearing of the static events.
const bool g_reset = StaticReset::Register([] { RiderTrickEvents::ResetStaticState(); });
}  // namespace

// ---------------------------------------------------------------- trick set

void RiderTrickSet::Describe(AssetBuilder<RiderTrickSet>& b) {
    using S = RiderTrickSet;
    b.Field("tricksEnabled", &S::tricksEnabled)
        .Field("allowInChallenges", &S::allowInChallenges)
        .Field("tuck", &S::tuck)
        .Field("wheelie", &S::wheelie)
        .Field("air", &S::air)
        .Field("burnout", &S::burnout)
        .Field("sequencer", &S::sequencer)
        .Field("tricks", &S::tricks);
}

// Corrects unusable tuning values in the loaded set itself, so whatever reads the set afterwards
// gets the replacement. NaN and infinity are refused along with zero and negatives, and the
// fallback comes from a default-constructed tuning.
void RiderTrickSet::CheckDivisors() {
    auto positive = [this](float& v, float fallback, const char* field) {
        if (std::isfinite(v) && v > 0) return;
        Log::WarningF("[Trucos piloto] {}: {} = {} must be above 0; using {}", path.empty() ? name : path, field, v, fallback);
        v = fallback;
    };
    positive(wheelie.wheelieFallSeconds, WheelieTuning{}.wheelieFallSeconds, "wheelie.wheelieFallSeconds");
    positive(tuck.tuckInSeconds, TuckTuning{}.tuckInSeconds, "tuck.tuckInSeconds");
    positive(tuck.tuckOutSeconds, TuckTuning{}.tuckOutSeconds, "tuck.tuckOutSeconds");
    // Unlike the values above, a fade of 0 is accepted here: it means a cut. Only negative or
    // non-finite fades are replaced.
    for (auto& t : tricks)
        if (!std::isfinite(t.enterFadeSeconds) || t.enterFadeSeconds < 0) {
            Log::WarningF("[Trucos piloto] {}: enterFadeSeconds of {} = {} is below 0; using 0.2", path.empty() ? name : path,
                          TrickIdName(t.id), t.enterFadeSeconds);
            t.enterFadeSeconds = 0.2f;
        }
}

// Finds the first state, in layer order, that plays the clip and asks the controller for that
// state's length. Should two states share a clip, the earlier one decides; an unknown or empty
// clip gives 0.
float TrickClipResolver::EffectiveLength(const RuntimeAnimatorController* controller, const std::string& clip) {
    if (!controller || clip.empty()) return 0;
    for (const auto& layer : controller->source()->layers)
        for (const auto& s : layer.states)
            if (s.clip == clip) return controller->ClipLength(s);
    return 0;
}

// ---------------------------------------------------------------- events

void RiderTrickEvents::Raise(const TrickEvent& e) {
    // The static state changes before the listeners run, so a listener that reads HasActiveTrick
    // sees the new value. After an end ActiveTrick still holds the start event, so it means
    // something only while HasActiveTrick is true.
    if (e.Kind == TrickEventKind::Started) {
        HasActiveTrick = true;
        ActiveTrick = e;
        TrickStarted.Invoke(e);
    } else {
        HasActiveTrick = false;
        (e.Kind == TrickEventKind::Completed ? TrickCompleted : TrickCancelled).Invoke(e);
    }
}

void RiderTrickEvents::ResetStaticState() {
    TrickStarted.Clear();
    TrickCompleted.Clear();
    TrickCancelled.Clear();
    HasActiveTrick = false;
    ActiveTrick = {};
}

// ---------------------------------------------------------------- trick animator

RiderTrickAnimator::RiderTrickAnimator(Animator* animator, const std::vector<TrickId>& tricks) : animator_(animator) {
    // Three states per listed trick; Validate demands only these, so tricks left out of the list
    // need no states in the controller.
    for (TrickId id : tricks)
        for (TrickSegment seg : {TrickSegment::In, TrickSegment::Loop, TrickSegment::Out})
            stateHashes_[{static_cast<int>(id), static_cast<int>(seg)}] = StringToHash(TrickStateNames::FullPath(id, seg));
}

int RiderTrickAnimator::Hash(TrickId id, TrickSegment seg) const {
    auto it = stateHashes_.find({static_cast<int>(id), static_cast<int>(seg)});
    return it == stateHashes_.end() ? 0 : it->second;
}

bool RiderTrickAnimator::Ready() const {
    const Animator* a = animator_.get();
    return a && a->isActiveAndEnabled() && a->isInitialized();
}

bool RiderTrickAnimator::Validate(std::string& error) const {
    const Animator* a = animator_.get();
    if (!a || !a->HasParameter("tuck") || !a->HasParameter("trickOutSpeed")) {
        error = "el controlador del piloto no tiene los parámetros de trucos (¿no es PlayerRider?)";
        return false;
    }
    // Stops at the first state missing from layer 0 and names it. With no tricks listed, the two
    // parameters above are the whole test.
    for (const auto& [key, hash] : stateHashes_)
        if (!a->HasState(0, hash)) {
            error = "falta el estado " + TrickStateNames::FullPath(static_cast<TrickId>(key.first), static_cast<TrickSegment>(key.second)) +
                    " (¿reconstruir el controlador?)";
            return false;
        }
    return true;
}

void RiderTrickAnimator::SetTuck(float v) {
    if (Ready()) animator_->SetFloat("tuck", v);
}
void RiderTrickAnimator::SetLean(float v) {
    if (Ready()) animator_->SetFloat("lean", v);
}

void RiderTrickAnimator::Apply(const TrickCommand& command) {
    if (command.Action == TrickAnimAction::None || !Ready()) return;
    // A command that is not urgent waits for a running transition to finish instead of cutting
    // into it. There is one waiting place: a newer command replaces the older, and one that runs
    // at once discards it, so a stale fade can't follow later.
    if (command.Urgent || !animator_->IsInTransition(0)) {
        hasPending_ = false;
        Execute(command);
    } else {
        pending_ = command;
        hasPending_ = true;
        pendingAge_ = 0;
    }
}

// Picks the riding state from the animator's own grounded parameter, so a trick that ends in the
// air leads to Jump. Callers must have checked Ready, as the animator is used here without a null
// test.
void RiderTrickAnimator::ReturnToRiding(float fade) {
    Animator* a = animator_.get();
    a->CrossFadeInFixedTime(a->GetBool("grounded") ? RidePath() : JumpPath(), fade, 0);
}

void RiderTrickAnimator::Execute(const TrickCommand& c) {
    Animator* a = animator_.get();
    switch (c.Action) {
    case TrickAnimAction::PlayIn: a->CrossFadeInFixedTime(TrickStateNames::FullPath(c.Trick, TrickSegment::In), c.FadeSeconds, 0); break;
    case TrickAnimAction::PlayOut:
        // Written before the fade starts, so the Out state doesn't begin with the speed of an
        // earlier trick.
        a->SetFloat("trickOutSpeed", c.OutSpeed);
        a->CrossFadeInFixedTime(TrickStateNames::FullPath(c.Trick, TrickSegment::Out), c.FadeSeconds, 0);
        break;
    case TrickAnimAction::ReturnToRiding: ReturnToRiding(c.FadeSeconds); break;
    case TrickAnimAction::ReturnToStand: a->CrossFadeInFixedTime(StandPath(), 0, 0); break;
    default: break;
    }
}

// Runs a waiting command when its time comes, and watches for a trick state left playing with no
// trick behind it. Update calls it after Apply, so a command stored this frame already ages by
// this frame's time.
void RiderTrickAnimator::Tick(bool sequencerActive, float deltaTime) {
    if (!Ready()) {
        hasPending_ = false;
        stuckSeconds_ = 0;
        return;
    }
    Animator* a = animator_.get();
    if (hasPending_) {
        pendingAge_ += deltaTime;
        // The wait is bounded: after kMaxDeferral the command runs even into a transition, so
        // back-to-back fades can't hold it up for good.
        if (!a->IsInTransition(0) || pendingAge_ >= kMaxDeferral) {
            hasPending_ = false;
            Execute(pending_);
        }
    }
    // The time must build up without a break: one frame with an active sequencer, a transition or
    // an untagged state starts it again from zero. This leaves normal exits alone, where the trick
    // state may briefly outlast the sequencer's trick.
    if (a->GetCurrentAnimatorStateInfo(0).IsTag("Trick") && !sequencerActive && !a->IsInTransition(0)) {
        stuckSeconds_ += deltaTime;
        if (stuckSeconds_ >= kStuckSeconds) {
            stuckSeconds_ = 0;
            ReturnToRiding(kWatchdogFade);
        }
    } else {
        stuckSeconds_ = 0;
    }
}

void RiderTrickAnimator::SnapOutOfTrick() {
    if (!Ready()) return;
    Animator* a = animator_.get();
    // During a fade the current state is still the old one, so the incoming state is tested too;
    // otherwise a trick just fading in would be missed.
    bool trick = a->GetCurrentAnimatorStateInfo(0).IsTag("Trick") ||
                 (a->IsInTransition(0) && a->GetNextAnimatorStateInfo(0).IsTag("Trick"));
    if (!trick) return;
    hasPending_ = false;
    stuckSeconds_ = 0;
    // Goes to Ride without reading grounded, and with no fade, so nothing of the trick pose is
    // blended into the reset rider.
    a->CrossFadeInFixedTime(RidePath(), 0, 0);
}

// ---------------------------------------------------------------- director

RiderTrickDirector::RiderTrickDirector() = default;
RiderTrickDirector::~RiderTrickDirector() = default;

void RiderTrickDirector::Describe(TypeBuilder<RiderTrickDirector>& t) {
    using D = RiderTrickDirector;
    // After the default order: it sees the bike and the rider as this frame left them.
    t.ExecutionOrder(50);
    t.Field("bike", &D::bike)
        .Field("bikeBody", &D::bikeBody)
        .Field("bikeAnimation", &D::bikeAnimation)
        .Field("riderAnimator", &D::riderAnimator)
        .Field("trickSet", &D::trickSet)
        .Field("leanResponseSeconds", &D::leanResponseSeconds)
        .Field("leanGain", &D::leanGain)
        .Field("verboseLogs", &D::verboseLogs);
}

void RiderTrickDirector::Awake() {
    set_ = trickSet.Load<RiderTrickSet>();
    // Leaving here keeps sensor_ null, which Start tests before it builds anything.
    if (!bike.get() || !bikeBody.get() || !bikeAnimation.get() || !riderAnimator.get() || !set_) {
        Log::Error("[Trucos piloto] faltan referencias en el director de trucos; se desactiva.", gameObject());
        SetEnabled(false);
        return;
    }
    if (!bikeAnimation->clipDrivenRiderPose) {
        Log::Error("[Trucos piloto] BikeAnimation no tiene activada la pose por clips; se desactiva.", gameObject());
        SetEnabled(false);
        return;
    }
    // Has to come before the tuck model is built from this tuning.
    set_->CheckDivisors();
    sensor_ = std::make_unique<BikeTrickSensor>(bike.get(), bikeBody.get(), bikeAnimation.get(), riderAnimator.get());
    predictor_ = std::make_unique<LandingPredictor>(bike.get(), bikeBody.get());
    tuck_ = std::make_unique<TuckModel>(set_->tuck);
    lean_ = std::make_unique<LeanModel>(leanResponseSeconds);
    // The landing rays start at the bottom of the rear tyre, so a collider of the bike on a masked
    // layer could be taken for ground and give far too short a time.
    std::string self = predictor_->SelfHitLayers(bike->transform());
    if (!self.empty()) Log::Warning("[Trucos piloto] la previsión de aterrizaje podría chocar con la propia moto: " + self, gameObject());
}

void RiderTrickDirector::Start() {
    if (!set_ || !sensor_) return;
    specs_.clear();
    const RuntimeAnimatorController* ctrl = riderAnimator->runtimeAnimatorController().get();
    // With tricks switched off the list stays empty, but the animator and sequencer are still
    // built, so tuck and lean keep working.
    if (set_->tricksEnabled && RemoteConfigService::RiderTricksVariant() == RiderTricksVariant::Tricks) {
        for (const TrickDefinition& d : set_->tricks) {
            if (!d.enabled) continue;
            if (!d.IsComplete()) {
                Log::Warning(std::string("[Trucos piloto] el truco ") + TrickIdName(d.id) + " no tiene sus tres clips; se omite.");
                continue;
            }
            // The loop clip's length is never used: the loop plays until a rule ends it.
            specs_.emplace_back(d.id, d.category, TrickClipResolver::EffectiveLength(ctrl, d.inClip),
                                TrickClipResolver::EffectiveLength(ctrl, d.outClip), d.holdSeconds.x, d.holdSeconds.y, d.minKmh,
                                d.enterFadeSeconds);
        }
    }
    // Taken from the accepted specs, not from the set, so a disabled or incomplete trick can't
    // fail the validation below.
    std::vector<TrickId> ids;
    for (const auto& s : specs_) ids.push_back(s.Id);
    animator_ = std::make_unique<RiderTrickAnimator>(riderAnimator.get(), ids);
    std::string error;
    if (!animator_->Validate(error)) {
        Log::Error("[Trucos piloto] " + error + "; se desactiva.", gameObject());
        SetEnabled(false);
        return;
    }
    // Milliseconds of a running clock, cut to 32 bits, give a seed that differs between starts;
    // the lost high bits don't matter.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    random_ = std::make_unique<SystemRandomSource>(static_cast<uint32_t>(ms));
    sequencer_ = std::make_unique<TrickSequencer>(set_->sequencer, set_->wheelie, set_->air, set_->burnout, set_->allowInChallenges,
                                                  specs_, *random_);
    // Set last: a failed validation leaves it false, and Update and FixedUpdate rely on it instead
    // of testing each pointer.
    started_ = true;
}

void RiderTrickDirector::OnEnable() {
    BikeAnimation* rider = bikeAnimation.get();
    if (!rider || subscribed_) return;
    // The callback holds a handle, not a raw pointer, so a reset that comes after the director is
    // gone finds null and does nothing.
    Handle<RiderTrickDirector> self(this);
    resetSub_ = rider->RiderReset.Subscribe([self] {
        if (auto* d = self.get()) d->OnRiderReset();
    });
    subscribed_ = true;
}

void RiderTrickDirector::OnDisable() {
    // The rider may be gone before the director; the flag is cleared either way, so the next
    // OnEnable can subscribe again.
    if (subscribed_)
        if (BikeAnimation* rider = bikeAnimation.get()) rider->RiderReset.Unsubscribe(resetSub_);
    subscribed_ = false;
}

// Reached from the end of ResetBike, possibly before Start has built the animator, hence the
// tests. The sensor's flag covers resets that move the bike too little to be noticed as a
// teleport.
void RiderTrickDirector::OnRiderReset() {
    if (sensor_) sensor_->NotifyReset();
    if (animator_) animator_->SnapOutOfTrick();
}

void RiderTrickDirector::FixedUpdate() {
    if (started_) sensor_->SampleFixed();
}

void RiderTrickDirector::RaiseEvent(const TrickEvent& e) {
    if (verboseLogs)
        Log::Info(fmt::format("{}{} {} ({}, {:.2f} s, {:.0f} kmHora)", "[Trucos piloto] ", TrickIdName(e.Trick), KindName(e.Kind),
                              TrickEndReasonName(e.Reason), e.HeldSeconds, e.Kmh));
    RiderTrickEvents::Raise(e);
}

void RiderTrickDirector::Update() {
    if (!started_) return;
    const float dt = Time::deltaTime();
    BikeControl* b = bike.get();
    WheelCollider* front = b ? b->ruedaDelantera.get() : nullptr;
    WheelCollider* rear = b ? b->ruedaTrasera.get() : nullptr;
    // A missing wheel counts as not airborne, which makes the predicted landing time infinite.
    bool bothAirborne = front && rear && !front->isGrounded() && !rear->isGrounded();
    float timeToLand = predictor_->TimeToLand(Time::time(), bothAirborne);
    lastSignals_ = sensor_->Sample(dt, timeToLand);
    const BikeTrickSignals& s = lastSignals_;
    TrickCommand command = sequencer_->Tick(s);
    // The animator gets the command before listeners hear the event, so they react to a trick
    // whose fade is already started or waiting.
    animator_->Apply(command);
    if (command.HasEvent) RaiseEvent(command.Event);
    animator_->Tick(sequencer_->IsActive(), dt);
    bool grounded = s.BothWheelsGrounded();
    // Braking and first person rule out the tuck but not the lean below. Both models are stepped
    // even when not allowed, so their parameters are written each frame and don't stay at the last
    // allowed value.
    bool tuckAllowed = grounded && !s.FirstPerson && !s.Reversing && !s.Braking && !s.Crashed && !sequencer_->IsActive();
    animator_->SetTuck(tuck_->Step(s.Kmh, tuckAllowed, dt));
    bool leanAllowed = grounded && !s.Reversing && !s.Crashed && !sequencer_->IsActive();
    BikeAnimation* rider = bikeAnimation.get();
    // Without a rider the shift is 0. Otherwise the gain scales it before the model: a shift of
    // 0.5 with a gain of 1.2 goes in as 0.6.
    animator_->SetLean(lean_->Step((rider ? rider->RiderLateralShift01() : 0) * leanGain, leanAllowed, dt));
}
