/*
 * Runs the end-of-challenge panel: it fills in reward, buttons and coin counter, shows the panel
 * in place of the map, and later counts the coins up while pooled coin icons fly to the counter.
 * ConfigureReward stores whether the spinner may turn, and Play reads that along with
 * displayedCoins, earnedStars and showStars, so these must be set before Play. Both reward
 * animations go through FlyCoins, which ends in AnimateCoinsTo, and that in turn writes through
 * SetCoinsVisualValue. HideInstant stops whatever is still running and brings the map back.
 */
#include "game/challenges/FinalPanelAnimator.h"

#include "engine/content/Resources.h"
#include "engine/ui/RectTransform.h"
#include "game/challenges/FlyingCoinUI.h"
#include "game/challenges/StarsRatingAnimator.h"

ENG_COMPONENT(FinalPanelAnimator, eng::Behaviour);

void FinalPanelAnimator::Describe(eng::TypeBuilder<FinalPanelAnimator>& t) {
    t.Field("MapCanvas", &FinalPanelAnimator::MapCanvas)
        .Field("rewardBaseText", &FinalPanelAnimator::rewardBaseText)
        .Field("spinnerContainer", &FinalPanelAnimator::spinnerContainer)
        .Field("rewardedUnavailableMessage", &FinalPanelAnimator::rewardedUnavailableMessage)
        .Field("nextChallengeButtonSlot", &FinalPanelAnimator::nextChallengeButtonSlot)
        .Field("retryButtonSlot", &FinalPanelAnimator::retryButtonSlot)
        .Field("closeButtonSlot", &FinalPanelAnimator::closeButtonSlot)
        .Field("nextChallengeButton", &FinalPanelAnimator::nextChallengeButton)
        .Field("retryButton", &FinalPanelAnimator::retryButton)
        .Field("closeButton", &FinalPanelAnimator::closeButton)
        .Field("starsAnimator", &FinalPanelAnimator::starsAnimator)
        .Field("earnedStars", &FinalPanelAnimator::earnedStars)
        .Field("showStars", &FinalPanelAnimator::showStars)
        .Field("spinnerUI", &FinalPanelAnimator::spinnerUI)
        .Field("moneyText", &FinalPanelAnimator::moneyText)
        .Field("displayedCoins", &FinalPanelAnimator::displayedCoins)
        .Field("lastSpinnerEnabled", &FinalPanelAnimator::lastSpinnerEnabled)
        .Field("moneyCountDuration", &FinalPanelAnimator::moneyCountDuration)
        .Field("flyingCoinTemplate", &FinalPanelAnimator::flyingCoinTemplate)
        .Field("flyingCoinsParent", &FinalPanelAnimator::flyingCoinsParent)
        .Field("baseRewardCoinCount", &FinalPanelAnimator::baseRewardCoinCount)
        .Field("bonusRewardCoinCount", &FinalPanelAnimator::bonusRewardCoinCount)
        .Field("flyingCoinDuration", &FinalPanelAnimator::flyingCoinDuration)
        .Field("flyingCoinDelayStep", &FinalPanelAnimator::flyingCoinDelayStep)
        .Field("countDelayRatio", &FinalPanelAnimator::countDelayRatio)
        .Field("baseRewardCoinsStartDelay", &FinalPanelAnimator::baseRewardCoinsStartDelay)
        .Field("bonusCoinsStartDelay", &FinalPanelAnimator::bonusCoinsStartDelay)
        .Field("coinFlyTarget", &FinalPanelAnimator::coinFlyTarget)
        .Field("coinPool", &FinalPanelAnimator::coinPool);
    // These two are registered as methods as well, so they can be reached by name through the type
    // registry.
    t.Method("HideInstant", &FinalPanelAnimator::HideInstant).Method("Play", &FinalPanelAnimator::Play);
}

namespace {
// An empty handle is skipped, so a panel that lacks one of the optional objects still works.
void Show(const eng::Handle<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->SetActive(on);
}
}  // namespace

