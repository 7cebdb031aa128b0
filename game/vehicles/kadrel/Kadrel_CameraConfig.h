#pragma once
// Per-vehicle chase distance and height for the package rig.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_CameraConfig : public eng::Behaviour {
public:
    bool automatic = false;  ///< derive both from the vehicle's collider bounds when enabled
    float distance = 6;
    float height = 2;

    static void Describe(eng::TypeBuilder<Kadrel_CameraConfig>& t);
    void OnEnable() override;
};
