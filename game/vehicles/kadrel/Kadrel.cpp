/*
 * Passes calls on to the settings, the scene manager or a car and keeps no state of its own.
 * SpawnKadrel does more: it clones a car and, when asked, hands the clone to the three-argument
 * RegisterPlayerVehicle.
 */
#include "game/vehicles/kadrel/Kadrel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Hierarchy.h"
#include "engine/core/Transform.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

void Kadrel::SetMobileController(Kadrel_Settings::MobileController mobileController) {
    Kadrel_Settings::Instance()->mobileController = mobileController;
}

void Kadrel::SetUnits(Kadrel_Settings::Units units) { Kadrel_Settings::Instance()->units = units; }

Kadrel_CarControllerV3* Kadrel::SpawnKadrel(Kadrel_CarControllerV3* car, const eng::Vector3& position,
                                            const eng::Quaternion& rotation, bool registerAsPlayer, bool isControllable,
                                            bool isEngineRunning) {
    // Null in gives null out, and a clone without the car component gives null too, so callers
    // have to check the result.
    if (!car) return nullptr;
    auto* go = eng::Instantiate(car->gameObject(), position, rotation);
    auto* spawned = go ? go->GetComponent<Kadrel_CarControllerV3>() : nullptr;
    // isControllable and isEngineRunning take effect only through this registration; with
    // registerAsPlayer false they are ignored.
    if (spawned && registerAsPlayer) RegisterPlayerVehicle(spawned, isControllable, isEngineRunning);
    return spawned;
}

void Kadrel::RegisterPlayerVehicle(Kadrel_CarControllerV3* car) { Kadrel_SceneManager::Instance()->RegisterPlayer(car); }

void Kadrel::RegisterPlayerVehicle(Kadrel_CarControllerV3* car, bool isControllable) {
    Kadrel_SceneManager::Instance()->RegisterPlayer(car, isControllable);
}

void Kadrel::RegisterPlayerVehicle(Kadrel_CarControllerV3* car, bool isControllable, bool engineState) {
    Kadrel_SceneManager::Instance()->RegisterPlayer(car, isControllable, engineState);
}

void Kadrel::DeRegisterPlayerVehicle() { Kadrel_SceneManager::Instance()->DeRegisterPlayer(); }

// A null car is ignored here and in SetEngine, while the RegisterPlayerVehicle overloads pass it
// on to the scene manager.
void Kadrel::SetControl(Kadrel_CarControllerV3* car, bool isControllable) {
    if (car) car->SetCanControl(isControllable);
}

void Kadrel::SetEngine(Kadrel_CarControllerV3* car, bool engineState) {
    if (car) car->SetEngine(engineState);
}
