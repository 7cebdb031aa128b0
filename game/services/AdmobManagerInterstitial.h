#pragma once
// The interstitial manager on "AdmobInterstitial", kept across scene loads: the game type, the
// global and fall cooldowns, the free-roam timer and the show requests with their rules (menus,
// missions, challenge retry and final, pause), and one interstitial loaded at a time with a retry
// backoff, its show, close and failure to show.
//
// Callbacks given to `ShowInterstitialThen` while an ad is on screen are all kept and all run once,
// in call order, when it closes or fails to show.
//
// Still to come with the crash-restart and rewarded work: the paid-impression reports and the
// crash-restart panel and flow.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "game/services/RetryBackoff.h"
#include "sdk/InterstitialAd.h"

class AdmobManagerInterstitial : public eng::Behaviour {
public:
    /// Current game type: 0 free roam, 1 race, 2 time trial, 3 parkour, 4 menu and garage, 5 challenges.
    static inline int typeGame = 4;
    /// Real seconds after a close before the next load.
    static constexpr float ReloadAfterCloseDelaySeconds = 2;

    int Privacy = 0;                ///< 1 once the privacy notice was accepted
    float timerLimit = 0;           ///< global cooldown: exactly 0 when idle, 0.1 or more while running
    float limit = 25;               ///< global cooldown length, seconds
    float timerLimitFall = 0;       ///< fall cooldown: exactly 0 when idle
    float timerCity = 0;            ///< free-roam timer, seconds
    float timeInterstitialCity = 90;  ///< free-roam interval, seconds
    bool requested = false;         ///< a load was requested at least once
    bool fallingMode = false;       ///< experiment: no free-roam timer show, the fall event
    bool normalMode = false;        ///< experiment: the timer event
    bool isShowing = false;         ///< an interstitial is on screen
    bool isLoading = false;         ///< a load is in flight
    int challengeRetriesBeforeInterstitial = 3;
    float challengeSecondsBeforeInterstitial = 90;
    int challengeRetryCounter = 0;  ///< retries since the last challenge interstitial
    float challengeTimer = 0;       ///< counted challenge seconds since the last challenge interstitial
    bool isInChallengeTracking = false;
    std::string adUnitId = "ca-app-pub-3940256099942544/1033173712";  ///< the interstitial ad unit (a setting)
    eng::Handle<eng::GameObject> PausaPublicitaria;     ///< the HUD's ad-pause panel, looked up on demand
    eng::Handle<eng::ui::Text> PausaPublicitariaTimer;  ///< its countdown text

    static void Describe(eng::TypeBuilder<AdmobManagerInterstitial>& t);
    /// At first frame: the privacy flag from the save.
    void Start() override;
    /// The cooldowns, the free-roam timer and the challenge timer.
    void Update() override;

    void TypeGame(int i) { typeGame = i; }
    void PrivacyChange() { Privacy = 1; }

    // ---- show requests
    void ShowInterstitial();
    /// Shows if the rules allow; `onFinished` runs after the ad, or at once when none shows.
    void ShowInterstitialThen(std::function<void()> onFinished);
    bool CanShowInterstitialNow() const;
    bool TryShowChallengeRetryInterstitial();
    bool TryShowChallengeFinalInterstitial();
    bool CanShowPauseInterstitial() const;
    bool TryShowPauseInterstitial();
    void NotifyChallengeStarted() { isInChallengeTracking = true; }
    void NotifyChallengeFinished() { isInChallengeTracking = false; }
    void NotifyRewardedShown() { timerLimit = 0.1f; }
    void ResetGlobalAdCooldown() { timerLimit = 0.1f; }
    void SendEventTypeInterstitial();
    /// After a crash: shows the restart-bike panel (called by the rider's fall); the crash restart flow
    /// comes with the ad loading work.
    void ShowAdInterstitialFall() {}
    /// Hides the restart-bike panel if one is held (called by every rider reset).
    void HideRestartPanel() {}
    /// Callbacks waiting for the ad on screen.
    size_t pendingCallbacks() const { return afterInterstitial_.size(); }

    // ---- loading
    bool IsLoading() const { return isLoading; }
    /// Starts a load unless the ad shows, the device is offline, a showable ad is held or a load runs.
    void EnsureLoaded();
    void LoadAd();
    void DestroyAd();
    /// Shows the held ad if it can be shown.
    void ShowAd();
    /// A held ad the SDK says can be shown.
    bool AdReady() const { return ad_ && ad_->CanShowAd(); }
    /// Failed loads since the last fill or close.
    int retries() const { return backoff_.retry; }

private:
    void OnLoaded(std::shared_ptr<sdk::InterstitialAd> ad, std::optional<sdk::AdError> error);
    void OnClosed();
    void OnFailedToShow(const sdk::AdError& error);
    void RunCallbacks();
    void ScheduleRetry();
    void FindPausePanel();
    void HidePausePanel();
    eng::Routine RetryAfter(float seconds);
    void BoundShowInterstitial() { ShowInterstitial(); }
    void BoundRetry() { TryShowChallengeRetryInterstitial(); }
    void BoundFinal() { TryShowChallengeFinalInterstitial(); }
    void BoundPause() { TryShowPauseInterstitial(); }

    std::shared_ptr<sdk::InterstitialAd> ad_;
    std::vector<std::function<void()>> afterInterstitial_;
    RetryBackoff backoff_{2, 60, 0.2f};
    eng::RoutineHandle retry_;
    int loadGeneration_ = 0;  ///< a completion of an older load is stale
};
