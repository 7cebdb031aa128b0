#pragma once
// Static entry points of the car-controller package. The settings screen calls the first two;
// they change the loaded settings asset only, keeping the choice is the caller's job. The rest
// forward to the scene manager or the car.
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

class Kadrel_CarControllerV3;

class Kadrel {
public:
    static void SetMobileController(Kadrel_Settings::MobileController mobileController);
    static void SetUnits(Kadrel_Settings::Units units);

    /// A clone of the car's object at the pose; optionally the player, controllable, engine on.
    static Kadrel_CarControllerV3* SpawnKadrel(Kadrel_CarControllerV3* car, const eng::Vector3& position,
                                               const eng::Quaternion& rotation, bool registerAsPlayer,
                                               bool isControllable, bool isEngineRunning);
    static void RegisterPlayerVehicle(Kadrel_CarControllerV3* car);
    static void RegisterPlayerVehicle(Kadrel_CarControllerV3* car, bool isControllable);
    static void RegisterPlayerVehicle(Kadrel_CarControllerV3* car, bool isControllable, bool engineState);
    static void DeRegisterPlayerVehicle();
    static void SetControl(Kadrel_CarControllerV3* car, bool isControllable);
    static void SetEngine(Kadrel_CarControllerV3* car, bool engineState);
};
