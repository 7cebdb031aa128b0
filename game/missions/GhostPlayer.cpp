/*
 * Follows the bike through the riding scene and keeps the ride's running totals. FixedUpdate moves
 * this object onto the bike and compares the trigger zones around it with those of the step
 * before; entering a restricted zone starts a fade and a delayed teleport that Update carries out.
 * Update also pays for air time, adds distance and play time, and times the bike-reward panel.
 * Totals build up in memory and reach the prefs through SaveDistance, while challenge events
 * decide when an earned bike offer may appear.
 */
#include "game/missions/GhostPlayer.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/garage/LocalizationManager.h"
#include "game/garage/SavedKeys.h"
#include "game/missions/DetectCollision.h"
#include "game/missions/FadeOff.h"
#include "game/missions/MissionKeys.h"
#include "game/missions/MissionLadder.h"
#include "game/vehicles/kadrel/Kadrel_Demo.h"
#include "sdk/Analytics.h"

ENG_COMPONENT(GhostPlayer, eng::Behaviour);

using eng::GameObject;
using eng::Prefs;
using eng::Vector3;

void GhostPlayer::Describe(eng::TypeBuilder<GhostPlayer>& t) {
    t.Field("Player", &GhostPlayer::Player)
        .Field("playerScript", &GhostPlayer::playerScript)
        .Field("TrafficManager", &GhostPlayer::TrafficManager)
        .Field("CarHolder", &GhostPlayer::CarHolder)
        .Field("fade", &GhostPlayer::fade)
        .Field("timer", &GhostPlayer::timer)
        .Field("startTimer", &GhostPlayer::startTimer)
        .Field("moveTo", &GhostPlayer::moveTo)
        .Field("x", &GhostPlayer::x)
        .Field("z", &GhostPlayer::z)
        .Field("xChange", &GhostPlayer::xChange)
        .Field("zChange", &GhostPlayer::zChange)
        .Field("pointA", &GhostPlayer::pointA)
        .Field("pointB", &GhostPlayer::pointB)
        .Field("pointC", &GhostPlayer::pointC)
        .Field("pointD", &GhostPlayer::pointD)
        .Field("pointE", &GhostPlayer::pointE)
        .Field("pointF", &GhostPlayer::pointF)
        .Field("pointG", &GhostPlayer::pointG)
        .Field("pointH", &GhostPlayer::pointH)
        .Field("pointI", &GhostPlayer::pointI)
        .Field("distancia", &GhostPlayer::distancia)
        .Field("locationSpawn", &GhostPlayer::locationSpawn)
        .Field("PanelJumps", &GhostPlayer::PanelJumps)
        .Field("timeInAirText", &GhostPlayer::timeInAirText)
        .Field("rewardInAirText", &GhostPlayer::rewardInAirText)
        .Field("timerInAir", &GhostPlayer::timerInAir)
        .Field("rewardAir", &GhostPlayer::rewardAir)
        .Field("oneTimeAir", &GhostPlayer::oneTimeAir)
        .Field("rewardAirInt", &GhostPlayer::rewardAirInt)
        .Field("startCloseAir", &GhostPlayer::startCloseAir)
        .Field("timerCloseAir", &GhostPlayer::timerCloseAir)
        .Field("coins", &GhostPlayer::coins)
        .Field("totalCoins", &GhostPlayer::totalCoins)
        .Field("collisionScript", &GhostPlayer::collisionScript)
        .Field("RaceInt", &GhostPlayer::RaceInt)
        .Field("RadarInt", &GhostPlayer::RadarInt)
        .Field("ParkourInt", &GhostPlayer::ParkourInt)
        .Field("TutorialInt", &GhostPlayer::TutorialInt)
        .Field("Radares", &GhostPlayer::Radares)
        .Field("PuntosPruebas", &GhostPlayer::PuntosPruebas)
        .Field("ZoneIndicator", &GhostPlayer::ZoneIndicator)
        .Field("UIIndicator", &GhostPlayer::UIIndicator)
        .Field("oneTimeCheck", &GhostPlayer::oneTimeCheck)
        .Field("distance", &GhostPlayer::distance)
        .Field("timerDistance", &GhostPlayer::timerDistance)
        .Field("DistanceFirebase", &GhostPlayer::DistanceFirebase)
        .Field("timerPlaying", &GhostPlayer::timerPlaying)
        .Field("tiempoJugando", &GhostPlayer::tiempoJugando)
        .Field("multiplica", &GhostPlayer::multiplica)
        .Field("multiplicaM", &GhostPlayer::multiplicaM)
        .Field("PanelRecompensaMoto", &GhostPlayer::PanelRecompensaMoto)
        .Field("DesbloquearMoto", &GhostPlayer::DesbloquearMoto)
        .Field("ImgMoto", &GhostPlayer::ImgMoto)
        .Field("TextoDesbloqueado", &GhostPlayer::TextoDesbloqueado)
        .Field("multiplicador", &GhostPlayer::multiplicador)
        .Field("typeUnit", &GhostPlayer::typeUnit)
        .Field("intUnits", &GhostPlayer::intUnits)
        .Field("objetivo1", &GhostPlayer::objetivo1)
        .Field("objetivo2", &GhostPlayer::objetivo2)
        .Field("objetivo1win", &GhostPlayer::objetivo1win)
        .Field("objetivo2win", &GhostPlayer::objetivo2win)
        .Field("motoDesbloqueada", &GhostPlayer::motoDesbloqueada)
        .Field("moto1", &GhostPlayer::moto1)
        .Field("moto2", &GhostPlayer::moto2)
        .Field("moto3", &GhostPlayer::moto3)
        .Field("TimerReward", &GhostPlayer::TimerReward)
        .Field("controller", &GhostPlayer::controller)
        .Field("Jugando", &GhostPlayer::Jugando)
        .Field("EnseñarBool", &GhostPlayer::EnseñarBool);
    t.Method("SaveDistance", &GhostPlayer::SaveDistance)
        .Method("activeCityProps", &GhostPlayer::activeCityProps)
        .Method("EnseñarPanel", &GhostPlayer::EnseñarPanel)
        .Method("RecompensaMoto", &GhostPlayer::RecompensaMoto)
        .Method("DesbloquearMotoButton", &GhostPlayer::DesbloquearMotoButton)
        .Method("destroyPlayer", &GhostPlayer::destroyPlayer);
}

