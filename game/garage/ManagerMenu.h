#pragma once
// The frame of the menu scene: which panel shows (the menu zone, 0..11), the camera moves between
// the fixed views while panels fade, the back button and Escape, the class badge of the bike on
// display, and the start of a ride (an interstitial, a short countdown, the selector keys and the
// load of the riding scene with the city). Also the entry to the challenge ladder and the
// Christmas event.
//
// Started without the boot scene (no "AdmobInterstitial") the menu still rides, without ads.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

class ChangeCar;
class CameraController;
class CameraRotate;
class MotoCustomization;
class ChangeScene;
class AdmobManagerInterstitial;

class ManagerMenu : public eng::Behaviour {
public:
    using Obj = eng::Handle<eng::GameObject>;

    Obj Camera;                 ///< the menu camera with `CameraController` and `CameraRotate`
    int ZonaMenu = 0;           ///< current menu zone, 0..11
    float Timer = 0;            ///< the transition clock; 0 when none runs
    int TransitionGarage = 0, TransitionMenu = 0, TransitionCustomize = 0, TransitionBackToGarage = 0;
    int PuntoCiegoB = 0;        ///< the orbit camera's blind-spot flag, taken when leaving it
    int Carint = 0;             ///< copy of the shown bike index
    float waitTime = 0;         ///< the ride countdown; idle below 0.1
    bool challenge = false;     ///< a ladder step or the Christmas event was chosen
    int challengeInt = 0;       ///< the ladder step
    bool showAdGarage = false;  ///< `ShowIntersGarage` shows an interstitial

    Obj MenuPrincipal, PanelGaraje, PanelCustomize, PanelLlantas, PanelPintura, PanelPinturaLlantas, PanelDiseno,
        PanelNitroColor, PanelAleron, PanelAjustes, PanelJuegos, PanelTipos, PanelChallengeLevels;
    Obj TextMenu, TextGarage, TextCustomizacion;
    Obj BGaraje, BHistoria, BRecompesado, BSettings, BBack, BNextCar, BBackCar, BCustomize;
    eng::Handle<eng::ui::Button> BDriveGarage;
    Obj ClassD, ClassM, ClassC, ClassB, ClassA, ClassS, ClassZ;
    Obj confirmarCompraCoche, noMoneyCompraCoche, panelThanksComment, panelNoInternet;
    eng::Handle<ChangeCar> changeCar;
    eng::Handle<MotoCustomization> CustomScript;
    eng::Handle<ChangeScene> sceneChange;
    eng::Handle<AdmobManagerInterstitial> AdmobInterstitial;  ///< found at start

    static void Describe(eng::TypeBuilder<ManagerMenu>& t);
    void Start() override;
    void Update() override;

    void ClickGarage();
    void ClickCustomize();
    void ClickLlantas();
    void ClickPintura();
    void ClickLlantasPintura();
    void ClickDiseno();
    void ClickColorNitro();
    void ClickAleron();
    void ClickSettings();
    void ClickChallenges();
    void ClickDrive() { ShowAd(); }
    void ClickBack();
    void SelectChallengeLevel(int level);
    void SeleccionarChristmas();
    void ShowAd();
    void StartSceneChangeCountdown() { waitTime = 0.1f; }
    void ShowIntersGarage();
    /// Kept for the scenes; nothing calls it (the live ladder launch is `SelectChallengeLevel`).
    void OpenChallenge(int level);
    void loadInfoCar();
    void CargarCodigosCars();

    /// View camera on (orbit off), or the reverse.
    void OrbitCameraOn(bool orbit);

private:
    CameraController* views();
    CameraRotate* orbit();
    void Fade(const Obj& h);
    void FadeIn(const Obj& h);
    void Speed(float s);
    void CopyBlindSpot();
    void StepTransitions(float dt);
    void Launch();
    AdmobManagerInterstitial* Interstitial();
    bool warnedNoAds_ = false;
};
