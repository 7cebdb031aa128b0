#pragma once
// The frame shared by the older checkpoint missions (time trial, parkour, speed trap): the bike on
// its start marker, an 8 s countdown, one gate moved along the template's "Path<k>" points, the
// off-route respawn, and the finish panel with its reward, collect, doubled collect after a
// rewarded video, the ladder buttons and the way back to free ride.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Material.h"

class AdmobManagerRewarded;
class BikeControl;
class DisableUI;
class FadeOff;
class GhostPlayer;
class Kadrel_Camera;

enum class MissionFamily { TimeTrial, Parkour, SpeedTrap };

class CheckpointMission : public eng::Behaviour {
public:
    static constexpr float CountdownStart = 8;
    static constexpr float OffRouteMargin = 75;    ///< metres beyond the distance at placement
    static constexpr float OffRouteCheck = 2;      ///< seconds between off-route checks
    static constexpr float CountRate = 7500;       ///< coins per second of the counted rewards
    static constexpr float PanelDelay = 4.5f;      ///< seconds after the finish before the rewards show
    static inline const eng::Vector3 ParkedPose{-1000, 100, -128};  ///< where the finished gate goes

    // Template data.
    eng::Handle<eng::GameObject> Checkpoint;       ///< the gate moved along the path (time trial, parkour)
    std::shared_ptr<eng::Material> NormalMat, FinishMat;
    int numTotalCheckpoints = 0;                   ///< gates in the whole mission
    float tiempoABatir = 0;                        ///< seconds to beat
    eng::Handle<eng::GameObject> posPlayerObj;     ///< start marker (DirectionCheckpoint)
    int numTotalCheckpointsLap = 0;                ///< speed trap: gates per lap
    float velocidaObjetivo = 100;                  ///< speed trap: target average, km/h
    bool Laps = false;                             ///< speed trap: show the lap texts
    eng::Handle<eng::GameObject> RadarChallengeObj;  ///< speed trap: the instance destroyed at the end

    // Run-time state.
    int CuentaCheckpoints = 0, TotalCheckpoints = 0;
    int Vuelta = 1;                                ///< speed trap: current lap
    float Countdown = CountdownStart;
    int StartTimer = 0;                            ///< 1 while the timer runs
    float Timer = 0, minutes = 0, seconds = 0, miliseconds = 0;
    float MaxDistance = 0, distance = 0, Timedistance = 0;
    eng::Vector3 initialPos;
    eng::Quaternion initialRot = eng::Quaternion::identity;
    std::string rangeRace;                         ///< bike class code
    int RewardCoins = 12000;
    float RewardFloat = 0;                         ///< counted reward on the finish panel
    int floatRewardMultiplicator = 1;
    int coins = 0;
    float MoneySuperior = 0;                       ///< counted balance on the top coin bar
    int collected = 0;
    int challengeComplete = 0;
    float TimerFinalMenu = 0, TimerMenu = 0;
    int ZonaMenu = 0;
    float timerColl = 0, timerDestroyer = 0, radarDisable = 0;
    bool disableUpdate = false;
    bool showVideo = false, VideoLoad = false;
    int VideoVisto = 0;
    bool HaVistoRewarded = false;
    int missionNumber = 0;                         ///< "TimeTrialInt" / "ParkourInt" / "RadarInt" in files
    int intUnits = 0;
    float multiplicator = 1;
    std::string typeVelocity;
    float sumaSpeed = 0, mediaSpeed = 0, oldSpeed = 0;
    float valueSlider = 0, oldSlider = 0, oldMedia = 0, timerDisable = 0;

    explicit CheckpointMission(MissionFamily f) : family_(f) {}

    /// Finds the HUD, the bike and the services by name.
    void Awake() override;
    /// Every object exists: reward, HUD, buttons, the bike on its marker, the first gate.
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider* other) override;

    void CalculeReward();
    void cambiarCheckpoint();
    void TimerOn();
    void MetaFinal();
    void MaterialNormal();
    void restartPosInCheckpoint();
    void RecogerRecompensa();
    void RewardedCoinsX2();
    void RecogerRecompensaX2();
    void continuar();

    MissionFamily family() const { return family_; }
    bool finished() const { return TotalCheckpoints == numTotalCheckpoints; }
    bool won() const;
    /// Laps of the speed trap (whole division; 0 without gates per lap).
    int laps() const { return numTotalCheckpointsLap == 0 ? 0 : numTotalCheckpoints / numTotalCheckpointsLap; }
    /// "mm:ss:cc" (running) or "mm:ss.cc" (final) of `t` seconds.
    static std::string FormatTime(float t, bool final);

protected:
    template <typename T>
    static void DescribeFields(eng::TypeBuilder<T>& t, const char* numberKey);

