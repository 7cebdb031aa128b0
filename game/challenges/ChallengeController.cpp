/*
 * Takes one challenge map from launch to teardown. Preparation finds the player, initializes the
 * mode and announces the challenge; the intro then runs the sequencer's countdown, or goes
 * straight to OnCountdownFinished without one. From there Update drives the mode each frame until
 * its finished event brakes the bike. The object stays alive after that, so the run can be
 * restarted, until EndChallenge restores the world and destroys it. The in-challenge flag and the
 * course props are static, because the props can pass from one controller to the next.
 */
#include "game/challenges/ChallengeController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/challenges/BaseChallengeMode.h"
#include "game/challenges/ChallengeAnalytics.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeHUDEvents.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/challenges/ChallengeObjectActivator.h"
#include "game/challenges/ChallengeSequencer.h"
#include "game/challenges/ChallengeSpot.h"
#include "game/challenges/Checkpoint.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "game/challenges/ParkourChallengeMode.h"
#include "game/challenges/PickUpChallengeMode.h"
#include "game/garage/SavedKeys.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "kits/traffic/TrafficManager.h"

ENG_COMPONENT(ChallengeController, eng::Behaviour);

using eng::Quaternion;
using eng::Vector3;

eng::Event<bool> ChallengeController::OnAnyChallengeStarted;
eng::Event<> ChallengeController::OnAnyChallengeFinished;

namespace {
// Outlives any single controller. The props handle and its id belong together: the id says which
// course the living props were made for.
struct Statics {
    bool isInChallenge = false;
    eng::Handle<eng::GameObject> currentPhysicalProps;
    std::string currentPhysicalPropsId;
};
// Built on first use, so it doesn't depend on the order in which source files initialize their
// globals. The reset hook is registered once, by the same first call.
Statics& S() {
    static Statics s;
    static bool reset = eng::StaticReset::Register([] { ChallengeController::ResetStaticState(); });
    (void)reset;
    return s;
}
}  // namespace

// --- statics

bool ChallengeController::IsInChallenge() { return S().isInChallenge; }
eng::GameObject* ChallengeController::currentPhysicalProps() { return S().currentPhysicalProps.get(); }
const std::string& ChallengeController::currentPhysicalPropsId() { return S().currentPhysicalPropsId; }

// Also drops all subscribers of the two static events, so they have to subscribe again afterwards.
// The props are only forgotten here, not destroyed.
void ChallengeController::ResetStaticState() {
    auto& s = S();
    s.isInChallenge = false;
    s.currentPhysicalProps.reset();
    s.currentPhysicalPropsId.clear();
    OnAnyChallengeStarted.Clear();
    OnAnyChallengeFinished.Clear();
}

// Sets the flag alone; no started or finished event is raised.
void ChallengeController::SetIsInChallengeForTests(bool on) { S().isInChallenge = on; }

