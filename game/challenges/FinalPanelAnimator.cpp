#include "game/challenges/FinalPanelAnimator.h"

ENG_COMPONENT(RewardSpinnerUI, eng::Behaviour);
ENG_COMPONENT(FinalPanelAnimator, eng::Behaviour);

void RewardSpinnerUI::Describe(eng::TypeBuilder<RewardSpinnerUI>& t) {
    t.Field("baseReward", &RewardSpinnerUI::baseReward)
        .Field("isEnabledState", &RewardSpinnerUI::isEnabledState)
        .Field("hasResolved", &RewardSpinnerUI::hasResolved);
}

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
        .Field("earnedStars", &FinalPanelAnimator::earnedStars)
        .Field("showStars", &FinalPanelAnimator::showStars)
        .Field("spinnerUI", &FinalPanelAnimator::spinnerUI)
        .Field("moneyText", &FinalPanelAnimator::moneyText)
        .Field("displayedCoins", &FinalPanelAnimator::displayedCoins)
        .Field("lastSpinnerEnabled", &FinalPanelAnimator::lastSpinnerEnabled);
    t.Method("HideInstant", &FinalPanelAnimator::HideInstant).Method("Play", &FinalPanelAnimator::Play);
}

namespace {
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
    lastSpinnerEnabled = spinnerEnabled;
    Show(rewardedUnavailableMessage, false);
    if (eng::ui::RichText* t = rewardBaseText.get()) t->text = "<sprite=0>" + std::to_string(rewardAmount);
    Show(spinnerContainer, static_cast<bool>(spinnerUI));
    if (RewardSpinnerUI* s = spinnerUI.get()) {
        s->SetBaseReward(rewardAmount);
        s->ResetSpinner();
        s->SetEnabledState(spinnerEnabled);
    }
}

void FinalPanelAnimator::SetCoinsVisualValue(int coins) {
    displayedCoins = coins;
    if (eng::ui::RichText* t = moneyText.get()) t->text = CoinsText(coins);
}

void FinalPanelAnimator::Play() {
    SetCoinsVisualValue(displayedCoins);
    gameObject()->SetActive(true);
    Show(MapCanvas, false);
}

void FinalPanelAnimator::PlayBaseRewardCoinsTo(int targetCoins) { SetCoinsVisualValue(targetCoins); }
void FinalPanelAnimator::PlaySpinnerBonusCoinsTo(int targetCoins) { SetCoinsVisualValue(targetCoins); }

void FinalPanelAnimator::PlayMapTransition(std::function<void()> onComplete) {
    Show(MapCanvas, true);
    if (onComplete) onComplete();
}

void FinalPanelAnimator::HideInstant() {
    Show(MapCanvas, true);
    gameObject()->SetActive(false);
}

void FinalPanelAnimator::ShowRewardedUnavailableMessage() { Show(rewardedUnavailableMessage, true); }
