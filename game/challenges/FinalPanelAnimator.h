#pragma once
// The end-of-challenge panel of the challenge canvas: the result, the base reward and the coin
// counter, the bonus spinner and the next, retry and close buttons, driven by the sequencer.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

/// The bonus spinner: a needle over three multiplier zones; a rewarded video resolves it into a bonus.
class RewardSpinnerUI : public eng::Behaviour {
public:
    int baseReward = 4000;
    bool isEnabledState = true;
    bool hasResolved = false;
    eng::Event<float, int, int> OnSpinResolved;  ///< multiplier, final reward, bonus
    eng::Event<> OnRewardedUnavailable;
    eng::Event<> OnRewardedAttempt;

    static void Describe(eng::TypeBuilder<RewardSpinnerUI>& t);
    bool IsEnabledState() const { return isEnabledState; }
    void SetBaseReward(int reward) { baseReward = reward; }
    void ResetSpinner() { hasResolved = false; }
    void SetEnabledState(bool enabled) { isEnabledState = enabled; }
};

class FinalPanelAnimator : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> MapCanvas;          ///< the map canvas, hidden while the panel shows
    eng::Handle<eng::ui::RichText> rewardBaseText;   ///< "<sprite=0>" and the base reward
    eng::Handle<eng::GameObject> spinnerContainer;
    eng::Handle<eng::GameObject> rewardedUnavailableMessage;
    eng::Handle<eng::GameObject> nextChallengeButtonSlot, retryButtonSlot, closeButtonSlot;
    eng::Handle<eng::ui::Button> nextChallengeButton, retryButton, closeButton;
    int earnedStars = 3;
    bool showStars = true;
    eng::Handle<RewardSpinnerUI> spinnerUI;
    eng::Handle<eng::ui::RichText> moneyText;        ///< the coin counter
    int displayedCoins = 0;
    bool lastSpinnerEnabled = false;

    static void Describe(eng::TypeBuilder<FinalPanelAnimator>& t);

    void ConfigureButtons(bool showNext, bool showRetry, bool showClose);
    void ConfigureReward(int rewardAmount, bool spinnerEnabled);
    void SetCoinsVisualValue(int coins);
    /// Shows the panel over the ride; the map canvas goes.
    void Play();
    void PlayBaseRewardCoinsTo(int targetCoins);
    void PlaySpinnerBonusCoinsTo(int targetCoins);
    /// Leaves the panel for the map; `onComplete` runs when the map is back.
    void PlayMapTransition(std::function<void()> onComplete);
    void HideInstant();
    void ShowRewardedUnavailableMessage();
    /// The counter text: the coin icon and the number.
    static std::string CoinsText(int coins);
};
