/*
 * Turns the physics body's angular velocity into a small tilt of this object. Start takes the body
 * and both lean factors from the parent car, and FixedUpdate then eases the two stored leans
 * towards their targets at every physics step. Without a car, or with the dontUseChassisJoint
 * setting off, the tilt is left alone.
 */
#include "game/vehicles/kadrel/Kadrel_Chassis.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"

ENG_COMPONENT(Kadrel_Chassis, eng::Behaviour);

using eng::Mathf;

namespace {
constexpr float Clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

void Kadrel_Chassis::Describe(eng::TypeBuilder<Kadrel_Chassis>& t) {
    t.Field("chassisVerticalLean", &Kadrel_Chassis::chassisVerticalLean)
        .Field("chassisHorizontalLean", &Kadrel_Chassis::chassisHorizontalLean)
        .Field("horizontalLean", &Kadrel_Chassis::horizontalLean)
        .Field("verticalLean", &Kadrel_Chassis::verticalLean);
}

void Kadrel_Chassis::Start() {
    if (auto* car = GetComponentInParent<Kadrel_CarControllerV3>()) {
        body_ = car->GetComponent<eng::Rigidbody>();
        chassisVerticalLean = car->chassisVerticalLean;
        chassisHorizontalLean = car->chassisHorizontalLean;
    }
}

void Kadrel_Chassis::FixedUpdate() {
    auto* rb = body_.get();
    if (!rb || !Kadrel_Settings::Instance()->dontUseChassisJoint) return;
    // Share of the gap closed per step: at 0.02 s it is 0.1, so a yaw rate of 1 with factor 4
    // moves the lean from 0 to 0.4, then 0.76. Clamp01 stops overshoot on steps longer than 0.2 s.
    const float f = Mathf::Clamp01(5 * eng::Time::fixedDeltaTime());
    eng::Vector3 w = rb->angularVelocity();
    eng::Vector3 up = rb->transform()->up();
    float yawRate = eng::Vector3::Dot(w, up);
    verticalLean = Clampf(verticalLean + (w.x * chassisVerticalLean - verticalLean) * f, -5, 5);
    horizontalLean = Clampf(horizontalLean + (yawRate * chassisHorizontalLean - horizontalLean) * f, -5, 5);
    const float tiny = 8 * std::numeric_limits<float>::denorm_min();
    // A NaN gets through Clampf because both its comparisons fail, so it is stopped here before it
    // reaches the transform.
    if (!std::isfinite(verticalLean) || !std::isfinite(horizontalLean) || std::abs(verticalLean) < tiny ||
        std::abs(horizontalLean) < tiny)
        return;
    float y = transform()->localRotation().y;
    transform()->SetLocalRotation(eng::Quaternion::Euler(verticalLean, y, horizontalLean));
}
