/*
 * Decides when an interstitial may show and keeps one loaded. Show requests pass the scene gate,
 * the global cooldown and the readiness check, then reach ShowAd; the ad's close or failure event
 * clears isShowing, runs the waiting callbacks and schedules the next load. Update advances the
 * cooldowns, the free-roam timer and the challenge timer. Load completions are matched by
 * generation and ad events by the held ad, so late answers do not disturb newer state.
 */
#include "game/services/AdmobManagerInterstitial.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/challenges/ChallengeController.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/DisableUI.h"
#include "game/services/RemoteConfigService.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Analytics.h"
#include "sdk/Device.h"

ENG_COMPONENT(AdmobManagerInterstitial, eng::Behaviour);

using eng::Log;

namespace {
// typeGame is static and outlives the component, so the registered reset puts it back to its
// initial 4.
const bool g_reset = eng::StaticReset::Register([] { AdmobManagerInterstitial::typeGame = 4; });

/// The game-type event of an interstitial shown under `type`, or null.
const char* TypeEvent(int type) {
    static const char* events[] = {"Intersticial_City", "Intersticial_Race", "Intersticial_TimeAttack",
                                   "Intersticial_Parkour", "Intersticial_Garaje", "Intersticial_Desafio"};
    // The array has exactly six entries, so the range check must change with it: 4 gives
    // "Intersticial_Garaje", while -1 or 6 gives null.
    return type >= 0 && type <= 5 ? events[type] : nullptr;
}

/// A cooldown step: running values grow by dt and return to exactly 0 past `length`.
void Cool(float& timer, float length, float dt) {
    // Idle is 0, below the 0.1 threshold, so a caller starts a cooldown by storing 0.1. With a
    // length of 25 it then runs for about 24.9 seconds of frame time.
    if (timer < 0.1f) return;
    timer += dt;
    if (timer > length) timer = 0;
}
}  // namespace

void AdmobManagerInterstitial::Describe(eng::TypeBuilder<AdmobManagerInterstitial>& t) {
    t.Field("Privacy", &AdmobManagerInterstitial::Privacy)
        .Field("timerLimit", &AdmobManagerInterstitial::timerLimit)
        .Field("limit", &AdmobManagerInterstitial::limit)
        .Field("timerLimitFall", &AdmobManagerInterstitial::timerLimitFall)
        .Field("timerCity", &AdmobManagerInterstitial::timerCity)
        .Field("timeInterstitialCity", &AdmobManagerInterstitial::timeInterstitialCity)
        .Field("requested", &AdmobManagerInterstitial::requested)
        .Field("fallingMode", &AdmobManagerInterstitial::fallingMode)
        .Field("normalMode", &AdmobManagerInterstitial::normalMode)
        .Field("isShowing", &AdmobManagerInterstitial::isShowing)
        .Field("isLoading", &AdmobManagerInterstitial::isLoading)
        .Field("challengeRetriesBeforeInterstitial", &AdmobManagerInterstitial::challengeRetriesBeforeInterstitial)
        .Field("challengeSecondsBeforeInterstitial", &AdmobManagerInterstitial::challengeSecondsBeforeInterstitial)
        .Field("challengeRetryCounter", &AdmobManagerInterstitial::challengeRetryCounter)
        .Field("challengeTimer", &AdmobManagerInterstitial::challengeTimer)
        .Field("isInChallengeTracking", &AdmobManagerInterstitial::isInChallengeTracking)
        .Field("adUnitId", &AdmobManagerInterstitial::adUnitId);
    t.Method("TypeGame", &AdmobManagerInterstitial::TypeGame)
        .Method("PrivacyChange", &AdmobManagerInterstitial::PrivacyChange)
        .Method("ShowInterstitial", &AdmobManagerInterstitial::BoundShowInterstitial)
        .Method("TryShowChallengeRetryInterstitial", &AdmobManagerInterstitial::BoundRetry)
        .Method("TryShowChallengeFinalInterstitial", &AdmobManagerInterstitial::BoundFinal)
        .Method("TryShowPauseInterstitial", &AdmobManagerInterstitial::BoundPause)
        .Method("NotifyChallengeStarted", &AdmobManagerInterstitial::NotifyChallengeStarted)
        .Method("NotifyChallengeFinished", &AdmobManagerInterstitial::NotifyChallengeFinished)
        .Method("NotifyRewardedShown", &AdmobManagerInterstitial::NotifyRewardedShown)
        .Method("ResetGlobalAdCooldown", &AdmobManagerInterstitial::ResetGlobalAdCooldown)
        .Method("SendEventTypeInterstitial", &AdmobManagerInterstitial::SendEventTypeInterstitial)
        .Method("EnsureLoaded", &AdmobManagerInterstitial::EnsureLoaded)
        .Method("LoadAd", &AdmobManagerInterstitial::LoadAd)
        .Method("DestroyAd", &AdmobManagerInterstitial::DestroyAd)
        .Method("ShowAd", &AdmobManagerInterstitial::ShowAd);
}