private:
    eng::GameObject* Hud(const std::string& name) const;
    void Show(const std::string& name, bool on) const;
    void Play(const std::string& name, std::string_view state) const;
    void SetText(const std::string& name, const std::string& text) const;
    void Bind(const std::string& button, void (CheckpointMission::*handler)(), bool clearFirst = true);
    eng::GameObject* PathPoint(int k) const;
    void PlaceBike(const eng::Vector3& p, const eng::Quaternion& q);
    void Collect(bool doubled);
    void FinishStep(float dt);
    void SpeedTrapFrame(float dt);
    void EndStep();
    const char* Mode() const;
    std::string MissionKey() const;
    eng::GameObject* Gate() const;

    MissionFamily family_;
    std::map<std::string, eng::Handle<eng::GameObject>, std::less<>> hud_;
    eng::Handle<BikeControl> bike_;
    eng::Handle<Kadrel_Camera> camera_;
    eng::Handle<GhostPlayer> ghost_;
    eng::Handle<FadeOff> fade_;
    eng::Handle<AdmobManagerRewarded> rewarded_;
    eng::Handle<DisableUI> disableUI_;
    bool paid_ = false;  // one payment per run, whichever collect button comes first
};

template <typename T>
void CheckpointMission::DescribeFields(eng::TypeBuilder<T>& t, const char* numberKey) {
    using M = CheckpointMission;
    t.Field("Checkpoint", &M::Checkpoint).Field("NormalMat", &M::NormalMat).Field("FinishMat", &M::FinishMat)
        .Field("numTotalCheckpoints", &M::numTotalCheckpoints).Field("tiempoABatir", &M::tiempoABatir)
        .Field("posPlayerObj", &M::posPlayerObj).Field("numTotalCheckpointsLap", &M::numTotalCheckpointsLap)
        .Field("velocidaObjetivo", &M::velocidaObjetivo).Field("Laps", &M::Laps)
        .Field("RadarChallengeObj", &M::RadarChallengeObj).Field("CuentaCheckpoints", &M::CuentaCheckpoints)
        .Field("TotalCheckpoints", &M::TotalCheckpoints).Field("Vuelta", &M::Vuelta).Field("Countdown", &M::Countdown)
        .Field("StartTimer", &M::StartTimer).Field("Timer", &M::Timer).Field("minutes", &M::minutes)
        .Field("seconds", &M::seconds).Field("miliseconds", &M::miliseconds).Field("MaxDistance", &M::MaxDistance)
        .Field("distance", &M::distance).Field("Timedistance", &M::Timedistance).Field("initialPos", &M::initialPos)
        .Field("rangeRace", &M::rangeRace).Field("RewardCoins", &M::RewardCoins).Field("RewardFloat", &M::RewardFloat)
        .Field("floatRewardMultiplicator", &M::floatRewardMultiplicator).Field("coins", &M::coins)
        .Field("MoneySuperior", &M::MoneySuperior).Field("collected", &M::collected)
        .Field("challengeComplete", &M::challengeComplete).Field("TimerFinalMenu", &M::TimerFinalMenu)
        .Field("TimerMenu", &M::TimerMenu).Field("ZonaMenu", &M::ZonaMenu).Field("timerColl", &M::timerColl)
        .Field("timerDestroyer", &M::timerDestroyer).Field("radarDisable", &M::radarDisable)
        .Field("disableUpdate", &M::disableUpdate).Field("showVideo", &M::showVideo).Field("VideoLoad", &M::VideoLoad)
        .Field("VideoVisto", &M::VideoVisto).Field("HaVistoRewarded", &M::HaVistoRewarded)
        .Field(numberKey, &M::missionNumber).Field("intUnits", &M::intUnits).Field("multiplicator", &M::multiplicator)
        .Field("typeVelocity", &M::typeVelocity).Field("sumaSpeed", &M::sumaSpeed).Field("mediaSpeed", &M::mediaSpeed)
        .Field("oldSpeed", &M::oldSpeed).Field("valueSlider", &M::valueSlider).Field("oldSlider", &M::oldSlider)
        .Field("oldMedia", &M::oldMedia).Field("timerDisable", &M::timerDisable);
    t.Method("RecogerRecompensa", &M::RecogerRecompensa).Method("RewardedCoinsX2", &M::RewardedCoinsX2)
        .Method("RecogerRecompensaX2", &M::RecogerRecompensaX2).Method("continuar", &M::continuar)
        .Method("restartPosInCheckpoint", &M::restartPosInCheckpoint);
}

/// The time trial on its gate.
class Contrarreloj : public CheckpointMission {
public:
    Contrarreloj() : CheckpointMission(MissionFamily::TimeTrial) {}
    static void Describe(eng::TypeBuilder<Contrarreloj>& t) { DescribeFields(t, "TimeTrialInt"); }
};

/// The parkour on its gate: the time trial's rules with its own keys and rewards.
class Parkour : public CheckpointMission {
public:
    Parkour() : CheckpointMission(MissionFamily::Parkour) {}
    static void Describe(eng::TypeBuilder<Parkour>& t) { DescribeFields(t, "ParkourInt"); }
};

/// The speed trap: laps of gates, won by the average speed measured at them.
class RadarChallenge : public CheckpointMission {
public:
    RadarChallenge() : CheckpointMission(MissionFamily::SpeedTrap) {}
    static void Describe(eng::TypeBuilder<RadarChallenge>& t) { DescribeFields(t, "RadarInt"); }
};
