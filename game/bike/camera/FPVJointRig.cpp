/*
 * Pulls a light rigidbody after an anchor by re-aiming a configurable joint each physics step.
 * Awake finds the body and joint, sets the body's mass and drag and configures the joint once.
 * FixedUpdate then only moves the joint's connected anchor and target rotation, and the joint's
 * drives do the pulling and turning.
 */
#include "game/bike/camera/FPVJointRig.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

using namespace eng;

ENG_COMPONENT(FPVJointRig, eng::Behaviour);

namespace {
// The search starts at `t` itself and climbs, so a body on the anchor wins over one on its
// parents.
Rigidbody* FirstBodyUp(Transform* t) {
    for (; t; t = t->parent())
        if (auto* b = t->gameObject()->GetComponent<Rigidbody>()) return b;
    return nullptr;
}
}  // namespace

void FPVJointRig::Describe(TypeBuilder<FPVJointRig>& t) {
    t.Field("anchor", &FPVJointRig::anchor)
        .Field("positionSpring", &FPVJointRig::positionSpring)
        .Field("positionDamper", &FPVJointRig::positionDamper)
        .Field("maxPositionForce", &FPVJointRig::maxPositionForce)
        .Field("rotationSpring", &FPVJointRig::rotationSpring)
        .Field("rotationDamper", &FPVJointRig::rotationDamper)
        .Field("maxRotationTorque", &FPVJointRig::maxRotationTorque)
        .Field("maxDistance", &FPVJointRig::maxDistance)
        .Field("limitDistance", &FPVJointRig::limitDistance)
        .Field("rollFollow", &FPVJointRig::rollFollow);
}

void FPVJointRig::Awake() {
    _rb = Handle<Rigidbody>(GetComponent<Rigidbody>());
    _j = Handle<ConfigurableJoint>(GetComponent<ConfigurableJoint>());
    if (auto* rb = _rb.get()) {
        rb->mass = 0.2f;
        rb->drag = 0.2f;
        rb->angularDrag = 0.2f;
        rb->interpolation = RigidbodyInterpolation::Interpolate;
        // Our bodies have no speculative contact mode; the light head body needs none at riding speeds.
    }
    SetupJoint();
}

void FPVJointRig::SetupJoint() {
    if (!anchor) {
        Log::Warning("FPVJointRig: Anchor no asignado.", gameObject());
        SetEnabled(false);
        return;
    }
    ConfigurableJoint* j = _j.get();
    if (!j) return;
    // The joint must not compute its own far end, since RefreshConnectedAnchor writes it each
    // step.
    j->autoConfigureConnectedAnchor = false;
    j->connectedBody = Handle<Rigidbody>(FirstBodyUp(anchor.get()));
    j->anchor = Vector3::zero;
    // Needs connectedBody set first: that decides whether the far end is in body or world space.
    RefreshConnectedAnchor();
    // As the rig has always been tuned: a limited distance keeps the free travel, an unlimited one 1 mm.
    j->linearLimit.limit = limitDistance ? maxDistance : 0.001f;
    j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Limited;
    // Slerp mode lets slerpDrive turn the body as one rotation, so all three angular axes stay
    // free for it.
    j->rotationDriveMode = RotationDriveMode::Slerp;
    j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Free;
    JointDrive linear{positionSpring, positionDamper, maxPositionForce};
    j->xDrive = j->yDrive = j->zDrive = linear;
    j->slerpDrive = JointDrive{rotationSpring, rotationDamper, maxRotationTorque};
    UpdateTargetRotation();
}

void FPVJointRig::RefreshConnectedAnchor() {
    ConfigurableJoint* j = _j.get();
    Transform* a = anchor.get();
    if (!j || !a) return;
    Rigidbody* other = j->connectedBody.get();
    j->connectedAnchor = other ? other->transform()->InverseTransformPoint(a->position()) : a->position();
}

void FPVJointRig::UpdateTargetRotation() {
    ConfigurableJoint* j = _j.get();
    Transform* a = anchor.get();
    if (!j || !a) return;
    // 0 keeps the world's up and 1 takes the anchor's; at 0.35 an anchor leaning 40 degrees tilts
    // this up vector by 14.
    Vector3 up = Vector3::Slerp(Vector3::up, a->up(), rollFollow);
    Quaternion desired = Quaternion::LookRotation(a->forward(), up);
    Rigidbody* other = j->connectedBody.get();
    // This is the inverse of the desired rotation as seen from the connected body, or from the
    // world when there is none.
    j->targetRotation = other ? Quaternion::Inverse(desired) * other->transform()->rotation() : Quaternion::Inverse(desired);
}

void FPVJointRig::FixedUpdate() {
    if (!anchor) return;
    RefreshConnectedAnchor();
    UpdateTargetRotation();
}
