#pragma once
// Feeds the engine-sound synthesiser from the player bike: picks one of four set-ups by the saved
// sound set of the selected bike and gives it rpm, speed, shift, throttle and reverse each frame.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "kits/enginesound/EngineSynth.h"

class BikeControl;

class EngineSoundFeed : public eng::Behaviour {
public:
    eng::Handle<EngineSynth> res2;  ///< the synthesiser being fed
    eng::Handle<EngineSynth> Sport, SuperSport, Cross, Chopped;
    eng::Handle<BikeControl> ccc;
    int currentGear = 0;
    float waitAtShifting = 0.2f;
    float _waitAtShifting = 0;
    eng::WaitForSeconds waitAtShifting_{0.2f};

    static void Describe(eng::TypeBuilder<EngineSoundFeed>& t);
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    eng::Routine EndShift();
    int seenGear_ = 0;                 // the bike's gear at the last frame
    eng::RoutineHandle endShift_;      // the pending end of the shifting flag
};
