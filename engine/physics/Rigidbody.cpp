/*
 * Keeps a Bullet rigid body in step with a game object's transform. Bullet places the body at its
 * centre of mass while the transform holds the pivot, so poses are converted through com_ in both
 * directions. PreStep pushes changed settings, script moves and queued forces into Bullet,
 * PostStep copies the result back and records it, and ShowInterpolated draws a pose between or
 * beyond steps until RestoreStepPose undoes it. Transform change versions tell script moves apart
 * from poses written here. Before a body exists, setters store their values in pending_ or in
 * plain fields, to be used once there is one.
 */
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_COMPONENT(Rigidbody, Behaviour);

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    // These fields are written with no setter, so PreStep compares them with the applied values,
    // or sends them again, on each step.
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("sleepThreshold", &Rigidbody::sleepThreshold)
        .Field("interpolation", &Rigidbody::interpolation);
    // Exposed as a property because a write has to go through SetCenterOfMass, which checks the
    // value and moves the child shapes.
    t.Property<Vector3>("centerOfMass", [](const Rigidbody& r) { return r.centerOfMass(); },
                        [](Rigidbody& r, const Vector3& c) { r.SetCenterOfMass(c); });
    t.Method("WakeUp", &Rigidbody::WakeUp).Method("Sleep", &Rigidbody::Sleep);
    t.Method("ResetInertiaTensor", &Rigidbody::ResetInertiaTensor);
}

Rigidbody::~Rigidbody() {
    // With this value Showing() is false, so the RestoreStepPose call inside Destroy does nothing.
    shownVersion_ = ~0ul;  // the hierarchy may be half freed: leave the transforms alone
    Destroy();
    // Destroy returns early when no body was built, so leaving the world's list is a separate step
    // here and in OnDisable.
    if (auto* w = PhysicsWorld::Instance()) w->RemoveBody(this);
}

// Only registers the component; the Bullet body itself is made in Create.
void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }

void Rigidbody::OnDisable() {
    Destroy();
    if (auto* w = PhysicsWorld::Instance()) w->RemoveBody(this);
}

void Rigidbody::Create() {
    auto* w = PhysicsWorld::Instance();
    if (!w || body_) return;
    // Written as !(mass > 0) so that NaN, for which every ordered comparison is false, is caught
    // as well.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::ErrorF("Rigidbody '{}': mass must be positive and finite (got {}); using 1", gameObject()->name(), mass);
        mass = 1.0f;
    }
    compound_ = new btCompoundShape(true, 0);
    // No motion state is passed, so poses are read straight from the body's world transform. The
    // inertia of 1 is a placeholder until ApplyMassProps sets the real one.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound_, btVector3(1, 1, 1));
    info.m_linearDamping = 0;  // drag is ours (per-second, applied before the step)
    info.m_angularDamping = 0;
    body_ = new btRigidBody(info);
    body_->setUserIndex(kObjBody);
    body_->setUserPointer(this);
    body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    appliedMass_ = mass;
    appliedKinematic_ = isKinematic;
    if (isKinematic) {
        body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet would otherwise put an unmoving kinematic body to sleep and miss its later moves.
        body_->setActivationState(DISABLE_DEACTIVATION);
    }
    body_->setWorldTransform(ToBt(transform()->position(), transform()->rotation()));
    // Both transforms start equal, so Bullet does not see a jump from the origin as motion.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    poseVersion_ = transform()->changeVersion();
    w->world->addRigidBody(body_);
    // The compound is still empty; RebuildShape fills it and sets the mass properties.
    shapeDirty_ = true;
    // Differs from an ordinary mask, so the first PreStep sets the axis factors.
    appliedConstraints_ = -1;
}

void Rigidbody::Destroy() {
    auto* w = PhysicsWorld::Instance();
    if (!body_) return;
    // Must come before body_ is cleared, because Showing() is false without a body and the
    // in-between pose would stay on the transform.
    RestoreStepPose();
    hasStepPose_ = false;
    if (w) {
        // Only the joints on this body go; the others keep their constraints.
        for (auto* j : w->joints)
            if (j->Joins(this)) j->Remove();
        // The order matters: joints hold pointers to the body, and the world does too, so both let
        // go before it is deleted.
        w->world->removeRigidBody(body_);
    }
    delete body_;
    // The compound belongs to this component and goes after the body that uses it. The child
    // shapes belong elsewhere and are not deleted here.
    delete compound_;
    body_ = nullptr;
    compound_ = nullptr;
    for (auto* c : children_) c->body_ = nullptr, c->hasParams_ = false;
    children_.clear();
    if (w) {
        // RebuildShape drops colliders without a shape from children_, yet they may still point at
        // this body, so the whole collider list is searched too.
        for (auto* c : w->colliders)
            if (c->body_ == this) c->body_ = nullptr, c->hasParams_ = false;
        w->MarkStructureDirty();
    }
}

