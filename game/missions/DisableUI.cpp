/*
 * Chooses between the free-ride and the mission HUD once per scene start, from the four saved
 * mission ints. Awake reads those ints and, in free ride, looks the mission widgets up by name;
 * Start then shows and hides according to inMission. Update runs two small clocks, one that puts
 * the settings panel away after the start and one that brings the minimap back after
 * leaveChallenge. A clock at zero is idle, and setting it to a small positive value starts it.
 */
#include "game/missions/DisableUI.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/HudLookup.h"

ENG_COMPONENT(DisableUI, eng::Behaviour);

using eng::GameObject;

void DisableUI::Describe(eng::TypeBuilder<DisableUI>& t) {
    t.Field("FinalPos1", &DisableUI::FinalPos1)
        .Field("FinalPosUltimo", &DisableUI::FinalPosUltimo)
        .Field("Collectx2", &DisableUI::Collectx2)
        .Field("Collect", &DisableUI::Collect)
        .Field("Restart", &DisableUI::Restart)
        .Field("WrongWay", &DisableUI::WrongWay)
        .Field("LastLap", &DisableUI::LastLap)
        .Field("InfoCarreraObj", &DisableUI::InfoCarreraObj)
        .Field("PanelFinish", &DisableUI::PanelFinish)
        .Field("TextCountdown", &DisableUI::TextCountdown)
        .Field("FondoInicial", &DisableUI::FondoInicial)
        .Field("MoneyCount", &DisableUI::MoneyCount)
        .Field("ButtonNextPrueba", &DisableUI::ButtonNextPrueba)
        .Field("PanelSuperior", &DisableUI::PanelSuperior)
        .Field("TextCheckpoints", &DisableUI::TextCheckpoints)
        .Field("TutorialPanel", &DisableUI::TutorialPanel)
        .Field("SoundCountdown", &DisableUI::SoundCountdown)
        .Field("BrujulasMisiones", &DisableUI::BrujulasMisiones)
        .Field("MarcasMisiones", &DisableUI::MarcasMisiones)
        .Field("MisionSuperedaText", &DisableUI::MisionSuperedaText)
        .Field("BienHecho", &DisableUI::BienHecho)
        .Field("PanelX2", &DisableUI::PanelX2)
        .Field("TextObjetivoPursuit", &DisableUI::TextObjetivoPursuit)
        .Field("PanelPursuit", &DisableUI::PanelPursuit)
        .Field("ButtonRetryCheckpoint", &DisableUI::ButtonRetryCheckpoint)
        .Field("PanelRadar", &DisableUI::PanelRadar)
        .Field("RaceInt", &DisableUI::RaceInt)
        .Field("ParkourInt", &DisableUI::ParkourInt)
        .Field("RadarInt", &DisableUI::RadarInt)
        .Field("TutorialInt", &DisableUI::TutorialInt)
        .Field("NormalPause", &DisableUI::NormalPause)
        .Field("RacePause", &DisableUI::RacePause)
        .Field("PanelPause", &DisableUI::PanelPause)
        .Field("QuestionTutorial", &DisableUI::QuestionTutorial)
        .Field("BTExit", &DisableUI::BTExit)
        .Field("MapCanvas", &DisableUI::MapCanvas)
        .Field("timerActivar", &DisableUI::timerActivar)
        .Field("timerInitial", &DisableUI::timerInitial)
        .Field("PanelSettings", &DisableUI::PanelSettings)
        .Field("DistanceReward", &DisableUI::DistanceReward)
        .Field("PanelPausapublicitaria", &DisableUI::PanelPausapublicitaria)
        .Field("PanelRestartBike", &DisableUI::PanelRestartBike)
        .Field("TimerPausaPublicitaria", &DisableUI::TimerPausaPublicitaria)
        .Field("PanelRewardedInterstitial", &DisableUI::PanelRewardedInterstitial)
        .Field("TimerRewardedInterstitial", &DisableUI::TimerRewardedInterstitial)
        .Field("PanelChristmas", &DisableUI::PanelChristmas)
        .Field("BRewardCoin", &DisableUI::BRewardCoin);
    t.Method("leaveChallenge", &DisableUI::leaveChallenge);
}

namespace {

// Callers overwrite a link only when this returns an object, so a widget missing from the scene
// costs a warning and the field keeps whatever the scene linked.
GameObject* FindHud(std::string_view name, const GameObject* context) {
    GameObject* go = missionhud::FindNamed(std::string(name));
    if (!go) eng::Log::Warning(fmt::format("DisableUI: HUD object \"{}\" is missing from the scene; left alone", name), context);
    return go;
}

void Show(const eng::Handle<GameObject>& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}

// An object that is unlinked, inactive or without an animator is passed over silently, so callers
// need not check whether the panel is currently shown.
void PlayOn(const eng::Handle<GameObject>& h, std::string_view state) {
    if (auto* go = h.get(); go && go->activeInHierarchy())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play(state);
}

}  // namespace

