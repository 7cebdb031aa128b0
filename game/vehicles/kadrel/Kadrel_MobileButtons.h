#pragma once
// The package's mobile controls: the on-screen car buttons the car reads in the Mobile controller
// type, and the change-camera handler.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "game/vehicles/kadrel/Kadrel_UIController.h"

class Kadrel_MobileButtons : public eng::Behaviour {
public:
    enum Which { Gas, Brake, Left, Right, Handbrake, Boost };

    eng::Handle<Kadrel_UIController> gasButton, brakeButton, leftButton, rightButton, handbrakeButton, boostButton;

    static void Describe(eng::TypeBuilder<Kadrel_MobileButtons>& t);
    /// Cycles the player's camera rig, when there is one.
    void ChangeCamera();
    /// A button's held value; 0 when the button is missing.
    static float GetInput(const Kadrel_UIController* button);
    /// The scene's mobile controls' button; 0 without controls or button.
    static float GetInput(Which which);
};
