#pragma once
// The free-roam supervisor on "GhostPlayer": follows the player bike and watches the free ride.
// It pays cash for air time, counts the distance and play time (saved), offers the goal bikes,
// logs the play-time events, switches traffic by zone, hides the free-roam props while an older
// mission runs and brings the bike back from restricted areas.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"

class BikeControl;
class DetectCollision;
class FadeOff;
class Kadrel_Demo;

class GhostPlayer : public eng::Behaviour {
public:
    using Obj = eng::Handle<eng::GameObject>;
    static constexpr float RewardPerAirSecond = 94.6f;  ///< coins per second in the air
    static constexpr float PanelAfterAir = 1.5f;        ///< seconds in the air before the panel shows
    static constexpr float PayAfterAir = 1;             ///< seconds in the air a landing must beat to pay
    static constexpr float TeleportDelay = 1;           ///< seconds from a restricted entry to the move
    static constexpr float ProbeRadius = 0.5f;          ///< metres: the supervisor's reach into the zones

    Obj Player;                                 ///< "Player(Clone)"
    eng::Handle<BikeControl> playerScript;
    Obj TrafficManager, CarHolder;              ///< "TrafficManager", "TrafficHolder"
    eng::Handle<FadeOff> fade;                  ///< on "FadeOff"
    float timer = 0;                            ///< seconds since a restricted entry
    bool startTimer = false;                    ///< a teleport is pending
    eng::Vector3 moveTo;                        ///< teleport target
    float x = 0, z = 0;                         ///< clamped coordinates of a fall-zone target
    bool xChange = false, zChange = false;      ///< whether each was clamped
    eng::Vector3 pointA{-477, 5, -190}, pointB{-292, 5, -440}, pointC{68, 5, -255}, pointD{424, 10, -421},
        pointE{783, 5, -76}, pointF{314, 5, 73}, pointG{-127, 10, 111}, pointH{85, 5, 244}, pointI{418, 5, 287};
    float distancia = 0;                        ///< nearest return point: best distance, metres
    int locationSpawn = 0;                      ///< nearest return point: index 0..8
    Obj PanelJumps;                             ///< air-time panel
    eng::Handle<eng::ui::Text> timeInAirText, rewardInAirText;
    float timerInAir = 0;                       ///< seconds of the current jump
    float rewardAir = 0;                        ///< coins the current jump is worth
    bool oneTimeAir = false;                    ///< the current jump was seen airborne
    int rewardAirInt = 0;                       ///< coins paid for the last jump
    bool startCloseAir = false;                 ///< the air-time panel is closing
    float timerCloseAir = 0;
    int coins = 0;                              ///< balance after the last payment
    int totalCoins = 0;                         ///< coins paid since the scene started
    eng::Handle<DetectCollision> collisionScript;  ///< contact flag
    int RaceInt = 0, RadarInt = 0, ParkourInt = 0, TutorialInt = 0;  ///< selector keys at creation
    Obj Radares, PuntosPruebas, ZoneIndicator, UIIndicator;
    bool oneTimeCheck = false;                  ///< free-roam props hidden for a mission
    float distance = 0;                         ///< km ridden in total
    float timerDistance = 0;                    ///< distance step clock
    float DistanceFirebase = 0;                 ///< km since distance was last saved
    float timerPlaying = 0;                     ///< seconds for the menu's review prompt
    float tiempoJugando = 0;                    ///< seconds played in total
    int multiplica = 1;                         ///< next 15-second event
    int multiplicaM = 1;                        ///< next 2-minute event
    Obj PanelRecompensaMoto;                    ///< bike-reward panel
    eng::Handle<eng::ui::Button> DesbloquearMoto;
    eng::Handle<eng::ui::Image> ImgMoto;
    eng::Handle<eng::ui::Text> TextoDesbloqueado;
    float multiplicador = 0.621371f;            ///< km to the display unit
    std::string typeUnit = "MI";                ///< display unit label
    int intUnits = 0;
    float objetivo1 = 10, objetivo2 = 25;       ///< distance goals, km
    int objetivo1win = 0, objetivo2win = 0;     ///< goals reached (saved)
    int motoDesbloqueada = 0;                   ///< goal bike the panel offers: 1..3
    std::string moto1, moto2, moto3;            ///< pictures of the goal bikes (sprite paths)
    float TimerReward = 0;                      ///< bike-reward panel clock, 0 while hidden
    eng::Handle<Kadrel_Demo> controller;        ///< the scene restart
    bool Jugando = false;                       ///< a mission or challenge runs
    bool EnseñarBool = false;                   ///< a bike-reward panel waits

    static void Describe(eng::TypeBuilder<GhostPlayer>& t);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    /// Writes "distance", "tiempoJugando" and "timerPlaying".
    void SaveDistance();
    /// Brings back the free-roam props an older mission hid (not the HUD indicator).
    void activeCityProps();
    /// Shows a bike-reward panel that waited for the mission to end.
    void EnseñarPanel();
    /// Fills and offers the bike-reward panel for goal 1, 2 or 3.
    void RecompensaMoto(int goal);
    /// The panel's unlock button: owns and selects the offered bike and restarts the scene.
    void DesbloquearMotoButton();
    void destroyPlayer();
    void HandleChallengeStarted(bool isPickUp);
    void HandleChallengeFinished();

    /// What entering a zone with this tag does (the supervisor's own trigger reach calls it).
    void EnterZone(eng::GameObject* zone);
    void ExitZone(eng::GameObject* zone);
    /// The teleport target for a restricted-area tag at the bike's position; false for other tags.
    bool TargetFor(const std::string& tag, const eng::Vector3& at, eng::Vector3& target);

private:
    eng::Routine CheckTime30();
    void Land(bool withEvent);
    void ResetJump();
    void DistanceStep();
    void PlayTimeEvents();
    void ShowRewardPanel();
    void ProbeZones();
    eng::Subscription started_, finished_;
    std::vector<eng::Handle<eng::GameObject>> zonesInside_;
};
