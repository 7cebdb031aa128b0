#pragma once
// Small components around rewarded videos: the menu's coins-for-a-video button and the post-ad
// impact resistance of the player bike.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

class AdmobManagerRewarded;
class AdmobManagerInterstitial;
class BikeControl;

/// A menu button: a rewarded video for `rewardAmount` coins, then the balance counts up.
class RewardedButtonMoney : public eng::Behaviour {
public:
    eng::Handle<AdmobManagerRewarded> AdRewarded;  ///< found at the first frame
    int rewardAmount = 500;                         ///< coins per video
    eng::Handle<eng::ui::Text> coinsText;           ///< the menu's coin display
    eng::Handle<eng::GameObject> PanelInternet;     ///< shown when no video can be played
    eng::Handle<eng::GameObject> PanelVideoCompleto;  ///< shown when the reward is paid
    eng::Handle<eng::GameObject> coinsSound;        ///< active while the display counts up
    bool rewardAD = false, oneTimeReward = false, rewardCogida = false;
    int coins = 0;
    float coinsFloat = 0;
    float timerSumaCoins = 0;  ///< count-up timer; below 0.1 idle

    static void Describe(eng::TypeBuilder<RewardedButtonMoney>& t);
    void Start() override;
    void Update() override;
    void showAd();
    void resetAll();
};

/// On the player bike: every 2 s of game time, impact resistance 2 while an interstitial cooldown
/// or the fall cooldown runs, else 1.
class PostAdImpactResistance : public eng::Behaviour {
public:
    static constexpr float CheckIntervalSeconds = 2;
    static constexpr float NormalImpactResistance = 1;
    static constexpr float AfterAdImpactResistance = 2;

    eng::Handle<BikeControl> collisionScript;
    eng::Handle<AdmobManagerInterstitial> interstitial;
    bool missingBikeControlLogged = false;

    static void Describe(eng::TypeBuilder<PostAdImpactResistance>& t);
    void Awake() override;
    void Start() override { StartRoutine(Check()); }

private:
    eng::Routine Check();
};
