/*
 * Runs one mission of three kinds (time trial, parkour, speed trap) from countdown to payout.
 * Awake caches HUD objects and scene helpers by name; Start derives the targets and places the
 * bike. One trigger gate then moves along numbered path points: OnTriggerEnter counts a pass and
 * cambiarCheckpoint moves the gate on. Update drives the countdown and the off-route check and,
 * once finished() holds, FinishStep shows the result. Collect pays the reward; continuar clears
 * the mission keys and starts the leave clock, which ends in EndStep destroying the mission
 * instance.
 */
#include "game/missions/CheckpointMission.h"

#include <cmath>
#include <fmt/format.h>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "game/garage/SavedKeys.h"
#include "game/garage/SoundsEffects.h"
#include "game/missions/DirectionCheckpoint.h"
#include "game/missions/DisableUI.h"
#include "game/missions/FadeOff.h"
#include "game/missions/GhostPlayer.h"
#include "game/missions/HudLookup.h"
#include "game/missions/InterstitialStartChallenge.h"
#include "game/services/AdmobManagerRewarded.h"
#include "sdk/Analytics.h"

ENG_COMPONENT(Contrarreloj, eng::Behaviour);
ENG_COMPONENT(Parkour, eng::Behaviour);
ENG_COMPONENT(RadarChallenge, eng::Behaviour);

using eng::GameObject;
using eng::Prefs;
using eng::Vector3;

namespace {

// Ties a group of bike classes to its rewards. CalculeReward indexes the reward column with the
// numeric value of family_, so the column order has to follow the values of that enum.
struct ClassRule {
    const char* codes;  // space-separated class codes
    int reward[3];      // time trial, parkour, speed trap
};
constexpr ClassRule kRewards[] = {{"D M ZV", {3000, 1500, 2000}}, {"C", {5000, 3000, 4000}}, {"B A", {10000, 6000, 8000}},
                                  {"HR", {3000, 1500, 2000}}};

// List and code are both wrapped in spaces so that whole codes match: in " D M ZV " the search
// finds " M " but not " Z ". An empty code is refused first.
bool InCodes(const char* codes, const std::string& code) {
    std::string list = std::string(" ") + codes + " ";
    return !code.empty() && list.find(" " + code + " ") != std::string::npos;
}

}  // namespace

// The text becomes part of saved keys and analytics events as well as log lines, so changing it
// would orphan the completion counts already stored.
const char* CheckpointMission::Mode() const {
    switch (family_) {
        case MissionFamily::TimeTrial: return "TimeTrial";
        case MissionFamily::Parkour: return "Parkour";
        default: return "Radar";
    }
}

// Time trial 3 gives "TimeTrial3completed". Start fills missionNumber, so the key is meaningful
// from then on.
std::string CheckpointMission::MissionKey() const { return fmt::format("{}{}completed", Mode(), missionNumber); }

// The speed trap moves the object carrying this component; the other two kinds move the separate
// Checkpoint object and fall back to this one when that handle is empty.
GameObject* CheckpointMission::Gate() const {
    if (family_ == MissionFamily::SpeedTrap) return gameObject();
    return Checkpoint.get() ? Checkpoint.get() : gameObject();
}

// A name Awake did not find gives null, and Show, Play and SetText turn null into no action, so a
// mission still runs in a scene that lacks some HUD objects.
GameObject* CheckpointMission::Hud(const std::string& name) const {
    auto it = hud_.find(name);
    return it == hud_.end() ? nullptr : it->second.get();
}

void CheckpointMission::Show(const std::string& name, bool on) const {
    if (auto* g = Hud(name)) g->SetActive(on);
}

// A hidden object is skipped and the request is not remembered, so an object has to be shown
// before its state is played.
void CheckpointMission::Play(const std::string& name, std::string_view state) const {
    if (auto* g = Hud(name); g && g->activeInHierarchy())
        if (auto* a = g->GetComponent<eng::Animator>()) a->Play(state);
}

void CheckpointMission::SetText(const std::string& name, const std::string& text) const {
    if (auto* g = Hud(name))
        if (auto* t = g->GetComponent<eng::ui::Text>()) t->text = text;
}

// The listener captures a handle instead of the raw pointer, so a click after the mission is gone
// finds null and does nothing. clearFirst drops the listeners added earlier; passing false leaves
// them in place beside this one.
void CheckpointMission::Bind(const std::string& button, void (CheckpointMission::*handler)(), bool clearFirst) {
    auto* g = Hud(button);
    auto* b = g ? g->GetComponent<eng::ui::Button>() : nullptr;
    if (!b) return;
    if (clearFirst) b->onClick.RemoveAllListeners();
    eng::Handle<CheckpointMission> self(this);
    b->onClick.AddListener([self, handler] {
        if (auto* m = self.get()) (m->*handler)();
    });
}

