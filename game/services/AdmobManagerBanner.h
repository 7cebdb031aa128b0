#pragma once
// The bottom banner and the start of all ads. For now it only takes the start-up request; the
// start-up sequence and the banner itself come with the ads work.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerBanner : public eng::Behaviour {
public:
    bool startupRequested = false;  ///< the ads start-up was requested in this run
    float bannerHeightPixels = 0;   ///< last measured banner height in pixels
    bool bannerVisible = false;     ///< the banner is on screen

    static void Describe(eng::TypeBuilder<AdmobManagerBanner>& t);
    /// Once per run: starts the ads start-up sequence.
    void IniciarAdmob();
    /// Height of the banner on screen in pixels; 0 while it is hidden or not loaded.
    float VisibleHeightPixels() const { return bannerVisible ? bannerHeightPixels : 0; }
};
