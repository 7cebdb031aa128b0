#pragma once
// The rewarded-video manager on "Rewarded", kept across scene loads: one rewarded video loaded at a
// time with a retry backoff, shown on request, and plain int flags the offering screens poll each
// frame (`VideoCompleto` 1 once the reward was earned, `VideoIncompleto` 1 once the video closed).
//
// The reward may arrive on the ads SDK's own thread, or even before `Show` returns: its two stores
// (`VideoCompleto` = 1 and the interstitial cooldown) are handed to the main thread, and the flags
// are cleared only before a show, so no reward is lost or erased. `VideoCargado` is 1 exactly while
// a showable video is held. Loads never overlap: a stale completion is ignored and its ad destroyed.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/RetryBackoff.h"
#include "sdk/RewardedAd.h"

class AdmobManagerInterstitial;

class AdmobManagerRewarded : public eng::Behaviour {
public:
    static constexpr float ReloadAfterCloseDelaySeconds = 2;

    int VideoCompleto = 0;    ///< 1 once the current video's reward was earned
    int VideoIncompleto = 0;  ///< 1 once the current video was closed
    int VideoCargado = 0;     ///< 1 exactly while a showable video is held
    bool isLoading = false;   ///< a load is in flight
    bool isShowing = false;   ///< the video is on screen
    std::string adUnitId = "ca-app-pub-3940256099942544/5224354917";  ///< the rewarded ad unit (a setting)
    eng::Handle<AdmobManagerInterstitial> interstitial;  ///< the interstitial manager, set in the scene

    static void Describe(eng::TypeBuilder<AdmobManagerRewarded>& t);

    /// A rewarded video is held and the SDK says it can be shown.
    bool IsVideoReady() const { return _rewardedAd && _rewardedAd->CanShowAd(); }
    bool IsLoading() const { return isLoading; }
    void ShowRewardBasedVideo();
    /// Clears the flags and loads a new video.
    void ReiniciarTodo();
    void ShowAd();
    void EnsureLoaded();
    void LoadAd();
    void DestroyAd();
    /// Failed loads since the last fill.
    int retries() const { return backoff_.retry; }

    std::shared_ptr<sdk::RewardedAd> _rewardedAd;  ///< the one video held

private:
    void OnLoaded(std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::AdError> error);
    void OnReward();
    void SyncLoaded() { VideoCargado = IsVideoReady() ? 1 : 0; }
    void ScheduleRetry();
    eng::Routine RetryAfter(float seconds);

    RetryBackoff backoff_{2, 60, 0.2f};
    eng::RoutineHandle retry_;
    int loadGeneration_ = 0;
};