namespace {

void Show(const eng::Handle<GameObject>& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}

void PlayOn(const eng::Handle<GameObject>& h, std::string_view state) {
    // Passing over an inactive panel matters to Update, whose closing clocks call this frame after
    // frame, even after a hop too short to have opened the panel.
    if (auto* go = h.get(); go && go->activeInHierarchy())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play(state);
}

std::string Localized(const std::string& code) {
    if (auto* loc = LocalizationManager::Instance.get()) return loc->GetStringFromCode(code, "");
    return "";
}

// Limits v to lo..hi and reports through changed whether it had to move. The bounds must be given
// in ascending order, as std::clamp requires, which needs care with negative coordinates: -1630
// comes before -285.
float Clamp(float v, float lo, float hi, bool& changed) {
    float c = std::clamp(v, lo, hi);
    changed = c != v;
    return c;
}

}  // namespace

void GhostPlayer::Awake() {
    // Comes before the selector reads, so that anything it writes to those keys is seen below.
    ladder::StartChosenLevel();
    if (auto* p = GameObject::Find("Player(Clone)")) {
        Player = p;
        playerScript = p->GetComponent<BikeControl>();
    }
    if (auto* f = GameObject::Find("FadeOff")) fade = f->GetComponent<FadeOff>();
    coins = Prefs::GetInt(saved::kCoins);
    RaceInt = Prefs::GetInt(saved::kTimeTrialInt);
    RadarInt = Prefs::GetInt(saved::kRadarInt);
    ParkourInt = Prefs::GetInt(saved::kParkourInt);
    TutorialInt = Prefs::GetInt(saved::kTutorialInt);
    distance = Prefs::GetFloat(saved::kDistance);
    timerPlaying = Prefs::GetFloat(saved::kTimerPlaying);
    tiempoJugando = Prefs::GetFloat(saved::kTiempoJugando);
    // The boot's first-run grant writes 1; a ride that starts without it must not log "First_0_...".
    multiplica = std::max(1, Prefs::GetInt(saved::kMultiplica));
    multiplicaM = std::max(1, Prefs::GetInt(saved::kMultiplicaM));
    intUnits = Prefs::GetInt(saved::kIntUnits);
    objetivo1win = Prefs::GetInt(saved::kObjetivo1Win);
    objetivo2win = Prefs::GetInt(saved::kObjetivo2Win);
    // Restores the progress towards the next 2 km write: a saved distance of 7.3 gives 1.3, so the
    // next write falls due 0.7 km later.
    DistanceFirebase = std::fmod(distance, 2.0f);
    // For other unit settings multiplicador and typeUnit keep the values they already hold in the
    // fields.
    if (intUnits == 0) {
        multiplicador = 1;
        typeUnit = "KM";
    }
    StartRoutine(CheckTime30());
}

