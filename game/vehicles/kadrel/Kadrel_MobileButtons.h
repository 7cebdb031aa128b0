#pragma once
// Screen-button handlers of the package's mobile controls.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_MobileButtons : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<Kadrel_MobileButtons>& t);
    /// Cycles the player's camera rig, when there is one.
    void ChangeCamera();
};
