/*
 * Aims a standing camera at whatever vehicle the active player camera rig targets. LateUpdate only
 * turns it, while ChangePosition moves it to a new spot and works even when tracking is off.
 */
#include "game/vehicles/kadrel/Kadrel_FixedCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

ENG_COMPONENT(Kadrel_FixedCamera, eng::Behaviour);

namespace {
eng::GameObject* PlayerVehicle() {
    auto* rig = Kadrel_SceneManager::Instance()->activePlayerCamera.get();
    // Null without a rig; both callers then leave the camera as it is.
    return rig ? rig->TargetObject() : nullptr;
}
}  // namespace

void Kadrel_FixedCamera::Describe(eng::TypeBuilder<Kadrel_FixedCamera>& t) {
    t.Field("canTrackNow", &Kadrel_FixedCamera::canTrackNow)
        .Field("distance", &Kadrel_FixedCamera::distance)
        .Field("height", &Kadrel_FixedCamera::height);
    t.Method("ChangePosition", &Kadrel_FixedCamera::ChangePosition);
}

void Kadrel_FixedCamera::LateUpdate() {
    if (!canTrackNow) return;
    if (auto* v = PlayerVehicle()) transform()->LookAt(v->transform()->position());
}

void Kadrel_FixedCamera::ChangePosition() {
    auto* v = PlayerVehicle();
    if (!v) return;
    auto* t = v->transform();
    // With the defaults, a vehicle at the origin facing +z puts the camera at (0, 2, 20). The move
    // comes before LookAt, which aims from the new position.
    transform()->SetPosition(t->position() + t->forward() * distance + eng::Vector3::up * height);
    transform()->LookAt(t->position());
}