void DisableUI::Awake() {
    RaceInt = eng::Prefs::GetInt(saved::kTimeTrialInt);
    ParkourInt = eng::Prefs::GetInt(saved::kParkourInt);
    RadarInt = eng::Prefs::GetInt(saved::kRadarInt);
    TutorialInt = eng::Prefs::GetInt(saved::kTutorialInt);
    // Looked up in both modes, unlike the widgets below, because Start may have to hide it in a
    // race, speed trap or parkour as well as in free ride.
    if (auto* go = FindHud("TutorialPanel", gameObject())) TutorialPanel = go;

    if (!inMission()) {
        // In a mission the scene's own links stay; in free ride the HUD is found afresh so it can be hidden.
        const std::pair<Obj*, const char*> byName[] = {
            {&PanelPursuit, "PanelPursuit"}, {&PanelRadar, "PanelRadar"},
            {&TextObjetivoPursuit, "TextObjetivoPursuit"}, {&WrongWay, "WrongWay"},
            {&LastLap, "InfoLap"}, {&InfoCarreraObj, "InfoRace"}, {&PanelFinish, "PanelFinish"},
            {&FinalPos1, "Primero"}, {&FinalPosUltimo, "Ultimo"}, {&Collectx2, "BCollectx2"},
            {&Collect, "BCollect"}, {&Restart, "ButtonRestart"}, {&FondoInicial, "FondoInicial"},
            {&MoneyCount, "SoundCountMoney"}, {&ButtonNextPrueba, "ButtonSiguientePrueba"},
            {&PanelSuperior, "PanelSuperior"}, {&SoundCountdown, "SoundCountdown"},
            {&TextCheckpoints, "TextCheckpoints"}, {&BrujulasMisiones, "BrujulasMisiones"},
            {&MarcasMisiones, "MarcasMisiones"}, {&MisionSuperedaText, "MisionCompletada"},
            {&BienHecho, "BienHecho"}, {&PanelX2, "PanelX2"},
            {&ButtonRetryCheckpoint, "ButtonRetryCheckpoint"},
        };
        // The table pairs the address of a field with its scene name, so the loop writes straight
        // into the members. Several names differ from their field, for example LastLap is found as
        // "InfoLap".
        for (auto& [field, name] : byName)
            if (auto* go = FindHud(name, gameObject())) *field = go;
        // Kept out of the table because the field holds the Text component, not the object.
        if (auto* go = FindHud("TextCountdown", gameObject())) TextCountdown = go->GetComponent<eng::ui::Text>();
    }
    if (eng::Prefs::GetInt(saved::kChristmasMode) == 1) Show(PanelChristmas, true);
}

void DisableUI::Start() {
    // Hidden in Start rather than Awake, when the objects Awake looked up by name are already
    // linked. The pause panel starts closed in both modes.
    Show(PanelPause, false);
    if (inMission()) {
        Show(RacePause, true);
        Show(NormalPause, false);
        // Hidden through its alpha while the object stays active; leaveChallenge sets the alpha
        // back to 1.
        if (auto* group = DistanceReward.get()) group->alpha = 0;
    } else {
        // The free-ride hide list. BrujulasMisiones and MarcasMisiones are looked up in Awake but
        // are not in it, so their state is left as the scene has it. A widget added to the mission
        // HUD needs an entry here and, if it is found by name, in Awake's table.
        for (Obj* o : {&PanelPursuit, &PanelRadar, &TextObjetivoPursuit, &WrongWay, &LastLap, &InfoCarreraObj,
                       &PanelFinish, &FinalPos1, &FinalPosUltimo, &Collectx2, &Collect, &Restart, &FondoInicial,
                       &MoneyCount, &ButtonNextPrueba, &PanelSuperior, &SoundCountdown, &TextCheckpoints,
                       &MisionSuperedaText, &BienHecho, &PanelX2, &ButtonRetryCheckpoint, &TutorialPanel, &RacePause})
            Show(*o, false);
        if (auto* text = TextCountdown.get()) text->gameObject()->SetActive(false);
        Show(NormalPause, true);
    }
    // The tutorial is the one mode that keeps its panel: with TutorialInt alone set, neither this
    // line nor the free-ride list hides it.
    if (RaceInt > 0 || RadarInt > 0 || ParkourInt > 0) Show(TutorialPanel, false);
}

void DisableUI::Update() {
    // Started at 0.01 by leaveChallenge, so the map's second animation plays about two seconds
    // after the first; going back to 0 makes it play once.
    if (timerActivar > 0) {
        timerActivar += eng::Time::deltaTime();
        if (timerActivar > 2) {
            PlayOn(MapCanvas, "DegradadoPositivo");
            timerActivar = 0;
        }
    }
    // The field's default of 0.1 meets this test in the first Update, so the panel goes away about
    // 0.9 s into the scene. The reset to 0 falls below 0.1 and stops the clock for good unless
    // something sets it again.
    if (timerInitial >= 0.1f) {
        timerInitial += eng::Time::deltaTime();
        if (timerInitial > 1) {
            if (auto* panel = PanelSettings.get()) {
                // Enabled before the panel is deactivated, so the animator is already on when the
                // panel is next shown.
                if (auto* anim = panel->GetComponentInChildren<eng::Animator>(true)) anim->SetEnabled(true);
                panel->SetActive(false);
            }
            timerInitial = 0;
        }
    }
}

// Swaps the pause buttons and the distance HUD by hand because no scene load will run Start again.
// RaceInt and its siblings are left as they are, so inMission goes on answering for the mode the
// scene began in.
void DisableUI::leaveChallenge() {
    Show(RacePause, false);
    Show(NormalPause, true);
    if (auto* group = DistanceReward.get()) group->alpha = 1;
    PlayOn(MapCanvas, "DegradadoNegativo");
    // Above zero, to start the clock in Update; a second call during the wait begins the two
    // seconds anew.
    timerActivar = 0.01f;
}