std::string FinalPanelAnimator::CoinsText(int coins) { return "<sprite name=icon_soft_currency> " + std::to_string(coins); }

void FinalPanelAnimator::ConfigureButtons(bool showNext, bool showRetry, bool showClose) {
    Show(nextChallengeButtonSlot, showNext);
    Show(retryButtonSlot, showRetry);
    Show(closeButtonSlot, showClose);
}

void FinalPanelAnimator::ConfigureReward(int rewardAmount, bool spinnerEnabled) {
    // Kept for Play, which starts the spin only if this is true.
    lastSpinnerEnabled = spinnerEnabled;
    // Clears a message left over from an earlier showing of the panel.
    Show(rewardedUnavailableMessage, false);
    if (eng::ui::RichText* t = rewardBaseText.get()) t->text = "<sprite=0>" + std::to_string(rewardAmount);
    // The container depends only on a spinner being assigned; with spinnerEnabled false it still
    // shows, but Play does not spin it.
    Show(spinnerContainer, static_cast<bool>(spinnerUI));
    if (RewardSpinnerUI* s = spinnerUI.get()) {
        s->SetBaseReward(rewardAmount);
        s->ResetSpinner();
        s->SetEnabledState(spinnerEnabled);
    }
}

void FinalPanelAnimator::SetCoinsVisualValue(int coins) {
    // displayedCoins is also the start value of the next count, so the field and the label have to
    // change together.
    displayedCoins = coins;
    if (eng::ui::RichText* t = moneyText.get()) t->text = CoinsText(coins);
}

void FinalPanelAnimator::Play() {
    // Writes the stored number to the label again, so the text matches displayedCoins before the
    // panel appears.
    SetCoinsVisualValue(displayedCoins);
    // The panel is activated before the stars and the spinner start, so their animations begin on
    // an active object.
    gameObject()->SetActive(true);
    if (StarsRatingAnimator* s = starsAnimator.get()) {
        if (showStars) s->Play(earnedStars);
        else s->HideAll();
    }
    if (RewardSpinnerUI* spinner = spinnerUI.get(); spinner && lastSpinnerEnabled) spinner->StartSpin();
    Show(MapCanvas, false);
}

void FinalPanelAnimator::AnimateCoinsTo(int target) {
    // Without a counter label there is nothing to animate, and displayedCoins keeps its value.
    if (!moneyText) return;
    // Two counts running at once would both write displayedCoins, so the older one goes first.
    if (count_) count_->Kill();
    eng::Handle<FinalPanelAnimator> self = this;
    // The getter reads displayedCoins, so a count that replaces another carries on from the number
    // on screen: stopped at 120 on the way to 150, a new target of 200 counts from 120. The
    // handle, not a raw pointer, is captured because the tween may outlive the panel.
    count_ = eng::tween::To([self] { return self ? self->displayedCoins : 0; },
                            [self](int v) {
                                if (FinalPanelAnimator* p = self.get()) p->SetCoinsVisualValue(v);
                            },
                            target, moneyCountDuration);
    count_->SetEase(eng::tween::Ease::OutCubic).SetUpdate(true).SetTarget(this);
    // Writes the exact target at the end, whatever the last eased step produced.
    count_->OnComplete([self, target] {
        if (FinalPanelAnimator* p = self.get()) p->SetCoinsVisualValue(target);
    });
}

void FinalPanelAnimator::PlayBaseRewardCoinsTo(int targetCoins) {
    FlyCoins(rewardBaseText ? rewardBaseText->transform() : nullptr, baseRewardCoinCount, baseRewardCoinsStartDelay,
             targetCoins);
}

