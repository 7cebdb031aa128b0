#pragma once
// Small components that shape how a body moves: speed-dependent downforce, a fixed centre of mass,
// and a body shuttled between two points (a moving platform or obstacle).
#include "engine/core/Handle.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/framework/FrameworkUtils.h"

class VehicleController;

/// A force along its own forward and up axes, growing with the vehicle's speed up to MaxSpeed.
class AerodynamicForce : public eng::Behaviour {
public:
    float MaxForvardForce = 0;  ///< N at full speed
    float MaxUpForce = -1000;   ///< N at full speed (negative: downforce)
    float MaxSpeed = 100;       ///< m/s
    static void Describe(eng::TypeBuilder<AerodynamicForce>& t);
    void Start() override;
    void FixedUpdate() override;
    /// The world force at the vehicle's current speed.
    eng::Vector3 CurrentForce() const;
    VehicleController* Vehicle() const { return vehicle_.get(); }

private:
    eng::Handle<VehicleController> vehicle_;
};

/// Puts the body's centre of mass at a fixed local point.
class SetCOMRB : public eng::Behaviour {
public:
    eng::Vector3 ComPos;
    static void Describe(eng::TypeBuilder<SetCOMRB>& t);
    void Start() override;
};

/// Shuttles its body between two points at a steady speed.
class MoveRB : public eng::Behaviour {
public:
    eng::Vector3 StartPosition, EndPosition;  ///< in the parent's space (world without a parent)
    float Speed = 10;                          ///< m/s
    bool UseRBMovePosition = false;            ///< kinematic move instead of setting the position
    eng::Vector3 GlobalStartPosition, GlobalEndPosition, TargetPosition;

    static void Describe(eng::TypeBuilder<MoveRB>& t);
    void Start() override;
    void FixedUpdate() override;

private:
    eng::Handle<eng::Rigidbody> rb_;
};
