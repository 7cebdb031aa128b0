#pragma once
// The car-controller package's demo component, kept in the riding base scene for its helpers:
// a restart into the saved world scene, a restart after a goal bike was unlocked and a plain
// interstitial request. Each restart asks for an interstitial, shows the fade and reloads
// about 0.9 s later.
#include <vector>

#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerInterstitial;

class Kadrel_Demo : public eng::Behaviour {
public:
    static constexpr int RidingScene = 2;  ///< build index of the riding base scene
    static constexpr int CityScene = 3;    ///< the world scene a restart falls back to

    std::vector<eng::AssetRef<eng::Template>> selectableVehicles;  ///< car templates of the demo
    int selectedVehicleIndex = 0;
    int selectedBehaviorIndex = 0;  ///< 0..5
    float timer = 0;                ///< restart clock; exactly 0 when idle
    float timer2 = 0;               ///< unlock-restart clock; exactly 0 when idle
    eng::Handle<eng::GameObject> Fade;  ///< the HUD's fade object, shown before a reload
    int zoneMap = 0;                ///< world scene of the last restart
    eng::Handle<AdmobManagerInterstitial> interstitial;  ///< taken from "AdmobInterstitial" on first use
    int Privacy = 0;                ///< saved "Privacy" read at start

    static void Describe(eng::TypeBuilder<Kadrel_Demo>& t);
    void Start() override;
    void Update() override;

    /// Reloads the active scene with the world scene of the saved "zoneMap", after the fade.
    void RestartScene();
    /// Reloads the riding base scene with the city, after the fade; the saved bike is used.
    void UnlockVehicleRestartScene();
    /// Asks the interstitial manager for an ad.
    void MostrarAnuncio();
    void Quit();
    void SelectVehicle(int i) { selectedVehicleIndex = i; }
    void SelectBehavior(int i) { selectedBehaviorIndex = i; }
    void InitBehavior();
    /// Replaces the player's car with the selected template at its pose.
    void Spawn();

private:
    void RequestInterstitial();
    /// The saved "zoneMap" when it names a world scene, else the city with one line.
    static int WorldSceneToLoad();
    void Restart(bool fromClock);
    void UnlockRestart(bool fromClock);
};
