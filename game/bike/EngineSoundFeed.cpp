#include "game/bike/EngineSoundFeed.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/BikeControl.h"
#include "game/garage/SavedKeys.h"

using namespace eng;

ENG_COMPONENT(EngineSoundFeed, eng::Behaviour);

namespace {
BikeControl* FindBike() {
    auto* go = GameObject::Find("Player(Clone)");
    return go ? go->GetComponent<BikeControl>() : nullptr;
}
}  // namespace

void EngineSoundFeed::Describe(TypeBuilder<EngineSoundFeed>& t) {
    t.Field("res2", &EngineSoundFeed::res2)
        .Field("Sport", &EngineSoundFeed::Sport)
        .Field("SuperSport", &EngineSoundFeed::SuperSport)
        .Field("Cross", &EngineSoundFeed::Cross)
        .Field("Chopped", &EngineSoundFeed::Chopped)
        .Field("currentGear", &EngineSoundFeed::currentGear)
        .Field("waitAtShifting", &EngineSoundFeed::waitAtShifting);
}

void EngineSoundFeed::Start() {
    ccc = Handle<BikeControl>(FindBike());
    Handle<EngineSynth> chosen;
    switch (Prefs::GetInt(saved::kSoundBikeType, 0)) {
        case 0: chosen = Sport; break;
        case 1: chosen = SuperSport; break;
        case 2: chosen = Cross; break;
        case 3: chosen = Chopped; break;
        default: break;  // keep what the scene assigned
    }
    if (chosen.get()) {
        res2 = chosen;
        res2->gameObject()->SetActive(true);
    }
    auto* bike = ccc.get();
    if (auto* synth = res2.get(); synth && bike) {
        synth->maxRPMLimit = bike->bikeSetting.shiftUpRPM;
        synth->carMaxSpeed = bike->bikeSetting.LimitForwardSpeed;
    }
    waitAtShifting_ = WaitForSeconds{waitAtShifting};
    _waitAtShifting = waitAtShifting;
    if (bike) currentGear = seenGear_ = bike->currentGear;
}

Routine EngineSoundFeed::EndShift() {
    co_await waitAtShifting_;
    if (auto* synth = res2.get()) synth->isShifting = false;
    if (auto* bike = ccc.get()) currentGear = bike->currentGear;
}

void EngineSoundFeed::Update() {
    if (!ccc.get()) ccc = Handle<BikeControl>(FindBike());
    if (!res2.get()) {
        auto* fallback = GameObject::Find("RealSounds");
        res2 = Handle<EngineSynth>(fallback ? fallback->GetComponent<EngineSynth>() : nullptr);
    }
    auto* bike = ccc.get();
    auto* synth = res2.get();
    if (!bike || !synth) return;
    synth->carCurrentSpeed = bike->kmHora;
    synth->engineCurrentRPM = std::max(bike->motorRPM, 500.0f);
    // One flag per shift: a new gear restarts the wait, so a quick run of shifts keeps the flag
    // until the wait after the last one (a routine per frame would end it after the first).
    if (bike->currentGear != seenGear_) {
        seenGear_ = bike->currentGear;
        synth->isShifting = true;
        StopRoutine(endShift_);
        endShift_ = StartRoutine(EndShift());
    }
    // Throttle and reverse follow the bike itself, so touch riding sounds the same as the keyboard.
    synth->gasPedalPressing = bike->Throttle() > 0 && bike->currentGear == currentGear;
    synth->isReversing = bike->currentGear == 0 && !bike->NeutralGear && bike->accel > 0;
}

void EngineSoundFeed::LateUpdate() {
    if (waitAtShifting != _waitAtShifting) {
        waitAtShifting_ = WaitForSeconds{waitAtShifting};
        _waitAtShifting = waitAtShifting;
    }
}