// Volume of the bounding box, not of the shape itself: a sphere of radius 1 counts as about 8. The
// lower limit keeps flat shapes from weighing nothing and keeps the later divisions away from
// zero.
static float Volume(btCollisionShape* s) {
    btVector3 mn, mx;
    s->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 d = mx - mn;
    return std::max(1e-6f, d.x() * d.y() * d.z());
}

// Refills the compound from children_, placing each child relative to the centre of mass, then
// moves the body so that the pivot stays where it was.
void Rigidbody::RebuildShape() {
    shapeDirty_ = false;
    if (!body_) return;
    auto* w = PhysicsWorld::Instance();
    // Read before com_ changes, since position() subtracts com_ from the body's origin.
    Vector3 pivot = position();
    Quaternion rot = rotation();
    while (compound_->getNumChildShapes() > 0) compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
    // Children without a usable shape are dropped so that child indices match contacts.
    std::vector<Collider*> kept;
    for (auto* c : children_)
        if (c->shape_) kept.push_back(c);
    children_ = kept;
    Vector3 oldCom = com_;
    // Without a custom value the centre is the volume-weighted mean of the child positions.
    // Volumes 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3.
    if (!comCustom_) {
        Vector3 sum;
        float vol = 0;
        for (auto* c : children_) {
            float v = Volume(c->shape_);
            sum += c->relPos_ * v;
            vol += v;
        }
        com_ = vol > 0 ? sum / vol : Vector3{};
    }
    for (auto* c : children_) compound_->addChildShape(ToBt(c->relPos_ - com_, c->relRot_), c->shape_);
    UpdateShapeLayers(false);
    compound_->recalculateLocalAabb();
    // The body's origin is the centre of mass, so the offset is turned into world axes and added
    // to the pivot.
    btTransform t = ToBt(pivot + rot * com_, rot);
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    // Has to follow the new com_, because each child's share of the inertia depends on its
    // distance from it.
    ApplyMassProps();
    // Joints are told how far the body's origin moved within it, so that their anchors can follow.
    if (w && !(com_ == oldCom))
        for (auto* j : w->joints) j->ShiftFrames(this, com_ - oldCom);
    if (w) {
        w->RefreshPairs(body_);
        // A body has a broadphase handle only while it is in the world; without one there is no
        // box to update.
        if (body_->getBroadphaseHandle()) w->world->updateSingleAabb(body_);
    }
}

// Gathers the children's layers into one bit mask, for example layers 0 and 3 into 1 | 8 = 9. Only
// the low five bits of a layer count, which keeps the shift below 32.
void Rigidbody::UpdateShapeLayers(bool refresh) {
    layersDirty_ = false;
    uint32_t bits = 0;
    for (auto* c : children_) {
        c->layer_ = c->gameObject()->layer();
        bits |= 1u << (c->layer_ & 31);
    }
    // With no children the mask is still zero, and the body's own object supplies the layer.
    if (!bits) bits = 1u << (gameObject()->layer() & 31);
    // Pairs built under the old layers are dropped; RebuildShape refreshes them itself.
    if (bits != shapeLayers_) refresh = true;
    shapeLayers_ = bits;
    if (auto* w = PhysicsWorld::Instance(); refresh && w && body_) w->RefreshPairs(body_);
}

