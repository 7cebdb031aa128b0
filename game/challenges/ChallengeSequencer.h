#pragma once
// The map's presentation and pay-out: the intro and countdown before a run, the finish panel after.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class ChallengeSequencer : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<ChallengeSequencer>& t);
    /// Runs the intro with the objective banner of `missionCode`, then the countdown.
    void StartChallengeSequence(const std::string& missionCode);
    /// Hides every panel of the sequence.
    void HideAllUI();
};
