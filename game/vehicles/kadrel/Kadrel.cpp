#include "game/vehicles/kadrel/Kadrel.h"

void Kadrel::SetMobileController(Kadrel_Settings::MobileController mobileController) {
    Kadrel_Settings::Instance()->mobileController = mobileController;
}

void Kadrel::SetUnits(Kadrel_Settings::Units units) { Kadrel_Settings::Instance()->units = units; }