// Sends mass and inertia to Bullet. Call it after a change to mass, shapes, centre of mass or the
// kinematic flag.
void Rigidbody::ApplyMassProps() {
    if (!body_) return;
    // A custom tensor is kept as given, so a later change of mass does not scale it.
    if (!inertiaCustom_) {
        Vector3 sum;
        float vol = 0;
        for (auto* c : children_) vol += Volume(c->shape_);
        for (auto* c : children_) {
            // Mass is shared out by bounding volume: volumes 1 and 3 with mass 8 get 2 and 6.
            float m = vol > 0 ? mass * Volume(c->shape_) / vol : 0;
            btVector3 li(0, 0, 0);
            if (c->shape_->isConvex() || c->shape_->isCompound()) {
                c->shape_->calculateLocalInertia(m, li);
            } else {
                btVector3 mn, mx;
                c->shape_->getAabb(btTransform::getIdentity(), mn, mx);
                btVector3 d = mx - mn;
                // Other shapes, such as triangle meshes, are treated as solid boxes of the same
                // bounds. A 2 x 2 x 2 box of mass 12 gives (4 + 4) * 1 = 8 on each axis.
                li = btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(), d.x() * d.x() + d.y() * d.y()) * (m / 12);
            }
            Vector3 d = c->relPos_ - com_;
            float d2 = d.sqrMagnitude();
            // The parallel axis rule adds the effect of distance from the centre: mass 2 at offset
            // (3, 0, 0) adds (0, 18, 18).
            sum += FromBt(li) + Vector3{d2 - d.x * d.x, d2 - d.y * d.y, d2 - d.z * d.z} * m;
        }
        // With no children the body counts as a unit cube, whose inertia is mass / 12 * (1 + 1).
        inertia_ = children_.empty() ? Vector3::one * (mass / 6.0f) : sum;
    }
    if (isKinematic) {
        // Zero mass means infinite mass to Bullet, so forces and contacts cannot push a kinematic
        // body.
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body_->setMassProps(mass, ToBt(inertia_));
    }
    // setMassProps changes only the local inertia; this derives the world one from the current
    // rotation.
    body_->updateInertiaTensor();
    appliedMass_ = mass;
}

bool Rigidbody::Usable(const char* what, const Vector3& v) const {
    if (IsFinite(v)) return true;
    // One line per kind of bad value, not one per call: scripts tend to repeat them every step.
    if (lastBad_ != what) {
        lastBad_ = what;
        Log::ErrorF("Rigidbody '{}': {} is not finite; ignored", gameObject() ? gameObject()->name() : "?", what);
    }
    return false;
}

