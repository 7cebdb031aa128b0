#pragma once
// A towable framework vehicle: a car hooks it up with a joint at the two hitch points; while
// hooked its wheels roll free and brake with the car, parked they hold it. Its support leg
// moves between the parked and the towed position, and the car's lighting drives its lamps.
#include "engine/physics/Joint.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/VehicleController.h"

class CarController;
class CarLighting;

struct ConfigurableJointConfig {
    eng::Vector3 Axis{0, 1, 0};
    eng::ConfigurableJointMotion XMotion = eng::ConfigurableJointMotion::Locked, YMotion = eng::ConfigurableJointMotion::Limited,
                                 ZMotion = eng::ConfigurableJointMotion::Locked;
    eng::ConfigurableJointMotion AngularXMotion = eng::ConfigurableJointMotion::Limited,
                                 AngularYMotion = eng::ConfigurableJointMotion::Limited,
                                 AngularZMotion = eng::ConfigurableJointMotion::Limited;
    float HighAngularXLimit = 100, LowAngularXLimit = -100, AngularYLimit = 20, AngularZLimit = 13;  ///< degrees
    float BrakeForce = 5000000, BreakTorque = 5000000;
};
template <> struct NestedFields<ConfigurableJointConfig> {
    static constexpr const char* kName = "ConfigurableJointConfig";
    template <typename F> static void Each(ConfigurableJointConfig& c, F f) {
        f("Axis", c.Axis);
        f("XMotion", c.XMotion);
        f("YMotion", c.YMotion);
        f("ZMotion", c.ZMotion);
        f("AngularXMotion", c.AngularXMotion);
        f("AngularYMotion", c.AngularYMotion);
        f("AngularZMotion", c.AngularZMotion);
        f("HighAngularXLimit", c.HighAngularXLimit);
        f("LowAngularXLimit", c.LowAngularXLimit);
        f("AngularYLimit", c.AngularYLimit);
        f("AngularZLimit", c.AngularZLimit);
        f("BrakeForce", c.BrakeForce);
        f("BreakTorque", c.BreakTorque);
    }
};

class TrailerController : public VehicleController {
public:
    eng::Handle<eng::Transform> TrailerConnectorPosition;
    eng::Handle<eng::GameObject> TrailerSupportObject;
    eng::Vector3 ConnectedSupportPosition, DisconnectedSupportPosition;
    float ConnectSpeed = 2;  ///< 1/s
    ConfigurableJointConfig JointConfig;
    eng::Handle<CarLighting> CarLighting_;
    eng::Vector3 SupportTargetPos;
    bool AfterJointCreate = false;

    static void Describe(eng::TypeBuilder<TrailerController>& t);
    void Awake() override;
    void FixedUpdate() override;

    /// Hooks the trailer to `car`, or releases it with null.
    void ConnectVehicle(CarController* car);
    void CreateJoint();
    CarController* ConnectedToCar() const { return connectedToCar_.get(); }
    eng::ConfigurableJoint* Joint() const { return joint_.get(); }

private:
    eng::Handle<CarController> connectedToCar_;
    eng::Handle<eng::ConfigurableJoint> joint_;
};
