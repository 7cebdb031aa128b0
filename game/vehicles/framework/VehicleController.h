#pragma once
// The base of every framework vehicle (car, bike, trailer): the link to its body and wheels, centre
// of mass, measured bounds, the trigger box AI drivers see, speed and the angle between heading and
// travel, the grounded flag, a cheap visibility test, reset and restore, and the collision events
// the damage, sound and effect components listen to.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/math/Bounds.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/vehicles/framework/FrameworkUtils.h"

class Wheel;
class VehicleSFX;

class VehicleController : public eng::Behaviour {
public:
    bool ShowBoundsGizmo = false;  ///< editor aid only
    std::string VehicleName;
    /// All wheels; for a bike [0] is the front and [1] the rear wheel.
    std::vector<eng::Handle<Wheel>> Wheels;
    /// A child whose local position is the centre of mass; required.
    eng::Handle<eng::Transform> COM;
    /// Renderers whose visibility makes the vehicle visible; the largest one when left empty.
    std::vector<eng::Handle<eng::MeshRenderer>> BaseViews;
    eng::Handle<eng::Transform> FirstPersonCameraPos;

    Action<VehicleController*, const eng::Collision*> CollisionAction;      ///< the body started touching something
    Action<VehicleController*, const eng::Collision*> CollisionStayAction;  ///< each step while a contact lasts
    Action<> BeforeResetVehicleAction;
    Action<> AfterResetVehicleAction;

    eng::Bounds Bounds;     ///< the vehicle's box in its own space (extents as measured)
    float Size = 0;         ///< largest edge of Bounds, m
    bool IsPlayerVehicle = false;
    bool IsLocalVehicle = true;
    bool VehicleIsGrounded = false;  ///< at least one wheel touches the ground this step
    float CurrentSpeed = 0;          ///< m/s, magnitude of the body's velocity
    /// Degrees, -180..180, from the heading to the horizontal direction of travel; positive to the right.
    float VelocityAngle = 0;
    float PrevVelocityAngle = 0;

    static void Describe(eng::TypeBuilder<VehicleController>& t);

    eng::Rigidbody* RB() const { return rb_.get(); }
    /// km/h or mph by the framework settings' measurement system.
    float SpeedInHour() const;
    /// 0 below 1 m/s, 1 moving forwards, -1 backwards.
    int VehicleDirection() const;
    /// Whether a camera saw one of BaseViews; re-tested at most every 0.5 s of game time.
    bool VehicleIsVisible();
    /// The vehicle's sound component, looked up once among its descendants.
    VehicleSFX* GetVehicleSFX();

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& c) override { HandleCollisionEnter(c); }
    void OnCollisionStay(const eng::Collision& c) override;
    void OnTriggerEnter(eng::Collider* other) override { HandleTriggerEnter(other); }
    void OnTriggerExit(eng::Collider* other) override { HandleTriggerExit(other); }

    /// Raises CollisionAction (also for hits on a loose panel of this vehicle).
    virtual void HandleCollisionEnter(const eng::Collision& c);
    virtual void HandleTriggerEnter(eng::Collider*) {}
    virtual void HandleTriggerExit(eng::Collider*) {}
    /// Upright where it is: 2 m higher, heading kept, no velocity; the two reset events around it.
    virtual void ResetVehicle();
    /// Repairs the vehicle through its damage controller.
    virtual void RestoreVehicle();

protected:
    /// The creation steps of the base (subclasses call it first).
    void CreateVehicle();
    /// The base part of the physics step (subclasses call it first).
    void VehicleStep();

    eng::Handle<eng::Rigidbody> rb_;
    eng::Handle<VehicleSFX> vehicleSFX_;
    bool sfxLooked_ = false;
    float lastCheckVisibleTime_ = -1e9f;
    bool vehicleIsVisible_ = false;
    bool created_ = false;
};