// Runs before the simulation step. The order matters: settings first, then the pose, then queued
// forces, which need the new rotation, and drag last.
void Rigidbody::PreStep(float dt) {
    if (!body_) return;
    auto* w = PhysicsWorld::Instance();
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::ErrorF("Rigidbody '{}': mass must be positive and finite (got {}); keeping {}", gameObject()->name(), mass,
                    appliedMass_);
        // Falls back to the last mass Bullet accepted, so the error is logged once for each bad
        // write.
        mass = appliedMass_;
    }
    if (!std::isfinite(drag) || drag < 0) drag = 0;
    if (!std::isfinite(angularDrag) || angularDrag < 0) angularDrag = 0;
    if (isKinematic != appliedKinematic_) {
        appliedKinematic_ = isKinematic;
        // Bullet picks a body's collision group when it is added, so a switch between kinematic
        // and dynamic needs removal and a fresh add.
        w->world->removeRigidBody(body_);
        int f = body_->getCollisionFlags();
        if (isKinematic) {
            body_->setCollisionFlags(f | btCollisionObject::CF_KINEMATIC_OBJECT);
            body_->setLinearVelocity(btVector3(0, 0, 0));
            body_->setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body_->setCollisionFlags(f & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        ApplyMassProps();
        w->world->addRigidBody(body_);
        // setActivationState would be ignored while the state is DISABLE_DEACTIVATION; the force
        // variant gets out of it.
        body_->forceActivationState(isKinematic || sleepThreshold <= 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    if (mass != appliedMass_) ApplyMassProps();
    if (constraints != appliedConstraints_) {
        appliedConstraints_ = constraints;
        // A factor of 0 blocks motion along that world axis and 1 leaves it free.
        body_->setLinearFactor(btVector3(constraints & kFreezePositionX ? 0 : 1, constraints & kFreezePositionY ? 0 : 1,
                                         constraints & kFreezePositionZ ? 0 : 1));
        body_->setAngularFactor(btVector3(constraints & kFreezeRotationX ? 0 : 1, constraints & kFreezeRotationY ? 0 : 1,
                                          constraints & kFreezeRotationZ ? 0 : 1));
    }
    // Set on every step because addRigidBody gives a dynamic body the world's gravity, which would
    // override useGravity.
    body_->setGravity(useGravity && !isKinematic ? ToBt(Physics::gravity()) : btVector3(0, 0, 0));
    if (!isKinematic) {
        if (sleepThreshold <= 0) {
            if (body_->getActivationState() != DISABLE_DEACTIVATION) body_->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            if (body_->getActivationState() == DISABLE_DEACTIVATION) body_->forceActivationState(ACTIVE_TAG);
            // The same number serves as the limit for both linear and angular speed.
            body_->setSleepingThresholds(sleepThreshold, sleepThreshold);
        }
    }
    // Pose set on the transform since the last step (a shown in-between pose is not a move).
    if (transform()->changeVersion() != poseVersion_ && !Showing()) {
        hasStepPose_ = false;  // a teleport is not interpolated across
        btTransform t = ToBt(transform()->position() + transform()->rotation() * com_, transform()->rotation());
        body_->setWorldTransform(t);
        // For a kinematic body the interpolation transform keeps the old pose, because Bullet
        // derives its velocity from the difference between the two. A dynamic body is teleported,
        // so both are set.
        if (!isKinematic) {
            body_->setInterpolationWorldTransform(t);
            w->RefreshPairs(body_);
            body_->activate(true);
        }
        w->world->updateSingleAabb(body_);
        poseVersion_ = transform()->changeVersion();
    }
    if (hasMoveTarget_ || hasMoveRot_) {
        // The half that was not requested is filled in from the current pose. hasStepPose_ stays
        // set, so unlike a teleport this move is interpolated.
        Quaternion q = hasMoveRot_ ? moveRot_ : rotation();
        Vector3 p = hasMoveTarget_ ? movePos_ : position();
        body_->setWorldTransform(ToBt(p + q * com_, q));
        if (!isKinematic) body_->setInterpolationWorldTransform(body_->getWorldTransform());
        hasMoveTarget_ = hasMoveRot_ = false;
        body_->activate(true);
    }
    ApplyPending();
    if (!isKinematic && dt > 0) {
        // Dividing by 1 + dt * drag never reverses the velocity, however large the drag. With drag
        // 2 and dt 0.02 the factor is 1 / 1.04, about 0.96.
        btVector3 v = body_->getLinearVelocity() * (1.0f / (1.0f + dt * drag));
        btVector3 av = body_->getAngularVelocity() * (1.0f / (1.0f + dt * angularDrag));
        float maxW = std::isfinite(maxAngularVelocity) && maxAngularVelocity >= 0 ? maxAngularVelocity : 7.0f;
        // Scales the whole vector so that the axis is kept: a speed of 14 with a limit of 7 is
        // halved.
        if (av.length() > maxW) av *= maxW / av.length();
        body_->setLinearVelocity(v);
        body_->setAngularVelocity(av);
    }
    // Velocities as they enter the step, after drag and the limit but before contacts change them.
    prevVelocity_ = velocity();
    prevAngular_ = angularVelocity();
}

void Rigidbody::PostStep() {
    if (!body_) return;
    // A sleeping body did not move: its transform already shows the pose.
    if (!isKinematic && body_->getActivationState() == ISLAND_SLEEPING && transform()->changeVersion() == poseVersion_ &&
        hasStepPose_) {
        // Recording the same pose again makes both stored poses equal, so ShowInterpolated has
        // nothing left to blend.
        RecordStepPose(position(), rotation());
        return;
    }
    // Read from the simulation unless a script moved the transform since the step began.
    const bool fromBody = transform()->changeVersion() == poseVersion_ || Showing();
    Vector3 p = position();
    Quaternion q = rotation();
    if (!isKinematic) {
        btVector3 av = body_->getAngularVelocity();
        float maxW = std::isfinite(maxAngularVelocity) && maxAngularVelocity >= 0 ? maxAngularVelocity : 7.0f;
        // Contacts and torques in the step may have pushed the spin past the limit again.
        if (av.length() > maxW) body_->setAngularVelocity(av * (maxW / av.length()));
        transform()->SetPositionAndRotation(p, q);
    } else {
        // A kinematic body moved by MovePosition shows the pose it reached.
        if (!Vector3::Approximately(p, transform()->position(), 1e-6f) ||
            std::abs(Quaternion::Dot(q, transform()->rotation())) < 1 - 1e-7f)
            transform()->SetPositionAndRotation(p, q);
    }
    poseVersion_ = transform()->changeVersion();
    if (fromBody) RecordStepPose(p, q);
    else RecordStepPose(position(), rotation());
}

// Keeps the last two poses, older first. The first record fills both slots, so there is no blend
// from a stale pose: recording A, B, C leaves (A, A), (A, B), (B, C).
void Rigidbody::RecordStepPose(const Vector3& p, const Quaternion& q) {
    stepPos_[0] = hasStepPose_ ? stepPos_[1] : p;
    stepRot_[0] = hasStepPose_ ? stepRot_[1] : q;
    stepPos_[1] = p;
    stepRot_[1] = q;
    hasStepPose_ = true;
}

// True while the transform still holds the pose ShowInterpolated wrote; a later write by a script
// makes it false.
bool Rigidbody::Showing() const { return body_ && transform()->changeVersion() == shownVersion_; }

void Rigidbody::ShowInterpolated(float alpha) {
    if (!body_ || !hasStepPose_ || interpolation == RigidbodyInterpolation::None) return;
    // Only over a pose the last step wrote: a script that moved the body since keeps its pose.
    if (transform()->changeVersion() != poseVersion_) return;
    Vector3 p;
    Quaternion q;
    if (interpolation == RigidbodyInterpolation::Interpolate) {
        if (stepPos_[0] == stepPos_[1] && Quaternion::Dot(stepRot_[0], stepRot_[1]) >= 1.0f) return;
        // Shows a moment between the last two steps: from x = 0 to x = 4 with alpha 0.25 gives x =
        // 1.
        p = Vector3::Lerp(stepPos_[0], stepPos_[1], alpha);
        q = Quaternion::Slerp(stepRot_[0], stepRot_[1], alpha);
    } else {
        float ahead = alpha * Time::fixedDeltaTime();
        Vector3 w = angularVelocity();
        if (isKinematic || IsSleeping() || (velocity().sqrMagnitude() == 0 && w.sqrMagnitude() == 0)) return;
        // AngleAxis takes degrees, hence the factor. A spin of 2 rad/s over 0.01 s is 0.02 rad, or
        // about 1.15 degrees.
        q = Quaternion::AngleAxis(w.magnitude() * ahead * 57.2957795f, w.normalized()) * stepRot_[1];
        // The centre of mass moves with the velocity; the pivot follows it.
        Vector3 c = stepPos_[1] + stepRot_[1] * com_ + velocity() * ahead;
        p = c - q * com_;
    }
    transform()->SetPositionAndRotation(p, q);
    shownVersion_ = transform()->changeVersion();
}

void Rigidbody::RestoreStepPose() {
    if (!Showing()) return;
    transform()->SetPositionAndRotation(stepPos_[1], stepRot_[1]);
    // Marks the restored pose as our own, so that PreStep does not take it for a teleport.
    poseVersion_ = transform()->changeVersion();
    shownVersion_ = ~0ul;
}

// ---------------------------------------------------------------- state

Vector3 Rigidbody::velocity() const {
    if (body_) return FromBt(body_->getLinearVelocity());
    return pending_.hasVelocity ? pending_.velocity : Vector3{};
}
void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Usable("velocity", v) || isKinematic) return;
    if (!body_) {
        pending_.hasVelocity = true;
        pending_.velocity = v;
        return;
    }
    body_->setLinearVelocity(ToBt(v));
    body_->activate(true);
}
Vector3 Rigidbody::angularVelocity() const {
    if (body_) return FromBt(body_->getAngularVelocity());
    return pending_.hasAngular ? pending_.angular : Vector3{};
}
void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Usable("angular velocity", w) || isKinematic) return;
    if (!body_) {
        pending_.hasAngular = true;
        pending_.angular = w;
        return;
    }
    body_->setAngularVelocity(ToBt(w));
    body_->activate(true);
}

