/*
 * Runs the trailer side of a hitch. ConnectVehicle records the car, builds or destroys the joint
 * and picks the support leg's target; FixedUpdate then carries the change out over many steps. The
 * joint starts with slack equal to the distance between the hitch points, and while that slack
 * shrinks the trailer's wheels run unbraked. Afterwards they follow the car's brake, and without a
 * hitch they brake by themselves. The car and joint handles are checked again each step, because
 * either can disappear between steps.
 */
#include "game/vehicles/framework/TrailerController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/VehicleLights.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(TrailerController, VehicleController);

namespace {
constexpr float kFreeRoll = 0.0000001f;  // a forced torque that keeps the spin integrating
}

void TrailerController::Describe(TypeBuilder<TrailerController>& t) {
    using T = TrailerController;
    t.Field("TrailerConnectorPosition", &T::TrailerConnectorPosition)
        .Field("TrailerSupportObject", &T::TrailerSupportObject)
        .Field("ConnectedSupportPosition", &T::ConnectedSupportPosition)
        .Field("DisconnectedSupportPosition", &T::DisconnectedSupportPosition)
        .Field("ConnectSpeed", &T::ConnectSpeed)
        .Field("JointConfig", &T::JointConfig)
        .Field("CarLighting", &T::CarLighting_);
}

void TrailerController::Awake() {
    // This override replaces the base Awake, so the base creation steps have to be called here.
    CreateVehicle();
    if (!TrailerSupportObject.get()) Log::ErrorF("[{}] trailer without TrailerSupportObject", gameObject()->name());
    // A trailer begins unhitched, so the leg heads for its parked position until a car connects.
    SupportTargetPos = DisconnectedSupportPosition;
    if (!CarLighting_.get()) CarLighting_ = Handle<CarLighting>(GetComponent<CarLighting>());
}

