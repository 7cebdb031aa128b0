#pragma once
// A towable framework vehicle that a car hooks up with a joint.
#include "game/vehicles/framework/VehicleController.h"

class CarController;

class TrailerController : public VehicleController {
public:
    static void Describe(eng::TypeBuilder<TrailerController>& t);
    /// Hooks the trailer to `car`, or releases it with null.
    void ConnectVehicle(CarController* car);
    CarController* ConnectedToCar() const;

private:
    eng::Handle<CarController> connectedToCar_;
};
