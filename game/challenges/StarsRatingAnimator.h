#pragma once
// The finish panel's star rating: the stars drop in one after another, the earned ones lit.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Graphic.h"
#include "kits/tween/Tween.h"

class StarsRatingAnimator : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::ui::Image>> stars;
    eng::Color completedColor{1, 1, 1, 1};
    eng::Color incompleteColor{66 / 255.0f, 66 / 255.0f, 66 / 255.0f, 1};
    float startScale = 2.2f, endScale = 1;
    float dropOffsetY = 120;
    float starAnimDuration = 0.35f;
    float delayBetweenStars = 0.18f;
    bool useUnscaledTime = true;

    static void Describe(eng::TypeBuilder<StarsRatingAnimator>& t);
    void Awake() override;
    void OnEnable() override;
    /// Lights the first `completedStars` (clamped to the stars there are) and greys the rest.
    void Play(int completedStars);
    void HideAll();
    void ResetInstant();
    /// The star count `Play(n)` lights.
    int Lit(int n) const { return n < 0 ? 0 : n > static_cast<int>(stars.size()) ? static_cast<int>(stars.size()) : n; }

private:
    std::vector<eng::Vector2> originalPositions_;
    eng::tween::TweenPtr sequence_;
};