// The flags are needed because setting a velocity to zero is a real request. Queued forces that
// cancel out count as nothing.
bool Rigidbody::Pending::any() const {
    Vector3 z;
    return hasVelocity || hasAngular || !(force == z) || !(torque == z) || !(impulse == z) || !(torqueImpulse == z) ||
           !(angularAccel == z) || !(angularVelocityChange == z);
}

void Rigidbody::ApplyPending() {
    if (!body_ || !pending_.any()) return;
    Pending p = pending_;
    // Cleared before the kinematic check, so requests queued for a kinematic body are dropped
    // instead of surfacing later.
    pending_ = Pending{};
    if (isKinematic) return;
    // Velocities replace and impulses add, so they go first whatever order the calls came in:
    // velocity 5 and impulse 2 on mass 1 give 7.
    if (p.hasVelocity) body_->setLinearVelocity(ToBt(p.velocity));
    if (p.hasAngular) body_->setAngularVelocity(ToBt(p.angular));
    body_->applyCentralForce(ToBt(p.force));
    body_->applyTorque(ToBt(p.torque + WorldInertiaTimes(p.angularAccel)));
    body_->applyCentralImpulse(ToBt(p.impulse));
    body_->applyTorqueImpulse(ToBt(p.torqueImpulse + WorldInertiaTimes(p.angularVelocityChange)));
    body_->activate(true);
}