void GhostPlayer::OnEnable() {
    // The handlers capture this, so the returned tokens must be kept and given back in OnDisable;
    // otherwise the static events could call into an object that is gone.
    started_ = ChallengeController::OnAnyChallengeStarted.Subscribe([this](bool pickUp) { HandleChallengeStarted(pickUp); });
    finished_ = ChallengeController::OnAnyChallengeFinished.Subscribe([this] { HandleChallengeFinished(); });
}

void GhostPlayer::OnDisable() {
    ChallengeController::OnAnyChallengeStarted.Unsubscribe(started_);
    ChallengeController::OnAnyChallengeFinished.Unsubscribe(finished_);
}

// A ride's totals must survive the app going away, not only a planned scene load.
void GhostPlayer::OnApplicationPause(bool paused) {
    if (paused) SaveDistance();
}
void GhostPlayer::OnApplicationFocus(bool focused) {
    if (!focused) SaveDistance();
}
void GhostPlayer::OnApplicationQuit() { SaveDistance(); }
void GhostPlayer::OnDestroy() { SaveDistance(); }

eng::Routine GhostPlayer::CheckTime30() {
    while (true) {
        // 1800 s is 30 minutes, counted over all rides because tiempoJugando is restored from the
        // prefs. The saved key makes the event a one-off; the loop keeps waking every 15 s
        // afterwards but finds the key set.
        if (tiempoJugando > 1800 && Prefs::GetInt(saved::kPlaying30Minutes) == 0) {
            sdk::Analytics::LogEvent(std::string(saved::kPlaying30Minutes));
            Prefs::SetInt(saved::kPlaying30Minutes, 1);
            Prefs::Save();
        }
        co_await eng::WaitForSeconds{15};
    }
}

void GhostPlayer::FixedUpdate() {
    // Must precede ProbeZones, which probes around this object's own position. With no bike linked
    // the object stays where it was and goes on probing there.
    if (auto* p = Player.get()) transform()->SetPosition(p->transform()->position());
    ProbeZones();
}

void GhostPlayer::ProbeZones() {
    // Zone volumes are triggers, which never meet other triggers: the supervisor asks which ones
    // it stands in and turns the changes into entries and exits.
    std::vector<eng::Handle<GameObject>> now;
    // ProbeZones compares sets instead of relying on trigger callbacks. The query asks for
    // triggers explicitly and is masked to a single layer, so a zone volume on another layer goes
    // unnoticed.
    for (auto* c : eng::Physics::OverlapSphere(transform()->position(), ProbeRadius, 1 << eng::Layers::kIgnoreRaycast,
                                               eng::QueryTriggerInteraction::Collide))
        if (c->isTrigger) now.push_back(c->gameObject());
    auto has = [](const std::vector<eng::Handle<GameObject>>& list, GameObject* g) {
        return std::any_of(list.begin(), list.end(), [g](auto& h) { return h.get() == g; });
    };
    auto before = std::move(zonesInside_);
    zonesInside_ = now;
    // Exits run before entries. A bike that passes in one step from one TrafficON volume straight
    // into another first hides the traffic and then shows it again; the other order would leave it
    // hidden. A zone whose handle no longer resolves gets no exit call.
    for (auto& h : before)
        if (auto* g = h.get(); g && !has(now, g)) ExitZone(g);
    for (auto& h : now)
        if (auto* g = h.get(); g && !has(before, g)) EnterZone(g);
}

