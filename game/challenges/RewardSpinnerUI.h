#pragma once
// The finish panel's bonus spinner: a needle swings over three multiplier zones; the reward
// button shows a rewarded video and, once the video has paid, resolves the needle's multiplier
// into a coin bonus.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "kits/tween/Tween.h"

class RewardSpinnerUI : public eng::Behaviour {
public:
    eng::Handle<eng::ui::RectTransform> needle;      ///< turned about its z axis
    eng::Handle<eng::ui::RichText> rewardText;       ///< "<sprite=0>" and the reward at the needle
    eng::Handle<eng::ui::RectTransform> ButtonReward;///< punched on each multiplier change
    eng::Handle<eng::ui::Button> stopButton;
    eng::Handle<eng::ui::CanvasGroup> spinnerCanvasGroup;  ///< own canvas group when empty
    int baseReward = 4000;
    float minAngle = 90;     ///< degrees
    float maxAngle = -90;    ///< degrees
    float spinDuration = 2;  ///< seconds of one swing, real time
    bool isSpinning = false;
    eng::Event<float, int, int> OnSpinResolved;  ///< multiplier, final reward, bonus
    eng::Event<> OnRewardedUnavailable;
    float currentAngle = 90;
    float lastMultiplier = -1;
    bool isEnabledState = true;
    bool hasResolved = false;
    bool rewardRequestInProgress = false;
    eng::Event<> OnRewardedAttempt;

    static void Describe(eng::TypeBuilder<RewardSpinnerUI>& t);
    void Awake() override;
    void OnDisable() override;

    bool IsEnabledState() const { return isEnabledState; }
    void SetBaseReward(int reward);
    void ResetSpinner();
    void SetEnabledState(bool enabled);
    void StartSpin();
    void StopSpin();
    /// The reward button.
    void OnPressReward();
    /// x3 from 27.5 to 48 degrees, x2 from -49 up to -16 (exclusive), x1.5 elsewhere; the angle is
    /// first brought into -180..180.
    static float GetMultiplierFromAngle(float angle);
    /// baseReward x multiplier, halves to the even integer.
    static int RewardFor(int baseReward, float multiplier);

private:
    void SetAngle(float angle);
    void Refresh();
    void ApplyEnabledLook();
    void Resolve();
    void GoUnavailable();
    eng::Routine WaitForVideo();
    eng::tween::TweenPtr spin_;
};
