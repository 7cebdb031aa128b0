#pragma once
// The developer fly-over: a free camera for looking at the world before there is a bike to ride.
//   W/S or up/down arrows: forward/back on the ground plane; A/D or left/right arrows: sideways;
//   Q/E or dragging with the right mouse button: down/up; dragging with the left button: look around;
//   shift: `fastMultiplier` times faster.
// Reads eng::Input and unscaled time, so it keeps flying with the game paused.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

class DevFlyCamera : public eng::Behaviour {
public:
    float speed = 60;               ///< m/s along the ground
    float climbSpeed = 40;          ///< m/s up and down
    float fastMultiplier = 5;
    float lookDegreesPerPixel = 0.2f;
    float climbMetresPerPixel = 1;  ///< right-button drag
    float minHeight = 1;            ///< never below this height above y = 0
    float maxHeight = 5000;

    static void Describe(eng::TypeBuilder<DevFlyCamera>& t);

    /// Loads the riding base scene with the city beside it and flies over them: a camera object
    /// "DevFlyCamera" (tagged MainCamera) with a Camera and this component, a sun and fog, all kept
    /// across scene loads. The scenes arrive at the start of the next frame.
    static DevFlyCamera* StartFlyOver();

    /// Points the view: yaw about y from north (+z), pitch down from level, both in degrees.
    void SetView(const eng::Vector3& position, float yaw, float pitch);

    void Start() override;
    void Update() override;

private:
    void Apply();
    /// Near plane and fog for the height: a soft horizon at street level, the whole map readable
    /// and free of depth fighting from high above.
    void FitToHeight() const;
    float yaw_ = 0, pitch_ = 30;
    bool dragging_[2] = {false, false};
    eng::Vector3 lastMouse_;
};