void TrailerController::ConnectVehicle(CarController* car) {
    CarController* before = connectedToCar_.get();
    connectedToCar_ = Handle<CarController>(car);
    // The former car is let go first, even when another takes over directly: its link to these
    // lamps is cut and the lamps go dark before the new car gets them.
    if (before) {
        if (auto* l = before->GetComponent<CarLighting>()) l->SetAdditionalLighting(nullptr);
        if (CarLighting* own = CarLighting_.get()) own->SwithOffAllLights();
    }
    if (car) {
        // CreateJoint reads connectedToCar_, so the handle must be assigned before this call.
        CreateJoint();
        if (auto* l = car->GetComponent<CarLighting>()) l->SetAdditionalLighting(CarLighting_.get());
    } else if (ConfigurableJoint* j = joint_.get()) {
        Destroy(j);
        joint_ = {};
        AfterJointCreate = false;
    }
    SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::CreateJoint() {
    CarController* car = connectedToCar_.get();
    if (!car) return;
    Transform* tr = transform();
    Quaternion kept = tr->rotation();
    // The trailer borrows the car's rotation while the joint is set up, so the joint is configured
    // with both bodies aligned. The last line of the method puts the trailer's own rotation back.
    tr->SetRotation(car->transform()->rotation());
    // Connecting again replaces the previous joint, so the trailer does not keep two.
    if (ConfigurableJoint* old = joint_.get()) Destroy(old);
    auto* j = gameObject()->AddComponent<ConfigurableJoint>();
    j->connectedBody = Handle<Rigidbody>(car->RB());
    j->autoConfigureConnectedAnchor = false;
    Transform* own = TrailerConnectorPosition.get();
    Transform* other = car->TrailerConnectorPosition.get();
    // Without a connector transform the anchor falls back to the origin of the body concerned.
    j->anchor = own ? own->localPosition() : Vector3::zero;
    j->connectedAnchor = other ? other->localPosition() : Vector3::zero;
    j->axis = JointConfig.Axis;
    j->xMotion = JointConfig.XMotion;
    j->yMotion = JointConfig.YMotion;
    j->zMotion = JointConfig.ZMotion;
    j->angularXMotion = JointConfig.AngularXMotion;
    j->angularYMotion = JointConfig.AngularYMotion;
    j->angularZMotion = JointConfig.AngularZMotion;
    j->highAngularXLimit.limit = JointConfig.HighAngularXLimit;
    j->lowAngularXLimit.limit = JointConfig.LowAngularXLimit;
    j->angularYLimit.limit = JointConfig.AngularYLimit;
    j->angularZLimit.limit = JointConfig.AngularZLimit;
    // The slack is the present gap between the hitch points; it is pulled in over the next steps.
    j->linearLimit.limit = own && other ? Vector3::Distance(own->position(), other->position()) : 0;
    j->breakForce = JointConfig.BrakeForce;
    j->breakTorque = JointConfig.BreakTorque;
    j->enableCollision = false;
    joint_ = Handle<ConfigurableJoint>(j);
    // Makes FixedUpdate hold the trailer still until the hitch points meet.
    AfterJointCreate = true;
    tr->SetRotation(kept);
}

void TrailerController::FixedUpdate() {
    VehicleStep();
    const float dt = Time::fixedDeltaTime();
    // 1. the support leg
    if (GameObject* leg = TrailerSupportObject.get()) {
        Vector3 p = leg->transform()->localPosition();
        // The leg moves at 1 m/s, which is 0.02 m in a 0.02 s step.
        if (p != SupportTargetPos) leg->transform()->SetLocalPosition(Vector3::MoveTowards(p, SupportTargetPos, dt * 1.0f));
    }
    CarController* car = connectedToCar_.get();
    ConfigurableJoint* joint = joint_.get();
    // 2.-3. a broken hitch releases the trailer; a gone car drops the hitch
    if (!joint && car) {
        car->TryConnectDisconnectTrailer();
        // Read again because the car's call may have released this trailer through
        // ConnectVehicle(nullptr), which clears the handle.
        car = connectedToCar_.get();
    }
    if (joint && !car) {
        Destroy(joint);
        joint_ = {};
        joint = nullptr;
        AfterJointCreate = false;
    }
    // 4. held still while the hitch points close up
    Rigidbody* rb = RB();
    if (AfterJointCreate && joint && car) {
        Transform* own = TrailerConnectorPosition.get();
        Transform* other = car->TrailerConnectorPosition.get();
        if (rb) {
            rb->SetVelocity(Vector3::zero);
            rb->SetAngularVelocity(Vector3::zero);
        }
        // The hold ends once the points are within 5 cm, or at once if a connector is missing and
        // there is no distance to wait for.
        if (!own || !other || Vector3::Distance(own->position(), other->position()) < 0.05f) AfterJointCreate = false;
    }
    // 5.-6. the wheels
    if (joint && joint->linearLimit.limit > 0) {
        float l = joint->linearLimit.limit;
        // With ConnectSpeed 2 and a 0.02 s step the slack loses 4% per step, so 0.5 m becomes 0.48
        // m. Such a decay never reaches zero by itself, so anything under 1 cm is set to 0, which
        // also ends this phase.
        l = Mathf::LerpUnclamped(l, 0, Mathf::Clamp01(dt * ConnectSpeed));
        joint->linearLimit.limit = l < 0.01f ? 0 : l;
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) {
                wh->SetMotorTorque(kFreeRoll, true);
                wh->SetBrakeTorque(0);
            }
    } else if (car && joint) {
        // Hitched with no slack left: the brake torque is the car's own, and the tiny torque is
        // dropped when the car is in gear 0.
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) {
                wh->SetBrakeTorque(car->CurrentBrake);
                wh->SetMotorTorque(car->CurrentGear() == 0 ? 0 : kFreeRoll, true);
            }
    } else {
        // No working hitch: a constant brake torque keeps the parked trailer from rolling away.
        for (auto& w : Wheels)
            if (Wheel* wh = w.get()) {
                wh->SetMotorTorque(0, true);
                wh->SetBrakeTorque(1);
            }
    }
}