// Reads the saved flag once; a later acceptance reaches this field through PrivacyChange, which
// does not write the save.
void AdmobManagerInterstitial::Start() { Privacy = eng::Prefs::GetInt(saved::kPrivacy); }

// ---- show rules

bool AdmobManagerInterstitial::CanShowInterstitialNow() const {
    return !SceneLoadGate::IsBusy() && timerLimit < 0.1f && AdReady();
}

// Repeats the conditions of CanShowInterstitialNow because this can also be called directly by
// name. A refused request returns silently and changes nothing.
void AdmobManagerInterstitial::ShowInterstitial() {
    if (SceneLoadGate::IsBusy()) return;
    if (!AdReady()) return;
    if (timerLimit >= 0.1f) return;
    Log::Info("INTERSTITIAL");
    ShowAd();
    // The cooldown starts when the ad is shown, not when it closes, and also blocks requests made
    // while the ad is up.
    timerLimit = 0.1f;
    if (const char* event = TypeEvent(typeGame)) sdk::Analytics::LogEvent(event);
    else Log::WarningF("AdmobManagerInterstitial: game type {} is outside 0..5; the interstitial shows without a game-type event", typeGame);
    // A show in free roam restarts the free-roam interval whichever request caused it, so a pause
    // ad also postpones the timed one.
    if (typeGame == 0) {
        timerCity = 0;
        SendEventTypeInterstitial();
    }
}

void AdmobManagerInterstitial::ShowInterstitialThen(std::function<void()> onFinished) {
    ShowInterstitial();
    // Tests the state and not whether this call showed the ad. If an earlier ad is still up, the
    // request was refused but its callback still waits; if Show already ended in a close or
    // failure, the callback runs at once below.
    if (isShowing) {
        // Every caller waits for this one ad: the mission markers ask twice around one ad.
        if (onFinished) afterInterstitial_.push_back(std::move(onFinished));
        return;
    }
    if (onFinished) onFinished();
}

bool AdmobManagerInterstitial::TryShowChallengeRetryInterstitial() {
    // Counts the retry even when no ad follows. With the defaults of 3 retries and 90 seconds, the
    // third retry is due, or an earlier one once 90 seconds were counted.
    ++challengeRetryCounter;
    if (challengeRetryCounter < challengeRetriesBeforeInterstitial && challengeTimer < challengeSecondsBeforeInterstitial)
        return false;
    // A due ad that is blocked keeps its counters, so the next retry asks again: blocked at 3, it
    // tries at 4.
    if (!CanShowInterstitialNow()) return false;
    ShowInterstitial();
    challengeRetryCounter = 0;
    challengeTimer = 0;
    return true;
}

bool AdmobManagerInterstitial::TryShowChallengeFinalInterstitial() {
    // The final ad needs no retry or time threshold, but it resets both counters, so the retry
    // rule starts afresh after it.
    if (!CanShowInterstitialNow()) return false;
    ShowInterstitial();
    challengeRetryCounter = 0;
    challengeTimer = 0;
    return true;
}

