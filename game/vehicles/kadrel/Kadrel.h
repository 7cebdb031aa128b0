#pragma once
// Static entry points of the car-controller package used by the settings screen. They change the
// loaded settings asset only; keeping the choice is the caller's job.
#include "game/vehicles/kadrel/Kadrel_Settings.h"

class Kadrel {
public:
    static void SetMobileController(Kadrel_Settings::MobileController mobileController);
    static void SetUnits(Kadrel_Settings::Units units);
};