void ChallengeController::Describe(eng::TypeBuilder<ChallengeController>& t) {
    t.Field("startingPosition", &ChallengeController::startingPosition)
        .Field("checkpoints", &ChallengeController::checkpoints)
        .Field("challengeMode", &ChallengeController::challengeMode)
        .Field("challengeSequencer", &ChallengeController::challengeSequencer)
        .Field("checkpointPassedEffect", &ChallengeController::checkpointPassedEffect)
        .Field("maxDistanceFromMap", &ChallengeController::maxDistanceFromMap)
        .Field("rewardAmount", &ChallengeController::rewardAmount)
        .Field("useTrafficManager", &ChallengeController::useTrafficManager)
        .Field("trafficCenterOverride", &ChallengeController::trafficCenterOverride)
        .Field("trafficClearRadius", &ChallengeController::trafficClearRadius)
        .Field("trafficDensityDuringChallenge", &ChallengeController::trafficDensityDuringChallenge)
        .Field("trafficDensityAfterChallenge", &ChallengeController::trafficDensityAfterChallenge)
        .Field("playerBike", &ChallengeController::playerBike)
        .Field("playerRigidbody", &ChallengeController::playerRigidbody)
        .Field("trafficSuppressed", &ChallengeController::trafficSuppressed)
        .Field("checkpointScripts", &ChallengeController::checkpointScripts)
        .Field("waitingForSceneReload", &ChallengeController::waitingForSceneReload)
        .Field("hasStarted", &ChallengeController::hasStarted)
        .Field("hasBroadcastChallengeStarted", &ChallengeController::hasBroadcastChallengeStarted)
        .Field("hasInitialized", &ChallengeController::hasInitialized)
        .Field("hasSubscribedModeEvents", &ChallengeController::hasSubscribedModeEvents)
        .Field("challengeSpot", &ChallengeController::challengeSpot)
        .Field("physicalPropsTemplate", &ChallengeController::physicalPropsTemplate)
        .Field("physicalPropsId", &ChallengeController::physicalPropsId)
        .Field("launchSource", &ChallengeController::launchSource)
        .Field("finalPosition", &ChallengeController::finalPosition)
        .Field("earnedStars", &ChallengeController::earnedStars);
    t.Method("PrepareChallengeForIntro", &ChallengeController::PrepareChallengeForIntro)
        .Method("BeginChallengeIntro", &ChallengeController::BeginChallengeIntro)
        .Method("StartChallenge", &ChallengeController::StartChallenge)
        .Method("StartChallengeImmediate", &ChallengeController::StartChallengeImmediate)
        .Method("SetWaitingForSceneReload", &ChallengeController::SetWaitingForSceneReload)
        .Method("SetLaunchSource", &ChallengeController::SetLaunchSource)
        .Method("OnCountdownFinished", &ChallengeController::OnCountdownFinished)
        .Method("OnGoDisplayed", &ChallengeController::OnGoDisplayed)
        .Method("ReachCheckpoint", &ChallengeController::ReachCheckpoint)
        .Method("RestartChallenge", &ChallengeController::RestartChallenge)
        .Method("EndChallenge", &ChallengeController::EndChallenge)
        .Method("StopPlayerBike", &ChallengeController::StopPlayerBike)
        .Method("PauseChallenge", &ChallengeController::PauseChallenge)
        .Method("ResumeChallenge", &ChallengeController::ResumeChallenge)
        .Method("RespawnPlayerAfterFallReset", &ChallengeController::RespawnPlayerAfterFallReset)
        .Method("SetEarnedStars", &ChallengeController::SetEarnedStars)
        .Method("SetFinalPosition", &ChallengeController::SetFinalPosition);
}

// --- lifecycle

void ChallengeController::OnEnable() {
    // The callbacks capture this, so the tokens are kept for OnDisable to remove exactly these
    // subscriptions before the object goes away.
    restartRequested_ = ChallengeObjectActivator::OnRestartRequested.Subscribe([this] { RestartChallenge(); });
    exitRequested_ = ChallengeObjectActivator::OnExitRequested.Subscribe([this] { EndChallenge(); });
    fadeStarted_ = ChallengeObjectActivator::OnFadeStarted.Subscribe([this] { StopPlayerBike(); });
}

void ChallengeController::OnDisable() {
    ChallengeObjectActivator::OnRestartRequested -= restartRequested_;
    ChallengeObjectActivator::OnExitRequested -= exitRequested_;
    ChallengeObjectActivator::OnFadeStarted -= fadeStarted_;
    restartRequested_ = exitRequested_ = fadeStarted_ = {};
}

void ChallengeController::Start() {
    // A launch that waits for a scene reload is held back here and released by
    // SetWaitingForSceneReload(false). The hasStarted test avoids a second intro when someone
    // launched the challenge before Start ran.
    if (EnsureInitialized() && !waitingForSceneReload && !hasStarted) {
        PrepareChallengeForIntro();
        BeginChallengeIntro();
    }
}

