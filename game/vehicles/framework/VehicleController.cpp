/*
 * Sets up and measures a vehicle once, then refreshes its motion read-outs every physics step.
 * CreateVehicle links the body, sets the centre of mass and derives Bounds, Size and the AI
 * trigger box from the meshes. VehicleStep turns the body's velocity into CurrentSpeed and
 * VelocityAngle and sets the grounded flag, and the speed and direction queries answer from these
 * stored values. Collisions and resets are passed on to listeners through actions, so other
 * components can react without being known here.
 */
#include "game/vehicles/framework/VehicleController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/vehicles/framework/VehicleDamageController.h"
#include "game/vehicles/framework/VehicleSFX.h"
#include "game/vehicles/framework/VehicleSettings.h"
#include "game/vehicles/framework/Wheel.h"

using namespace eng;

ENG_COMPONENT(VehicleController, eng::Behaviour);

void VehicleController::Describe(TypeBuilder<VehicleController>& t) {
    using V = VehicleController;
    t.Field("ShowBoundsGizmo", &V::ShowBoundsGizmo)
        .Field("VehicleName", &V::VehicleName)
        .Field("Wheels", &V::Wheels)
        .Field("COM", &V::COM)
        .Field("BaseViews", &V::BaseViews)
        .Field("FirstPersonCameraPos", &V::FirstPersonCameraPos)
        .Field("IsLocalVehicle", &V::IsLocalVehicle)
        // Read-outs for the probe and tools; written back they last until the next physics step.
        .Field("CurrentSpeed", &V::CurrentSpeed)
        .Field("VelocityAngle", &V::VelocityAngle)
        .Field("VehicleIsGrounded", &V::VehicleIsGrounded)
        .Method("ResetVehicle", &V::ResetVehicle)
        .Method("RestoreVehicle", &V::RestoreVehicle);
}

void VehicleController::Awake() { CreateVehicle(); }

void VehicleController::CreateVehicle() {
    // Later calls do nothing; a second pass would add another AI trigger child.
    if (created_) return;
    created_ = true;
    // 1. body and centre of mass
    Rigidbody* rb = GetComponent<Rigidbody>();
    rb_ = Handle<Rigidbody>(rb);
    if (!rb) Log::ErrorF("[VehicleController] '{}' has no rigid body; it cannot drive", gameObject()->name());
    Transform* com = COM.get();
    if (!com) Log::ErrorF("[VehicleController] '{}' has no COM transform; the body keeps its own centre of mass", gameObject()->name());
    // A direct child's local position is already in body space. A COM nested deeper goes through
    // world space to reach the same frame.
    if (rb && com)
        rb->SetCenterOfMass(com->parent() == transform() ? com->localPosition() : transform()->InverseTransformPoint(com->position()));

    // 2. measure in the vehicle's own axes
    Transform* tr = transform();
    Quaternion kept = tr->rotation();
    // Renderer bounds are boxes along the world axes. Turning the vehicle to identity lines its
    // own axes up with them; measured at a 45 degree yaw, the box would come out too wide. The
    // rotation is put back at the end of the method.
    tr->SetRotation(Quaternion::identity);

    // 3.-5. bounds of every mesh, the largest one as the default view
    auto renderers = gameObject()->GetComponentsInChildren<MeshRenderer>(true);
    if (renderers.empty()) {
        Log::ErrorF("[VehicleController] '{}' has no mesh renderer; its bounds are empty and it is never visible", gameObject()->name());
        Bounds = eng::Bounds(Vector3::zero, Vector3::zero);
    } else {
        eng::Bounds grown = renderers[0]->bounds();
        MeshRenderer* largest = nullptr;
        // Starting below zero lets even a renderer with empty bounds be chosen, so largest is set
        // after the loop.
        float largestSqr = -1;
        for (MeshRenderer* r : renderers) {
            eng::Bounds b = r->bounds();
            grown.Encapsulate(b);
            // The squared diagonal ranks the boxes: 4 x 1 x 2 gives 21 and beats 3 x 3 x 1 with
            // 19.
            float s = b.size().sqrMagnitude();
            if (s > largestSqr) {
                largestSqr = s;
                largest = r;
            }
        }
        bool anyView = false;
        for (auto& v : BaseViews) anyView = anyView || v.get();
        // A list holding nothing but dead handles counts as empty; one live entry is enough to
        // keep the list as configured.
        if (BaseViews.empty() || !anyView) BaseViews = {Handle<MeshRenderer>(largest)};
        Bounds.center = tr->InverseTransformPoint(grown.center);
        Bounds.extents = grown.extents;
    }
    Vector3 edge = Bounds.size();
    // The longest edge: a box of 2 x 1.5 x 4.5 m gives a Size of 4.5.
    Size = std::fmax(edge.x, std::fmax(edge.y, edge.z));

    // 6. the trigger AI drivers see
    if (!renderers.empty()) {
        // The box sits on a child object because it needs a layer of its own, separate from the
        // vehicle's.
        GameObject* ai = GameObject::Create("Collider for AI detection", gameObject()->scene());
        ai->transform()->SetParent(tr, false);
        ai->transform()->SetLocalPosition(Vector3::zero);
        ai->transform()->SetLocalRotation(Quaternion::identity);
        ai->SetLayer(B::GameSettings().LayerForAiDetection);
        auto* box = ai->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Bounds.extents * 2.0f;
        box->center = Bounds.center;
    }

    // 7.
    tr->SetRotation(kept);
}

