#pragma once
// A light body that follows an anchor through a configurable joint; a scene may carry the
// first-person camera on it as a physically damped head.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

namespace eng {
class Rigidbody;
class ConfigurableJoint;
class Transform;
}  // namespace eng

class FPVJointRig : public eng::Behaviour {
public:
    eng::Handle<eng::Transform> anchor;   ///< the point followed
    float positionSpring = 1200;          ///< N/m
    float positionDamper = 120;           ///< N·s/m
    float maxPositionForce = 1000000;     ///< N
    float rotationSpring = 600;
    float rotationDamper = 60;
    float maxRotationTorque = 1000000;
    float maxDistance = 0.05f;            ///< free travel from the anchor while limitDistance, m
    bool limitDistance = true;            ///< false holds the body within 1 mm of the anchor
    float rollFollow = 0.35f;             ///< share of the anchor's roll in the target rotation, 0..1
    eng::Handle<eng::Rigidbody> _rb;
    eng::Handle<eng::ConfigurableJoint> _j;

    static void Describe(eng::TypeBuilder<FPVJointRig>& t);

    /// The body and joint on this object are set up; without an anchor the component turns off.
    void Awake() override;
    /// Keeps the joint's far end on the anchor each physics step.
    void FixedUpdate() override;

private:
    void SetupJoint();
    void RefreshConnectedAnchor();
    void UpdateTargetRotation();
};