void ChallengeController::OnDestroy() {
    // Unsubscribes from the mode that was subscribed to, not from challengeMode, which may have
    // been reassigned since. The mode may also be gone already.
    if (hasSubscribedModeEvents)
        if (BaseChallengeMode* m = subscribedMode_.get()) m->OnChallengeFinished -= modeFinished_;
    hasSubscribedModeEvents = false;
}

void ChallengeController::Update() {
    BaseChallengeMode* mode = challengeMode.get();
    if (!mode || !mode->IsActive() || !mode->IsStarted()) return;
    // Both respawn checks come before the mode's own update, so the mode works with the bike's
    // final position for this frame.
    CheckPlayerStatus();
    mode->CheckWrongDirection();
    mode->UpdateChallenge();
}

// Can be called again at any time. Without a mode it returns false and leaves hasInitialized
// unset, so the next call repeats the setup; that is why the script list is cleared first and the
// checkpoint warning has its own flag.
bool ChallengeController::EnsureInitialized() {
    if (hasInitialized) return true;
    if (eng::GameObject* fx = checkpointPassedEffect.get()) fx->SetActive(false);
    checkpointScripts.clear();
    for (Checkpoint* c : gameObject()->GetComponentsInChildren<Checkpoint>(true)) checkpointScripts.push_back(c);
    HideAllCheckpoints();
    if (checkpoints.empty() && !hasWarnedNoCheckpoints_) {
        hasWarnedNoCheckpoints_ = true;
        eng::Log::WarningF("Challenge map '{}' has no checkpoints: none can be reached, and the start stands for the last one",
                           gameObject()->name());
    }
    // A mode assigned beforehand wins; otherwise the one on this same object is used.
    if (!challengeMode) challengeMode = gameObject()->GetComponent<BaseChallengeMode>();
    BaseChallengeMode* mode = challengeMode.get();
    if (!mode) {
        eng::Log::Error("No challenge mode found! Add a mode component (e.g. RaceChallengeMode)", gameObject());
        return false;
    }
    if (!hasSubscribedModeEvents) {
        modeFinished_ = mode->OnChallengeFinished.Subscribe([this] { HandleChallengeFinished(); });
        subscribedMode_ = mode;
        hasSubscribedModeEvents = true;
    }
    hasInitialized = true;
    return true;
}

// Without a mode the cast yields null, so the answer is false and callers treat the map as an
// ordinary course.
bool ChallengeController::ModeIsPickUp() const { return dynamic_cast<PickUpChallengeMode*>(challengeMode.get()); }
bool ChallengeController::ModeActive() const { return challengeMode && challengeMode->IsActive(); }

// --- launch

void ChallengeController::PrepareChallengeForIntro() {
    // An active mode makes a repeated call harmless: StartChallenge after a finished preparation
    // goes straight on to the intro.
    if (!EnsureInitialized() || ModeActive()) return;
    EnsurePhysicalProps();
    // Set before the player is looked up, so a launch that fails for lack of a player still counts
    // as started and isn't retried by Start or SetWaitingForSceneReload. An explicit
    // StartChallenge can try again.
    hasStarted = true;
    eng::Time::SetTimeScale(1);

    if (!playerBike) {
        if (eng::GameObject* p = eng::GameObject::Find("Player(Clone)")) {
            playerBike = p->GetComponent<BikeControl>();
            playerRigidbody = p->GetComponent<eng::Rigidbody>();
        }
    }
    BikeControl* bike = playerBike.get();
    if (!bike) {
        eng::Log::Error("Player not found!", gameObject());
        return;
    }
    BaseChallengeMode* mode = challengeMode.get();
    // The mode needs its references before PrepareChallenge below, which may already use the bike
    // and the checkpoints.
    mode->Initialize(this, bike, playerRigidbody.get(), checkpoints, startingPosition.get());
    if (!ModeIsPickUp()) {
        SuppressTraffic();
        TeleportPlayerToPosition(startingPosition.get());
    }
    // Control is on but the brake is held for the length of the intro; OnCountdownFinished
    // releases it.
    bike->activeControl = true;
    bike->forceBrake = true;
    ShowCheckpoint(0);
    mode->PrepareChallenge();
    // Announced once per controller, so restarts stay silent. The static flag goes up before the
    // event, and a listener asking IsInChallenge gets true.
    if (!hasBroadcastChallengeStarted) {
        hasBroadcastChallengeStarted = true;
        S().isInChallenge = true;
        // No race mode yet on this side: the final-place panel stays hidden.
        ChallengeHUDEvents::SetFinalPosInfoPanelActive(false);
        OnAnyChallengeStarted.Invoke(ModeIsPickUp());
    }
    eng::Log::Info("Challenge prepared!", gameObject());
}

