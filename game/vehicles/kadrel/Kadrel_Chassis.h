#pragma once
// The car body's visual lean: it tips with the body's pitch and yaw rates, so the chassis model
// rocks on its springs while the physics body stays rigid.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

class Kadrel_Chassis : public eng::Behaviour {
public:
    float chassisVerticalLean = 4;    ///< degrees per rad/s of pitch rate
    float chassisHorizontalLean = 4;  ///< degrees per rad/s of yaw rate
    float horizontalLean = 0;         ///< degrees, -5..5
    float verticalLean = 0;           ///< degrees, -5..5

    static void Describe(eng::TypeBuilder<Kadrel_Chassis>& t);
    void Start() override;
    void FixedUpdate() override;

private:
    eng::Handle<eng::Rigidbody> body_;
};