void Rigidbody::SetCenterOfMass(const Vector3& c) {
    if (!Usable("centre of mass", c)) return;
    // Stops RebuildShape from replacing the value with the computed centre.
    comCustom_ = true;
    ApplyCenterOfMass(c);
}

void Rigidbody::ResetCenterOfMass() {
    comCustom_ = false;
    // The computed centre comes back with the next RebuildShape; until then com_ keeps its old
    // value.
    shapeDirty_ = true;
}

void Rigidbody::ApplyCenterOfMass(const Vector3& c) {
    if (!body_ || shapeDirty_) {
        com_ = c;
        return;
    }
    // Keep the pivot where it is: shift the children and the body frame by the same amount.
    Vector3 pivot = position();
    Quaternion rot = rotation();
    Vector3 delta = c - com_;
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        btTransform t = compound_->getChildTransform(i);
        t.setOrigin(t.getOrigin() - ToBt(delta));
        // The false argument puts off the bounds update, which is done once after the loop.
        compound_->updateChildTransform(i, t, false);
    }
    compound_->recalculateLocalAabb();
    btVector3 w = body_->getAngularVelocity();
    // The body's velocity is that of its centre, so it is restated for the new point to keep the
    // motion unchanged. Spin (0, 0, 2) and an offset of (1, 0, 0) add (0, 2, 0).
    body_->setLinearVelocity(body_->getLinearVelocity() + w.cross(ToBt(rot * delta)));
    com_ = c;
    for (auto* j : PhysicsWorld::Get().joints) j->ShiftFrames(this, delta);
    btTransform t = ToBt(pivot + rot * com_, rot);
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    ApplyMassProps();
    if (body_->getBroadphaseHandle()) PhysicsWorld::Get().world->updateSingleAabb(body_);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (body_) return FromBt(body_->getWorldTransform().getOrigin());
    return transform()->TransformPoint(com_);
}

void Rigidbody::SetInertiaTensor(const Vector3& i) {
    if (!Usable("inertia tensor", i) || i.x < 0 || i.y < 0 || i.z < 0) {
        // Usable has already logged a non-finite value, so only negative ones are reported here.
        // Zero is accepted, and Bullet then lets no torque turn the body about that axis.
        if (IsFinite(i)) Log::ErrorF("Rigidbody '{}': inertia tensor must not be negative; ignored", gameObject()->name());
        return;
    }
    inertiaCustom_ = true;
    inertia_ = i;
    ApplyMassProps();
}

void Rigidbody::ResetInertiaTensor() {
    inertiaCustom_ = false;
    ApplyMassProps();
}

// Turns a world angular acceleration into a torque. inertia_ lies along the body's own axes, so
// the vector is rotated in, scaled and rotated back: inertia (1, 2, 3) and (0, 5, 0) without
// rotation give (0, 10, 0).
Vector3 Rigidbody::WorldInertiaTimes(const Vector3& a) const {
    Quaternion r = rotation();
    Vector3 l = Quaternion::Inverse(r) * a;
    l = Vector3::Scale(l, inertia_);
    return r * l;
}