void GhostPlayer::Update() {
    const float dt = eng::Time::deltaTime();
    // 1. Links.
    if (!Player.get())
        if (auto* p = GameObject::Find("Player(Clone)")) Player = p;
    // The links are retried frame by frame until they resolve, since the bike and the traffic
    // objects may appear after this object's Awake.
    if (!playerScript.get())
        if (auto* p = Player.get()) playerScript = p->GetComponent<BikeControl>();
    if (!TrafficManager.get()) TrafficManager = GameObject::Find("TrafficManager");
    if (!CarHolder.get()) CarHolder = GameObject::Find("TrafficHolder");

    // 2. Free-roam props hidden once for an older mission.
    if (!oneTimeCheck && TrafficManager.get() && CarHolder.get() &&
        (RaceInt > 0 || ParkourInt > 0 || RadarInt > 0 || TutorialInt > 0)) {
        // Waits until both traffic objects are linked, so neither is missed. oneTimeCheck then
        // keeps this from running again, which would undo a later activeCityProps.
        for (auto* o : {&TrafficManager, &CarHolder, &Radares, &PuntosPruebas, &ZoneIndicator, &UIIndicator}) Show(*o, false);
        // Marks a mission as running, which makes RecompensaMoto hold its panel back until
        // EnseñarPanel or the end of a challenge.
        Jugando = true;
        oneTimeCheck = true;
    }

    // 3. Pending teleport.
    bool skipAir = false;
    if (startTimer) {
        timer += dt;
        // The delay gives the fade begun in EnterZone time to cover the screen before the bike
        // jumps.
        if (timer > TeleportDelay) {
            if (auto* bike = playerScript.get()) bike->RestartBike();
            // Set after RestartBike, so moveTo has the last word on where the bike stands.
            if (auto* p = Player.get()) p->transform()->SetPosition(moveTo);
            startTimer = false;
            timer = 0;
        } else {
            // While the teleport is pending the bike may be falling, so the jump is wiped each
            // frame and the air-time steps are skipped; a fall off the map earns nothing.
            ResetJump();
            Show(PanelJumps, false);
            skipAir = true;
        }
    }

    if (!skipAir) {
        // 4. Air time.
        auto* bike = playerScript.get();
        bool contact = collisionScript.get() && collisionScript->collisionB;
        bool flying = bike && bike->flying == 1;
        // Air time needs both signals: the bike reports flying and nothing touches the contact
        // trigger. Losing either one, or losing the bike link, ends the jump through Land.
        if (!contact && flying) {
            oneTimeAir = true;
            timerInAir += dt;
            if (timerInAir > PanelAfterAir) {
                Show(PanelJumps, true);
                if (auto* t = timeInAirText.get()) t->text = fmt::format("{:.2f}s", timerInAir);
                rewardAir = timerInAir * RewardPerAirSecond;
                if (auto* t = rewardInAirText.get()) t->text = fmt::format("+ ${:.0f}", rewardAir);
                // A jump long enough to show the panel cancels a closing still under way from the
                // previous jump, so the panel does not vanish mid-air.
                startCloseAir = false;
                timerCloseAir = 0;
            }
        } else if (oneTimeAir) {
            // True when the jump ended without trigger contact; Land then logs the earning as well
            // as paying it.
            Land(!contact);
        }
        // 5. Air-time panel closing.
        if (startCloseAir) {
            timerCloseAir += dt;
            // The fade-out animation gets the half second between 3 and 3.5 before the panel is
            // deactivated.
            if (timerCloseAir > 3) PlayOn(PanelJumps, "DegradadoNegativo");
            if (timerCloseAir > 3.5f) {
                Show(PanelJumps, false);
                timerCloseAir = 0;
                startCloseAir = false;
            }
        }
    }

    // 6. Distance, 7. play time, 8. the bike-reward panel's clock.
    DistanceStep();
    timerPlaying += dt;
    tiempoJugando += dt;
    PlayTimeEvents();
    // Idle at 0 and started by setting it to 0.1. The panel fades past 20 and is hidden past 21,
    // so an ignored offer stays up for about twenty seconds.
    if (TimerReward >= 0.1f) {
        TimerReward += dt;
        if (TimerReward > 20) PlayOn(PanelRecompensaMoto, "DegradadoNegativo");
        if (TimerReward > 21) {
            Show(PanelRecompensaMoto, false);
            TimerReward = 0;
        }
    }
}

