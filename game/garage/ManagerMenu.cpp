/*
 * Drives the menu scene as a small state machine over ZonaMenu. A click handler sets the new zone,
 * starts the camera move and the fades, and raises one of four transition flags. Update then lets
 * StepTransitions advance the shared Timer, swap the panels once the fade has had time to play,
 * and finish by clearing flag and clock. Zone clicks are ignored while Timer is not 0, so ZonaMenu
 * stays the target of the running transition. Rides go another way: an interstitial, if there is
 * one, then the waitTime countdown, then Launch.
 */
#include "game/garage/ManagerMenu.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/CameraController.h"
#include "game/garage/CameraRotate.h"
#include "game/garage/ChangeCar.h"
#include "game/garage/MotoCustomization.h"
#include "game/garage/SavedKeys.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/world/SceneLoader.h"

ENG_COMPONENT(ManagerMenu, eng::Behaviour);

using eng::Prefs;

namespace {
// An empty handle is skipped, so a panel or button that is not linked in the scene costs its own
// show or hide and the rest of the transition still runs.
void SetShown(const ManagerMenu::Obj& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}
// Tests the whole parent chain, not just the object's own flag: a notice that is active under a
// hidden parent counts as closed and does not hold back Escape in Update. An unlinked notice
// counts as closed too.
bool Shown(const ManagerMenu::Obj& h) {
    auto* go = h.get();
    return go && go->activeInHierarchy();
}
}  // namespace

