#include "game/vehicles/kadrel/Kadrel_HoodCamera.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

ENG_COMPONENT(Kadrel_HoodCamera, eng::Behaviour);

void Kadrel_HoodCamera::Describe(eng::TypeBuilder<Kadrel_HoodCamera>& t) {
    t.Method("FixShake", &Kadrel_HoodCamera::FixShake);
}

void Kadrel_HoodCamera::FixShake() {
    if (gameObject()->activeInHierarchy()) StartRoutine(Settle());
}

eng::Routine Kadrel_HoodCamera::Settle() {
    // A jointed mount swings after the rig lands on it; a few still steps let it come to rest.
    for (int i = 0; i < 3; ++i) {
        co_await eng::WaitForFixedUpdate{};
        if (auto* body = GetComponent<eng::Rigidbody>(); body && !body->isKinematic) {
            body->SetVelocity(eng::Vector3::zero);
            body->SetAngularVelocity(eng::Vector3::zero);
        }
    }
}
