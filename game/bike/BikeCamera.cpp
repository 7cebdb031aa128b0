/*
 * Carries touch input to the player bike and its state back to the HUD. Start finds the bike and
 * saved unit, and must succeed before the button handlers have an effect, because each reaches the
 * bike through Control() and does nothing when that is null. Handlers just store values on
 * BikeControl, which consumes them in its physics step. Update goes the other way, copying speed,
 * gear and rpm into text and slider, while a routine switches the stoppie button. RestBike sets
 * the bike upright and is limited by the restTime countdown.
 */
#include "game/bike/BikeCamera.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/world/SceneLoader.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/bike/rider/BikeAnimation.h"

using namespace eng;

ENG_COMPONENT(BikeCamera, eng::Behaviour);
ENG_COMPONENT(TestCollision, eng::Behaviour);
ENG_COMPONENT(BikeSwitch, eng::Behaviour);

void BikeCamera::Describe(TypeBuilder<BikeCamera>& t) {
    // Bike, bikeScript and myRigidbody are left out, as Start fills them by lookup.
    t.Field("BikeUI", &BikeCamera::BikeUI)
        .Field("gearst", &BikeCamera::gearst)
        .Field("restTime", &BikeCamera::restTime)
        .Field("slider", &BikeCamera::slider)
        .Field("FillRPM", &BikeCamera::FillRPM)
        .Field("RPMvalue", &BikeCamera::RPMvalue)
        .Field("rear", &BikeCamera::rear)
        .Field("UnitLetra", &BikeCamera::UnitLetra)
        .Field("intUnits", &BikeCamera::intUnits)
        .Field("Stoppie", &BikeCamera::Stoppie);
    t.Method("BikeAccelForward", &BikeCamera::BikeAccelForward)
        .Method("BikeAccelBack", &BikeCamera::BikeAccelBack)
        .Method("BikeSteer", &BikeCamera::BikeSteer)
        .Method("BikeHandBrake", &BikeCamera::BikeHandBrake)
        .Method("BikeShift", &BikeCamera::BikeShift)
        .Method("BikeStoppie", &BikeCamera::BikeStoppie)
        .Method("BikeBurnout", &BikeCamera::BikeBurnout)
        .Method("RestBike", &BikeCamera::RestBike)
        .Method("SelectKM", &BikeCamera::SelectKM)
        .Method("SelectMH", &BikeCamera::SelectMH);
}

BikeControl* BikeCamera::Control() { return bikeScript.get(); }

void BikeCamera::Start() {
    if (auto* bike = GameObject::Find("Player(Clone)")) {
        Bike = Handle<GameObject>(bike);
        bikeScript = Handle<BikeControl>(bike->GetComponent<BikeControl>());
        myRigidbody = Handle<Rigidbody>(bike->GetComponent<Rigidbody>());
    }
    intUnits = BikeControl::SavedUnits("[BikeCamera] ");
    // This comes after the bike lookup, since both calls write the speed factor through Control()
    // and would otherwise change just the label.
    if (intUnits != 0) SelectMH();
    else SelectKM();
    StartRoutine(StoppieButtonGate());
}

// Polls once a second, so the button can lag the bike by up to that long. kmHora is used because
// its factor stays the same whichever unit is displayed.
Routine BikeCamera::StoppieButtonGate() {
    for (;;) {
        co_await WaitForSeconds{1};
        auto* b = Control();
        if (auto* img = Stoppie.get()) img->raycastTarget = b && b->kmHora >= 5 && b->currentGear >= 1;
    }
}

void BikeCamera::Update() {
    if (Input::GetKeyDown(KeyCode::G)) RestBike();
    if (Input::GetKeyDown(KeyCode::R)) {
        // Reload the riding scene together with the world scene beside it: the riding base alone
        // would leave the player in an empty map.
        int world = SceneLoader::NoZone;
        // If several loaded scenes fall in 3 to 6, the last one in the list wins; with none,
        // NoZone is passed on.
        for (const auto& s : Scenes::Loaded())
            if (s.buildIndex() >= 3 && s.buildIndex() <= 6) world = s.buildIndex();
        int current = Scenes::Active().buildIndex();
        if (current >= 0) SceneLoader::LoadWithZone(current, world, nullptr);
        else Log::Warning("BikeCamera: the current scene is not in the build list; nothing to reload");
    }
    // MoveTowards stops exactly at 0, which the restTime != 0 test in RestBike depends on.
    restTime = Mathf::MoveTowards(restTime, 0, Time::deltaTime());
    ShowBikeUI();
    auto* b = Control();
    if (!b) return;
    // Maps motorRPM onto the bar: 0 gives 0.2, 3000 gives 0.8 and 4000 gives 1. The fill therefore
    // turns red above 3000.
    RPMvalue = (b->motorRPM + 1000) / 5000;
    if (auto* s = slider.get()) {
        s->SetValueWithoutNotify(RPMvalue);
        if (auto* fill = FillRPM.get()) fill->color = s->value() <= 0.8f ? Color(1, 1, 1, 1) : Color(1, 0, 0, 1);
    }
}

