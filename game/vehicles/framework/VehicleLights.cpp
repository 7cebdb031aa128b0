/*
 * Switches lamps on and off and drives them from a car's state. A switch request passes through
 * `LightObject::Switch`, which drops it if nothing changes and otherwise swaps the glass material
 * or starts an emission fade. `CarLighting` sorts its child lamps into groups, polls the brake
 * each frame, listens for gear changes, and passes main, brake, reverse and turn requests along
 * the chain of additional lightings. Blinking is one endless routine per lighting, which has to be
 * stopped before its lamps are put out. `LookAtTransform` is independent of the lamps and turns
 * its object towards a target.
 */
#include "game/vehicles/framework/VehicleLights.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/framework/CarController.h"

using namespace eng;

ENG_COMPONENT(LightObject, GlassDO);
ENG_COMPONENT(CarLighting, eng::Behaviour);
ENG_COMPONENT(LookAtTransform, eng::Behaviour);

namespace {
constexpr const char* kEmissionColor = "_EmissionColor";
}

// ---------------------------------------------------------------- LightObject

void LightObject::Describe(TypeBuilder<LightObject>& t) {
    using L = LightObject;
    t.Field("CarLightType", &L::CarLightType)
        .Field("LightGO", &L::LightGO)
        .Field("OnLightMaterial", &L::OnLightMaterial)
        .Field("IsSoftSwitch", &L::IsSoftSwitch)
        .Field("OnSwitchSpeed", &L::OnSwitchSpeed)
        .Field("OffSwitchSpeed", &L::OffSwitchSpeed)
        .Field("Intensity", &L::Intensity)
        .Field("EnableOnStart", &L::EnableOnStart);
}

// The guard keeps a repeated call from replacing `block_`, which holds the emission already set.
void LightObject::InitDamageObject() {
    if (IsInited) return;
    GlassDO::InitDamageObject();
    animator_ = Handle<Animator>(GetComponent<Animator>());
    block_ = MaterialPropertyBlock();
}

void LightObject::Start() {
    // Soft lamps set themselves up here too: a lamp not on any lighting's lists still fades.
    TryInitSoftSwitch();
    // The flag is set to the opposite of the wanted state so that `Switch` does not return early
    // as unchanged and really applies the starting look.
    lightIsOn_ = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    // This can be reached from `CarLighting::Start` before the lamp's own `Start`, so the base
    // set-up is made sure of here; `softInited_` then makes later calls harmless.
    InitDamageObject();
    if (softInited_) return;
    softInited_ = true;
    if (eng::Renderer* r = Renderer.get()) {
        materialForSoftSwitch_ = OnLightMaterial;
        if (OnLightMaterial && GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size())) {
            // A soft lamp wears the lit material all the time, and only its emission tells on from
            // off. The default is replaced too, so both names mean the same material from here on.
            Materials[static_cast<size_t>(GlassMaterialIndex)] = OnLightMaterial;
            DefaultGlassMaterial = OnLightMaterial;
            r->SetMaterials(Materials);
        }
    }
}

void LightObject::SetLightActive(bool on) {
    if (Light* l = LightGO.get()) l->gameObject()->SetActive(on);
}

void LightObject::Switch(bool value, bool forceSwitch) {
    // A dead lamp turns every request into off. The comparison below ignores `forceSwitch`, so
    // forcing the state a lamp already has neither restarts nor cuts short a fade.
    value = value && !IsDead();
    if (value == lightIsOn_) return;
    lightIsOn_ = value;
    if (Renderer.get()) {
        if (IsSoftSwitch) {
            // Only one fade may run per lamp; an old one left running would keep writing its own
            // colours over the new one's.
            if (softRoutine_.running()) StopRoutine(softRoutine_);
            softRoutine_ = {};
            if (materialForSoftSwitch_) {
                // An inactive object gets the end colour directly instead of a routine.
                if (isActiveAndEnabled()) softRoutine_ = StartRoutine(SoftSwitch(lightIsOn_, forceSwitch));
                else ShowEmission(lightIsOn_ ? Color(Intensity, Intensity, Intensity, Intensity) : Color(0, 0, 0, 1));
            }
        } else if (!IsDead()) {
            HardSwitch();
        }
    }
    if (Animator* a = animator_.get(); a && !IsDead()) a->SetBool("LightIsOn", lightIsOn_);
}