// Ends the current jump: pays it if it lasted longer than PayAfterAir, then clears the jump state
// and starts the panel's closing clock. withEvent affects the analytics event alone; the coins are
// paid either way.
void GhostPlayer::Land(bool withEvent) {
    if (timerInAir > PayAfterAir) {
        // Only a jump long enough to show its reward pays; a short hop is worth nothing.
        rewardAirInt = eng::Mathf::RoundToInt(rewardAir);
        if (rewardAirInt > 0) {
            // Reads the saved balance afresh instead of adding to the cached coins, so money
            // earned or spent elsewhere during the ride is not overwritten.
            coins = Prefs::GetInt(saved::kCoins) + rewardAirInt;
            Prefs::SetInt(saved::kCoins, coins);
            totalCoins += rewardAirInt;
            if (withEvent)
                sdk::Analytics::LogEvent("earn_virtual_currency", {{"value", rewardAirInt}, {"virtual_currency_name", "money"}});
        }
    }
    // The reward belongs to this jump alone; the next one starts from nothing.
    rewardAir = 0;
    timerInAir = 0;
    oneTimeAir = false;
    startCloseAir = true;
}

// Drops a jump without paying it. Unlike Land it leaves the closing clock off, because Update
// hides the panel itself right after this call.
void GhostPlayer::ResetJump() {
    rewardAirInt = 0;
    timerInAir = 0;
    rewardAir = 0;
    oneTimeAir = false;
    startCloseAir = false;
}

void GhostPlayer::DistanceStep() {
    timerDistance += eng::Time::deltaTime();
    // Distance is sampled about once a second rather than per frame; shorter intervals just add up
    // in timerDistance.
    if (timerDistance <= 1) return;
    timerDistance = 0;
    // km/h divided by 3600 is the distance covered in one second: 90 km/h adds 0.025 km per
    // sample. Without a bike the step is 0.
    float step = playerScript.get() ? playerScript->kmHora / 3600.0f : 0.0f;
    distance += step;
    // The win flag, restored from the prefs in Awake, keeps a goal from being rewarded twice. If
    // both goals are passed in the same sample, the second call replaces the first one's picture,
    // text and pending bike.
    if (objetivo1win == 0 && distance > objetivo1) {
        RecompensaMoto(1);
        objetivo1win = 1;
        Prefs::SetInt(saved::kObjetivo1Win, 1);
    }
    if (objetivo2win == 0 && distance > objetivo2) {
        RecompensaMoto(2);
        objetivo2win = 1;
        Prefs::SetInt(saved::kObjetivo2Win, 1);
    }
    DistanceFirebase += step;
    // Writes the distance to the prefs every 2 km or so, about 80 samples at 90 km/h, as a
    // supplement to the writes in SaveDistance.
    if (DistanceFirebase >= 2) {
        Prefs::SetFloat(saved::kDistance, distance);
        DistanceFirebase = 0;
    }
}

void GhostPlayer::PlayTimeEvents() {
    // With multiplica at 1 the test passes just after 15 s and logs First_15_Seconds, then 2 waits
    // for 30 s. The 185 s limit lets the series reach 12, which is First_180_Seconds. At most one
    // such event is logged per frame.
    if (tiempoJugando < 185 && tiempoJugando / 15 > multiplica && Prefs::GetInt(saved::FirstSecondsKey(multiplica)) == 0) {
        Prefs::SetInt(saved::FirstSecondsKey(multiplica), 1);
        std::string name = fmt::format("First_{}_Seconds", 15 * multiplica);
        sdk::Analytics::LogEvent(name);
        eng::Log::Info(name);
        ++multiplica;
        Prefs::SetInt(saved::kMultiplica, multiplica);
        Prefs::Save();
    }
    // The same scheme in steps of 120 s, ending with the third at 360 s. The number in the name
    // counts two-minute steps, not minutes: First_2_2Minutes is logged after four minutes.
    if (tiempoJugando < 365 && tiempoJugando / 120 > multiplicaM && Prefs::GetInt(saved::FirstMinutesKey(multiplicaM)) == 0) {
        Prefs::SetInt(saved::FirstMinutesKey(multiplicaM), 1);
        std::string name = fmt::format("First_{}_2Minutes", multiplicaM);
        sdk::Analytics::LogEvent(name);
        eng::Log::Info(name);
        ++multiplicaM;
        Prefs::SetInt(saved::kMultiplicaM, multiplicaM);
        Prefs::Save();
    }
}

