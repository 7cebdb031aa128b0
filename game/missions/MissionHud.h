#pragma once
// The objects of the riding scene's HUD that the missions, the HUD switcher and the free-roam
// supervisor find by name: one list for the content generator and the tests, each name once.
#include <array>
#include <string_view>

namespace missionhud {

enum class Kind { Group, Text, Image, Button, Panel };  ///< Panel: a group that fades (canvas group and animator)

struct Entry {
    std::string_view name;
    Kind kind;
};

inline constexpr std::array kObjects{
    // start and countdown
    Entry{"RaceUI", Kind::Group}, Entry{"FondoInicial", Kind::Image}, Entry{"TextCountdown", Kind::Text},
    Entry{"SoundCountdown", Kind::Group}, Entry{"InfoRace", Kind::Group}, Entry{"Controller Buttons", Kind::Panel},
    Entry{"TextTimer", Kind::Text}, Entry{"TextTimeObjetivo", Kind::Text}, Entry{"TextCheckpoints", Kind::Text},
    Entry{"TextCheckpointsTotal", Kind::Text}, Entry{"TextLaps", Kind::Text}, Entry{"TextLaps /3", Kind::Text},
    Entry{"TextVUELTA", Kind::Text}, Entry{"InfoLap", Kind::Text}, Entry{"TextPosition", Kind::Text},
    Entry{"CheckpointPassed", Kind::Panel}, Entry{"WrongWay", Kind::Text}, Entry{"Flash", Kind::Image},
    Entry{"ButtonRetryCheckpoint", Kind::Button},
    // objective texts
    Entry{"TextObjetivoRace", Kind::Text}, Entry{"TextObjetivoRadar", Kind::Text}, Entry{"TextObjetivoParkour", Kind::Text},
    Entry{"TextObjetivoPursuit", Kind::Text}, Entry{"TextObjetivoEntrega", Kind::Text}, Entry{"PanelPursuit", Kind::Image},
    // speed trap
    Entry{"PanelRadar", Kind::Image}, Entry{"SliderRadar", Kind::Group}, Entry{"PanelActualSpeed", Kind::Image},
    Entry{"TextActualSpeed", Kind::Text}, Entry{"TextSpeed", Kind::Text}, Entry{"TextMySpeed", Kind::Text},
    // finish panel
    Entry{"PanelFinish", Kind::Panel}, Entry{"Primero", Kind::Text}, Entry{"Ultimo", Kind::Text},
    Entry{"MisionCompletada", Kind::Text}, Entry{"BienHecho", Kind::Text}, Entry{"TextFinalTime", Kind::Text},
    Entry{"TextFinalSpeed", Kind::Text}, Entry{"TextReward", Kind::Text}, Entry{"TextCoins", Kind::Text},
    Entry{"BCollect", Kind::Button}, Entry{"BCollect_new", Kind::Button}, Entry{"BCollectx2", Kind::Button},
    Entry{"BCollectx2_new", Kind::Button}, Entry{"BCollectx2_Resplandor", Kind::Image}, Entry{"PanelX2", Kind::Image},
    Entry{"BConfirmarReward", Kind::Button}, Entry{"ButtonRestart", Kind::Button},
    Entry{"ButtonSiguientePrueba", Kind::Button}, Entry{"TextContinue", Kind::Text}, Entry{"TextLeave", Kind::Text},
    Entry{"BlockRedText", Kind::Text}, Entry{"ButtonGoToGarage", Kind::Button},
    Entry{"ButtonContinuarDesafio", Kind::Button}, Entry{"PanelGiftChallenge", Kind::Image},
    Entry{"ButtonContinuarDesafio5", Kind::Button}, Entry{"ButtonSiguientePrueba5", Kind::Button},
    Entry{"PanelSuperior", Kind::Image}, Entry{"TextCoinsSuperior", Kind::Text}, Entry{"SoundCountMoney", Kind::Group},
    // other
    Entry{"RaceManager", Kind::Group}, Entry{"MapCanvas", Kind::Panel}, Entry{"ButtonMinimap", Kind::Button},
    Entry{"ButtonReiniciarP", Kind::Button}, Entry{"ButtonSalirP", Kind::Button}, Entry{"TutorialPanel", Kind::Image},
    Entry{"ButtonSalirPT", Kind::Button}, Entry{"BrujulasMisiones", Kind::Group}, Entry{"MarcasMisiones", Kind::Group},
    // free-roam supervisor and the fade
    Entry{"PanelJumps", Kind::Panel}, Entry{"PanelRecompensaMoto", Kind::Panel}, Entry{"FadeOff", Kind::Panel},
};

/// Objects of the free-roam supervisor and the fade that live outside the HUD canvas.
inline constexpr std::array<std::string_view, 1> kSceneObjects{"GhostPlayer"};

}  // namespace missionhud