// Sets one slot in the kept `Materials` list and hands the whole list to the renderer. An index
// outside the list leaves the glass as it is, while the optional light still follows the flag.
void LightObject::HardSwitch() {
    if (GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size()))
        Materials[static_cast<size_t>(GlassMaterialIndex)] = lightIsOn_ ? OnLightMaterial : DefaultGlassMaterial;
    if (LightGO.get()) SetLightActive(lightIsOn_);
    if (eng::Renderer* r = Renderer.get()) r->SetMaterials(Materials);
}

// The colour goes through a property block for the glass slot, so other lamps sharing the material
// keep their own brightness. `emission_` keeps a copy for `EmissionColor()`.
void LightObject::ShowEmission(const Color& c) {
    emission_ = c;
    block_.SetColor(kEmissionColor, c);
    if (eng::Renderer* r = Renderer.get()) r->SetPropertyBlock(block_, GlassMaterialIndex);
}

// Blends linearly between two fixed colours, not from the colour shown now. With `Intensity` 2,
// halfway through switching on, the blend from (0, 0, 0, 2) to (2, 2, 2, 2) gives (1, 1, 1, 2). A
// forced switch skips the loop and shows the end colour.
Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const Color from = value ? Color(0, 0, 0, Intensity) : Color(1, 1, 1, 1);
    const Color to = value ? Color(Intensity, Intensity, Intensity, Intensity) : Color(0, 0, 0, 1);
    const float speed = value ? OnSwitchSpeed : OffSwitchSpeed;
    // The real light goes out before the glass fades, and when switching on it comes up only after
    // the fade has ended.
    if (!value) SetLightActive(false);
    if (!forceSwitch) {
        float t = 0;
        while (t < 1) {
            float k = Mathf::Clamp01(t);
            ShowEmission(Color(from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
                               from.a + (to.a - from.a) * k));
            // Speed is in fades per second: 10 takes about 0.1 s and 2 about 0.5 s, whatever the
            // frame rate.
            t += speed * Time::deltaTime();
            co_await NextFrame{};
        }
    }
    if (value) SetLightActive(true);
    // The loop ends without having drawn `t` = 1, so the exact end colour is set here.
    ShowEmission(to);
    softRoutine_ = {};
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    if (Animator* a = animator_.get()) a->SetBool("IsBroken", true);
    SetLightActive(false);
    // A dead lamp is dark: its flag goes off with it.
    if (lightIsOn_) {
        lightIsOn_ = false;
        if (IsSoftSwitch && materialForSoftSwitch_) {
            // A fade still under way would brighten the dead lamp again on the next frame, so it
            // is stopped before black is shown.
            if (softRoutine_.running()) StopRoutine(softRoutine_);
            softRoutine_ = {};
            ShowEmission(Color(0, 0, 0, 1));
        }
    }
}

void LightObject::RestoreObject() {
    GlassDO::RestoreObject();
    if (Animator* a = animator_.get()) a->SetBool("IsBroken", false);
    // Death cleared the flag, so a lamp that was broken comes back dark and waits for the next
    // `Switch`; one that never died keeps its light as it was.
    SetLightActive(lightIsOn_);
    // A restored soft lamp shows its lit material again (the glass restore put the default back).
    if (IsSoftSwitch && materialForSoftSwitch_ && GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size())) {
        Materials[static_cast<size_t>(GlassMaterialIndex)] = materialForSoftSwitch_;
        if (eng::Renderer* r = Renderer.get()) r->SetMaterials(Materials);
    }
}

// ---------------------------------------------------------------- CarLighting

