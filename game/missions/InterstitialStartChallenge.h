#pragma once
// Helpers around a mission's interstitial: save the free-ride session, set the interstitial game
// type and ask for the ad. The component on the riding scene fills the two links when started.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerInterstitial;
class GhostPlayer;

class InterstitialStartChallenge : public eng::Behaviour {
public:
    static inline eng::Handle<AdmobManagerInterstitial> AdmobInterstitial;  ///< on "AdmobInterstitial"
    static inline eng::Handle<GhostPlayer> Ghost;                           ///< on "GhostPlayer"

    static void Describe(eng::TypeBuilder<InterstitialStartChallenge>& t) {}
    /// Every object of the scene exists: takes the two components by their objects' names.
    void Start() override;

    /// Saves the session, sets the game type and asks for an interstitial.
    static void InterstitialChallenge(int i);
    /// As above, then runs `onFinished` once the ad closes or fails, or at once when none shows.
    static void InterstitialChallenge(int i, std::function<void()> onFinished);
    /// Resets the free-roam interstitial clock and sets the game type, saving nothing.
    static void ChangeTypeGame(int i);

    static void ResetStaticState();

private:
    static void PrepareChallengeInterstitial(int i);
};