// The strings are the registered names and need not match the C++ spelling: "PanelDiseño" and
// "ClickDiseño" keep the ñ, while the members are PanelDiseno and ClickDiseno. Renaming a member
// must leave its string alone. AdmobInterstitial has no entry because Interstitial() looks it up
// at run time.
void ManagerMenu::Describe(eng::TypeBuilder<ManagerMenu>& t) {
    t.Field("Camera", &ManagerMenu::Camera)
        .Field("ZonaMenu", &ManagerMenu::ZonaMenu)
        .Field("Timer", &ManagerMenu::Timer)
        .Field("TransitionGarage", &ManagerMenu::TransitionGarage)
        .Field("TransitionMenu", &ManagerMenu::TransitionMenu)
        .Field("TransitionCustomize", &ManagerMenu::TransitionCustomize)
        .Field("TransitionBackToGarage", &ManagerMenu::TransitionBackToGarage)
        .Field("PuntoCiegoB", &ManagerMenu::PuntoCiegoB)
        .Field("Carint", &ManagerMenu::Carint)
        .Field("waitTime", &ManagerMenu::waitTime)
        .Field("challenge", &ManagerMenu::challenge)
        .Field("challengeInt", &ManagerMenu::challengeInt)
        .Field("showAdGarage", &ManagerMenu::showAdGarage)
        .Field("MenuPrincipal", &ManagerMenu::MenuPrincipal)
        .Field("PanelGaraje", &ManagerMenu::PanelGaraje)
        .Field("PanelCustomize", &ManagerMenu::PanelCustomize)
        .Field("PanelLlantas", &ManagerMenu::PanelLlantas)
        .Field("PanelPintura", &ManagerMenu::PanelPintura)
        .Field("PanelPinturaLlantas", &ManagerMenu::PanelPinturaLlantas)
        .Field("PanelDiseño", &ManagerMenu::PanelDiseno)
        .Field("PanelNitroColor", &ManagerMenu::PanelNitroColor)
        .Field("PanelAleron", &ManagerMenu::PanelAleron)
        .Field("PanelAjustes", &ManagerMenu::PanelAjustes)
        .Field("PanelJuegos", &ManagerMenu::PanelJuegos)
        .Field("PanelTipos", &ManagerMenu::PanelTipos)
        .Field("PanelChallengeLevels", &ManagerMenu::PanelChallengeLevels)
        .Field("TextMenu", &ManagerMenu::TextMenu)
        .Field("TextGarage", &ManagerMenu::TextGarage)
        .Field("TextCustomizacion", &ManagerMenu::TextCustomizacion)
        .Field("BGaraje", &ManagerMenu::BGaraje)
        .Field("BHistoria", &ManagerMenu::BHistoria)
        .Field("BRecompesado", &ManagerMenu::BRecompesado)
        .Field("BSettings", &ManagerMenu::BSettings)
        .Field("BBack", &ManagerMenu::BBack)
        .Field("BNextCar", &ManagerMenu::BNextCar)
        .Field("BBackCar", &ManagerMenu::BBackCar)
        .Field("BCustomize", &ManagerMenu::BCustomize)
        .Field("BDriveGarage", &ManagerMenu::BDriveGarage)
        .Field("ClassD", &ManagerMenu::ClassD)
        .Field("ClassM", &ManagerMenu::ClassM)
        .Field("ClassC", &ManagerMenu::ClassC)
        .Field("ClassB", &ManagerMenu::ClassB)
        .Field("ClassA", &ManagerMenu::ClassA)
        .Field("ClassS", &ManagerMenu::ClassS)
        .Field("ClassZ", &ManagerMenu::ClassZ)
        .Field("confirmarCompraCoche", &ManagerMenu::confirmarCompraCoche)
        .Field("noMoneyCompraCoche", &ManagerMenu::noMoneyCompraCoche)
        .Field("panelThanksComment", &ManagerMenu::panelThanksComment)
        .Field("panelNoInternet", &ManagerMenu::panelNoInternet)
        .Field("changeCar", &ManagerMenu::changeCar)
        .Field("CustomScript", &ManagerMenu::CustomScript)
        .Field("sceneChange", &ManagerMenu::sceneChange)
        .Method("ClickGarage", &ManagerMenu::ClickGarage)
        .Method("ClickCustomize", &ManagerMenu::ClickCustomize)
        .Method("ClickLlantas", &ManagerMenu::ClickLlantas)
        .Method("ClickPintura", &ManagerMenu::ClickPintura)
        .Method("ClickLlantasPintura", &ManagerMenu::ClickLlantasPintura)
        .Method("ClickDiseño", &ManagerMenu::ClickDiseno)
        .Method("ClickColorNitro", &ManagerMenu::ClickColorNitro)
        .Method("ClickAleron", &ManagerMenu::ClickAleron)
        .Method("ClickSettings", &ManagerMenu::ClickSettings)
        .Method("ClickChallenges", &ManagerMenu::ClickChallenges)
        .Method("ClickDrive", &ManagerMenu::ClickDrive)
        .Method("ClickBack", &ManagerMenu::ClickBack)
        .Method("SelectChallengeLevel", &ManagerMenu::SelectChallengeLevel)
        .Method("SeleccionarChristmas", &ManagerMenu::SeleccionarChristmas)
        .Method("ShowAd", &ManagerMenu::ShowAd)
        .Method("StartSceneChangeCountdown", &ManagerMenu::StartSceneChangeCountdown)
        .Method("ShowIntersGarage", &ManagerMenu::ShowIntersGarage)
        .Method("OpenChallenge", &ManagerMenu::OpenChallenge)
        .Method("loadInfoCar", &ManagerMenu::loadInfoCar)
        .Method("CargarCodigosCars", &ManagerMenu::CargarCodigosCars);
}

// Looked up again on each call and null when the camera or its component is missing, so callers
// test the result before they use it.
CameraController* ManagerMenu::views() {
    auto* cam = Camera.get();
    return cam ? cam->GetComponent<CameraController>() : nullptr;
}

CameraRotate* ManagerMenu::orbit() {
    auto* cam = Camera.get();
    return cam ? cam->GetComponent<CameraRotate>() : nullptr;
}

// The two components get opposite states in one call, so the fixed views and the orbit never steer
// the camera together. Handlers that start a fixed move from an orbiting zone call this with false
// first; StepTransitions hands control back at the end of the move.
void ManagerMenu::OrbitCameraOn(bool on) {
    if (auto* v = views()) v->SetEnabled(!on);
    if (auto* o = orbit()) o->SetEnabled(on);
}

