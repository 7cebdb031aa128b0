#pragma once
// The garage's orbit cameras: drag to turn around the bike on display, scroll (or middle drag with
// Left Alt and Left Control) to zoom, and a slow turn of its own when left alone. `CameraRotate`
// ignores holds under 0.1 s and reports the garage set's blind spots; `CameraRotate2` turns at once.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

/// What both orbit cameras share; not a component of its own.
class OrbitCamera : public eng::Behaviour {
public:
    eng::Handle<eng::Transform> targetObject;  ///< the point orbited; made at Init when unset
    eng::Vector3 targetOffset{0, 0, 0};        ///< subtracted from the orbit position, metres
    float averageDistance = 5;                 ///< start distance, metres
    float maxDistance = 20;                    ///< zoom limit, metres
    float minDistance = 0.6f;                  ///< zoom limit, metres
    float xSpeed = 200;                        ///< yaw per unit of "Mouse X"
    float ySpeed = 200;                        ///< pitch per unit of "Mouse Y"
    int yMinLimit = -80;                       ///< pitch limit, degrees
    int yMaxLimit = 80;                        ///< pitch limit, degrees
    int zoomSpeed = 40;                        ///< zoom rate
    float panSpeed = 0.3f;                     ///< kept for the scenes; nothing pans
    float zoomDampening = 5;                   ///< smoothing of rotation and distance
    float rotateOnOff = 1;                     ///< idle count before the turn of its own; 0 or less: never
    float xDeg = 0, yDeg = 0;                  ///< current yaw and pitch, degrees
    float currentDistance = 0, desiredDistance = 0;
    eng::Quaternion currentRotation, desiredRotation, rotation;
    eng::Vector3 position{0, 0, 0};  ///< computed camera position
    float idleTimer = 0;             ///< grows 0.02 a frame without input
    float idleSmooth = 0;            ///< ramp of the turn of its own, 0..1
    float time = 0;                  ///< seconds (scaled) the primary pointer has been held

    /// Adds or takes 360 once outside ±360, then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);
    /// Unsigned angle between two directions, degrees; 0 when either is (nearly) zero.
    static float UnsignedAngle(const eng::Vector3& a, const eng::Vector3& b);

    /// Takes up the orbit from the camera's pose as it stands.
    void Init();
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;

protected:
    template <typename T> static void DescribeOrbit(eng::TypeBuilder<T>& t);
    /// True when a hold must last 0.1 s before it turns the camera.
    bool holdBeforeTurn_ = true;
    bool started_ = false;
};

class CameraRotate : public OrbitCamera {
public:
    int PuntoCiegoInt = 0;  ///< 1 while the camera's trigger is inside a "PuntoCiego" volume
    static void Describe(eng::TypeBuilder<CameraRotate>& t);
    void OnTriggerStay(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;
};

class CameraRotate2 : public OrbitCamera {
public:
    CameraRotate2() { holdBeforeTurn_ = false; }
    static void Describe(eng::TypeBuilder<CameraRotate2>& t);
    /// Also sets the target frame rate to 30.
    void Start() override;
};