// Bullet takes only forces and impulses, so the two modes that ignore mass are multiplied by it:
// an acceleration of 3 on mass 4 becomes a force of 12. Impulses change the velocity at once,
// forces during the step.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!Usable("force", f) || isKinematic) return;
    if (!body_) {
        switch (mode) {
            case ForceMode::Force: pending_.force += f; break;
            case ForceMode::Acceleration: pending_.force += f * mass; break;
            case ForceMode::Impulse: pending_.impulse += f; break;
            case ForceMode::VelocityChange: pending_.impulse += f * mass; break;
        }
        return;
    }
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
        case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * mass)); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
        case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(f * mass)); break;
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) {
    if (!Usable("force", f)) return;
    AddForce(rotation() * f, mode);
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!Usable("torque", t) || isKinematic) return;
    if (!body_) {
        switch (mode) {
            case ForceMode::Force: pending_.torque += t; break;
            // Kept as an acceleration because the inertia is not known until the shapes are built;
            // ApplyPending converts it.
            case ForceMode::Acceleration: pending_.angularAccel += t; break;
            case ForceMode::Impulse: pending_.torqueImpulse += t; break;
            case ForceMode::VelocityChange: pending_.angularVelocityChange += t; break;
        }
        return;
    }
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(ToBt(t)); break;
        case ForceMode::Acceleration: body_->applyTorque(ToBt(WorldInertiaTimes(t))); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(t)); break;
        case ForceMode::VelocityChange: body_->applyTorqueImpulse(ToBt(WorldInertiaTimes(t))); break;
    }
    body_->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& t, ForceMode mode) {
    if (!Usable("torque", t)) return;
    AddTorque(rotation() * t, mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (!Usable("force", f) || !Usable("force position", p) || isKinematic) return;
    if (!body_) {
        // Without a body the push is split into a central force and a torque about the centre: (0,
        // 10, 0) at offset (2, 0, 0) gives torque (0, 0, 20).
        AddForce(f, mode);
        AddTorque(Vector3::Cross(p - worldCenterOfMass(), mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? f * mass : f),
                  mode == ForceMode::Acceleration ? ForceMode::Force : mode == ForceMode::VelocityChange ? ForceMode::Impulse : mode);
        return;
    }
    // Bullet expects the offset from the centre of mass, in world axes.
    btVector3 r = ToBt(p - worldCenterOfMass());
    bool scaled = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
    btVector3 fs = ToBt(scaled ? f * mass : f);
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) body_->applyImpulse(fs, r);
    else body_->applyForce(fs, r);
    body_->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
    // Returns zero before the body exists, even if a velocity is queued.
    if (!body_) return {};
    return velocity() + Vector3::Cross(angularVelocity(), p - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& lp) const { return GetPointVelocity(transform()->TransformPoint(lp)); }

Vector3 Rigidbody::position() const {
    // A transform moved by a script is newer than the body and wins until PreStep copies it over.
    // A shown in-between pose does not count, so callers get the simulated pose.
    if (!body_ || (transform()->changeVersion() != poseVersion_ && !Showing())) return transform()->position();
    const btTransform& t = body_->getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * com_;
}

Quaternion Rigidbody::rotation() const {
    if (!body_ || (transform()->changeVersion() != poseVersion_ && !Showing())) return transform()->rotation();
    return FromBt(body_->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(const Vector3& p) {
    if (!Usable("position", p)) return;
    // Only the transform is written; the next PreStep teleports the body there and leaves its
    // velocity as it is.
    transform()->SetPosition(p);
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        Log::ErrorF("Rigidbody '{}': rotation is not finite; ignored", gameObject()->name());
        return;
    }
    transform()->SetRotation(q);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!Usable("position", p)) return;
    // Held until the next PreStep, so the last call before a step wins and position() does not
    // change yet.
    movePos_ = p;
    hasMoveTarget_ = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        Log::ErrorF("Rigidbody '{}': rotation is not finite; ignored", gameObject()->name());
        return;
    }
    // Bullet needs unit rotations, so the length is corrected here.
    moveRot_ = q.normalized();
    hasMoveRot_ = true;
}

void Rigidbody::Sleep() {
    // A threshold of zero or less means the body must stay awake, so the request is ignored.
    if (body_ && !isKinematic && sleepThreshold > 0) {
        // Cleared so that the body does not resume its old motion on waking.
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

}  // namespace eng