void FinalPanelAnimator::PlaySpinnerBonusCoinsTo(int targetCoins) {
    // The coins leave from the spinner's reward text; if the spinner or its text is missing, the
    // null start makes FlyCoins count without coins.
    eng::Transform* from = spinnerUI && spinnerUI->rewardText ? spinnerUI->rewardText->transform() : nullptr;
    FlyCoins(from, bonusRewardCoinCount, bonusCoinsStartDelay, targetCoins);
}

// Sends coins from `from` to the counter and starts the count while they are still in the air.
// Coins are taken from coinPool, which grows only when no idle one is left.
void FinalPanelAnimator::FlyCoins(eng::Transform* from, int count, float startDelay, int target) {
    if (!moneyText) return;
    eng::Template* coin = flyingCoinTemplate.get();
    eng::Transform* parent = flyingCoinsParent.get();
    // The coins are decoration: if any part of them is missing the counter must still reach the
    // target, so it counts at once.
    if (!from || !coin || !parent) {
        AnimateCoinsTo(target);
        return;
    }
    // Drops a count that is scheduled but not yet begun, so an older target cannot start after the
    // newer one.
    if (coins_) coins_->Kill();
    const eng::Vector3 start = from->position();
    const eng::Vector3 end = coinFlyTarget ? coinFlyTarget->transform()->position() : moneyText->transform()->position();
    const int n = CoinsToFly(count);
    for (int i = 0; i < n; ++i) {
        FlyingCoinUI* c = nullptr;
        // An inactive coin is a free one. Play activates the coin it is called on, so the next
        // turn of the loop cannot pick it again.
        for (auto& h : coinPool)
            if (h && !h->gameObject()->activeSelf()) {
                c = h.get();
                break;
            }
        if (!c) {
            eng::GameObject* go = eng::Instantiate(*coin, parent);
            c = go ? go->GetComponent<FlyingCoinUI>() : nullptr;
            if (!c) break;
            go->SetActive(false);
            coinPool.push_back(c);
        }
        // Each coin starts one step after the previous: with the default base reward, coin 0
        // leaves at 1.1 s and coin 9 at 1.1 + 9 * 0.035 = 1.415 s.
        c->Play(start, end, startDelay + i * flyingCoinDelayStep, flyingCoinDuration, nullptr);
    }
    eng::Handle<FinalPanelAnimator> self = this;
    auto seq = eng::tween::NewSequence();
    // With the default base reward the count starts at 0.65 * 0.45 + 1.1 = 1.3925 s, a little
    // under halfway through the first coin's flight.
    seq->AppendInterval(flyingCoinDuration * countDelayRatio + startDelay);
    seq->AppendCallback([self, target] {
        FinalPanelAnimator* p = self.get();
        if (!p) return;
        p->AnimateCoinsTo(target);
        if (eng::ui::RichText* m = p->moneyText.get()) {
            // Ends a punch still running on the label, so that two do not pull at the same scale.
            eng::tween::Kill(m->transform());
            eng::tween::PunchScale(m->transform(), {0.15f, 0.15f, 0.15f}, 0.25f, 6, 0.8f)->SetUpdate(true);
        }
    });
    seq->SetUpdate(true).SetTarget(this);
    coins_ = seq;
}

// The switch is immediate: `onComplete` runs inside this call, after the map is shown. The panel
// itself stays active until HideInstant.
void FinalPanelAnimator::PlayMapTransition(std::function<void()> onComplete) {
    Show(MapCanvas, true);
    if (onComplete) onComplete();
}

void FinalPanelAnimator::HideInstant() {
    // Both tweens are stopped before the panel goes, otherwise a pending callback could still
    // start a count on the hidden panel.
    if (count_) count_->Kill();
    if (coins_) coins_->Kill();
    // Stop also deactivates the coins, which returns them to the pool for the next reward.
    for (auto& c : coinPool)
        if (FlyingCoinUI* coin = c.get()) coin->Stop();
    Show(MapCanvas, true);
    gameObject()->SetActive(false);
}

void FinalPanelAnimator::ShowRewardedUnavailableMessage() { Show(rewardedUnavailableMessage, true); }
