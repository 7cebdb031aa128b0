#pragma once
// The ads on the desktop: a full-window panel over everything while an interstitial shows, with
// the seconds left and a close button. Headless the stand-in runs the same timings unseen.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "sdk/InterstitialAd.h"

class AdOverlay : public eng::Behaviour {
public:
    static constexpr int SortingOrder = 31000;  ///< above the game's screens, below the consent dialog

    /// Makes the interstitial stand-in draw through this overlay.
    static void Install();
    /// Builds the panel for an ad on screen (kept across scene loads until the ad ends).
    static void Show(std::shared_ptr<sdk::InterstitialAd> ad, float seconds);

    static void Describe(eng::TypeBuilder<AdOverlay>&) {}
    /// Counts the seconds down in real time and goes once the ad has ended.
    void Update() override;

private:
    std::shared_ptr<sdk::InterstitialAd> ad_;
    float left_ = 0;
    eng::Handle<eng::ui::Text> countdown_;
};
