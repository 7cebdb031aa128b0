/*
 * Turns the banner's pixel height into a share of the screen: 150 of 1500 pixels gives 0.1.
 */
#include "game/bike/camera/BannerArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "game/services/AdmobManagerBanner.h"

float BannerAreaFraction() {
    auto* go = eng::GameObject::Find("AdmobBanner");
    auto* banner = go ? go->GetComponent<AdmobManagerBanner>() : nullptr;
    const int h = eng::Screen::height();
    // A zero height must not reach the division.
    if (!banner || h <= 0) return 0;
    return eng::Mathf::Clamp01(banner->VisibleHeightPixels() / static_cast<float>(h));
}
