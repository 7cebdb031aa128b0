#pragma once
// The riding scene's HUD switcher on "THE MANAGER": at scene start it settles whether the player
// sees the free-ride HUD or the mission HUD, and it holds the panels other systems show (the ad
// pause and restart-bike panels, the coin-multiplier offer, the tutorial's exit question).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

class DisableUI : public eng::Behaviour {
public:
    using Obj = eng::Handle<eng::GameObject>;

    Obj FinalPos1;               ///< "Primero": won title
    Obj FinalPosUltimo;          ///< "Ultimo": lost title
    Obj Collectx2;               ///< "BCollectx2"
    Obj Collect;                 ///< "BCollect"
    Obj Restart;                 ///< "ButtonRestart"
    Obj WrongWay;                ///< "WrongWay"
    Obj LastLap;                 ///< "InfoLap"
    Obj InfoCarreraObj;          ///< "InfoRace"
    Obj PanelFinish;             ///< "PanelFinish"
    eng::Handle<eng::ui::Text> TextCountdown;  ///< "TextCountdown"
    Obj FondoInicial;            ///< "FondoInicial"
    Obj MoneyCount;              ///< "SoundCountMoney"
    Obj ButtonNextPrueba;        ///< "ButtonSiguientePrueba"
    Obj PanelSuperior;           ///< "PanelSuperior"
    Obj TextCheckpoints;         ///< "TextCheckpoints"
    Obj TutorialPanel;           ///< "TutorialPanel"
    Obj SoundCountdown;          ///< "SoundCountdown"
    Obj BrujulasMisiones;        ///< found in free ride, not used further
    Obj MarcasMisiones;          ///< found in free ride, not used further
    Obj MisionSuperedaText;      ///< "MisionCompletada"
    Obj BienHecho;               ///< "BienHecho"
    Obj PanelX2;                 ///< "PanelX2"
    Obj TextObjetivoPursuit;
    Obj PanelPursuit;
    Obj ButtonRetryCheckpoint;
    Obj PanelRadar;
    int RaceInt = 0;             ///< saved "TimeTrialInt" read at creation
    int ParkourInt = 0;          ///< saved "ParkourInt" read at creation
    int RadarInt = 0;            ///< saved "RadarInt" read at creation
    int TutorialInt = 0;         ///< saved "TutorialInt" read at creation
    Obj NormalPause;             ///< free-ride pause button
    Obj RacePause;               ///< race pause button
    Obj PanelPause;              ///< pause panel
    Obj QuestionTutorial;        ///< the tutorial's leave-the-tutorial question
    Obj BTExit;                  ///< the tutorial's exit button
    Obj MapCanvas;               ///< minimap canvas (animator)
    float timerActivar = 0;      ///< seconds since a mission was left; the map fades in past 2 s
    float timerInitial = 0.1f;   ///< seconds the settings panel has been up; hidden past 1 s
    Obj PanelSettings;           ///< settings panel of the riding scene
    eng::Handle<eng::ui::CanvasGroup> DistanceReward;  ///< distance-milestone HUD
    Obj PanelPausapublicitaria;  ///< ad-pause panel, shown by the interstitial manager
    Obj PanelRestartBike;        ///< restart-bike panel, shown by the interstitial manager
    eng::Handle<eng::ui::Text> TimerPausaPublicitaria;  ///< ad-pause countdown text
    Obj PanelRewardedInterstitial;                      ///< rewarded-interstitial notice
    eng::Handle<eng::ui::Text> TimerRewardedInterstitial;  ///< its countdown text
    Obj PanelChristmas;          ///< Christmas event panel
    Obj BRewardCoin;             ///< coin-multiplier offer button

    static void Describe(eng::TypeBuilder<DisableUI>& t);
    /// Reads the mission keys; in free ride finds the mission HUD by name.
    void Awake() override;
    /// Every object of the scene exists: hides what the chosen mode does not show.
    void Start() override;
    void Update() override;

    /// Back to the free-ride HUD after a mission ended without a scene load.
    void leaveChallenge();

    /// True when any of the four mission keys was set at creation.
    bool inMission() const { return RaceInt != 0 || ParkourInt != 0 || RadarInt != 0 || TutorialInt != 0; }
};