bool AdmobManagerInterstitial::CanShowPauseInterstitial() const {
    // Pause ads need an accepted privacy notice and are refused during a challenge, which has its
    // own retry and final requests.
    return Privacy == 1 && !ChallengeController::IsInChallenge() && CanShowInterstitialNow();
}

bool AdmobManagerInterstitial::TryShowPauseInterstitial() {
    if (!CanShowPauseInterstitial()) return false;
    ShowInterstitial();
    return true;
}

void AdmobManagerInterstitial::SendEventTypeInterstitial() {
    // normalMode wins when both flags are set; with neither set no event is sent.
    const char* event = normalMode ? "exp_interstitial_timer" : fallingMode ? "exp_interstitial_fall" : nullptr;
    if (!event) return;
    sdk::Analytics::LogEvent(event);
    Log::Info(event);
}

void AdmobManagerInterstitial::FindPausePanel() {
    // Keeps the panel while its handle is alive; once the panel is destroyed the lookup runs
    // again. A scene without the manager object or its DisableUI leaves the handles empty.
    if (PausaPublicitaria) return;
    auto* manager = eng::GameObject::Find("THE MANAGER");
    auto* ui = manager ? manager->GetComponent<DisableUI>() : nullptr;
    if (!ui) return;
    PausaPublicitaria = ui->PanelPausapublicitaria;
    PausaPublicitariaTimer = ui->TimerPausaPublicitaria;
}

void AdmobManagerInterstitial::HidePausePanel() {
    if (auto* panel = PausaPublicitaria.get()) panel->SetActive(false);
}

void AdmobManagerInterstitial::Update() {
    const float dt = eng::Time::deltaTime();
    // 1, 2. cooldowns
    Cool(timerLimit, limit, dt);
    Cool(timerLimitFall, RemoteConfigService::InterstitialFallCooldownSeconds, dt);
    // 3. the free-roam timer
    if (typeGame == 0 && Privacy == 1) {
        // The timer keeps growing while a cooldown, a missing ad or a scene load blocks the show,
        // so an overdue ad comes on the first frame that allows it.
        timerCity += dt;
        if (requested) {
            if (timerLimit < 0.1f && AdReady()) {
                // With the default 90-second interval the lookup begins at 84.5 seconds.
                if (timerCity >= timeInterstitialCity - 5.5f) FindPausePanel();
                if (!fallingMode && timerCity >= timeInterstitialCity && !SceneLoadGate::IsBusy()) {
                    ShowInterstitial();
                    timerCity = 0;
                    HidePausePanel();
                }
            } else {
                HidePausePanel();
            }
        }
    }
    // 4. challenge time
    if (isInChallengeTracking && ChallengeController::IsInChallenge()) challengeTimer += dt;
}

// ---- loading

void AdmobManagerInterstitial::EnsureLoaded() {
    if (isShowing || isLoading || AdReady()) return;
    if (sdk::Device::InternetReachability() == sdk::Reachability::NotReachable) return;
    LoadAd();
}

void AdmobManagerInterstitial::LoadAd() {
    // An explicit load replaces a held ad even if it could still be shown; EnsureLoaded is the
    // call that spares it.
    if (ad_) DestroyAd();
    Log::Info("Loading interstitial ad.");
    // Set before Load, so a completion arriving inside that call still leaves the flag false.
    isLoading = true;
    // Each load takes a new number. If load 1 is pending when load 2 starts, the answer to 1 no
    // longer matches and its ad is destroyed, while isLoading stays true for load 2.
    int generation = ++loadGeneration_;
    eng::Handle<AdmobManagerInterstitial> self(this);
    sdk::InterstitialAd::Load(adUnitId, [self, generation](std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::AdError> error) {
        auto* me = self.get();
        if (!me || generation != me->loadGeneration_) {
            if (ad) ad->Destroy();  // nobody will show it
            return;
        }
        me->OnLoaded(std::move(ad), std::move(error));
    });
    // Opens the free-roam branch in Update; it stays set after the first load.
    requested = true;
}