void CheckpointMission::Awake() {
    static const char* const kNames[] = {
        "FondoInicial", "TextCountdown", "SoundCountdown", "InfoRace", "RaceUI", "Controller Buttons", "TextTimer",
        "TextTimeObjetivo", "TextCheckpoints", "TextCheckpointsTotal", "TextLaps", "TextLaps /3", "TextVUELTA", "InfoLap",
        "TextPosition", "CheckpointPassed", "WrongWay", "Flash", "ButtonRetryCheckpoint", "TextObjetivoRace",
        "TextObjetivoRadar", "TextObjetivoParkour", "TextObjetivoPursuit", "TextObjetivoEntrega", "PanelPursuit",
        "PanelRadar", "SliderRadar", "SliderRadar/Handle Slide Area", "PanelActualSpeed", "TextActualSpeed", "TextSpeed",
        "TextMySpeed", "PanelFinish", "Primero", "Ultimo", "MisionCompletada", "BienHecho", "TextFinalTime",
        "TextFinalSpeed", "TextReward", "TextCoins", "BCollect", "BCollect_new", "BCollectx2", "BCollectx2_new",
        "BCollectx2_Resplandor", "PanelX2", "BConfirmarReward", "ButtonRestart", "ButtonSiguientePrueba", "TextContinue",
        "TextLeave", "BlockRedText", "ButtonGoToGarage", "ButtonContinuarDesafio", "PanelGiftChallenge",
        "ButtonContinuarDesafio5", "ButtonSiguientePrueba5", "PanelSuperior", "TextCoinsSuperior", "SoundCountMoney",
        "MapCanvas", "ButtonMinimap", "ButtonSalirP"};
    for (const char* n : kNames) {
        if (auto* g = missionhud::FindNamed(n)) hud_[n] = g;
        else eng::Log::Warning(fmt::format("{}: HUD object \"{}\" is missing from the scene; left alone", Mode(), n), gameObject());
    }
    if (auto* g = GameObject::Find("KadrelCamera")) camera_ = g->GetComponent<Kadrel_Camera>();
    if (auto* g = GameObject::Find("GhostPlayer")) ghost_ = g->GetComponent<GhostPlayer>();
    if (auto* g = GameObject::Find("FadeOff")) fade_ = g->GetComponent<FadeOff>();
    if (auto* g = GameObject::Find("Rewarded")) rewarded_ = g->GetComponent<AdmobManagerRewarded>();
    if (auto* g = GameObject::Find("THE MANAGER")) disableUI_ = g->GetComponent<DisableUI>();
    // Read here because CalculeReward, called from Start, chooses the reward and the difficulty by
    // this class.
    rangeRace = Prefs::GetString(saved::kClassCar);
}

// Adjusts the configured targets in place, so it must run once per mission; a second call would
// cut the time or raise the speed again. Class B in a time trial with a 90 s target pays 10000 and
// leaves 80 s.
void CheckpointMission::CalculeReward() {
    const int idx = static_cast<int>(family_);
    bool known = false;
    for (const auto& r : kRewards)
        if (InCodes(r.codes, rangeRace)) RewardCoins = r.reward[idx], known = true;
    // An unknown class leaves RewardCoins and the targets at their configured values.
    if (!known) {
        eng::Log::Warning(fmt::format("{}: bike class \"{}\" is not one of D, M, ZV, C, B, A, HR; reward {} and no bonus",
                                      Mode(), rangeRace, RewardCoins), gameObject());
        return;
    }
    if (family_ != MissionFamily::SpeedTrap) {
        if (rangeRace == "C") tiempoABatir -= 5;
        else if (rangeRace == "B" || rangeRace == "A") tiempoABatir -= 10;
        return;
    }
    // Whole laps are added, so a total made of full laps stays one: with 5 gates a lap and a total
    // of 10, class C passes 15 gates and class A 20.
    if (rangeRace == "C" || rangeRace == "HR") numTotalCheckpoints += numTotalCheckpointsLap;
    else if (rangeRace == "B" || rangeRace == "A") numTotalCheckpoints += 2 * numTotalCheckpointsLap;
    // Added before Start converts the target to the player's unit, so the bonus scales with the
    // unit like the rest of the target.
    if (rangeRace == "M") velocidaObjetivo += 5;
    else if (rangeRace == "C" || rangeRace == "B" || rangeRace == "HR") velocidaObjetivo += 10;
    else if (rangeRace == "A") velocidaObjetivo += 15;
}

// Cuts off instead of rounding: 83.456 s gives 1 minute, 23 seconds and 45 hundredths, shown as
// "01:23:45" while running and "01:23.45" when final. Minutes wrap at 60, so a full hour reads as
// 00 again.
std::string CheckpointMission::FormatTime(float t, bool final) {
    int m = static_cast<int>(std::fmod(t / 60, 60.0f));
    int s = static_cast<int>(std::fmod(t, 60.0f));
    int c = static_cast<int>(t * 100) % 100;
    return final ? fmt::format("{:02}:{:02}.{:02}", m, s, c) : fmt::format("{:02}:{:02}:{:02}", m, s, c);
}