void CarLighting::Describe(TypeBuilder<CarLighting>& t) {
    t.Field("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime)
        .Method("SwitchMainLights", &CarLighting::SwitchMainLights)
        .Method("SwithOffAllLights", &CarLighting::SwithOffAllLights);
}

// Found lamps are added to whatever the lists already hold.
void CarLighting::Start() {
    for (auto* l : gameObject()->GetComponentsInChildren<LightObject>(false)) {
        switch (l->CarLightType) {
            case CarLightType::Main: MainLights.emplace_back(l); break;
            case CarLightType::Brake: BrakeLights.emplace_back(l); break;
            case CarLightType::TurnLeft: LeftTurnLights.emplace_back(l); break;
            case CarLightType::TurnRight: RightTurnLights.emplace_back(l); break;
            case CarLightType::Reverse: ReverseLights.emplace_back(l); break;
            // Alarm lamps get no list of their own; hazards blink the left and right turn lists
            // together.
            case CarLightType::Alarm: break;
        }
    }
    SetCar(GetComponent<CarController>());
    // Prepares the soft lamps at once, whether or not their own `Start` has run, so that a request
    // from here finds their material ready.
    for (auto* list : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
        for (auto& l : *list)
            if (LightObject* o = l.get()) o->TryInitSoftSwitch();
}

void CarLighting::OnDestroy() { SetCar(nullptr); }

// Moves the gear subscription from the old car to the new one; null only detaches. The reverse
// lamps are put out first, because the old car's gear changes will no longer reach them.
void CarLighting::SetCar(CarController* car) {
    if (CarController* old = car_.get()) {
        old->OnChangeGearAction.Unsubscribe(gearSubscription_);
        SetActiveReverse(false);
    }
    car_ = Handle<CarController>(car);
    gearSubscription_ = 0;
    // The callback holds a handle, not a bare pointer, so a gear change after this lighting is
    // gone does nothing.
    if (car)
        gearSubscription_ = car->OnChangeGearAction.Subscribe([h = Handle<CarLighting>(this)](int g) {
            if (CarLighting* l = h.get()) l->OnChangeGear(g);
        });
}

void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

// Lamps are switched only when braking starts or ends, not each frame. Having no car counts as not
// braking, so losing the car in mid-brake puts the lamps out.
void CarLighting::Update() {
    CarController* car = car_.get();
    bool braking = car && car->CurrentBrake > 0;
    if (braking != InBrake) {
        InBrake = braking;
        SetActiveBrake(braking);
    }
}

// The member pointer picks the same list in each lighting of the chain. `OnSetActiveLight` is
// raised for each lighting, even one whose list is empty. With A chained to B and B back to A, the
// walk handles A, then B, and stops.
void CarLighting::SetGroup(std::vector<Handle<LightObject>> CarLighting::*group, CarLightType type, bool value) {
    // Along the chain; a lighting met twice (a loop of trailers) ends it.
    std::vector<CarLighting*> seen;
    for (CarLighting* l = this; l && std::find(seen.begin(), seen.end(), l) == seen.end(); l = l->AdditionalLighting()) {
        seen.push_back(l);
        for (auto& o : l->*group)
            if (LightObject* lo = o.get()) lo->Switch(value, false);
        ActionExtentions::SafeInvoke(l->OnSetActiveLight, type, value);
    }
}

void CarLighting::SetActiveMainLights(bool value) { SetGroup(&CarLighting::MainLights, CarLightType::Main, value); }
void CarLighting::SetActiveBrake(bool value) { SetGroup(&CarLighting::BrakeLights, CarLightType::Brake, value); }
void CarLighting::SetActiveReverse(bool value) { SetGroup(&CarLighting::ReverseLights, CarLightType::Reverse, value); }

void CarLighting::SwitchMainLights() {
    // With no head lamps here the toggle does nothing, and the chained lightings are not reached
    // either.
    if (MainLights.empty()) return;
    MainLightsIsOn = !MainLightsIsOn;
    SetActiveMainLights(MainLightsIsOn);
}

// Affects this lighting alone and leaves `CurrentTurnsState` to the caller. The routine is stopped
// before the lamps go off, or it would light them again at its next step.
void CarLighting::TurnsDisable() {
    if (turnsRoutine_.running()) StopRoutine(turnsRoutine_);
    turnsRoutine_ = {};
    for (auto& l : activeTurns_)
        if (LightObject* o = l.get()) o->Switch(false, false);
}

// Works as a toggle: Left followed by Left ends in Off, while Left followed by Right changes
// sides. Each lighting in the chain compares the request with its own state. The old blink is
// ended first in both cases, since `Blink` refills `activeTurns_`.
void CarLighting::TurnsEnable(TurnsStates state) {
    std::vector<CarLighting*> seen;
    for (CarLighting* l = this; l && std::find(seen.begin(), seen.end(), l) == seen.end(); l = l->AdditionalLighting()) {
        seen.push_back(l);
        l->TurnsDisable();
        if (state == l->CurrentTurnsState) {
            if (state == TurnsStates::Left) ActionExtentions::SafeInvoke(l->OnSetActiveLight, CarLightType::TurnLeft, false);
            else if (state == TurnsStates::Right) ActionExtentions::SafeInvoke(l->OnSetActiveLight, CarLightType::TurnRight, false);
            else if (state == TurnsStates::Alarm) ActionExtentions::SafeInvoke(l->OnSetActiveLight, CarLightType::Alarm, false);
            l->CurrentTurnsState = TurnsStates::Off;
        } else {
            l->CurrentTurnsState = state;
            l->turnsRoutine_ = l->StartRoutine(l->Blink(state));
        }
    }
}

// Copies the lamps to blink into `activeTurns_`, which `TurnsDisable` later uses to put them out.
// Off matches no branch, so the list stays empty and the loop switches nothing.
Routine CarLighting::Blink(TurnsStates state) {
    activeTurns_.clear();
    if (state == TurnsStates::Alarm) {
        activeTurns_ = LeftTurnLights;
        activeTurns_.insert(activeTurns_.end(), RightTurnLights.begin(), RightTurnLights.end());
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::Alarm, true);
    } else if (state == TurnsStates::Right) {
        activeTurns_ = RightTurnLights;
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
    } else if (state == TurnsStates::Left) {
        activeTurns_ = LeftTurnLights;
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
    }
    // There is no way out from inside; `TurnsDisable` ends the loop through `turnsRoutine_`. At
    // the default half time of 0.5 s one full blink lasts 1 s.
    for (;;) {
        for (auto& l : activeTurns_)
            if (LightObject* o = l.get()) o->Switch(true, false);
        co_await WaitForSeconds{TurnsSwitchHalfRepeatTime};
        for (auto& l : activeTurns_)
            if (LightObject* o = l.get()) o->Switch(false, false);
        co_await WaitForSeconds{TurnsSwitchHalfRepeatTime};
    }
}

// For the turn and alarm types, false asks for Off whichever signal is running, so `TurnLeft` with
// false also ends a right signal. True goes through the toggle in `TurnsEnable`.
void CarLighting::SetLights(CarLightType type, bool value) {
    switch (type) {
        case CarLightType::Main: SetActiveMainLights(value); break;
        case CarLightType::Brake: SetActiveBrake(value); break;
        case CarLightType::Reverse: SetActiveReverse(value); break;
        case CarLightType::TurnLeft: TurnsEnable(value ? TurnsStates::Left : TurnsStates::Off); break;
        case CarLightType::TurnRight: TurnsEnable(value ? TurnsStates::Right : TurnsStates::Off); break;
        case CarLightType::Alarm: TurnsEnable(value ? TurnsStates::Alarm : TurnsStates::Off); break;
    }
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

// ---------------------------------------------------------------- LookAtTransform

void LookAtTransform::Describe(TypeBuilder<LookAtTransform>& t) {
    t.Field("TargetTransform", &LookAtTransform::TargetTransform)
        .Field("LocalPositionOffset", &LookAtTransform::LocalPositionOffset)
        .Field("RotationOffset", &LookAtTransform::RotationOffset)
        .Field("ParentTransform", &LookAtTransform::ParentTransform);
}

void LookAtTransform::LateUpdate() {
    Transform* target = TargetTransform.get();
    if (!target) return;
    Vector3 d = target->position() - transform()->position();
    // The result is set as a local rotation, so the direction is first brought into the parent's
    // axes; without a parent the world axes serve. The offset is then added in those same axes: a
    // target 5 ahead with offset (0, 1, 0) gives (0, 1, 5), aiming slightly above it.
    if (Transform* p = transform()->parent()) d = p->InverseTransformDirection(d);
    d += LocalPositionOffset;
    // Below a length of about 1e-6 there is no usable direction, so the last rotation is kept.
    if (d.sqrMagnitude() < 1e-12f) return;
    // Multiplied on the right, `RotationOffset` turns the object about its own axes once it is
    // aimed, which suits a model whose front is not its forward axis.
    transform()->SetLocalRotation(Quaternion::LookRotation(d, Vector3::up) * Quaternion::Euler(RotationOffset));
}