float VehicleController::SpeedInHour() const {
    // 10 m/s reads as 36 km/h or about 22.4 mph.
    return CurrentSpeed * (B::GameSettings().EnumMeasurementSystem == MeasurementSystem::Mile ? 2.236936f : 3.6f);
}

int VehicleController::VehicleDirection() const {
    if (CurrentSpeed < 1) return 0;
    // Travel within 90 degrees of the heading counts as forwards, so a slide at 60 degrees gives 1
    // and one at 120 gives -1.
    return std::fabs(VelocityAngle) < 90 ? 1 : -1;
}

bool VehicleController::VehicleIsVisible() {
    float now = static_cast<float>(Time::time());
    // The initial time lies far in the past, so the first call always tests. Calls within the next
    // half second return the stored answer.
    if (now - lastCheckVisibleTime_ > 0.5f) {
        vehicleIsVisible_ = false;
        for (auto& v : BaseViews)
            if (MeshRenderer* r = v.get(); r && r->isVisible()) vehicleIsVisible_ = true;
        lastCheckVisibleTime_ = now;
    }
    return vehicleIsVisible_;
}

VehicleSFX* VehicleController::GetVehicleSFX() {
    if (VehicleSFX* s = vehicleSFX_.get()) return s;
    if (!sfxLooked_ || !vehicleSFX_.get()) {
        sfxLooked_ = true;
        vehicleSFX_ = Handle<VehicleSFX>(gameObject()->GetComponentInChildren<VehicleSFX>(true));
    }
    return vehicleSFX_.get();
}

void VehicleController::FixedUpdate() { VehicleStep(); }

void VehicleController::VehicleStep() {
    Rigidbody* rb = rb_.get();
    // Saved before the new angle is computed, so that listeners and subclasses can compare two
    // successive steps.
    PrevVelocityAngle = VelocityAngle;
    Vector3 v = rb ? rb->velocity() : Vector3::zero;
    // A broken velocity counts as standing still, which keeps NaN out of the speed and angle.
    if (!IsFinite(v)) v = Vector3::zero;
    CurrentSpeed = v.magnitude();
    Vector3 local = transform()->InverseTransformDirection(v);
    // Vertical motion is left out of the angle but stays in CurrentSpeed, so a falling vehicle has
    // speed and an angle of 0.
    local.y = 0;
    // The limit is squared: below 0.1 m/s of horizontal motion the direction would be mostly
    // noise, so the angle is set to 0. Above it, a local velocity of (5, 0, 5) gives 45 degrees.
    if (local.sqrMagnitude() > 0.01f) {
        if (local.magnitude() > 0.00001f) local = local.normalized();
        VelocityAngle = Vector3::SignedAngle(Vector3::forward, local, Vector3::up);
    } else {
        VelocityAngle = 0;
    }
    bool grounded = false;
    for (auto& w : Wheels)
        if (Wheel* wh = w.get(); wh && wh->IsGrounded()) {
            grounded = true;
            break;
        }
    VehicleIsGrounded = grounded;
}

// Listeners get a pointer to the caller's collision, so they should copy what they need rather
// than keep the pointer.
void VehicleController::HandleCollisionEnter(const Collision& c) { ActionExtentions::SafeInvoke(CollisionAction, this, &c); }

void VehicleController::OnCollisionStay(const Collision& c) { ActionExtentions::SafeInvoke(CollisionStayAction, this, &c); }

void VehicleController::ResetVehicle() {
    ActionExtentions::SafeInvoke(BeforeResetVehicleAction);
    Rigidbody* rb = rb_.get();
    if (rb) {
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
    }
    Transform* tr = transform();
    // Yaw alone survives; pitch and roll become zero, which puts an overturned vehicle back on its
    // wheels.
    float yaw = tr->rotation().eulerAngles().y;
    Vector3 p = tr->position() + Vector3::up * 2.0f;
    Quaternion q = Quaternion::Euler(0, yaw, 0);
    tr->SetPositionAndRotation(p, q);
    // The body gets the same pose as the transform, so both agree before the after-reset listeners
    // run.
    if (rb) {
        rb->SetPosition(p);
        rb->SetRotation(q);
    }
    ActionExtentions::SafeInvoke(AfterResetVehicleAction);
}

void VehicleController::RestoreVehicle() {
    VehicleDamageController* dc = GetComponent<VehicleDamageController>();
    if (!dc) {
        Log::Error("VehicleDamageController component not found");
        return;
    }
    dc->RestoreCar();
}
