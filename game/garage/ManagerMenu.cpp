#include "game/garage/ManagerMenu.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "game/garage/CameraController.h"
#include "game/garage/CameraRotate.h"
#include "game/garage/ChangeCar.h"

ENG_COMPONENT(ManagerMenu, eng::Behaviour);

namespace {
void SetShown(const eng::Handle<eng::GameObject>& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}
}  // namespace

void ManagerMenu::Describe(eng::TypeBuilder<ManagerMenu>& t) {
    t.Field("Camera", &ManagerMenu::Camera)
        .Field("ZonaMenu", &ManagerMenu::ZonaMenu)
        .Field("Timer", &ManagerMenu::Timer)
        .Field("TransitionGarage", &ManagerMenu::TransitionGarage)
        .Field("TransitionMenu", &ManagerMenu::TransitionMenu)
        .Field("PuntoCiegoB", &ManagerMenu::PuntoCiegoB)
        .Field("Carint", &ManagerMenu::Carint)
        .Field("MenuPrincipal", &ManagerMenu::MenuPrincipal)
        .Field("PanelGaraje", &ManagerMenu::PanelGaraje)
        .Field("TextMenu", &ManagerMenu::TextMenu)
        .Field("TextGarage", &ManagerMenu::TextGarage)
        .Field("BBack", &ManagerMenu::BBack)
        .Field("BSettings", &ManagerMenu::BSettings)
        .Field("BGaraje", &ManagerMenu::BGaraje)
        .Field("BHistoria", &ManagerMenu::BHistoria)
        .Field("BRecompesado", &ManagerMenu::BRecompesado)
        .Field("BCustomize", &ManagerMenu::BCustomize)
        .Field("PanelAjustes", &ManagerMenu::PanelAjustes)
        .Field("BNextCar", &ManagerMenu::BNextCar)
        .Field("BBackCar", &ManagerMenu::BBackCar)
        .Field("ClassD", &ManagerMenu::ClassD)
        .Field("ClassM", &ManagerMenu::ClassM)
        .Field("ClassC", &ManagerMenu::ClassC)
        .Field("ClassB", &ManagerMenu::ClassB)
        .Field("ClassA", &ManagerMenu::ClassA)
        .Field("ClassS", &ManagerMenu::ClassS)
        .Field("ClassZ", &ManagerMenu::ClassZ)
        .Field("changeCar", &ManagerMenu::changeCar)
        .Method("ClickGarage", &ManagerMenu::ClickGarage)
        .Method("ClickBack", &ManagerMenu::ClickBack)
        .Method("loadInfoCar", &ManagerMenu::loadInfoCar)
        .Method("CargarCodigosCars", &ManagerMenu::CargarCodigosCars);
}

CameraController* ManagerMenu::views() {
    auto* cam = Camera.get();
    return cam ? cam->GetComponent<CameraController>() : nullptr;
}

CameraRotate* ManagerMenu::orbit() {
    auto* cam = Camera.get();
    return cam ? cam->GetComponent<CameraRotate>() : nullptr;
}

void ManagerMenu::OrbitCameraOn(bool on) {
    if (auto* v = views()) v->SetEnabled(!on);
    if (auto* o = orbit()) o->SetEnabled(on);
}

void ManagerMenu::Fade(const eng::Handle<eng::GameObject>& h, const char* state) {
    if (auto* go = h.get())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play(state);
}

void ManagerMenu::Start() {
    OrbitCameraOn(false);
    SetShown(PanelAjustes, false);
}

void ManagerMenu::ClickGarage() {
    if (Timer == 0) {
        ZonaMenu = 1;
        if (auto* v = views()) {
            v->transitionSpeed = 7;
            v->CameraGarage();
        }
        for (auto* h : {&BGaraje, &BHistoria, &MenuPrincipal, &BRecompesado, &BSettings, &TextMenu}) Fade(*h, "DegradadoNegativo");
        SetShown(BBack, true);
        Fade(BBack, "DegradadoPositivo");
        SetShown(TextGarage, true);
        TransitionGarage = 1;
    }
    loadInfoCar();
    if (auto* c = changeCar.get()) c->SelectVehicle();
}

void ManagerMenu::ClickBack() {
    if (Timer != 0 || ZonaMenu == 0) return;
    if (ZonaMenu == 1) {
        OrbitCameraOn(false);
        if (auto* v = views()) v->transitionSpeed = 2.5f;
        if (auto* o = orbit()) PuntoCiegoB = o->PuntoCiegoInt;
        TransitionMenu = 1;
        if (BNextCar) Fade(eng::Handle<eng::GameObject>(BNextCar.get()->gameObject()), "DegradadoNegativo");
        if (BBackCar) Fade(eng::Handle<eng::GameObject>(BBackCar.get()->gameObject()), "DegradadoNegativo");
        for (auto* h : {&BBack, &TextGarage, &BCustomize, &PanelGaraje}) Fade(*h, "DegradadoNegativo");
        SetShown(BSettings, true);
        SetShown(TextMenu, true);
        SetShown(MenuPrincipal, true);
        if (auto* c = changeCar.get()) {
            c->backMenu();
            c->CheckUnlocked();
        }
        if (auto* v = views()) PuntoCiegoB == 1 ? v->CameraAMenuPuntoCiego() : v->CameraMenu();
        ZonaMenu = 0;
    }
}

void ManagerMenu::Update() {
    const float dt = eng::Time::deltaTime();
    if (TransitionGarage == 1) {
        Timer += dt;
        if (Timer > 0.55f) {
            SetShown(MenuPrincipal, false);
            SetShown(TextMenu, false);
            SetShown(PanelGaraje, true);
            SetShown(BSettings, false);
        }
        if (Timer > 0.7f) {
            OrbitCameraOn(true);
            TransitionGarage = 0;
            Timer = 0;
        }
    }
    if (TransitionMenu == 1) {
        Timer += dt;
        if (Timer > 0.4f)
            if (auto* v = views()) v->CameraMenu();
        if (Timer > 0.55f)
            for (auto* h : {&PanelGaraje, &PanelAjustes, &BBack, &TextGarage}) SetShown(*h, false);
        if (Timer > 0.7f) {
            TransitionMenu = 0;
            Timer = 0;
        }
    }
}

void ManagerMenu::CargarCodigosCars() {
    if (auto* c = changeCar.get()) Carint = c->Carint;
}

void ManagerMenu::loadInfoCar() {
    CargarCodigosCars();
    eng::Handle<eng::GameObject>* shown = nullptr;
    if (Carint <= 3) shown = &ClassD;
    else if (Carint <= 5) shown = &ClassM;
    else if (Carint <= 7) shown = &ClassC;
    else if (Carint <= 10) shown = &ClassA;
    else if (Carint <= 13) shown = &ClassS;
    else if (Carint <= 17) shown = &ClassZ;
    else return;
    for (auto* h : {&ClassD, &ClassM, &ClassC, &ClassB, &ClassA, &ClassS, &ClassZ}) SetShown(*h, h == shown);
}
