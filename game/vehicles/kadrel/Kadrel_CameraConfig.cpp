/*
 * Works out a camera distance and height from the size of a vehicle's colliders each time it is
 * enabled, unless automatic is off.
 */
#include "game/vehicles/kadrel/Kadrel_CameraConfig.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

ENG_COMPONENT(Kadrel_CameraConfig, eng::Behaviour);

void Kadrel_CameraConfig::Describe(eng::TypeBuilder<Kadrel_CameraConfig>& t) {
    t.Field("automatic", &Kadrel_CameraConfig::automatic)
        .Field("distance", &Kadrel_CameraConfig::distance)
        .Field("height", &Kadrel_CameraConfig::height);
}

void Kadrel_CameraConfig::OnEnable() {
    if (!automatic) return;
    bool any = false;
    eng::Bounds b;
    for (auto* c : gameObject()->GetComponentsInChildren<eng::Collider>()) {
        auto cb = c->bounds();
        // Triggers are left out because a wide one, such as the AI driver's detector sphere, would
        // push the camera far back.
        if (cb.size() == eng::Vector3::zero || c->isTrigger) continue;
        // The first box is taken as it is, so the default value of b never stretches the result.
        if (!any) b = cb; else b.Encapsulate(cb);
        any = true;
    }
    // Without a usable collider the configured distance and height stay.
    if (!any) return;
    // Frame the whole vehicle: back off by its length, rise by its height.
    distance = b.size().magnitude() * 1.1f + 2;
    // For a box 2 wide, 1.5 high and 4 long the diagonal is about 4.72, so distance is about 7.19
    // and height is 1.75.
    height = b.size().y * 0.5f + 1;
}
