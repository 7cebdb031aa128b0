/*
 * Swings a needle back and forth and turns the angle where it stops into a multiplied coin reward.
 * StartSpin begins an endless tween that writes currentAngle, and Refresh turns that angle into
 * the shown amount. OnPressReward freezes the needle and waits for a rewarded video, while
 * StopSpin resolves without one; both paths lead to Resolve, which pays once until ResetSpinner
 * clears hasResolved. Four flags decide which calls are accepted, and StartSpin has to come before
 * either way of stopping.
 */
#include "game/challenges/RewardSpinnerUI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "game/services/AdmobManagerRewarded.h"

ENG_COMPONENT(RewardSpinnerUI, eng::Behaviour);

void RewardSpinnerUI::Describe(eng::TypeBuilder<RewardSpinnerUI>& t) {
    t.Field("needle", &RewardSpinnerUI::needle)
        .Field("rewardText", &RewardSpinnerUI::rewardText)
        .Field("ButtonReward", &RewardSpinnerUI::ButtonReward)
        .Field("stopButton", &RewardSpinnerUI::stopButton)
        .Field("spinnerCanvasGroup", &RewardSpinnerUI::spinnerCanvasGroup)
        .Field("baseReward", &RewardSpinnerUI::baseReward)
        .Field("minAngle", &RewardSpinnerUI::minAngle)
        .Field("maxAngle", &RewardSpinnerUI::maxAngle)
        .Field("spinDuration", &RewardSpinnerUI::spinDuration)
        .Field("isSpinning", &RewardSpinnerUI::isSpinning)
        .Field("currentAngle", &RewardSpinnerUI::currentAngle)
        .Field("isEnabledState", &RewardSpinnerUI::isEnabledState)
        .Field("hasResolved", &RewardSpinnerUI::hasResolved)
        .Field("rewardRequestInProgress", &RewardSpinnerUI::rewardRequestInProgress);
    t.Method("OnPressReward", &RewardSpinnerUI::OnPressReward).Method("StartSpin", &RewardSpinnerUI::StartSpin);
}

void RewardSpinnerUI::Awake() {
    if (!spinnerCanvasGroup) spinnerCanvasGroup = gameObject()->GetComponent<eng::ui::CanvasGroup>();
}

void RewardSpinnerUI::OnDisable() {
    // A video closed without its reward leaves the wait open until the spinner goes.
    StopAllRoutines();
    if (spin_) spin_->Kill();
    spin_.reset();
}