void ChallengeController::BeginChallengeIntro() {
    // The mode is inactive when preparation failed, for example without a player, and then no
    // countdown may run.
    if (!ModeActive()) return;
    // Preparation and intro can be called apart, with frames in between, so the bike is put on the
    // start again.
    TeleportPlayerToPosition(startingPosition.get());
    if (ChallengeSequencer* seq = challengeSequencer.get()) seq->StartChallengeSequence(GetMissionCode());
    else OnCountdownFinished();
}

void ChallengeController::StartChallenge() {
    PrepareChallengeForIntro();
    BeginChallengeIntro();
}

// Skips the countdown: any sequencer UI is hidden and the run begins in the same call.
void ChallengeController::StartChallengeImmediate() {
    PrepareChallengeForIntro();
    if (!ModeActive()) return;
    if (ChallengeSequencer* seq = challengeSequencer.get()) seq->HideAllUI();
    OnCountdownFinished();
}

void ChallengeController::SetWaitingForSceneReload(bool waiting) {
    waitingForSceneReload = waiting;
    // Letting go of the wait does what Start skipped. Setting it to true after the launch only
    // changes the flag.
    if (!waiting && !hasStarted && EnsureInitialized()) {
        PrepareChallengeForIntro();
        BeginChallengeIntro();
    }
}

// Read when the countdown ends, so it has to be set before then to appear in the start event.
void ChallengeController::SetLaunchSource(const std::string& source) {
    launchSource = source.empty() ? "unknown" : source;
}

void ChallengeController::SetChallengeSpot(ChallengeSpot* spot) { challengeSpot = spot; }

// --- the run

void ChallengeController::OnCountdownFinished() {
    if (BikeControl* bike = playerBike.get()) {
        // A finish or StopPlayerBike leaves the emergency brake on and RestartChallenge doesn't
        // release it, so it has to be cleared here for the bike to move again.
        bike->emergencyBrake = false;
        bike->activeControl = true;
        bike->forceBrake = false;
    }
    // The mode starts before the event is raised, so listeners find the run already set up.
    if (BaseChallengeMode* mode = challengeMode.get()) mode->StartChallenge();
    OnChallengeStarted.Invoke();
    ChallengeAnalytics::LogChallengeStart(activeChallengeData.get(), launchSource);
    eng::Log::Info("Challenge started!", gameObject());
}

void ChallengeController::OnGoDisplayed() { eng::Log::Info("GO! displayed!", gameObject()); }

bool ChallengeController::CanActivateCheckpoint(int index) {
    BaseChallengeMode* mode = challengeMode.get();
    return mode && mode->CanActivateCheckpoint(index);
}