// Writes the in-memory totals and flushes the prefs, which also carries along values set earlier
// without a Save of their own, such as the goal flags and jump coins. Repeated calls are fine
// because it stores totals, not increments.
void GhostPlayer::SaveDistance() {
    Prefs::SetFloat(saved::kDistance, distance);
    Prefs::SetFloat(saved::kTiempoJugando, tiempoJugando);
    Prefs::SetFloat(saved::kTimerPlaying, timerPlaying);
    Prefs::Save();
}

void GhostPlayer::activeCityProps() {
    // Brings back what Update hid for a mission, except UIIndicator, whose state is not touched.
    for (auto* o : {&TrafficManager, &CarHolder, &Radares, &PuntosPruebas, &ZoneIndicator}) Show(*o, true);
}

void GhostPlayer::ShowRewardPanel() {
    Show(PanelRecompensaMoto, true);
    // The offer is no longer pending once shown, so the end of a later challenge does not open it
    // again.
    EnseñarBool = false;
    TimerReward = 0.1f;
}

// Ends the playing state and shows a bike offer that was held back during it. With nothing pending
// it just clears the flags.
void GhostPlayer::EnseñarPanel() {
    if (EnseñarBool) {
        Show(PanelRecompensaMoto, true);
        TimerReward = 0.1f;
    }
    Jugando = false;
    EnseñarBool = false;
}

// Prepares the offer for a goal: 1 and 2 are the distance goals raised by DistanceStep, 3 has its
// own text. Another number leaves the bike, picture and text as they were but still marks an offer
// as pending.
void GhostPlayer::RecompensaMoto(int goal) {
    if (goal == 3) {
        motoDesbloqueada = 3;
        if (auto* img = ImgMoto.get()) img->sprite = moto3;
        if (auto* t = TextoDesbloqueado.get()) t->text = Localized("encuentra50");
    } else if (goal == 1 || goal == 2) {
        motoDesbloqueada = goal;
        if (auto* img = ImgMoto.get()) img->sprite = goal == 1 ? moto1 : moto2;
        float km = goal == 1 ? objetivo1 : objetivo2;
        // The goal is kept in km and converted for display: with multiplicador 1 and typeUnit KM,
        // a goal of 50 reads as 50.0 KM after the localized word.
        if (auto* t = TextoDesbloqueado.get())
            t->text = fmt::format("{} {:.1f} {}", Localized("conduce"), km * multiplicador, typeUnit);
    }
    EnseñarBool = true;
    // EnseñarBool is already set here, so an offer blocked by a mission or challenge is kept;
    // HandleChallengeFinished or EnseñarPanel can show it later.
    if (Jugando || ChallengeController::IsInChallenge() || Prefs::GetInt(saved::kChristmasMode) != 0) return;
    ShowRewardPanel();
}

void GhostPlayer::DesbloquearMotoButton() {
    struct Offer { int bike; const char* event; const char* cls; int sound; };
    static constexpr Offer offers[] = {{15, "Unlocked_HDStreetBob", "HR", 3},
                                       {16, "Unlocked_AfricaTwin", "C", 0},
                                       {17, "Unlocked_Cyberpunk", "C", 1}};
    if (motoDesbloqueada >= 1 && motoDesbloqueada <= 3) {
        // motoDesbloqueada is 1-based, so 2 picks offers[1]: bike 16, class C, sound 0. The order
        // of the table must match the goals in RecompensaMoto.
        const Offer& o = offers[motoDesbloqueada - 1];
        Prefs::SetInt(saved::UnlockCar(o.bike), 1);
        sdk::Analytics::LogEvent(o.event);
        Prefs::SetInt(saved::kCarSelected, o.bike);
        Prefs::SetString(saved::kClassCar, o.cls);
        Prefs::SetInt(saved::kSoundBikeType, o.sound);
    }
    // Comes after the unlock and selection writes, so its flush covers them too, and before the
    // restart. With no bike on offer the save and the restart still happen.
    SaveDistance();
    if (auto* demo = controller.get()) demo->UnlockVehicleRestartScene();
}

void GhostPlayer::destroyPlayer() {
    // Once the handle no longer resolves, Update searches for "Player(Clone)" again and so picks
    // up a replacement bike.
    if (auto* p = Player.get()) eng::Destroy(p);
}