// fmod keeps the sign and leaves less than one turn, and adding or removing 360 folds the rest
// into -180..180. So 330 becomes -30 and gives x2, 400 becomes 40 and gives x3, and the start
// angle of 90 gives x1.5.
float RewardSpinnerUI::GetMultiplierFromAngle(float angle) {
    float a = std::fmod(angle, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    if (a >= 27.5f && a <= 48) return 3;
    if (a >= -49 && a < -16) return 2;
    return 1.5f;
}

// A base of 3 at x1.5 makes 4.5 and gives 4, while a base of 5 makes 7.5 and gives 8.
int RewardSpinnerUI::RewardFor(int base, float multiplier) { return eng::Mathf::RoundToInt(base * multiplier); }

void RewardSpinnerUI::SetAngle(float angle) {
    currentAngle = angle;
    if (auto* n = needle.get()) n->transform()->SetLocalEulerAngles({0, 0, angle});
}

// Runs on each step of the swing, so the punch is tied to a change of zone. A lastMultiplier of -1
// matches no zone and makes the next call punch in any case.
void RewardSpinnerUI::Refresh() {
    const float m = GetMultiplierFromAngle(currentAngle);
    if (auto* t = rewardText.get()) t->text = "<sprite=0>" + std::to_string(RewardFor(baseReward, m));
    if (m != lastMultiplier) {
        lastMultiplier = m;
        for (eng::Transform* tr : {rewardText ? rewardText->transform() : nullptr,
                                   ButtonReward ? ButtonReward->transform() : nullptr}) {
            if (!tr) continue;
            // A punch cut off midway leaves the scale away from 1, so it is put back before the
            // next one starts from it.
            eng::tween::Kill(tr);
            tr->SetLocalScale({1, 1, 1});
            eng::tween::PunchScale(tr, {0.06f, 0.06f, 0.06f}, 0.12f, 4, 0.8f)->SetUpdate(true);
        }
    }
}

void RewardSpinnerUI::ApplyEnabledLook() {
    if (auto* g = spinnerCanvasGroup.get()) {
        g->alpha = isEnabledState ? 1.0f : 0.2f;
        g->interactable = g->blocksRaycasts = isEnabledState;
    }
    if (auto* b = stopButton.get()) b->interactable = isEnabledState && !rewardRequestInProgress && !hasResolved;
}

void RewardSpinnerUI::SetBaseReward(int reward) {
    baseReward = reward;
    Refresh();
}

void RewardSpinnerUI::ResetSpinner() {
    if (spin_) spin_->Kill();
    spin_.reset();
    StopAllRoutines();
    for (eng::Transform* tr : {rewardText ? rewardText->transform() : nullptr,
                               ButtonReward ? ButtonReward->transform() : nullptr})
        if (tr) tr->SetLocalScale({1, 1, 1});
    hasResolved = rewardRequestInProgress = isSpinning = false;
    lastMultiplier = -1;
    SetAngle(minAngle);
    Refresh();
    if (auto* b = stopButton.get()) b->interactable = isEnabledState;
}

// Disabling drops the swing; enabling again only restores the look, and StartSpin must be called
// to move the needle.
void RewardSpinnerUI::SetEnabledState(bool enabled) {
    isEnabledState = enabled;
    if (!enabled) {
        if (spin_) spin_->Kill();
        spin_.reset();
        isSpinning = false;
    }
    ApplyEnabledLook();
}

void RewardSpinnerUI::StartSpin() {
    if (!isEnabledState || hasResolved || isSpinning) return;
    isSpinning = true;
    // The tween starts from the current angle, so the needle must stand at minAngle first for the
    // yoyo to cover the whole range: by default 90 to -90 in 2 seconds, then back.
    SetAngle(minAngle);
    lastMultiplier = -1;
    Refresh();
    // The lambdas hold a handle instead of this, so a tween step after the spinner is destroyed
    // does nothing.
    eng::Handle<RewardSpinnerUI> self = this;
    spin_ = eng::tween::To([self] { return self ? self->currentAngle : 0.0f; },
                           [self](float a) {
                               if (RewardSpinnerUI* s = self.get()) {
                                   s->SetAngle(a);
                                   s->Refresh();
                               }
                           },
                           maxAngle, spinDuration);
    spin_->SetEase(eng::tween::Ease::InOutQuad).SetLoops(-1, eng::tween::LoopType::Yoyo).SetUpdate(true).SetTarget(this);
}

void RewardSpinnerUI::StopSpin() {
    if (!isEnabledState || hasResolved || !isSpinning) return;
    isSpinning = false;
    if (spin_) spin_->Kill();
    eng::Handle<RewardSpinnerUI> self = this;
    // The target is the angle the needle already has, so this tween moves nothing and serves as a
    // 0.2 second pause before Resolve.
    spin_ = eng::tween::To([self] { return self ? self->currentAngle : 0.0f; },
                           [self](float a) {
                               if (RewardSpinnerUI* s = self.get()) s->SetAngle(a);
                           },
                           currentAngle, 0.2f);
    spin_->SetEase(eng::tween::Ease::OutCubic).SetUpdate(true).SetTarget(this).OnComplete([self] {
        if (RewardSpinnerUI* s = self.get()) s->Resolve();
    });
}

void RewardSpinnerUI::OnPressReward() {
    if (!isEnabledState || hasResolved || !isSpinning || rewardRequestInProgress) return;
    OnRewardedAttempt.Invoke();
    isSpinning = false;
    rewardRequestInProgress = true;
    if (spin_) spin_->Kill();
    spin_.reset();
    SetAngle(currentAngle);
    Refresh();
    if (auto* b = stopButton.get()) b->interactable = false;
    eng::GameObject* holder = eng::GameObject::Find("Rewarded");
    auto* ads = holder ? holder->GetComponent<AdmobManagerRewarded>() : nullptr;
    if (ads && ads->rewardedAd && ads->rewardedAd->CanShowAd()) StartRoutine(WaitForVideo());
    else GoUnavailable();
}

void RewardSpinnerUI::GoUnavailable() {
    rewardRequestInProgress = false;
    isSpinning = false;
    if (auto* g = spinnerCanvasGroup.get()) {
        g->alpha = 0.2f;
        g->interactable = false;
    }
    if (auto* b = stopButton.get()) b->interactable = false;
    OnRewardedUnavailable.Invoke();
}

eng::Routine RewardSpinnerUI::WaitForVideo() {
    eng::GameObject* holder = eng::GameObject::Find("Rewarded");
    eng::Handle<AdmobManagerRewarded> ads = holder ? holder->GetComponent<AdmobManagerRewarded>() : nullptr;
    if (!ads) co_return;
    // Cleared before the video is shown, since a 1 left from an earlier video would end the wait
    // below at once.
    ads->VideoCompleto = 0;
    ads->ShowRewardBasedVideo();
    eng::WaitUntil paid{[ads] { return !ads || ads->VideoCompleto == 1; }};
    co_await paid;
    // The wait also ends when the ad manager is destroyed, and no reward is resolved then.
    if (!ads) co_return;
    Resolve();
    rewardRequestInProgress = false;
    ads->ReiniciarTodo();
}

void RewardSpinnerUI::Resolve() {
    if (hasResolved) return;
    // Set before the event, so a listener that calls back into the spinner can't cause a second
    // payout. With 4000 at x3 the event carries 3, 12000 and a bonus of 8000.
    hasResolved = true;
    if (auto* b = stopButton.get()) b->interactable = false;
    const float m = GetMultiplierFromAngle(currentAngle);
    const int reward = RewardFor(baseReward, m);
    OnSpinResolved.Invoke(m, reward, std::max(0, reward - baseReward));
}
