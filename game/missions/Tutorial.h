#pragma once
// The first-ride tutorial on "CheckpointPlayer". Only what the guide car calls is here yet.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Tutorial : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<Tutorial>& t);
    /// Ends the tutorial run (the guide's player stayed away too long).
    void TerminarPrueba();
};