void GhostPlayer::HandleChallengeStarted(bool) {
    Jugando = true;
    // A visible offer is closed and not repeated after the challenge. One that is pending but not
    // yet shown keeps EnseñarBool and waits for HandleChallengeFinished.
    if (auto* panel = PanelRecompensaMoto.get(); panel && panel->activeSelf()) {
        panel->SetActive(false);
        TimerReward = 0;
        EnseñarBool = false;
    }
}

void GhostPlayer::HandleChallengeFinished() {
    Jugando = false;
    // Between chained challenges the offer stays pending, so the panel does not cut into the next
    // one; it gets another chance when that one finishes.
    if (ChallengeLauncher::IsTransitioningToNextChallenge() || !EnseñarBool || Prefs::GetInt(saved::kChristmasMode) != 0)
        return;
    ShowRewardPanel();
}

// Maps a zone tag to the place where the bike is put back. It returns false for a tag it does not
// know and then leaves target unset, so callers must check the result before using it.
bool GhostPlayer::TargetFor(const std::string& tag, const Vector3& at, Vector3& target) {
    if (tag == "FallOffRoad") {
        // The bike returns to the nearest x and z inside the allowed rectangle: from x -100, z 900
        // it goes to x -285 with xChange true, while z stays 900 with zChange false. The height is
        // fixed.
        x = Clamp(at.x, -1630, -285, xChange);
        z = Clamp(at.z, 310, 1650, zChange);
        target = {x, 10, z};
    } else if (tag == "FallPort") {
        x = Clamp(at.x, 1470, 2016, xChange);
        z = Clamp(at.z, 318, 618, zChange);
        target = {x, 5, z};
    } else if (tag == "BridgeCity") {
        target = {1242, 3, 465};
    } else if (tag == "BridgePort") {
        target = {1370, 3, 465};
    } else if (tag == "RestrictedCity") {
        const Vector3* points[] = {&pointA, &pointB, &pointC, &pointD, &pointE, &pointF, &pointG, &pointH, &pointI};
        locationSpawn = 0;
        // Nearest-point search seeded with pointA. The comparison is strict, so on a tie the
        // earlier point wins: distances 40, 25, 25 choose index 1, pointB.
        distancia = Vector3::Distance(at, pointA);
        for (int i = 1; i < 9; ++i) {
            float d = Vector3::Distance(at, *points[i]);
            if (d < distancia) distancia = d, locationSpawn = i;
        }
        target = *points[locationSpawn];
    } else if (tag == "FallIndustry") {
        target = {-467, 4, -1214};
    } else if (tag == "RestrictedBeach") {
        // Only x follows the bike here; z is fixed at 400, and zChange keeps its value from an
        // earlier zone.
        x = Clamp(at.x, -260, 812, xChange);
        target = {x, 5, 400};
    } else if (tag == "RestrictedBeachRoad") {
        target = {1031, 4, 462};
    } else if (tag == "RestrictedRoad1") {
        target = {539, 5, -1041};
    } else if (tag == "RestrictedRoad2") {
        target = {1143, 5, -788};
    } else if (tag == "RestrictedRoad3") {
        target = {1618, 5, -275};
    } else {
        return false;
    }
    return true;
}

void GhostPlayer::EnterZone(GameObject* zone) {
    const std::string& tag = zone->tag();
    if (tag == "TrafficON") {
        // Both objects are switched together or not at all, so traffic is not left half enabled
        // while one link is still missing.
        if (TrafficManager.get() && CarHolder.get()) Show(CarHolder, true), Show(TrafficManager, true);
        return;
    }
    Vector3 target;
    if (!TargetFor(tag, transform()->position(), target)) return;
    if (auto* f = fade.get()) f->FadeON();
    // The timer is not reset here: entering a second restricted zone while a teleport is pending
    // changes the destination but keeps the first countdown. The teleport also goes ahead when no
    // fade overlay was found.
    startTimer = true;
    moveTo = target;
}

void GhostPlayer::ExitZone(GameObject* zone) {
    // Leaving matters for the traffic zone alone; leaving a restricted zone does not cancel a
    // teleport already pending.
    if (zone->tag() == "TrafficON" && TrafficManager.get() && CarHolder.get()) Show(CarHolder, false), Show(TrafficManager, false);
}
