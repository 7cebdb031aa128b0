#pragma once
// The interstitial manager on "AdmobInterstitial". For now only its game type and privacy flag;
// the show rules, timers and loading come with the ads work.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerInterstitial : public eng::Behaviour {
public:
    static inline int typeGame = 4;  ///< current game type; 4 is menu and garage
    int Privacy = 0;                 ///< 1 once the privacy notice was accepted
    float timerLimit = 0;            ///< global cooldown: exactly 0 when idle
    float timerCity = 0;             ///< free-roam interstitial clock

    static void Describe(eng::TypeBuilder<AdmobManagerInterstitial>& t);
    void Start() override;
    void TypeGame(int i) { typeGame = i; }
    void PrivacyChange() { Privacy = 1; }
    /// Asks for an interstitial; the show rules decide whether one appears.
    void ShowInterstitial() {}
    /// As ShowInterstitial, then runs `onFinished` after it closes or fails, or at once when none shows.
    void ShowInterstitialThen(std::function<void()> onFinished) {
        if (onFinished) onFinished();
    }
    /// After a crash: shows the restart-bike panel (called by the rider's fall).
    void ShowAdInterstitialFall() {}
    /// Hides the restart-bike panel if one is held (called by every rider reset).
    void HideRestartPanel() {}
};
