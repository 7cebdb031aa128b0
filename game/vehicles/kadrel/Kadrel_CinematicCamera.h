#pragma once
// A scene camera spot for the rig's CINEMATIC mode.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_CinematicCamera : public eng::Behaviour {
public:
    eng::Handle<eng::GameObject> pivot;  ///< the rig's parent in this mode
    float targetFOV = 30;                ///< field of view the rig uses here

    static void Describe(eng::TypeBuilder<Kadrel_CinematicCamera>& t) {
        t.Field("pivot", &Kadrel_CinematicCamera::pivot).Field("targetFOV", &Kadrel_CinematicCamera::targetFOV);
    }
};
