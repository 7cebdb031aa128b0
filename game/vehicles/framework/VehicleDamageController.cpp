#include "game/vehicles/framework/VehicleDamageController.h"

#include "engine/core/GameObject.h"
#include "game/vehicles/framework/DamageableObject.h"

ENG_COMPONENT(VehicleDamageController, eng::Behaviour);

void VehicleDamageController::Describe(eng::TypeBuilder<VehicleDamageController>&) {}

void VehicleDamageController::OnCollision(const eng::Collision&, bool) {}

void VehicleDamageController::RestoreCar() {
    for (auto* d : gameObject()->GetComponentsInChildren<DetachableObject>(true)) d->RestoreObject();
    for (auto* d : gameObject()->GetComponentsInChildren<DamageableObject>(true)) d->RestoreObject();
}