// Only plays the animation; the object stays active. The panels faded here are deactivated later
// by StepTransitions, past 0.55 s, so that the fade can be seen before the panel goes.
void ManagerMenu::Fade(const Obj& h) {
    if (auto* go = h.get())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play("DegradadoNegativo");
}

void ManagerMenu::FadeIn(const Obj& h) {
    if (auto* go = h.get())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play("DegradadoPositivo");
}

// The value stays until the next call, so a handler without a Speed call, such as ClickLlantas,
// moves the camera at the speed set by an earlier one.
void ManagerMenu::Speed(float s) {
    if (auto* v = views()) v->transitionSpeed = s;
}

// Without an orbit component PuntoCiegoB keeps its last value. Call it before choosing a camera
// route: ClickCustomize and ClickBack read the flag right afterwards to decide between the
// blind-spot route and the direct one.
void ManagerMenu::CopyBlindSpot() {
    if (auto* o = orbit()) PuntoCiegoB = o->PuntoCiegoInt;
}

// Keeps the handle after the first successful lookup and searches by name again whenever the
// handle is empty, so a service that turns up after Start is still found. The result can be null,
// and each caller has its own path for that.
AdmobManagerInterstitial* ManagerMenu::Interstitial() {
    if (!AdmobInterstitial)
        if (auto* go = eng::GameObject::Find("AdmobInterstitial"))
            AdmobInterstitial = eng::Handle<AdmobManagerInterstitial>(go->GetComponent<AdmobManagerInterstitial>());
    return AdmobInterstitial.get();
}

void ManagerMenu::Start() {
    // 1
    OrbitCameraOn(false);
    SetShown(PanelAjustes, false);
    // 2
    auto* ads = Interstitial();
    if (ads) {
        ads->TypeGame(4);
        ads->timerCity = 0;
    } else {
        // The flag set below is shared with ShowAd, so the missing service is logged once here and
        // not again on each ride.
        eng::Log::Warning("ManagerMenu: no \"AdmobInterstitial\" (the menu started without the boot scene); rides start without ads");
        warnedNoAds_ = true;
    }
    // 3
    if (auto* b = BHistoria.get())
        if (auto* button = b->GetComponent<eng::ui::Button>()) button->onClick.AddListener([] { AdmobManagerInterstitial::typeGame = 0; });
    if (auto* button = BDriveGarage.get()) {
        // The listener holds a handle instead of a raw this, so a press that comes after the menu
        // component is gone finds null and does nothing.
        eng::Handle<ManagerMenu> self(this);
        button->onClick.AddListener([self] {
            if (auto* me = self.get())
                if (auto* ads = me->Interstitial()) ads->ShowInterstitial();
        });
        button->onClick.AddListener([] { AdmobManagerInterstitial::typeGame = 0; });
    }
}

// ---- entering zones

void ManagerMenu::ClickGarage() {
    // The zone change is guarded by Timer, but the badge refresh and SelectVehicle below stand
    // outside the guard and run on each press.
    if (Timer == 0) {
        ZonaMenu = 1;
        Speed(7);
        if (auto* v = views()) v->CameraGarage();
        for (auto* h : {&BGaraje, &BHistoria, &MenuPrincipal, &BRecompesado, &BSettings, &TextMenu}) Fade(*h);
        SetShown(BBack, true);
        FadeIn(BBack);
        SetShown(TextGarage, true);
        // Starts the timed half of the move: the menu panel stays up until 0.55 s, and the orbit
        // camera takes over after 0.7 s.
        TransitionGarage = 1;
    }
    loadInfoCar();
    if (auto* c = changeCar.get()) c->SelectVehicle();
}

void ManagerMenu::ClickCustomize() {
    if (Timer != 0) return;
    // The garage leaves the orbit camera running, so it is switched off before the fixed view is
    // asked to move.
    OrbitCameraOn(false);
    CopyBlindSpot();
    ZonaMenu = 2;
    Speed(2.5f);
    // With the flag at 1 the camera first takes the blind-spot route. StepTransitions calls
    // CameraCustomize past 0.4 s in zone 2, so both routes end at the same view.
    if (auto* v = views()) PuntoCiegoB == 1 ? v->CameraAMenuPuntoCiego() : v->CameraCustomize();
    for (auto* h : {&BCustomize, &PanelGaraje, &BNextCar, &BBackCar, &TextGarage}) Fade(*h);
    SetShown(TextCustomizacion, true);
    TransitionCustomize = 1;
    CargarCodigosCars();
}

