#pragma once
// A plain chase view behind the player bike, used until the camera rig exists.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

class FollowCamera : public eng::Behaviour {
public:
    float distance = 5;
    float height = 2;
    float lookHeight = 0.8f;
    float smoothTime = 0.15f;

    static void Describe(eng::TypeBuilder<FollowCamera>& t) {
        t.Field("distance", &FollowCamera::distance)
            .Field("height", &FollowCamera::height)
            .Field("lookHeight", &FollowCamera::lookHeight)
            .Field("smoothTime", &FollowCamera::smoothTime);
    }
    void LateUpdate() override;

private:
    eng::Handle<eng::Transform> target_;
    eng::Vector3 velocity_;
};
