/*
 * Loads, shows and replaces one rewarded video and publishes its outcome in integer flags. ShowAd
 * clears the result flags, OnReward records the reward on the main thread, and the close handler
 * marks the end and schedules a reload. Failed loads retry with a backoff, while a failed show
 * loads again at once. A generation number guards load completions, and the close and failure
 * handlers check that their ad is still the held one.
 */
#include "game/services/AdmobManagerRewarded.h"

#include "engine/core/Log.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/PaidImpression.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Device.h"
#include "sdk/MainThread.h"

ENG_COMPONENT(AdmobManagerRewarded, eng::Behaviour);

using eng::Log;

void AdmobManagerRewarded::Describe(eng::TypeBuilder<AdmobManagerRewarded>& t) {
    t.Field("VideoCompleto", &AdmobManagerRewarded::VideoCompleto)
        .Field("VideoIncompleto", &AdmobManagerRewarded::VideoIncompleto)
        .Field("VideoCargado", &AdmobManagerRewarded::VideoCargado)
        .Field("isLoading", &AdmobManagerRewarded::isLoading)
        .Field("isShowing", &AdmobManagerRewarded::isShowing)
        .Field("adUnitId", &AdmobManagerRewarded::adUnitId)
        .Field("interstitial", &AdmobManagerRewarded::interstitial)
        .Method("ShowRewardBasedVideo", &AdmobManagerRewarded::ShowRewardBasedVideo)
        .Method("ReiniciarTodo", &AdmobManagerRewarded::ReiniciarTodo)
        .Method("ShowAd", &AdmobManagerRewarded::ShowAd)
        .Method("EnsureLoaded", &AdmobManagerRewarded::EnsureLoaded)
        .Method("LoadAd", &AdmobManagerRewarded::LoadAd)
        .Method("DestroyAd", &AdmobManagerRewarded::DestroyAd);
}

void AdmobManagerRewarded::ShowRewardBasedVideo() {
    // The flags are cleared inside ShowAd, before the video: a reward paid while Show runs stays.
    if (IsVideoReady()) ShowAd();
}

void AdmobManagerRewarded::ReiniciarTodo() {
    VideoIncompleto = 0;
    VideoCompleto = 0;
    // Loads afresh even when a ready video is held; LoadAd destroys that one first.
    LoadAd();
    SyncLoaded();
}

void AdmobManagerRewarded::ShowAd() {
    Log::Info("REWARDED");
    // Checked before the flags are cleared, so a refused call leaves the previous result readable.
    if (!IsVideoReady()) {
        Log::Error("Rewarded ad is not ready yet.");
        return;
    }
    VideoCompleto = 0;
    VideoIncompleto = 0;
    Log::Info("Showing rewarded ad.");
    isShowing = true;
    // The local copy keeps the ad alive throughout Show, even if a handler releases the member
    // during the call.
    auto ad = _rewardedAd;
    eng::Handle<AdmobManagerRewarded> self(this);
    ad->Show([self](sdk::Reward) {
        // Possibly on the SDK's thread: only hand the stores to the main thread.
        auto apply = [self] {
            if (auto* me = self.get()) me->OnReward();
        };
        // On the main thread the reward is applied before the callback returns; from another
        // thread it arrives later, through the posted call.
        if (sdk::MainThread::IsMainThread()) apply();
        else sdk::MainThread::Post(apply);
    });
    SyncLoaded();
}

void AdmobManagerRewarded::OnReward() {
    VideoCompleto = 1;
    // Starts the interstitial's global cooldown, so no interstitial follows directly on an earned
    // reward. An unset interstitial is skipped.
    if (auto* i = interstitial.get()) i->timerLimit = 0.1f;
}

void AdmobManagerRewarded::EnsureLoaded() {
    if (isShowing || isLoading || IsVideoReady()) return;
    if (sdk::Device::InternetReachability() == sdk::Reachability::NotReachable) return;
    LoadAd();
}

void AdmobManagerRewarded::LoadAd() {
    if (_rewardedAd) DestroyAd();
    Log::Info("Loading rewarded ad.");
    isLoading = true;
    // A second load makes the first one stale: its completion carries the older number, so its ad
    // is destroyed and the flags stay untouched.
    int generation = ++loadGeneration_;
    eng::Handle<AdmobManagerRewarded> self(this);
    sdk::RewardedAd::Load(adUnitId, [self, generation](std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::AdError> error) {
        auto* me = self.get();
        if (!me || generation != me->loadGeneration_) {
            if (ad) ad->Destroy();  // an older load, or nobody left to show it
            return;
        }
        me->OnLoaded(std::move(ad), std::move(error));
    });
}

void AdmobManagerRewarded::OnLoaded(std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::AdError> error) {
    isLoading = false;
    if (error) {
        Log::ErrorF("Rewarded ad failed to load an ad with error : {}", error->message);
        ScheduleRetry();
        return;
    }
    if (!ad) {
        Log::Error("Unexpected error: Rewarded load event fired with null ad and null error.");
        ScheduleRetry();
        return;
    }
    _rewardedAd = std::move(ad);
    // A successful load ends the failure streak, so the next failure starts counting from zero.
    backoff_.retry = 0;
    eng::Handle<AdmobManagerRewarded> self(this);
    // Weak, because the handlers live inside the ad and a shared pointer would make it own itself.
    std::weak_ptr<sdk::RewardedAd> weak = _rewardedAd;
    _rewardedAd->OnAdFullScreenContentClosed = [self, weak] {
        auto* me = self.get();
        if (!me || me->_rewardedAd != weak.lock()) return;
        Log::Info("Rewarded ad full screen content closed.");
        me->isShowing = false;
        if (me->retry_.running()) me->StopRoutine(me->retry_);
        me->retry_ = me->StartRoutine(me->RetryAfter(ReloadAfterCloseDelaySeconds));
        // Set at each close handled here, rewarded or not. After a reward already applied both
        // flags are 1, so VideoCompleto is the one that tells whether the reward was earned.
        me->VideoIncompleto = 1;
        me->SyncLoaded();
    };
    _rewardedAd->OnAdPaid = [self](sdk::AdValue v) {
        if (auto* me = self.get()) paid::ReportToAnalytics(v, me->adUnitId);
    };
    _rewardedAd->OnAdFullScreenContentFailed = [self, weak](sdk::AdError e) {
        auto* me = self.get();
        if (!me || me->_rewardedAd != weak.lock()) return;
        Log::ErrorF("Rewarded ad failed to open full screen content with error : {}", e.message);
        me->isShowing = false;
        // Reloads without a delay; LoadAd first destroys the ad that failed to open.
        me->LoadAd();
        me->SyncLoaded();
    };
    SyncLoaded();
}

void AdmobManagerRewarded::DestroyAd() {
    if (!_rewardedAd) return;
    Log::Info("Destroying rewarded ad.");
    _rewardedAd->Destroy();
    _rewardedAd.reset();
    SyncLoaded();
}

void AdmobManagerRewarded::ScheduleRetry() {
    float delay = backoff_.NextDelay();
    // Replaces a pending wait, so two reloads never run side by side.
    if (retry_.running()) StopRoutine(retry_);
    retry_ = StartRoutine(RetryAfter(delay));
}

eng::Routine AdmobManagerRewarded::RetryAfter(float seconds) {
    co_await eng::WaitForSecondsRealtime{seconds};
    // The delay runs in real time, then waits out any scene load. EnsureLoaded checks again
    // because the state may have changed during both waits.
    co_await SceneLoadGate::WaitUntilIdle();
    EnsureLoaded();
}
