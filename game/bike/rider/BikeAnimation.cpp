#include "game/bike/rider/BikeAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "game/bike/BikeControl.h"

ENG_COMPONENT(BikeAnimation, eng::Behaviour);

void BikeAnimation::ResetBike() {
    BikeControl* bike = gameObject()->GetComponent<BikeControl>();
    if (!bike || !bike->crash) return;
    const float yaw = bike->transform()->eulerAngles().y;
    if (auto* body = gameObject()->GetComponent<eng::Rigidbody>()) {
        body->SetVelocity(eng::Vector3::zero);
        body->SetRotation(eng::Quaternion::Euler(0, yaw, 0));
    }
    bike->transform()->SetRotation(eng::Quaternion::Euler(0, yaw, 0));
    bike->crash = false;
}