void ManagerMenu::ClickLlantas() {
    if (Timer != 0) return;
    // Zones 3 to 8 share TransitionCustomize; the zone number alone tells StepTransitions which
    // panel to open, so it has to be set here and a new panel needs its own case there.
    ZonaMenu = 3;
    if (auto* v = views()) v->CameraLlantas();
    Fade(PanelCustomize);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickPintura() {
    if (Timer != 0) return;
    ZonaMenu = 4;
    Speed(7);
    if (auto* v = views()) v->CameraGarage();
    Fade(PanelCustomize);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickLlantasPintura() {
    if (Timer != 0) return;
    ZonaMenu = 5;
    Speed(2.5f);
    if (auto* v = views()) v->CameraPintarLlantas();
    Fade(PanelCustomize);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickDiseno() {
    if (Timer != 0) return;
    ZonaMenu = 6;
    Speed(7);
    if (auto* v = views()) v->CameraGarage();
    Fade(PanelCustomize);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickColorNitro() {
    if (Timer != 0) return;
    ZonaMenu = 7;
    Speed(7);
    if (auto* v = views()) v->CameraNitro();
    Fade(PanelCustomize);
    // Hidden at once instead of after the fade. ClickBack shows it again, because zone 7 returns
    // to the garage (zone 1) and not to the customisation hub.
    SetShown(PanelGaraje, false);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickAleron() {
    if (Timer != 0) return;
    ZonaMenu = 8;
    Speed(2.5f);
    if (auto* v = views()) v->CameraAleron();
    Fade(PanelCustomize);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickSettings() {
    if (Timer != 0) return;
    ZonaMenu = 9;
    if (auto* v = views()) v->CameraSettings();
    Fade(MenuPrincipal);
    SetShown(BSettings, false);
    SetShown(BBack, true);
    TransitionCustomize = 1;
}

void ManagerMenu::ClickChallenges() {
    if (Timer != 0) return;
    // Zone 11 lies under zone 10: back from here goes to 10, and back from 10 goes to the main
    // menu. No camera call is made, so the view stays where it is.
    ZonaMenu = 11;
    Fade(PanelTipos);
    TransitionCustomize = 1;
}

// ---- back

void ManagerMenu::ClickBack() {
    // Reached from the back button and from Escape. In zone 0 there is nothing to go back to, and
    // during a transition the press is dropped, not queued.
    if (Timer != 0 || ZonaMenu == 0) return;
    auto* v = views();
    auto* custom = CustomScript.get();
    switch (ZonaMenu) {
        case 1:
            OrbitCameraOn(false);
            Speed(2.5f);
            CopyBlindSpot();
            // Past 0.4 s this transition calls CameraMenu, so the blind-spot route chosen further
            // down also ends at the menu view.
            TransitionMenu = 1;
            for (auto* h : {&BNextCar, &BBackCar, &BBack, &TextGarage, &BCustomize, &PanelGaraje}) Fade(*h);
            SetShown(BSettings, true);
            SetShown(TextMenu, true);
            SetShown(MenuPrincipal, true);
            if (auto* c = changeCar.get()) {
                c->backMenu();
                c->CheckUnlocked();
            }
            if (v) PuntoCiegoB == 1 ? v->CameraAMenuPuntoCiego() : v->CameraMenu();
            ZonaMenu = 0;
            return;
        case 2:
            Speed(7);
            if (v) v->CameraGarage();
            Fade(TextCustomizacion);
            Fade(PanelCustomize);
            SetShown(TextGarage, true);
            SetShown(PanelGaraje, true);
            TransitionBackToGarage = 1;
            ZonaMenu = 1;
            return;
        case 3:
            Fade(PanelLlantas);
            SetShown(PanelCustomize, true);
            if (v) v->CameraCustomize();
            break;
        case 4:
        case 6:
            // Calls the customisation script's load before the zone is left. StepTransitions had
            // turned the orbit camera on for zones 4 and 6, which is why this case, unlike 3, 5
            // and 8, also switches it off and copies the blind-spot flag.
            if (custom) custom->LoadCustomizacion();
            Fade(ZonaMenu == 4 ? PanelPintura : PanelDiseno);
            SetShown(PanelCustomize, true);
            OrbitCameraOn(false);
            CopyBlindSpot();
            Speed(2.5f);
            if (v) PuntoCiegoB == 1 ? v->CameraAMenuPuntoCiego() : v->CameraCustomize();
            break;
        case 5:
            if (custom) custom->LoadCustomizacion();
            Fade(PanelPinturaLlantas);
            SetShown(PanelCustomize, true);
            if (v) v->CameraCustomize();
            break;
        case 7:
            if (custom) custom->SaveCharacter();
            Fade(PanelNitroColor);
            SetShown(PanelGaraje, true);
            if (v) v->CameraGarage();
            // Returns straight to zone 1, so it sets its own flag and zone and leaves before the
            // shared ending below, which would lead to zone 2.
            TransitionBackToGarage = 1;
            ZonaMenu = 1;
            CargarCodigosCars();
            return;
        case 8:
            if (custom) custom->LoadCustomizacion();
            Fade(PanelAleron);
            SetShown(PanelCustomize, true);
            if (v) v->CameraCustomize();
            break;
        case 9:
        case 10:
            TransitionMenu = 1;
            // Must come before ZonaMenu is cleared, since the zone decides which of the two panels
            // fades.
            Fade(ZonaMenu == 9 ? PanelAjustes : PanelJuegos);
            SetShown(BSettings, true);
            SetShown(BBack, false);
            SetShown(TextMenu, true);
            SetShown(MenuPrincipal, true);
            ZonaMenu = 0;
            return;
        case 11:
            // Going back here reuses the forward flag: with the zone set to 10, StepTransitions
            // closes the level list and shows PanelJuegos and PanelTipos.
            TransitionCustomize = 1;
            Fade(PanelChallengeLevels);
            SetShown(PanelTipos, true);
            ZonaMenu = 10;
            return;
        default:
            return;
    }
    // Zones 3 to 6 and 8 go back to the customisation hub.
    TransitionBackToGarage = 1;
    // Changed only after the switch, because the case for 4 and 6 still reads the old zone to pick
    // its panel. With 2 as the target, StepTransitions hides the six customisation sub-panels
    // together, so it need not know which one was open.
    ZonaMenu = 2;
    CargarCodigosCars();
}

// ---- per frame

void ManagerMenu::StepTransitions(float dt) {
    auto* v = views();
    // Resetting Timer is what lets the zone clicks through again. A transition that ended without
    // it would leave them and the back button blocked.
    auto end = [this](int& flag) {
        flag = 0;
        Timer = 0;
    };
    // The four blocks advance the same Timer, so the timings hold for one flag at a time. The
    // thresholds are separate tests, not stages: with frames of 0.25 s the clock reads 0.25, 0.5
    // and 0.75, and the third frame both swaps the panels and ends the transition. Steps repeat
    // each frame once their threshold is passed, so they must be harmless to repeat.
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
            end(TransitionGarage);
        }
    }
    if (TransitionMenu == 1) {
        Timer += dt;
        if (Timer > 0.4f && v) v->CameraMenu();
        if (Timer > 0.55f)
            for (auto* h : {&PanelGaraje, &PanelAjustes, &BBack, &TextGarage, &PanelJuegos, &PanelTipos, &PanelChallengeLevels})
                SetShown(*h, false);
        if (Timer > 0.7f) end(TransitionMenu);
    }
    if (TransitionCustomize == 1) {
        Timer += dt;
        const int z = ZonaMenu;
        if (Timer > 0.4f && z == 2 && v) v->CameraCustomize();
        if (Timer > 0.55f) {
            switch (z) {
                case 2: SetShown(PanelGaraje, false), SetShown(TextGarage, false), SetShown(PanelCustomize, true); break;
                case 3: SetShown(PanelCustomize, false), SetShown(PanelLlantas, true); break;
                case 4: SetShown(PanelCustomize, false), SetShown(PanelPintura, true); break;
                case 5: SetShown(PanelCustomize, false), SetShown(PanelPinturaLlantas, true); break;
                case 6: SetShown(PanelCustomize, false), SetShown(PanelDiseno, true); break;
                case 7: SetShown(PanelCustomize, false), SetShown(PanelNitroColor, true); break;
                case 8: SetShown(PanelCustomize, false), SetShown(PanelAleron, true); break;
                case 9: SetShown(MenuPrincipal, false), SetShown(PanelAjustes, true); break;
                case 10:
                    SetShown(MenuPrincipal, false), SetShown(PanelChallengeLevels, false);
                    SetShown(PanelJuegos, true), SetShown(PanelTipos, true);
                    break;
                case 11: SetShown(PanelTipos, false), SetShown(PanelChallengeLevels, true); break;
                default: break;
            }
        }
        if (Timer > 0.7f) {
            // Only the paint and design zones let the player orbit the bike; the other
            // customisation zones keep their fixed view.
            if (z == 4 || z == 6) OrbitCameraOn(true);
            end(TransitionCustomize);
        }
    }
    if (TransitionBackToGarage == 1) {
        Timer += dt;
        const int z = ZonaMenu;
        if (Timer > 0.4f && z == 2 && v) v->CameraCustomize();
        if (Timer > 0.55f) {
            if (z == 1) {
                SetShown(PanelGaraje, true);
                SetShown(PanelCustomize, false);
                SetShown(PanelNitroColor, false);
                SetShown(TextCustomizacion, false);
            } else if (z == 2) {
                for (auto* h : {&PanelLlantas, &PanelPintura, &PanelPinturaLlantas, &PanelDiseno, &PanelNitroColor, &PanelAleron})
                    SetShown(*h, false);
            }
        }
        if (Timer > 0.7f) {
            if (z == 1) OrbitCameraOn(true);
            end(TransitionBackToGarage);
        }
    }
}

void ManagerMenu::Update() {
    const float dt = eng::Time::deltaTime();
    // 1. Escape, unless a notice is open
    bool modal = Shown(confirmarCompraCoche) || Shown(noMoneyCompraCoche) || Shown(panelThanksComment) || Shown(panelNoInternet);
    // Runs before StepTransitions, so a transition started by Escape gets its first time step in
    // the same frame.
    if (!modal && eng::Input::GetKeyDown(eng::KeyCode::Escape)) ClickBack();
    // 2. transitions
    StepTransitions(dt);
    // 3. the ride countdown
    if (waitTime >= 0.1f) {
        // StartSceneChangeCountdown sets exactly 0.1f, the smallest value that counts. From there
        // to 0.5 is 0.4 s, about 24 frames at 60 frames a second.
        waitTime += dt;
        if (waitTime > 0.5f) Launch();
    }
}

void ManagerMenu::Launch() {
    // For a ladder step or the Christmas event the four selector keys are zeroed. For a normal
    // ride the scene changer and the bike selector do their part instead, before the load is
    // requested.
    if (challenge) {
        for (auto key : {saved::kTimeTrialInt, saved::kRadarInt, saved::kParkourInt, saved::kTutorialInt}) Prefs::SetInt(key, 0);
    } else {
        if (auto* s = sceneChange.get()) s->noSelectChallenge();
        if (auto* c = changeCar.get()) c->selectCar();
    }
    if (auto* s = sceneChange.get()) s->LevelLoader(2);
    else eng::Log::Warning("ManagerMenu: no scene changer linked; the ride cannot start");
    // Drops below the 0.1 threshold so that Update does not launch again on the next frame. It is
    // done without a scene changer too, which keeps the warning to one per attempt.
    waitTime = -0.1f;
}

// ---- rides

void ManagerMenu::ShowAd() {
    // The callback may run after the menu is gone, so it goes through a handle. Without the ad
    // service it is called directly, and the ride starts with the same countdown.
    eng::Handle<ManagerMenu> self(this);
    auto countdown = [self] {
        if (auto* me = self.get()) me->StartSceneChangeCountdown();
    };
    if (auto* ads = Interstitial()) {
        ads->ShowInterstitialThen(countdown);
    } else {
        if (!warnedNoAds_) eng::Log::Warning("ManagerMenu: no \"AdmobInterstitial\"; the ride starts without an ad");
        warnedNoAds_ = true;
        countdown();
    }
    AdmobManagerInterstitial::typeGame = 0;
}

void ManagerMenu::SelectChallengeLevel(int level) {
    // The level is saved and challenge set before the ad is requested, so both are in place
    // whenever the countdown reaches Launch.
    Prefs::SetInt(saved::kModoDesafio, level);
    challenge = true;
    challengeInt = level;
    eng::Handle<ManagerMenu> self(this);
    auto countdown = [self] {
        if (auto* me = self.get()) me->StartSceneChangeCountdown();
    };
    if (auto* ads = Interstitial()) ads->ShowInterstitialThen(countdown);
    else countdown();
}

void ManagerMenu::SeleccionarChristmas() {
    Prefs::SetInt(saved::kChristmasMode, 1);
    challenge = true;
    ShowAd();
}

void ManagerMenu::ShowIntersGarage() {
    if (!showAdGarage) return;
    if (auto* ads = Interstitial()) ads->ShowInterstitial();
}

void ManagerMenu::OpenChallenge(int level) {
    struct Row {
        int timeTrial, radar, parkour, zone;
    };
    // Row n - 1 belongs to level n. Level 5 reads {0, 2, 0, 2}: radar 2, the other two selectors
    // 0, zone 2. All three selectors are written each time, so one left by another level is
    // cleared.
    static const Row rows[] = {{1, 0, 0, 2}, {0, 1, 0, 2}, {0, 0, 1, 5}, {2, 0, 0, 2}, {0, 2, 0, 2},
                               {0, 0, 2, 5}, {3, 0, 0, 2}, {0, 3, 0, 2}, {0, 0, 3, 5}, {4, 0, 0, 5}};
    // Guards the table index; a level outside 1..10 changes no saved key and loads nothing.
    if (level < 1 || level > 10) return;
    const Row& r = rows[level - 1];
    Prefs::SetInt(saved::kTimeTrialInt, r.timeTrial);
    Prefs::SetInt(saved::kRadarInt, r.radar);
    Prefs::SetInt(saved::kParkourInt, r.parkour);
    AdmobManagerInterstitial::typeGame = 5;
    Prefs::SetInt(saved::kZoneMap, r.zone);
    if (auto* s = sceneChange.get()) s->SelectChallengeLevelScene(r.zone);
}

void ManagerMenu::CargarCodigosCars() {
    // Without a linked selector Carint keeps its last value.
    if (auto* c = changeCar.get()) Carint = c->Carint;
}

void ManagerMenu::loadInfoCar() {
    CargarCodigosCars();
    Obj* shown = nullptr;
    // The tests run upwards, so each one takes what the previous ones left: index 8 fails <= 7 and
    // lands in ClassA, which covers 8 to 10. Above 17 the method returns and the badges stay as
    // they were.
    if (Carint <= 3) shown = &ClassD;
    else if (Carint <= 5) shown = &ClassM;
    else if (Carint <= 7) shown = &ClassC;
    else if (Carint <= 10) shown = &ClassA;
    else if (Carint <= 13) shown = &ClassS;
    else if (Carint <= 17) shown = &ClassZ;
    else return;
    // Compares addresses, so one pass shows the chosen badge and hides the others.
    for (auto* h : {&ClassD, &ClassM, &ClassC, &ClassB, &ClassA, &ClassS, &ClassZ}) SetShown(*h, h == shown);
}
