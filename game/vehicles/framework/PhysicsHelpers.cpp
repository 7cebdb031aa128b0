/*
 * Three independent behaviours that act on a rigid body. AerodynamicForce finds its vehicle in
 * Start and then pushes on that vehicle's body at its own position every physics step, scaled by
 * the speed the vehicle last measured. SetCOMRB acts once, in Start. MoveRB fixes two world points
 * in Start and then steps its body towards one of them, swapping the target on arrival.
 */
#include "game/vehicles/framework/PhysicsHelpers.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/framework/VehicleController.h"

using namespace eng;

ENG_COMPONENT(AerodynamicForce, eng::Behaviour);
ENG_COMPONENT(SetCOMRB, eng::Behaviour);
ENG_COMPONENT(MoveRB, eng::Behaviour);

void AerodynamicForce::Describe(TypeBuilder<AerodynamicForce>& t) {
    t.Field("MaxForvardForce", &AerodynamicForce::MaxForvardForce)
        .Field("MaxUpForce", &AerodynamicForce::MaxUpForce)
        .Field("MaxSpeed", &AerodynamicForce::MaxSpeed);
}

void AerodynamicForce::Start() {
    VehicleController* v = gameObject()->GetComponentInParent<VehicleController>(true);
    if (!v) {
        Log::Error("VehicleController not found");
        Destroy(this);
        return;
    }
    vehicle_ = Handle<VehicleController>(v);
}

Vector3 AerodynamicForce::CurrentForce() const {
    VehicleController* v = vehicle_.get();
    if (!v) return Vector3::zero;
    // The force grows linearly: at 50 m/s with MaxSpeed 100, k is 0.5. A MaxSpeed of zero or less
    // avoids the division and gives the full force at any speed.
    float k = MaxSpeed > 0 ? Mathf::Clamp01(v->CurrentSpeed / MaxSpeed) : 1;
    return transform()->TransformDirection(Vector3(0, MaxUpForce, MaxForvardForce)) * k;
}

void AerodynamicForce::FixedUpdate() {
    VehicleController* v = vehicle_.get();
    Rigidbody* rb = v ? v->RB() : nullptr;
    if (!rb) return;
    Vector3 f = CurrentForce();
    // A NaN or infinite force is dropped here, before it can reach the body's state.
    if (IsFinite(f)) rb->AddForceAtPosition(f, transform()->position());
}

void SetCOMRB::Describe(TypeBuilder<SetCOMRB>& t) { t.Field("ComPos", &SetCOMRB::ComPos); }

void SetCOMRB::Start() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) {
        Log::ErrorF("[{}.SetCOMRB] Without Rigidbody", gameObject()->name());
        Destroy(this);
        return;
    }
    rb->SetCenterOfMass(ComPos);
}

void MoveRB::Describe(TypeBuilder<MoveRB>& t) {
    t.Field("StartPosition", &MoveRB::StartPosition)
        .Field("EndPosition", &MoveRB::EndPosition)
        .Field("Speed", &MoveRB::Speed)
        .Field("UseRBMovePosition", &MoveRB::UseRBMovePosition);
}

void MoveRB::Start() {
    // The points are converted once, so a parent that moves later does not carry the path along.
    if (Transform* p = transform()->parent()) {
        GlobalStartPosition = p->TransformPoint(StartPosition);
        GlobalEndPosition = p->TransformPoint(EndPosition);
    } else {
        GlobalStartPosition = StartPosition;
        GlobalEndPosition = EndPosition;
    }
    Rigidbody* rb = GetComponent<Rigidbody>();
    rb_ = Handle<Rigidbody>(rb);
    if (!rb) {
        Log::ErrorF("[{}.MoveRB] Without Rigidbody; it stays where it is", gameObject()->name());
        return;
    }
    rb->MovePosition(GlobalStartPosition);
    TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
    Rigidbody* rb = rb_.get();
    if (!rb) return;
    Vector3 pos = rb->position();
    // The threshold is a squared distance, so arrival means within 0.00001 m. The swap comes
    // before the step, so the body already heads back in the step that notices the arrival.
    if ((pos - TargetPosition).sqrMagnitude() < 1e-10f)
        TargetPosition = TargetPosition == GlobalStartPosition ? GlobalEndPosition : GlobalStartPosition;
    // At 10 m/s and a 0.02 s step the body advances 0.2 m; MoveTowards stops at the target instead
    // of overshooting.
    Vector3 next = Vector3::MoveTowards(pos, TargetPosition, Speed * Time::fixedDeltaTime());
    if (UseRBMovePosition) rb->MovePosition(next);
    else rb->SetPosition(next);
}
