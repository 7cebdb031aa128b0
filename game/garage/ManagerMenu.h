#pragma once
// The frame of the menu scene: which panel shows (the menu zone), the camera moves between them and
// the class badge of the bike on display. For now the garage's part: entering the garage from the
// main menu and going back, and the badge; the other zones, Escape, the drive button and the
// ladder and Christmas requests come with the menu work and complete this class.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

class ChangeCar;
class CameraController;
class CameraRotate;

class ManagerMenu : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> Camera;  ///< the menu camera with `CameraController` and `CameraRotate`
    int ZonaMenu = 0;                     ///< current menu zone, 0..11
    float Timer = 0;                      ///< the transition clock; 0 when none runs
    int TransitionGarage = 0, TransitionMenu = 0;
    int PuntoCiegoB = 0;                  ///< the orbit camera's blind-spot flag, taken when leaving it
    int Carint = 0;                       ///< copy of the shown bike index
    eng::Handle<eng::GameObject> MenuPrincipal, PanelGaraje, TextMenu, TextGarage, BBack, BSettings, BGaraje,
        BHistoria, BRecompesado, BCustomize, PanelAjustes;
    eng::Handle<eng::ui::Button> BNextCar, BBackCar;
    eng::Handle<eng::GameObject> ClassD, ClassM, ClassC, ClassB, ClassA, ClassS, ClassZ;
    eng::Handle<ChangeCar> changeCar;

    static void Describe(eng::TypeBuilder<ManagerMenu>& t);
    void Start() override;
    void Update() override;

    void ClickGarage();
    void ClickBack();
    void loadInfoCar();
    void CargarCodigosCars();

    /// View camera on (orbit off), or the reverse.
    void OrbitCameraOn(bool orbit);

private:
    CameraController* views();
    CameraRotate* orbit();
    void Fade(const eng::Handle<eng::GameObject>& h, const char* state);
};
