/*
 * Pays coins for a rewarded video and sets the bike's impact resistance according to the
 * interstitial timers. In RewardedButtonMoney, showAd arms the payment, Update pays into the saved
 * balance once the ad manager reports a complete video, and resetAll disarms it and starts the
 * count-up of the shown balance. PostAdImpactResistance finds its bike in Awake, and its Check
 * routine then derives the resistance from the manager's timers at a fixed interval.
 */
#include "game/services/RewardedOffers.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/garage/SavedKeys.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/services/AdmobManagerRewarded.h"
#include "sdk/Analytics.h"

ENG_COMPONENT(RewardedButtonMoney, eng::Behaviour);
ENG_COMPONENT(PostAdImpactResistance, eng::Behaviour);

namespace {
void SetShown(const eng::Handle<eng::GameObject>& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}
}  // namespace

void RewardedButtonMoney::Describe(eng::TypeBuilder<RewardedButtonMoney>& t) {
    t.Field("rewardAmount", &RewardedButtonMoney::rewardAmount)
        .Field("coinsText", &RewardedButtonMoney::coinsText)
        .Field("PanelInternet", &RewardedButtonMoney::PanelInternet)
        .Field("PanelVideoCompleto", &RewardedButtonMoney::PanelVideoCompleto)
        .Field("coinsSound", &RewardedButtonMoney::coinsSound)
        .Field("rewardAD", &RewardedButtonMoney::rewardAD)
        .Field("oneTimeReward", &RewardedButtonMoney::oneTimeReward)
        .Field("coins", &RewardedButtonMoney::coins)
        .Field("timerSumaCoins", &RewardedButtonMoney::timerSumaCoins)
        .Method("showAd", &RewardedButtonMoney::showAd)
        .Method("resetAll", &RewardedButtonMoney::resetAll);
}

void RewardedButtonMoney::Start() {
    // Without an object of this name the handle stays empty, and showAd then shows PanelInternet.
    if (auto* go = eng::GameObject::Find("Rewarded")) AdRewarded = eng::Handle<AdmobManagerRewarded>(go->GetComponent<AdmobManagerRewarded>());
}

void RewardedButtonMoney::showAd() {
    auto* r = AdRewarded.get();
    if (!r || !r->IsVideoReady()) {
        SetShown(PanelInternet, true);
        return;
    }
    // Update ignores a completed video while this is false, so a video started elsewhere does not
    // pay through this button.
    rewardAD = true;
    r->ShowRewardBasedVideo();
}

void RewardedButtonMoney::resetAll() {
    if (auto* r = AdRewarded.get()) r->ReiniciarTodo();
    // Clearing both flags lets the next showAd pay again; rewardCogida makes the next Update start
    // the count-up.
    oneTimeReward = false;
    rewardAD = false;
    rewardCogida = true;
}

void RewardedButtonMoney::Update() {
    // 1. pay once per video
    if (auto* r = AdRewarded.get(); r && r->VideoCompleto == 1 && rewardAD && !oneTimeReward) {
        // VideoCompleto can stay 1 over many frames; oneTimeReward, set at the end of this block,
        // holds the payment to one until resetAll. The balance is read afresh, so changes saved
        // elsewhere are kept.
        coins = eng::Prefs::GetInt(saved::kCoins) + rewardAmount;
        eng::Prefs::SetInt(saved::kCoins, coins);
        SetShown(PanelVideoCompleto, true);
        sdk::Analytics::LogEvent("Rewarded_Menu_Dinero");
        sdk::Analytics::LogEvent("earn_virtual_currency", {{"value", rewardAmount}, {"virtual_currency_name", "money"}});
        oneTimeReward = true;
    }
    // 2. the count-up starts at the collect
    if (rewardCogida) {
        rewardCogida = false;
        coins = eng::Prefs::GetInt(saved::kCoins);
        // The reward is already saved, and only the display moves: with 1500 saved and a reward of
        // 500 the text counts from 1000 to 1500.
        coinsFloat = static_cast<float>(coins - rewardAmount);
        // Just enough to pass the check below, which skips the display work while the timer is
        // under 0.1.
        timerSumaCoins = 0.1f;
    } else if (timerSumaCoins < 0.1f) {
        return;
    }
    // 3
    const float dt = eng::Time::deltaTime();
    timerSumaCoins += dt;
    auto* text = coinsText.get();
    if (coinsFloat < coins) {
        // This adds 312.5 coins a second. The timer runs from 0.1 to 2, about 1.9 s, so some 594
        // coins can be counted; a larger reward jumps to the full balance in step 4.
        coinsFloat += dt * 1250 * 0.25f;
        if (text) text->text = fmt::format("$ {:.0f}", coinsFloat);
        SetShown(coinsSound, true);
    } else {
        if (text) text->text = "$ " + std::to_string(coins);
        SetShown(coinsSound, false);
    }
    // 4
    if (timerSumaCoins > 2) {
        if (text) text->text = "$ " + std::to_string(coins);
        // Back under 0.1, so Update leaves the text alone until the next collect.
        timerSumaCoins = 0;
        SetShown(coinsSound, false);
    }
}

void PostAdImpactResistance::Describe(eng::TypeBuilder<PostAdImpactResistance>& t) {
    t.Field("collisionScript", &PostAdImpactResistance::collisionScript).Field("interstitial", &PostAdImpactResistance::interstitial);
}

void PostAdImpactResistance::Awake() {
    // A bike linked beforehand wins; otherwise the object itself is searched first, then its
    // parents, then its children. If none has one the handle stays empty, which Check logs once.
    if (collisionScript) return;
    auto* go = gameObject();
    BikeControl* b = go->GetComponent<BikeControl>();
    if (!b) b = go->GetComponentInParent<BikeControl>();
    if (!b) b = go->GetComponentInChildren<BikeControl>(true);
    collisionScript = eng::Handle<BikeControl>(b);
}

eng::Routine PostAdImpactResistance::Check() {
    for (;;) {
        // Repeated on each pass while the handle is empty, so a manager that appears later is
        // still picked up.
        if (!interstitial) {
            auto* go = eng::GameObject::Find("AdmobInterstitial");
            auto* m = go ? go->GetComponent<AdmobManagerInterstitial>() : nullptr;
            if (!m) m = eng::GameObject::FindObjectOfType<AdmobManagerInterstitial>(true);
            interstitial = eng::Handle<AdmobManagerInterstitial>(m);
        }
        auto* bike = collisionScript.get();
        if (!bike) {
            if (!missingBikeControlLogged)
                eng::Log::Warning("[PostAdImpactResistance] No se ha encontrado BikeControl en " + gameObject()->name());
            missingBikeControlLogged = true;
        } else if (auto* m = interstitial.get()) {
            // One non-zero timer is enough for the value used after an ad; both must be 0 for the
            // normal one.
            bike->impactResistance = m->timerLimitFall != 0 || m->timerLimit != 0 ? AfterAdImpactResistance : NormalImpactResistance;
        }
        co_await eng::WaitForSeconds{CheckIntervalSeconds};
    }
}