void BikeCamera::ShowBikeUI() {
    auto* b = Control();
    if (!b) return;
    gearst = b->currentGear;
    if (auto* t = BikeUI.speedText.get()) {
        // A speed the physics lost hold of (NaN, 1e30) must not reach the int conversion.
        float shown = std::isfinite(b->speed) ? std::clamp(b->speed, -99999.0f, 99999.0f) : 0.0f;
        t->text = std::to_string(static_cast<int>(shown));
    }
    std::string gear;
    if (b->bikeSetting.automaticGear) {
        // In automatic mode a number or R needs speed above 1, so a bike standing in first gear
        // shows N.
        if (gearst > 0 && b->speed > 1) {
            gear = std::to_string(gearst);
            rear = false;
        } else if (b->speed > 1) {
            gear = "R";
            rear = true;
        } else {
            gear = "N";
            rear = false;
        }
    } else if (b->NeutralGear) {
        // Neutral is a separate flag that can be set while currentGear is 0, so it has to be
        // tested before the reverse case.
        gear = "N";
        rear = false;
    } else if (gearst == 0) {
        gear = "R";
        rear = true;
    } else {
        gear = std::to_string(gearst);
        rear = false;
    }
    if (auto* t = BikeUI.GearText.get()) t->text = gear;
}

void BikeCamera::RestBike() {
    if (restTime != 0) return;
    auto* go = Bike.get();
    auto* rb = myRigidbody.get();
    if (!go || !rb) return;
    Vector3 p = rb->position() + Vector3::up * 2;
    rb->SetPosition(p);
    rb->AddForce(Vector3::up * 100000.0f);
    rb->AddForce(Vector3::forward * static_cast<float>(Random::Global().Range(-10000, 10000)));
    // Keeps just the heading: pitch and roll go to 0, which stands the bike up facing the way it
    // was.
    rb->SetRotation(Quaternion::Euler(0, rb->rotation().eulerAngles().y, 0));
    restTime = 2;
    rb->SetVelocity(Vector3::zero);
    rb->SetAngularVelocity(Vector3::zero);
    // Upright again, the bike rides again: left crashed it would fall over within a moment with
    // its input dead.
    if (auto* b = Control()) {
        // The rider climbs back on too (and the restart panel goes); ResetBike clears the crash.
        if (auto* rider = dynamic_cast<BikeAnimation*>(b->playerScript.get())) rider->ResetBike();
        // Cleared here as well, so a bike whose playerScript is not a BikeAnimation also leaves
        // the crashed state.
        b->crash = false;
        b->shifting = false;
    }
}

void BikeCamera::SelectKM() {
    // A velocity of 10 reads as 27 with this factor and as 16.8 with the one in SelectMH.
    if (auto* b = Control()) b->multiplicador = 2.7f;
    if (auto* t = UnitLetra.get()) t->text = "KMH";
}

void BikeCamera::SelectMH() {
    if (auto* b = Control()) b->multiplicador = 1.68f;
    if (auto* t = UnitLetra.get()) t->text = "MPH";
}

void BikeCamera::BikeAccelForward(float amount) {
    if (auto* b = Control()) {
        b->accelFwd = amount;
        b->touchAccelHeld = amount;
    }
}
void BikeCamera::BikeAccelBack(float amount) { if (auto* b = Control()) b->accelBack = amount; }
void BikeCamera::BikeSteer(float amount) { if (auto* b = Control()) b->steerAmount = amount; }
// ReadInput recomputes brake from touchHandBrake in touch mode, so setting brake alone would last
// only until the next physics step.
void BikeCamera::BikeHandBrake(bool HBrakeing) {
    if (auto* b = Control()) {
        b->brake = HBrakeing;
        b->touchHandBrake = HBrakeing;
    }
}
// Touch mode leaves shift untouched in ReadInput, so the value holds until the button reports
// again.
void BikeCamera::BikeShift(bool Shifting) { if (auto* b = Control()) b->shift = Shifting; }
void BikeCamera::BikeStoppie(bool stoppie) { if (auto* b = Control()) b->stoppie = stoppie; }
void BikeCamera::BikeBurnout(bool burnout) { if (auto* b = Control()) b->burnout = burnout; }
