/*
 * Static helpers that reach the ad manager and the free-roam supervisor through two shared
 * handles, filled by Start. An interstitial call saves the ride, then sets the game type, then
 * asks for the ad; a step whose handle is empty is skipped.
 */
#include "game/missions/InterstitialStartChallenge.h"

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "game/missions/GhostPlayer.h"
#include "game/services/AdmobManagerInterstitial.h"

ENG_COMPONENT(InterstitialStartChallenge, eng::Behaviour);

namespace {
const bool g_reset = eng::StaticReset::Register([] { InterstitialStartChallenge::ResetStaticState(); });
}

// The handles are static and outlive the component, so this clears them until Start looks both
// objects up again.
void InterstitialStartChallenge::ResetStaticState() {
    AdmobInterstitial = nullptr;
    Ghost = nullptr;
}

void InterstitialStartChallenge::Start() {
    if (auto* go = eng::GameObject::Find("AdmobInterstitial")) AdmobInterstitial = go->GetComponent<AdmobManagerInterstitial>();
    if (auto* go = eng::GameObject::Find("GhostPlayer")) Ghost = go->GetComponent<GhostPlayer>();
}

void InterstitialStartChallenge::PrepareChallengeInterstitial(int i) {
    if (auto* ghost = Ghost.get()) ghost->SaveDistance();
    ChangeTypeGame(i);
}

void InterstitialStartChallenge::ChangeTypeGame(int i) {
    if (auto* ads = AdmobInterstitial.get()) {
        ads->timerCity = 0;
        ads->TypeGame(i);
    }
}

void InterstitialStartChallenge::InterstitialChallenge(int i) {
    PrepareChallengeInterstitial(i);
    if (auto* ads = AdmobInterstitial.get()) ads->ShowInterstitial();
}

void InterstitialStartChallenge::InterstitialChallenge(int i, std::function<void()> onFinished) {
    PrepareChallengeInterstitial(i);
    // Without an ad manager the callback runs right here, so the caller's next step is not lost.
    if (auto* ads = AdmobInterstitial.get()) ads->ShowInterstitialThen(std::move(onFinished));
    else if (onFinished) onFinished();
}