void ChallengeController::ReachCheckpoint(int index) {
    BaseChallengeMode* mode = challengeMode.get();
    // The mode decides the order of the checkpoints. A refused one changes nothing: no effect, no
    // hiding, no progress.
    if (!mode || !mode->CanActivateCheckpoint(index)) {
        eng::Log::InfoF("Checkpoint {} skipped! Not the required checkpoint.", index);
        return;
    }
    PlayCheckpointPassedEffect();
    for (auto& h : checkpointScripts)
        if (Checkpoint* c = h.get(); c && c->checkpointIndex == index) {
            c->Hide();
            break;
        }
    // Has to come before the test below, because this call may finish the run and IsActive is read
    // afterwards.
    mode->OnCheckpointReached(index);
    // With four checkpoints, reaching 2 shows 3. Reaching 3 shows 0 again if the mode is still
    // active, and nothing if it has finished. The cast comes before the subtraction, so an empty
    // list gives -1 and not a huge unsigned number.
    if (index < static_cast<int>(checkpoints.size()) - 1) {
        ShowCheckpoint(index + 1);
    } else if (mode->IsActive()) {
        // A lap wrap, not the finish.
        ResetAllCheckpoints();
        ShowCheckpoint(0);
    }
}

// Brakes the bike but leaves its velocity alone, unlike StopPlayerBike, so it rolls out. The map
// stays loaded for a restart or for EndChallenge.
void ChallengeController::HandleChallengeFinished() {
    if (BikeControl* bike = playerBike.get()) {
        bike->activeControl = false;
        bike->forceBrake = true;
        bike->emergencyBrake = true;
    }
    eng::Time::SetTimeScale(1);
    OnChallengeFinished.Invoke();
    eng::Log::Info("Challenge finished!", gameObject());
}

void ChallengeController::RestartChallenge() {
    BaseChallengeMode* mode = challengeMode.get();
    if (!ModeIsPickUp()) TeleportPlayerToPosition(startingPosition.get());
    if (BikeControl* bike = playerBike.get()) {
        bike->activeControl = true;
        bike->forceBrake = true;
    }
    ResetAllCheckpoints();
    // Hiding follows the reset, so whatever the reset does to a checkpoint's visibility, just the
    // first one is showing at the end.
    HideAllCheckpoints();
    ShowCheckpoint(0);
    // The last run's result is wiped, as GetRewardAmount would otherwise still pay by the old
    // stars; -1 stands for no place yet.
    earnedStars = 0;
    finalPosition = -1;
    // The mode is reset before the sequence begins, because without a sequencer
    // OnCountdownFinished starts it immediately.
    if (mode) mode->RestartChallenge();
    eng::Time::SetTimeScale(1);
    if (ChallengeSequencer* seq = challengeSequencer.get()) {
        if (eng::Transform* s = startingPosition.get())
            eng::Log::InfoF("RestartChallenge: start rotation {}", s->eulerAngles().y);
        seq->StartChallengeSequence(GetMissionCode());
    } else {
        OnCountdownFinished();
    }
}

