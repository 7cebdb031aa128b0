/*
 * Drives two independent visuals from one WheelCollider in LateUpdate: the fork's local position
 * from the spring compression and the wheel mesh's local rotation from the rpm. Both targets are
 * offsets from the rest poses stored in Awake, so the parts must be in their rest pose at that
 * time. Either half is skipped when its transforms are unset.
 */
#include "game/bike/ForkVisualFromWheel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/WheelCollider.h"

using namespace eng;

ENG_COMPONENT(ForkVisualFromWheel, eng::Behaviour);

void ForkVisualFromWheel::Describe(TypeBuilder<ForkVisualFromWheel>& t) {
    using F = ForkVisualFromWheel;
    t.Field("wheel", &F::wheel)
        .Field("forkLower", &F::forkLower)
        .Field("travelAxis", &F::travelAxis)
        .Field("maxVisualTravel", &F::maxVisualTravel)
        .Field("manualTravelOffset", &F::manualTravelOffset)
        .Field("invertTravel", &F::invertTravel)
        .Field("travelSmooth", &F::travelSmooth)
        .Field("wheelVisual", &F::wheelVisual)
        .Field("spinAxis", &F::spinAxis)
        .Field("invertSpin", &F::invertSpin)
        .Field("spinSmooth", &F::spinSmooth)
        .Field("_spinAngle", &F::_spinAngle);
}

void ForkVisualFromWheel::Awake() {
    if (Transform* f = forkLower.get()) _forkLowerStartLocalPos = f->localPosition();
    if (Transform* w = wheelVisual.get()) _wheelBaseLocalRot = w->localRotation();
}

void ForkVisualFromWheel::LateUpdate() {
    WheelCollider* w = wheel.get();
    if (!w) return;
    const float dt = Time::deltaTime();

    // 1. the fork follows the spring
    Transform* lower = forkLower.get();
    Transform* axisT = travelAxis.get();
    if (lower && axisT && lower->parent()) {
        // In the air compression counts as 0, so the fork returns to its rest position plus the
        // manual offset.
        float c = w->isGrounded() ? w->compression() : 0;
        Vector3 axis = lower->parent()->InverseTransformDirection(axisT->up());
        float len = axis.magnitude();
        Vector3 n = len > 0.00001f ? axis / len : Vector3::zero;
        // At compression 0.5 with maxVisualTravel 0.6 and invertTravel set, travel is 0.5 * 0.6 =
        // 0.3 along +up.
        float travel = c * maxVisualTravel * (invertTravel ? 1.0f : -1.0f);
        Vector3 target = _forkLowerStartLocalPos + axis * travel + n * manualTravelOffset;
        // The clamp keeps a long frame from overshooting: dt 0.1 at rate 12 gives 1.2, which
        // becomes 1 and lands on the target.
        if (travelSmooth > 0)
            lower->SetLocalPosition(Vector3::Lerp(lower->localPosition(), target, Mathf::Clamp01(dt * travelSmooth)));
        else
            lower->SetLocalPosition(target);
    }

    // 2. the wheel mesh spins with the wheel
    if (Transform* mesh = wheelVisual.get()) {
        // One turn per minute is 360 / 60 = 6 degrees per second, so 60 rpm over 0.02 s adds 7.2
        // degrees.
        _spinAngle += w->rpm() * 6 * dt * (invertSpin ? -1.0f : 1.0f);
        _spinAngle = Mathf::Repeat(_spinAngle, 360);
        Vector3 axis = spinAxis == SpinAxis::X ? Vector3::right : spinAxis == SpinAxis::Y ? Vector3::up : Vector3::forward;
        Quaternion target = _wheelBaseLocalRot * Quaternion::AngleAxis(_spinAngle, axis);
        if (spinSmooth > 0) mesh->SetLocalRotation(Quaternion::Slerp(mesh->localRotation(), target, dt * spinSmooth));
        else mesh->SetLocalRotation(target);
    }
}