// Sets the pose on both the transform and the rigidbody so the two agree, then zeroes the speeds;
// otherwise the bike would carry its old motion on from the new spot.
void CheckpointMission::PlaceBike(const Vector3& p, const eng::Quaternion& q) {
    auto* bike = bike_.get();
    if (!bike) return;
    bike->transform()->SetPositionAndRotation(p, q);
    if (auto* rb = bike->GetComponent<eng::Rigidbody>()) {
        rb->SetPosition(p);
        rb->SetRotation(q);
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
}

void CheckpointMission::Start() {
    if (auto* p = GameObject::Find("Player(Clone)")) bike_ = p->GetComponent<BikeControl>();
    // Has to come before the texts and the unit conversion below, which read the time, speed and
    // gate total it adjusts.
    CalculeReward();
    coins = Prefs::GetInt(saved::kCoins);
    const bool trap = family_ == MissionFamily::SpeedTrap;
    missionNumber = Prefs::GetInt(trap ? saved::kRadarInt : family_ == MissionFamily::Parkour ? saved::kParkourInt : saved::kTimeTrialInt);
    Countdown = CountdownStart;
    if (!trap) {
        SetText("TextTimeObjetivo", FormatTime(tiempoABatir, false));
        SetText("TextLaps /3", "/" + std::to_string(numTotalCheckpoints));
        SetText("TextCheckpointsTotal", "/" + std::to_string(numTotalCheckpoints));
        SetText("TextCheckpoints", "0");
        // Update, FinishStep and Collect switch many of these on when their moment comes, so they
        // have to start hidden.
        for (const char* n : {"Primero", "WrongWay", "InfoLap", "Ultimo", "BCollectx2", "BCollectx2_new", "BCollectx2_Resplandor",
                              "BCollect", "BCollect_new", "ButtonRestart", "ButtonContinuarDesafio", "ButtonGoToGarage",
                              "ButtonSiguientePrueba", "SliderRadar", "PanelActualSpeed", "Flash", "TextFinalSpeed", "TextVUELTA",
                              "TextPosition", "TextLaps", "TextCountdown", "InfoRace", "PanelFinish", "PanelSuperior", "PanelX2",
                              "PanelGiftChallenge", "BlockRedText", "TextObjetivoEntrega", "TextObjetivoRace", "MisionCompletada",
                              "BienHecho", "TextObjetivoPursuit", "TextObjetivoRadar", "PanelPursuit", "ButtonContinuarDesafio5",
                              "ButtonSiguientePrueba5", "SoundCountMoney", "SoundCountdown"})
            Show(n, false);
    } else {
        intUnits = Prefs::GetInt(saved::kIntUnits);
        typeVelocity = intUnits == 0 ? " KM/H" : " MPH";
        multiplicator = intUnits == 0 ? 1 : 0.621371f;
        // The average is divided by the target; a target under 1 would make the slider meaningless.
        float target = static_cast<float>(eng::Mathf::RoundToInt(velocidaObjetivo * multiplicator));
        if (target < 1) {
            eng::Log::Warning(fmt::format("Radar: target speed {} is below 1; 1 is used", target), gameObject());
            target = 1;
        }
        velocidaObjetivo = target;
        SetText("TextSpeed", fmt::format("{:.0f}{}", velocidaObjetivo, typeVelocity));
        SetText("TextMySpeed", "");
        if (auto* info = Hud("InfoLap"); info && Hud("PanelActualSpeed")) {
            auto* rt = info->GetComponent<eng::ui::RectTransform>();
            auto* ref = Hud("PanelActualSpeed")->GetComponent<eng::ui::RectTransform>();
            if (rt && ref) rt->anchoredPosition = {ref->anchoredPosition.x, ref->anchoredPosition.y - 120};
        }
        if (!Laps) Show("TextLaps", false), Show("TextLaps /3", false);
        if (auto* l = Hud("TextLaps"); l && Hud("TextPosition")) l->transform()->SetPosition(Hud("TextPosition")->transform()->position());
        Vuelta = 1;
        SetText("TextLaps /3", "/" + std::to_string(laps()));
        for (const char* n : {"Primero", "Ultimo", "BCollect", "BCollect_new", "BCollectx2", "BCollectx2_new", "BCollectx2_Resplandor",
                              "ButtonRestart", "ButtonContinuarDesafio", "ButtonGoToGarage", "ButtonSiguientePrueba", "Flash",
                              "PanelActualSpeed", "MisionCompletada", "TextFinalTime", "PanelRadar", "WrongWay", "TextTimeObjetivo",
                              "CheckpointPassed", "PanelGiftChallenge", "ButtonContinuarDesafio5", "ButtonSiguientePrueba5",
                              "TextCountdown", "InfoLap", "InfoRace", "PanelFinish", "PanelSuperior", "PanelX2",
                              "SliderRadar/Handle Slide Area", "BlockRedText", "TextObjetivoEntrega", "TextCheckpoints", "BienHecho",
                              "TextObjetivoPursuit", "TextObjetivoRace", "TextObjetivoParkour", "PanelPursuit", "TextPosition",
                              "TextTimer", "SoundCountMoney", "SoundCountdown"})
            Show(n, false);
    }
    // Both pairs of collect buttons lead to the same handlers; paid_ in Collect keeps a second
    // click from paying again.
    Bind("BCollect", &CheckpointMission::RecogerRecompensa);
    Bind("BCollect_new", &CheckpointMission::RecogerRecompensa);
    Bind("BCollectx2", &CheckpointMission::RewardedCoinsX2);
    Bind("BCollectx2_new", &CheckpointMission::RewardedCoinsX2);
    Bind("BConfirmarReward", &CheckpointMission::RecogerRecompensaX2);
    Bind("ButtonSiguientePrueba", &CheckpointMission::continuar);
    Bind("ButtonSalirP", &CheckpointMission::continuar, false);
    Bind("ButtonRetryCheckpoint", &CheckpointMission::restartPosInCheckpoint, false);
    SetText("TextCoinsSuperior", fmt::format("$ {}", coins));
    MoneySuperior = static_cast<float>(coins);  // the bar counts on from the balance before the collect

    // The start pose is kept because restartPosInCheckpoint returns the bike to it while
    // CuentaCheckpoints is 0. The heading comes from the marker's DirectionCheckpoint, not from
    // its transform; without that component it is 0.
    if (auto* marker = posPlayerObj.get()) {
        float yaw = 0;
        if (auto* d = marker->GetComponent<DirectionCheckpoint>()) yaw = d->rotationDir;
        initialPos = marker->transform()->position();
        initialRot = eng::Quaternion::Euler(0, yaw, 0);
        PlaceBike(initialPos, initialRot);
    } else {
        eng::Log::Warning(fmt::format("{}: no start marker; the bike starts where it stands", Mode()), gameObject());
        if (auto* b = bike_.get()) initialPos = b->transform()->position(), initialRot = b->transform()->rotation();
    }
    // Called after the bike is placed, since it measures the allowed distance from where the bike
    // stands.
    cambiarCheckpoint();

    // A level other than 0 means the mission is played as part of the challenge ladder and is
    // logged under the level: "Desafio_5_Start" instead of, say, "TimeTrial_3_Start".
    int level = Prefs::GetInt(saved::kModoDesafio);
    sdk::Analytics::LogEvent(level != 0 ? fmt::format("Desafio_{}_Start", level) : fmt::format("{}_{}_Start", Mode(), missionNumber));
    sdk::Analytics::LogEvent("Challenge_Started");
    // Holds the completion count as it will be after a win; Collect stores it. A saved 2 becomes 3
    // here and reaches the store when the reward is taken.
    challengeComplete = Prefs::GetInt(MissionKey()) + 1;
}

// Walks depth first through everything below the mission's root, testing a child before its own
// children, then falls back to a scene-wide search. A null result is logged, and callers respond
// by leaving the gate or the bike where it is.
eng::GameObject* CheckpointMission::PathPoint(int k) const {
    std::string name = "Path" + std::to_string(k);
    // The mission's own points first, so that two missions side by side keep to their own paths.
    std::function<GameObject*(eng::Transform*)> walk = [&](eng::Transform* t) -> GameObject* {
        for (auto* c : t->children()) {
            if (c->gameObject()->name() == name) return c->gameObject();
            if (auto* hit = walk(c)) return hit;
        }
        return nullptr;
    };
    GameObject* hit = walk(transform()->root());
    if (!hit) hit = GameObject::Find(name);
    if (!hit) eng::Log::Warning(fmt::format("{}: no path point \"{}\"; the gate stays where it is", Mode(), name), gameObject());
    return hit;
}

// CuentaCheckpoints doubles as the index of the next gate: the first stands at "Path0", and after
// two passes the gate moves to "Path2". Once the last gate is passed there is no next point, so
// the gate is not moved here.
void CheckpointMission::cambiarCheckpoint() {
    auto* gate = Gate();
    if (family_ != MissionFamily::SpeedTrap) {
        if (CuentaCheckpoints != numTotalCheckpoints)
            if (auto* p = PathPoint(CuentaCheckpoints)) gate->transform()->SetPositionAndRotation(p->transform()->position(), p->transform()->rotation());
    } else if (TotalCheckpoints != numTotalCheckpoints) {
        // The index starts over with each lap while TotalCheckpoints keeps counting: with 5 gates
        // a lap, the fifth pass turns 5 into 0 and the gate goes back to "Path0".
        if (CuentaCheckpoints == numTotalCheckpointsLap) CuentaCheckpoints = 0;
        if (auto* p = PathPoint(CuentaCheckpoints)) gate->transform()->SetPositionAndRotation(p->transform()->position(), p->transform()->rotation());
    }
    // The limit is renewed with each gate change from the bike's current distance to this object:
    // at 200 away with a margin of 50, Update would put the bike back once it is more than 250
    // away.
    if (auto* b = bike_.get()) MaxDistance = Vector3::Distance(b->transform()->position(), transform()->position()) + OffRouteMargin;
}

// Called while StartTimer is 1, so the time does not run during the countdown. Timer holds the
// exact value that won() judges; the three parts are cut down from it.
void CheckpointMission::TimerOn() {
    Timer += eng::Time::deltaTime();
    minutes = std::floor(std::fmod(Timer / 60, 60.0f));
    seconds = std::floor(std::fmod(Timer, 60.0f));
    miliseconds = static_cast<float>(static_cast<int>(Timer * 100) % 100);
    SetText("TextTimer", FormatTime(Timer, false));
}

// A gate without a mesh, or a mission without this material, keeps the look it has.
void CheckpointMission::MetaFinal() {
    if (auto* r = Gate()->GetComponentInChildren<eng::MeshRenderer>(); r && FinishMat) r->SetSharedMaterial(FinishMat);
}

void CheckpointMission::MaterialNormal() {
    if (auto* r = Gate()->GetComponentInChildren<eng::MeshRenderer>(); r && NormalMat) r->SetSharedMaterial(NormalMat);
}

// A tie wins in both branches. With a target of 60 s, 60.004 s rounds to 6000 hundredths and wins,
// while 60.006 s rounds to 6001 and loses.
bool CheckpointMission::won() const {
    if (family_ == MissionFamily::SpeedTrap) return mediaSpeed >= velocidaObjetivo;
    // Compared in hundredths, as the player reads the times.
    return std::lround(Timer * 100) <= std::lround(tiempoABatir * 100);
}

// Counts a pass for the player's collider while the mission is still open. A hit switches this
// object's collider off and Update switches it on again after more than 0.2 s, so several contacts
// in one pass count once.
void CheckpointMission::OnTriggerEnter(eng::Collider* other) {
    if (disableUpdate || finished() || !other || !other->gameObject()->CompareTag("PlayerColl")) return;
    auto* own = GetComponent<eng::Collider>();
    if (own && !own->enabled()) return;
    if (family_ != MissionFamily::SpeedTrap) {
        ++CuentaCheckpoints;
        ++TotalCheckpoints;
        SoundsEffects::PlaySounds("Checkpoint");
        // Switched off before cambiarCheckpoint moves the gate, so the change of place cannot
        // register another pass at once.
        if (own) own->SetEnabled(false);
        Play("CheckpointPassed", "CheckpointPassed");
        SetText("TextCheckpoints", std::to_string(CuentaCheckpoints));
        cambiarCheckpoint();
        return;
    }
    // Start hid the handle because there is no average to show before the first gate.
    if (TotalCheckpoints == 0) Show("SliderRadar/Handle Slide Area", true);
    // Tested before the count goes up: with 5 gates a lap, the pass that finds 4 completes the
    // lap. After the final lap Vuelta stands one past laps(), and the label stays on the last lap.
    if (CuentaCheckpoints + 1 == numTotalCheckpointsLap) {
        ++Vuelta;
        if (Vuelta < laps() + 1) SetText("TextLaps", " " + std::to_string(Vuelta));
    }
    if (auto* s = Hud("SliderRadar") ? Hud("SliderRadar")->GetComponent<eng::ui::Slider>() : nullptr) oldSlider = s->value();
    ++CuentaCheckpoints;
    ++TotalCheckpoints;
    // Keeps the average shown so far before mediaSpeed changes, so SpeedTrapFrame can roll the
    // number from the old value to the new one.
    oldSpeed = mediaSpeed;
    SoundsEffects::PlaySounds("FlashRadar");
    if (own) own->SetEnabled(false);
    cambiarCheckpoint();
    float gateSpeed = bike_.get() ? bike_->speed : 0;
    if (auto* g = Hud("TextActualSpeed"))
        if (auto* t = g->GetComponent<eng::ui::Text>()) {
            t->color = gateSpeed >= velocidaObjetivo ? eng::Color(0, 1, 0, 1) : eng::Color(1, 0, 0, 1);
            t->text = fmt::format("{:.0f}{}", gateSpeed, typeVelocity);
        }
    sumaSpeed += gateSpeed;
    Show("Flash", true);
    // Both clocks treat 0 as stopped, so they are started at 0.1; Update and SpeedTrapFrame
    // advance them and set them back to 0.
    radarDisable = 0.1f;
    timerDisable = 0.1f;
    // Off and on again, so the panel is activated afresh even when it is still up from the
    // previous gate.
    Show("PanelActualSpeed", false);
    Show("PanelActualSpeed", true);
    // The average covers the gates passed so far, this one included, because TotalCheckpoints has
    // already gone up: speeds of 100, 120 and 131 give 351 / 3 = 117.
    mediaSpeed = static_cast<float>(eng::Mathf::RoundToInt(sumaSpeed / TotalCheckpoints));
    // An average equal to the target puts the slider at its value 0.5: 117 against a target of 130
    // gives 0.45.
    valueSlider = mediaSpeed * 0.5f / velocidaObjetivo;
}

// Puts the bike back at the last point counted in this lap, whose index is one below the count:
// after three passes that is "Path2". With the count at 0 it goes to the start pose.
void CheckpointMission::restartPosInCheckpoint() {
    auto* bike = bike_.get();
    if (CuentaCheckpoints <= 0) {
        if (bike) bike->RestartBike();
        PlaceBike(initialPos, initialRot);
    } else if (auto* point = PathPoint(CuentaCheckpoints - 1)) {
        posPlayerObj = point;
        // RestartBike comes first, so the pose and the zero speeds set by PlaceBike are the ones
        // that stand.
        if (bike) bike->RestartBike();
        Vector3 e = point->transform()->eulerAngles();
        float yaw = 0;
        if (auto* d = point->GetComponent<DirectionCheckpoint>()) yaw = d->rotationDir;
        // The bike is set 0.5 above the point and takes the point's tilt on x and z, while its
        // heading comes from DirectionCheckpoint, or is 0 without one.
        PlaceBike(point->transform()->position() + Vector3{0, 0.5f, 0}, eng::Quaternion::Euler(e.x, yaw, e.z));
    }
    SoundsEffects::PlaySounds("RestartPosSoundEffect");
    Show("Flash", true);
    Show("WrongWay", true);
    // Starts the clock in Update that takes down both the flash and the wrong-way notice.
    radarDisable = 0.1f;
}

// The numbered steps run in this order each frame. Steps 1 to 11 stop when EndStep sets
// disableUpdate; the leave clock, the flash clock and the speed-trap display lie outside that
// test.
void CheckpointMission::Update() {
    const float dt = eng::Time::deltaTime();
    const bool trap = family_ == MissionFamily::SpeedTrap;
    if (!disableUpdate) {
        // 1. Ad flags.
        if (auto* r = rewarded_.get()) {
            VideoLoad = r->VideoCargado == 1;
            VideoVisto = r->VideoCompleto;
        }
        // The panel needs both a request from RewardedCoinsX2 and a completed video. Clearing the
        // request keeps it from being opened again on the next frame.
        if (showVideo && VideoVisto == 1) {
            Show("PanelX2", true);
            showVideo = false;
        }
        // 2-4. Countdown, brake and texts.
        if (Countdown >= -0.5f) Countdown -= dt;
        auto* bike = bike_.get();
        // Limited to the time before the last gate, so that this step does not release the brake
        // FinishStep holds afterwards.
        if (TotalCheckpoints <= numTotalCheckpoints - 1) {
            if (Countdown > 0.5f) {
                if (bike) bike->brake = true;
                Show("InfoRace", false);
                if (!trap) StartTimer = 0;
            } else {
                if (bike) bike->brake = false;
                Show("InfoRace", true);
                if (!trap) StartTimer = 1;
                else Show("PanelRadar", true);
            }
        }
        // Above 3.5 nothing is shown; down to 0.5 the rounded number appears (2.4 reads 2), then
        // "GO!" until -0.5. The countdown stops falling once it is below -0.5, so the last branch
        // applies from then on.
        if (Countdown > 3.5f) {
            Show("TextCountdown", false);
        } else if (Countdown > -0.5f) {
            Show("TextCountdown", true);
            SetText("TextCountdown", Countdown > 0.5f ? fmt::format(" {:.0f}", Countdown) : "GO!");
            Show("SoundCountdown", true);
        } else {
            Show("TextCountdown", false);
            SetText("TextCountdown", " ");
            Show("SoundCountdown", false);
        }
        // 5. Camera.
        if (auto* cam = camera_.get()) {
            // At the finish, FinishStep asks for the final view later in the same frame, so its
            // call comes after NormalView and wins.
            if (Countdown > 3 && Countdown < 8) cam->FinalView();
            else cam->NormalView();
        }
        // 6-7. Gate look, timer, last lap.
        if (TotalCheckpoints == numTotalCheckpoints - 1) MetaFinal();
        // Comes after the finish look, so a mission with a single gate shows the normal material.
        if (TotalCheckpoints == 0) MaterialNormal();
        if (!trap && StartTimer == 1) TimerOn();
        if (trap && Vuelta == laps()) Show("InfoLap", true);
        // 8. Finish panel or the off-route check.
        if (finished()) {
            FinishStep(dt);
        } else {
            Timedistance += dt;
            if (Timedistance > OffRouteCheck) {
                // Measured once per OffRouteCheck interval instead of each frame, so a short swing
                // past the limit between two checks goes unnoticed.
                if (bike) {
                    distance = Vector3::Distance(bike->transform()->position(), transform()->position());
                    if (distance > MaxDistance) restartPosInCheckpoint();
                }
                Timedistance = 0;
            }
        }
        // 9. After a collect.
        if (ZonaMenu == 1) {
            TimerMenu += dt;
            // Leaves 0.55 s for the fade that Collect started before the buttons are hidden and
            // the way on is offered; at 0.7 s the step ends and its clock is ready again.
            if (TimerMenu > 0.55f) {
                Show("BCollectx2_new", false);
                Show("BCollect_new", false);
                Show("BCollectx2_Resplandor", false);
                Show("ButtonSiguientePrueba", true);
                Show("ButtonGoToGarage", true);
            }
            if (TimerMenu > 0.7f) TimerMenu = 0, ZonaMenu = 0;
        }
        // 10. The top coin bar counts on to the new balance.
        if (collected == 1) {
            SetText("TextCoinsSuperior", fmt::format("$ {:.0f}", MoneySuperior));
            // Starts from the balance read in Start and climbs by CountRate a second. The clamp
            // below lands exactly on coins, so the bar does not settle on an overshoot.
            if (MoneySuperior < coins) {
                MoneySuperior += CountRate * dt;
                Show("SoundCountMoney", true);
            }
            if (MoneySuperior >= coins) {
                MoneySuperior = static_cast<float>(coins);
                Show("SoundCountMoney", false);
            }
        }
        // 11. Gate re-arm.
        if (auto* own = GetComponent<eng::Collider>(); own && !own->enabled()) {
            timerColl += dt;
            if (timerColl > 0.2f) own->SetEnabled(true), timerColl = 0;
        }
    }
    // 12. Leave clock.
    if (timerDestroyer > 0) {
        // continuar starts this clock at 0.1, which leaves about 0.9 s for the fade before the
        // mission is removed.
        timerDestroyer += dt;
        if (timerDestroyer > 1) {
            timerDestroyer = 0;
            EndStep();
            // EndStep has asked for the mission instance to be destroyed, so nothing more is done
            // with it in this frame.
            return;
        }
    }
    // 13. Flash and wrong-way notice.
    if (radarDisable > 0) {
        radarDisable += dt;
        if (radarDisable > 1.25f) Show("Flash", false), Show("WrongWay", false), radarDisable = 0;
    }
    if (trap) SpeedTrapFrame(dt);
}

// Eases the displayed values towards the targets set by OnTriggerEnter. The slider moves 0.2 a
// second, so from 0.45 to 0.5 takes about a quarter of a second, and differences up to 0.01 are
// left alone.
void CheckpointMission::SpeedTrapFrame(float dt) {
    if (auto* g = Hud("SliderRadar"))
        if (auto* s = g->GetComponent<eng::ui::Slider>(); s && std::fabs(s->value() - valueSlider) > 0.01f)
            s->SetValue(eng::Mathf::MoveTowards(s->value(), valueSlider, 0.2f * dt));
    // Rolls fast while the gap is over 20 and slowly after that: from 0 to 117 the first 97 take
    // about a second, the rest a little over one. It stops within 0.45 of the whole-number
    // average, where the rounded text already reads the same.
    if (std::fabs(oldSpeed - mediaSpeed) > 0.45f) {
        float rate = std::fabs(oldSpeed - mediaSpeed) > 20 ? 100.0f : 15.0f;
        oldSpeed = eng::Mathf::MoveTowards(oldSpeed, mediaSpeed, rate * dt);
        SetText("TextMySpeed", fmt::format("{:.0f}{}", oldSpeed, typeVelocity));
    }
    if (timerDisable > 0) {
        timerDisable += dt;
        if (timerDisable > 2) Play("PanelActualSpeed", "DegradadoNegativo");
        if (timerDisable > 2.6f) Show("PanelActualSpeed", false), timerDisable = 0;
    }
    // Reached after the mission's last gate, where cambiarCheckpoint skips its own wrap and leaves
    // the index at the lap length. The test for a lap length above 0 keeps an unset value from
    // matching on each frame.
    if (CuentaCheckpoints == numTotalCheckpointsLap && numTotalCheckpointsLap > 0) {
        CuentaCheckpoints = 0;
        cambiarCheckpoint();
    }
}

// Runs on each frame from the finish on, so whatever it does has to bear repeating; TimerFinalMenu
// is its clock and decides what has appeared so far.
void CheckpointMission::FinishStep(float dt) {
    const bool trap = family_ == MissionFamily::SpeedTrap;
    Play("Controller Buttons", "DegradadoNegativo");
    if (auto* cam = camera_.get()) cam->FinalView();
    Gate()->transform()->SetPositionAndRotation(ParkedPose, eng::Quaternion::identity);
    if (auto* r = Gate()->GetComponentInChildren<eng::MeshRenderer>()) r->SetEnabled(false);
    // Stops TimerOn from the next frame, as Update calls it before this step; after that the time
    // read by won() and by the final text stands still.
    StartTimer = 0;
    if (auto* b = bike_.get()) b->brake = true;
    Show("PanelFinish", true);
    TimerFinalMenu += dt;
    Play("MapCanvas", "DegradadoNegativo");
    Play("InfoRace", "DegradadoNegativo");
    if (trap) Play("PanelRadar", "DegradadoNegativo");
    if (auto* g = Hud("ButtonMinimap"))
        if (auto* b = g->GetComponent<eng::ui::Button>()) b->interactable = false;
    const bool ladder = Prefs::GetInt(saved::kModoDesafio) != 0;
    auto tintRed = [this](const char* n) {
        if (auto* g = Hud(n))
            if (auto* img = g->GetComponent<eng::ui::Image>()) img->color = eng::Color(1, 0, 0, 1);
    };
    if (won()) {
        Show("MisionCompletada", true);
        if (TimerFinalMenu > PanelDelay) {
            // Until the reward is taken, the doubling buttons can be pressed while a video is
            // loaded, and the plain collect button joins them after 5.25 s. Once collected is 1
            // this block leaves them alone, so Collect can disable them for good.
            if (collected == 0) {
                for (const char* n : {"BCollectx2", "BCollectx2_new"})
                    if (auto* g = Hud(n))
                        if (auto* b = g->GetComponent<eng::ui::Button>()) b->interactable = VideoLoad;
                if (TimerFinalMenu > 5.25f) Show("BCollect_new", true);
                Show("BCollectx2_new", true);
                Show("BCollectx2_Resplandor", true);
            }
            Show("PanelSuperior", true);
            Show("TextCoins", true);
            Show("TextReward", true);
            // Compared with the current RewardCoins, so when Collect doubles a reward of 3000 the
            // count picks up at 3000 and runs on to 6000. The text is capped at the reward while
            // counting.
            if (RewardFloat < RewardCoins) {
                RewardFloat += CountRate * floatRewardMultiplicator * dt;
                SetText("TextCoins", fmt::format("$ {:.0f}", std::min<float>(RewardFloat, RewardCoins)));
                Show("SoundCountMoney", true);
            }
            if (RewardFloat >= RewardCoins) {
                RewardFloat = static_cast<float>(RewardCoins);
                SetText("TextCoins", fmt::format("$ {}", RewardCoins));
                Show("SoundCountMoney", false);
            }
            Show("ButtonGoToGarage", false);
            // ButtonSiguientePrueba is bound to continuar, which clears the ladder level, so on
            // the ladder it is tinted red and labelled as leaving, with ButtonContinuarDesafio
            // shown as the way to go on.
            if (ladder) {
                tintRed("ButtonSiguientePrueba");
                Show("TextContinue", false);
                Show("BlockRedText", true);
                Show("TextLeave", true);
                Show("ButtonContinuarDesafio", true);
            } else {
                if (auto* g = Hud("ButtonSiguientePrueba"))
                    if (auto* rt = g->GetComponent<eng::ui::RectTransform>()) rt->anchoredPosition.x = 0;  // centred on the panel
                Show("TextLeave", false);
            }
        } else {
            Show("TextCoins", false);
            Show("TextReward", false);
        }
    } else {
        // A lost run offers a restart and a way out, and no collect button is shown in this
        // branch.
        if (TimerFinalMenu > PanelDelay) {
            Show("ButtonRestart", true);
            tintRed("ButtonSiguientePrueba");
            Show("ButtonSiguientePrueba", true);
            Show("TextContinue", false);
            if (ladder) Show("BlockRedText", true);
        }
        Show("TextCoins", false);
        Show("TextReward", false);
        Show("Ultimo", true);
    }
    if (trap) SetText("TextFinalSpeed", fmt::format("{:.0f}{}", mediaSpeed, typeVelocity));
    else SetText("TextFinalTime", FormatTime(Timer, true));
}

// The single place where the reward is paid. paid_ is set before anything else, so a second click
// on either kind of collect button ends in a log line.
void CheckpointMission::Collect(bool doubled) {
    if (paid_) {
        eng::Log::Warning(fmt::format("{}: the reward was collected already; nothing is paid again", Mode()), gameObject());
        return;
    }
    paid_ = true;
    // Doubled before the balance, the counter and the analytics event read it, so they agree on
    // the amount: class C in a time trial pays 10000 instead of 5000.
    if (doubled) RewardCoins *= 2;
    for (const char* n : {"BCollect_new", "BCollectx2_new", "BCollectx2_Resplandor"}) Play(n, "DegradadoNegativo");
    for (const char* n : {"BCollect_new", "BCollectx2_new"})
        if (auto* g = Hud(n))
            if (auto* b = g->GetComponent<eng::ui::Button>()) b->interactable = false;
    ZonaMenu = 1;
    Prefs::SetInt(MissionKey(), challengeComplete);
    // Adds to the balance as stored now, not to the copy read in Start, so coins earned during the
    // mission are kept.
    coins = Prefs::GetInt(saved::kCoins) + RewardCoins;
    Prefs::SetInt(saved::kCoins, coins);
    Play("PanelFinish", "RecogerDineroAnimation");
    collected = 1;
    if (doubled) {
        if (auto* r = rewarded_.get()) r->ReiniciarTodo();
        Show("PanelX2", false);
    }
    int level = Prefs::GetInt(saved::kModoDesafio);
    if (level != 0) {
        if (family_ == MissionFamily::Parkour && !doubled) eng::Log::Info("Modo desafio= " + std::to_string(level));
        sdk::Analytics::LogEvent(fmt::format("Desafio_{}_Win", level));
        Prefs::SetInt(saved::DesafioCompletado(level), 1);
        // The fifth ladder level also opens the gift panel, as long as the saved flag says the
        // first gift has not been taken.
        if (level == 5 && Prefs::GetInt(saved::kMotoDesafio1) == 0) {
            Show("PanelGiftChallenge", true);
            if (family_ == MissionFamily::SpeedTrap) Show("ButtonContinuarDesafio5", true), Show("ButtonSiguientePrueba5", true);
        }
    } else {
        sdk::Analytics::LogEvent(fmt::format("{}_{}_Win", Mode(), missionNumber));
        if (!doubled) sdk::Analytics::LogEvent("Challenge_Completed");
    }
    if (doubled) sdk::Analytics::LogEvent("Reward_Challenge");
    sdk::Analytics::LogEvent("earn_virtual_currency", {{"value", RewardCoins}, {"virtual_currency_name", "money"}});
    // Spares the player the interstitial that continuar would otherwise show on leaving.
    if (doubled) HaVistoRewarded = true;
    // Saved at once, so the payment and the completion do not depend on the player leaving the
    // mission normally.
    Prefs::Save();
}

// The button is bound from Start on, so the finish and the win are checked here before anything is
// paid.
void CheckpointMission::RecogerRecompensa() {
    if (!finished() || !won()) return;
    Collect(false);
}

// Pays nothing itself: it notes the request and asks for the video. Update opens the confirm panel
// when the video is reported complete, and the button there leads to RecogerRecompensaX2.
void CheckpointMission::RewardedCoinsX2() {
    showVideo = true;
    if (auto* r = rewarded_.get()) r->ShowRewardBasedVideo();
}

void CheckpointMission::RecogerRecompensaX2() {
    // VideoVisto is the copy of the ad helper's completed flag that Update takes each frame;
    // unless it is 1 the doubled reward is refused.
    if (VideoVisto != 1) return;
    Collect(true);
}

// Begins the exit and returns while the mission is still alive; EndStep follows when the leave
// clock runs out.
void CheckpointMission::continuar() {
    timerDestroyer = 0.1f;
    if (auto* f = fade_.get()) f->FadeON();
    if (auto* d = disableUI_.get()) d->leaveChallenge();
    if (auto* g = ghost_.get()) g->EnseñarPanel();
    // These selectors tell the riding scene which mission to run, so they are cleared and saved to
    // keep this one from being chosen again.
    for (auto key : {saved::kTimeTrialInt, saved::kRadarInt, saved::kParkourInt, saved::kTutorialInt, saved::kModoDesafio}) Prefs::SetInt(key, 0);
    Prefs::Save();
    if (!HaVistoRewarded) InterstitialStartChallenge::InterstitialChallenge(2);
}

// Hands back what outlives the mission, such as the brake, the controls, the city props and the
// camera, before destroying the instance.
void CheckpointMission::EndStep() {
    if (auto* b = bike_.get()) b->brake = false;
    InterstitialStartChallenge::ChangeTypeGame(0);
    Play("Controller Buttons", "DegradadoPositivo");
    if (auto* g = ghost_.get()) g->activeCityProps();
    // Keeps Update from taking the brake and the HUD back should it run again before the instance
    // is gone.
    disableUpdate = true;
    for (const char* n : {"RaceUI", "FondoInicial", "PanelSuperior", "ButtonRetryCheckpoint"}) Show(n, false);
    if (auto* cam = camera_.get()) cam->NormalView();
    if (auto* money = Hud("SoundCountMoney")) eng::Destroy(money);
    // The speed trap holds a handle to its instance, while the other two are found by the name of
    // their clone. If neither gives an object, the root above this component is destroyed instead.
    GameObject* instance = family_ == MissionFamily::SpeedTrap ? RadarChallengeObj.get()
                           : GameObject::Find(family_ == MissionFamily::Parkour ? "Parkour(Clone)" : "Carrera(Clone)");
    if (!instance) instance = transform()->root()->gameObject();
    eng::Destroy(instance);
}