void ChallengeController::StopPlayerBike() {
    BikeControl* bike = playerBike.get();
    if (!bike) return;
    bike->activeControl = false;
    bike->forceBrake = true;
    bike->emergencyBrake = true;
    // Braking alone would let the bike slide on for a while, so its motion is cut as well.
    if (eng::Rigidbody* body = playerRigidbody.get()) {
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
}

void ChallengeController::EndChallenge() {
    if (BikeControl* bike = playerBike.get()) {
        // Undoes the controls' finish or intro state, since the bike lives on in free roam after
        // this object is gone.
        bike->emergencyBrake = false;
        bike->activeControl = true;
        bike->forceBrake = false;
        if (bike->controlMode == ControlMode::touch) {
            // No held button carries into free roam.
            bike->accelFwd = 0;
            bike->accelBack = 0;
            bike->steerAmount = 0;
        }
    }
    // The props are children of this object and would be destroyed with it. On the way to the next
    // challenge they are detached instead, and the next controller's EnsurePhysicalProps adopts or
    // replaces them.
    if (!ChallengeLauncher::IsTransitioningToNextChallenge()) {
        ClearPhysicalProps();
    } else if (eng::GameObject* props = S().currentPhysicalProps.get()) {
        props->transform()->SetParent(nullptr, true);
    }
    // Comes before the destruction so that an open wrong-way warning is closed through its event.
    if (BaseChallengeMode* mode = challengeMode.get()) mode->Cleanup();
    RestoreTraffic();
    if (ChallengeSequencer* seq = challengeSequencer.get()) seq->HideAllUI();
    if (ChallengeSpot* spot = challengeSpot.get()) spot->ResetSpot();
    // Cleared before the event, so listeners that ask IsInChallenge already get false.
    S().isInChallenge = false;
    OnAnyChallengeFinished.Invoke();
    if (auto* ads = eng::GameObject::FindObjectOfType<AdmobManagerInterstitial>()) ads->TypeGame(0);
    eng::Time::SetTimeScale(1);
    eng::Destroy(gameObject());
}

void ChallengeController::PauseChallenge() {
    // Without an active mode a pause does nothing, so neither the time scale nor the input changes
    // before preparation or after the mode has ended.
    if (ModeActive()) challengeMode->PauseChallenge();
}

void ChallengeController::ResumeChallenge() {
    if (ModeActive()) challengeMode->ResumeChallenge();
}

// --- the player on the course

eng::Transform* ChallengeController::GetLastCheckpointFromMode() const {
    // Each cast fails on a null mode, so a missing mode and one of another type both give null,
    // and the caller falls back to the start.
    BaseChallengeMode* mode = challengeMode.get();
    if (auto* m = dynamic_cast<ContrarelojChallengeMode*>(mode)) return m->lastCheckpoint.get();
    if (auto* m = dynamic_cast<ParkourChallengeMode*>(mode)) return m->lastCheckpoint.get();
    if (auto* m = dynamic_cast<PickUpChallengeMode*>(mode)) return m->lastCheckpoint.get();
    return nullptr;
}

void ChallengeController::CheckPlayerStatus() {
    BikeControl* bike = playerBike.get();
    // A crashed bike is left to the rider's own recovery, and a pick-up run has no distance limit.
    if (!bike || bike->crash || ModeIsPickUp()) return;
    eng::Transform* point = GetLastCheckpointFromMode();
    if (!point) point = startingPosition.get();
    if (!point) return;
    // Straight-line distance including height, so falling far below the course counts too. It is
    // measured from the last checkpoint, so maxDistanceFromMap must exceed the farthest the player
    // rides from one checkpoint before reaching the next, or a correct ride is thrown back.
    if (Vector3::Distance(bike->transform()->position(), point->position()) > maxDistanceFromMap) RespawnPlayer(point);
}

void ChallengeController::RespawnPlayer(eng::Transform* point) {
    BikeControl* bike = playerBike.get();
    if (!point || !bike) return;
    TeleportPlayerToPosition(point);
    // Input returns only in a running challenge; during the countdown it is left as it is.
    if (challengeMode && challengeMode->IsStarted()) bike->activeControl = true;
}

void ChallengeController::ResetPlayerCrashState() {
    BikeControl* bike = playerBike.get();
    if (!bike) return;
    // The rider's reset is what clears the crash; without a rider the flag is left as it was.
    auto* rider = dynamic_cast<BikeAnimation*>(bike->playerScript.get());
    // Used when the bike's script isn't set or is of another type.
    if (!rider) rider = bike->gameObject()->GetComponent<BikeAnimation>();
    if (!rider) return;
    // Raised even on an upright bike, so ResetBike is entered in the crashed state on every
    // teleport.
    bike->crash = true;
    rider->ResetBike();
}

void ChallengeController::TeleportPlayerToPosition(eng::Transform* target) {
    if (!target) return;
    BikeControl* bike = playerBike.get();
    if (!bike) return;
    eng::Transform* t = bike->transform();
    eng::Log::InfoF("Teleport: start {} target {} bike {} (yaw, degrees)",
                    startingPosition ? startingPosition->eulerAngles().y : 0.0f, target->eulerAngles().y,
                    t->eulerAngles().y);
    // Comes before the pose is written, so whatever the rider's reset does to the bike, the target
    // pose has the last word.
    ResetPlayerCrashState();
    // Only the yaw is taken, so a tilted marker can't lean the bike. Repeat wraps it into one
    // turn: -90 becomes 270 and 360 becomes 0.
    const float yaw = eng::Mathf::Repeat(target->eulerAngles().y, 360.0f);
    const Quaternion heading = Quaternion::Euler(0, yaw, 0);
    if (eng::Rigidbody* body = playerRigidbody.get()) {
        // Body and transform both get the pose; if just one had it, physics and scene could
        // disagree about where the bike is.
        body->SetPosition(target->position());
        body->SetRotation(heading);
    }
    t->SetPositionAndRotation(target->position(), heading);
    if (eng::Rigidbody* body = playerRigidbody.get()) {
        // Without this the bike would leave the new place with the speed and spin of the old one.
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
    eng::Log::InfoF("Teleport: bike now {} (yaw, degrees)", t->eulerAngles().y);
}

// Takes the rotation as given and leaves the crash state alone, unlike TeleportPlayerToPosition.
// Callers pass a level pose from the mode's route.
void ChallengeController::RespawnPlayerAt(const Vector3& position, const Quaternion& rotation) {
    BikeControl* bike = playerBike.get();
    if (!bike) return;
    if (eng::Rigidbody* body = playerRigidbody.get()) {
        body->SetPosition(position);
        body->SetRotation(rotation);
        body->SetVelocity(Vector3::zero);
        body->SetAngularVelocity(Vector3::zero);
    }
    bike->transform()->SetPositionAndRotation(position, rotation);
    if (challengeMode && challengeMode->IsStarted()) bike->activeControl = true;
}

void ChallengeController::RespawnPlayerAfterFallReset() {
    BaseChallengeMode* mode = challengeMode.get();
    // Being active is enough here, so it also works during the countdown; RespawnPlayerAt then
    // leaves the input alone.
    if (!playerBike || !mode || !mode->IsActive()) return;
    Vector3 position;
    Quaternion rotation;
    // On a map without a route this fails and the bike stays where the reset put it.
    if (mode->TryGetPlayerRouteRespawn(position, rotation)) RespawnPlayerAt(position, rotation);
}

// --- checkpoints

void ChallengeController::ShowCheckpoint(int index) {
    // Works by the script's own index, not its place in the list, and stops at the first match. An
    // index without a checkpoint shows nothing and logs nothing.
    for (auto& h : checkpointScripts)
        if (Checkpoint* c = h.get(); c && c->checkpointIndex == index) {
            c->Show();
            eng::Log::InfoF("Showing checkpoint {}", index);
            return;
        }
}

void ChallengeController::HideAllCheckpoints() {
    for (auto& h : checkpointScripts)
        if (Checkpoint* c = h.get()) c->Hide();
}

void ChallengeController::ResetAllCheckpoints() {
    for (auto& h : checkpointScripts)
        if (Checkpoint* c = h.get()) c->ResetCheckpoint();
}

void ChallengeController::PlayCheckpointPassedEffect() {
    eng::GameObject* fx = checkpointPassedEffect.get();
    if (!fx) return;
    fx->SetActive(true);
    // Starts from time 0, so an effect still running from the checkpoint before begins anew.
    if (auto* animator = fx->GetComponent<eng::Animator>()) animator->Play("CheckpointPassed", 0, 0.0f);
    eng::Handle<eng::GameObject> effect = fx;
    // The handle is passed as a parameter and not captured: the coroutine copies its parameters
    // into its frame, while the lambda is a temporary that is gone before the wait is over. The
    // effect may be destroyed meanwhile, hence the check after it.
    StartRoutine([](eng::Handle<eng::GameObject> e) -> eng::Routine {
        co_await eng::WaitForSeconds{0.2f};
        if (eng::GameObject* g = e.get()) g->SetActive(false);
    }(effect));
}

// --- rewards and codes

int ChallengeController::GetRewardAmount() const {
    ChallengeData* data = activeChallengeData.get();
    BaseChallengeMode* mode = challengeMode.get();
    const ChallengeRewardSettings* rewards = data ? data->rewardSettings.get() : nullptr;
    // A time-trial reward depends on the stars, so SetEarnedStars has to come first. Without
    // reward settings the mode falls through to the flat amount at the end.
    if (rewards && dynamic_cast<ContrarelojChallengeMode*>(mode)) return rewards->GetContrarelojReward(earnedStars);
    // A pick-up run that ran out of time pays the fail amount, not the full reward.
    if (dynamic_cast<PickUpChallengeMode*>(mode) && earnedStars <= 0)
        return rewards ? rewards->failReward : ChallengeRewardSettings().failReward;
    // Reached by the remaining cases, such as a pick-up run with at least one star: 0 stars pays
    // failReward, 1 star pays this.
    return rewardAmount;
}

// The same code for every mode, both at the intro and at a restart.
std::string ChallengeController::GetMissionCode() const { return "objetivoParkour"; }

// --- traffic

void ChallengeController::SuppressTraffic() {
    if (!useTrafficManager) return;
    auto* traffic = eng::GameObject::FindObjectOfType<traffic::TrafficManager>();
    if (!traffic) return;
    traffic->SetDensity(trafficDensityDuringChallenge);
    Vector3 centre = trafficCenterOverride ? trafficCenterOverride->position() : transform()->position();
    // The map root is the centre unless an override is set, and a radius of 0 or less clears
    // nothing.
    if (trafficClearRadius > 0) traffic->ClearTrafficInRadius(centre, trafficClearRadius);
    // Set only once a manager was really changed, so RestoreTraffic touches nothing that wasn't
    // suppressed here.
    trafficSuppressed = true;
}

void ChallengeController::RestoreTraffic() {
    // The density from before the challenge isn't stored; it is worked out again from the quality
    // setting. The flag drops afterwards, which makes a second call do nothing.
    if (!useTrafficManager || !trafficSuppressed) return;
    if (auto* traffic = eng::GameObject::FindObjectOfType<traffic::TrafficManager>())
        traffic->SetDensity(GetTrafficDensityFromQualitySettings());
    trafficSuppressed = false;
}

int ChallengeController::GetTrafficDensityFromQualitySettings() const {
    const int q = eng::Prefs::GetInt(saved::kQualitySettings, 0);
    // Settings 0, 1 and 2 give 10, 15 and 20. A setting never saved reads as 0 and so gives 10;
    // any other value falls back to trafficDensityAfterChallenge.
    if (q >= 0 && q <= 2) return 10 + 5 * q;
    return trafficDensityAfterChallenge;
}

// --- shared course props

void ChallengeController::EnsurePhysicalProps() {
    eng::Template* templ = physicalPropsTemplate.get();
    if (!templ) return;
    // The template's name serves as the id when none is set, so two maps share props if they use
    // the same template.
    const std::string id = physicalPropsId.empty() ? templ->name : physicalPropsId;
    auto& s = S();
    // Living props of the same course are taken over as they are, without building them anew. The
    // handle is checked too, because the id can outlast an object destroyed elsewhere.
    if (eng::GameObject* props = s.currentPhysicalProps.get(); props && s.currentPhysicalPropsId == id) {
        props->transform()->SetParent(transform(), true);
        return;
    }
    // Props of another course are removed first, so two courses don't stand in the world together.
    if (eng::GameObject* old = s.currentPhysicalProps.get()) eng::Destroy(old);
    s.currentPhysicalProps = eng::Instantiate(*templ, transform());
    s.currentPhysicalPropsId = id;
}

void ChallengeController::ClearPhysicalProps() {
    auto& s = S();
    if (eng::GameObject* props = s.currentPhysicalProps.get()) eng::Destroy(props);
    // Handle and id are cleared together, so the next launch builds fresh props.
    s.currentPhysicalProps.reset();
    s.currentPhysicalPropsId.clear();
}
