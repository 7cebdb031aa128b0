#include "game/vehicles/framework/TrailerController.h"

#include "game/vehicles/framework/CarController.h"

ENG_COMPONENT(TrailerController, VehicleController);

void TrailerController::Describe(eng::TypeBuilder<TrailerController>&) {}

void TrailerController::ConnectVehicle(CarController* car) { connectedToCar_ = eng::Handle<CarController>(car); }

CarController* TrailerController::ConnectedToCar() const { return connectedToCar_.get(); }
