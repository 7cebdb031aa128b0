#pragma once
// The challenge intro on the challenge canvas: the objective banner of the mission code, then the
// countdown before control is released; it tells the sequencer when it is over.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"

class RaceSequenceController : public eng::Behaviour {
public:
    std::string missionCode = "objetivoCarrera";  ///< localisation code of the objective banner
    float countdownSeconds = 3;                    ///< game seconds from the intro's start to "GO"
    eng::Event<> OnIntroCompleted;                 ///< the countdown reached "GO"

    static void Describe(eng::TypeBuilder<RaceSequenceController>& t);
    /// Starts the intro; a running one starts over.
    void PlayRaceIntro();
    /// Stops the intro where it is; no completion follows.
    void StopSequence();

private:
    eng::Routine Intro();
    eng::RoutineHandle running_;
};
