#pragma once
// The interstitial manager on "AdmobInterstitial". For now only its game type and privacy flag;
// the show rules, timers and loading come with the ads work.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerInterstitial : public eng::Behaviour {
public:
    static inline int typeGame = 4;  ///< current game type; 4 is menu and garage
    int Privacy = 0;                 ///< 1 once the privacy notice was accepted
    float timerLimit = 0;            ///< global cooldown: exactly 0 when idle

    static void Describe(eng::TypeBuilder<AdmobManagerInterstitial>& t);
    void Start() override;
    void TypeGame(int i) { typeGame = i; }
    void PrivacyChange() { Privacy = 1; }
    /// After a crash: shows the restart-bike panel (called by the rider's fall).
    void ShowAdInterstitialFall() {}
    /// Hides the restart-bike panel if one is held (called by every rider reset).
    void HideRestartPanel() {}
};
