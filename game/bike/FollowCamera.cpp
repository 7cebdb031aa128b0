/*
 * Places the camera in LateUpdate behind and above the object named "Player(Clone)", looking the
 * bike up again whenever the handle is empty and easing toward the wanted spot with SmoothDamp.
 */
#include "game/bike/FollowCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/bike/BikeControl.h"
#include "game/bike/TouchHoldButton.h"

using namespace eng;

ENG_COMPONENT(FollowCamera, eng::Behaviour);
ENG_COMPONENT(TouchHoldButton, eng::Behaviour);

void FollowCamera::LateUpdate() {
    if (!target_.get()) {
        auto* bike = GameObject::Find("Player(Clone)");
        if (!bike) return;
        target_ = Handle<Transform>(bike->transform());
        // Jumps straight to the bike when it is found, so the view does not glide in from wherever
        // the camera stood.
        transform()->SetPosition(bike->transform()->position() - bike->transform()->forward() * distance + Vector3::up * height);
    }
    auto* t = target_.get();
    Vector3 flat = t->forward();
    flat.y = 0;
    // A bike pointing almost straight up or down leaves no usable horizontal heading (length under
    // 0.01), so world forward takes its place.
    if (flat.sqrMagnitude() < 1e-4f) flat = Vector3::forward;
    auto* bike = t->gameObject()->GetComponent<BikeControl>();
    if (bike && bike->direction < 0) flat = flat * -1.0f;
    Vector3 wanted = t->position() - flat.normalized() * distance + Vector3::up * height;
    transform()->SetPosition(Vector3::SmoothDamp(transform()->position(), wanted, velocity_, smoothTime, INFINITY,
                                                 Time::deltaTime()));
    transform()->LookAt(t->position() + Vector3::up * lookHeight);
}
