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
#include "game/challenges/RewardSpinnerUI.h"
#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "kits/tween/Tween.h"
#include <vector>

class FlyingCoinUI;
class StarsRatingAnimator;

class FinalPanelAnimator : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> MapCanvas;          ///< the map canvas, hidden while the panel shows
    eng::Handle<eng::ui::RichText> rewardBaseText;   ///< "<sprite=0>" and the base reward
    eng::Handle<eng::GameObject> spinnerContainer;
    eng::Handle<eng::GameObject> rewardedUnavailableMessage;
    eng::Handle<eng::GameObject> nextChallengeButtonSlot, retryButtonSlot, closeButtonSlot;
    eng::Handle<eng::ui::Button> nextChallengeButton, retryButton, closeButton;
    eng::Handle<StarsRatingAnimator> starsAnimator;
    int earnedStars = 3;
    bool showStars = true;
    eng::Handle<RewardSpinnerUI> spinnerUI;
    eng::Handle<eng::ui::RichText> moneyText;        ///< the coin counter
    int displayedCoins = 0;
    bool lastSpinnerEnabled = false;
    float moneyCountDuration = 0.75f;          ///< real seconds of the counter's count
    eng::AssetRef<eng::Template> flyingCoinTemplate;  ///< a FlyingCoinUI template
    eng::Handle<eng::Transform> flyingCoinsParent;
    int baseRewardCoinCount = 10;
    int bonusRewardCoinCount = 14;
    float flyingCoinDuration = 0.65f;
    float flyingCoinDelayStep = 0.035f;
    float countDelayRatio = 0.45f;
    float baseRewardCoinsStartDelay = 1.1f;
    float bonusCoinsStartDelay = 0.15f;
    eng::Handle<eng::ui::RectTransform> coinFlyTarget;  ///< the counter when empty
    std::vector<eng::Handle<FlyingCoinUI>> coinPool;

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
    /// Counts the counter to `target` over moneyCountDuration of real time.
    void AnimateCoinsTo(int target);
    /// Coins that fly for `requested`: 4 to 20.
    static int CoinsToFly(int requested) { return requested < 4 ? 4 : requested > 20 ? 20 : requested; }
    /// The counter text: the coin icon and the number.
    static std::string CoinsText(int coins);

private:
    void FlyCoins(eng::Transform* from, int count, float startDelay, int target);
    eng::tween::TweenPtr count_, coins_;
};