void AdmobManagerInterstitial::OnLoaded(std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::AdError> error) {
    isLoading = false;
    if (error) {
        Log::ErrorF("Interstitial ad failed to load an ad with error : {}", error->message);
        ScheduleRetry();
        return;
    }
    if (!ad) {
        Log::Error("Unexpected error: Interstitial load event fired with null ad and null error.");
        ScheduleRetry();
        return;
    }
    ad_ = std::move(ad);
    backoff_.Reset();
    eng::Handle<AdmobManagerInterstitial> self(this);
    // The handlers are stored in the ad itself, so a shared pointer captured here would keep the
    // ad alive through its own callbacks. The comparison also ignores events from an ad that
    // another has replaced.
    std::weak_ptr<sdk::InterstitialAd> weak = ad_;
    ad_->OnAdFullScreenContentClosed = [self, weak] {
        auto* me = self.get();
        if (me && me->ad_ == weak.lock()) me->OnClosed();
    };
    ad_->OnAdFullScreenContentFailed = [self, weak](sdk::AdError e) {
        auto* me = self.get();
        if (me && me->ad_ == weak.lock()) me->OnFailedToShow(e);
    };
}

void AdmobManagerInterstitial::ShowAd() {
    if (!AdReady()) {
        Log::Error("Interstitial ad is not ready yet.");
        return;
    }
    Log::Info("Showing interstitial ad.");
    // Set before Show, because a close or failure reported during the call must be able to clear
    // it afterwards.
    isShowing = true;
    ad_->Show();
}

void AdmobManagerInterstitial::DestroyAd() {
    if (!ad_) return;
    Log::Info("Destroying interstitial ad.");
    ad_->Destroy();
    ad_.reset();
}

void AdmobManagerInterstitial::RunCallbacks() {
    // The list is moved out before running, so a callback can call ShowInterstitialThen and queue
    // for a new ad without disturbing this loop.
    auto pending = std::move(afterInterstitial_);
    afterInterstitial_.clear();
    for (auto& fn : pending)
        if (fn) fn();
}

void AdmobManagerInterstitial::OnClosed() {
    Log::Info("Interstitial ad full screen content closed.");
    // Cleared before the callbacks run; otherwise one that asks for another interstitial would be
    // queued behind the ad that just closed.
    isShowing = false;
    backoff_.retry = 0;
    RunCallbacks();
    if (retry_.running()) StopRoutine(retry_);
    // The closed ad stays held until the reload, where LoadAd destroys it if it is no longer
    // showable.
    retry_ = StartRoutine(RetryAfter(ReloadAfterCloseDelaySeconds));
}

void AdmobManagerInterstitial::OnFailedToShow(const sdk::AdError& error) {
    Log::ErrorF("Interstitial ad failed to open full screen content with error : {}", error.message);
    isShowing = false;
    // Waiting callers continue after a failure just as after a close, so a flow that depends on
    // them does not stall.
    RunCallbacks();
    DestroyAd();
    ScheduleRetry();
}

void AdmobManagerInterstitial::ScheduleRetry() {
    float delay = backoff_.NextDelay();
    // Only one pending reload is kept: a new schedule replaces the old wait.
    if (retry_.running()) StopRoutine(retry_);
    retry_ = StartRoutine(RetryAfter(delay));
}

eng::Routine AdmobManagerInterstitial::RetryAfter(float seconds) {
    co_await eng::WaitForSecondsRealtime{seconds};
    // Waits for scene loading after the delay, so the load does not begin during a scene change.
    // EnsureLoaded then checks the state again, since an ad may have been loaded or shown
    // meanwhile.
    co_await SceneLoadGate::WaitUntilIdle();
    EnsureLoaded();
}
