#pragma once
// The third-person camera rig of the riding scene ("KadrelCamera"): a rig object, a pivot child
// that carries the impact shake, and the camera below it. It follows the player bike in one of six
// modes; challenges and missions switch it to the final view and back.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/ui/Events.h"
#include "game/bike/camera/BikeLink.h"

namespace eng {
class Camera;
class Rigidbody;
}  // namespace eng
class Kadrel_Settings;
class Kadrel_HoodCamera;
class Kadrel_WheelCamera;
class Kadrel_FixedCamera;
class Kadrel_CinematicCamera;

enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3, CINEMATIC = 4, TOP = 5 };
template <> struct eng::EnumNames<CameraMode> {
    static constexpr std::array names{"TPS", "FPS", "WHEEL", "FIXED", "CINEMATIC", "TOP"};
};

class Kadrel_Camera : public eng::Behaviour {
public:
    Kadrel_Settings* KadrelSettingsInstance = nullptr;  ///< cache of Kadrel_Settings::Instance()

    bool isRendering = true;   ///< false keeps the camera object off
    bool introLock = false;    ///< blocks mode changes and the occlusion fall-backs to TPS

    eng::Handle<BikeComponent> playerCar;   ///< the followed bike
    eng::Handle<eng::Rigidbody> playerRigid;
    float playerSpeed = 0;                  ///< the bike's speed, smoothed
    eng::Vector3 playerVelocity;            ///< body velocity in the bike's axes

    eng::Handle<eng::Camera> thisCam;
    eng::Handle<eng::GameObject> pivot;

    CameraMode cameraMode = CameraMode::TPS;
    CameraMode lastCameraMode = CameraMode::TPS;

    bool useTopCameraMode = false;
    bool useHoodCameraMode = true;
    bool useOrbitInTPSCameraMode = false;
    bool useOrbitInHoodCameraMode = false;
    bool useWheelCameraMode = true;
    bool useFixedCameraMode = false;
    bool useCinematicCameraMode = false;
    bool useOrthoForTopCamera = false;
    bool useOcclusion = true;
    int occlusionLayerMask = -1;
    bool useAutoChangeCamera = false;
    float autoChangeCameraTimer = 0;

    eng::Vector3 topCameraAngle{45, 45, 0};
    float distanceOffset = 0;
    float maximumZDistanceOffset = 10;
    float topCameraDistance = 100;

    eng::Vector3 targetPosition;
    eng::Vector3 lastFollowerPosition;
    eng::Vector3 lastTargetPosition;

    int direction = 1;
    int lastDirection = 1;

    float TPSDistance = 6;
    float TPSHeight = 2;
    float TPSRotationDamping = 5;
    float TPSTiltMaximum = 15;
    float TPSTiltMultiplier = 2;
    float TPSTiltAngle = 0;
    float TPSYawAngle = 0;
    float TPSPitchAngle = 7;

    float targetFieldOfView = 60;
    float TPSMinimumFOV = 50;
    float TPSMaximumFOV = 70;
    float hoodCameraFOV = 60;
    float wheelCameraFOV = 60;
    float minimumOrtSize = 10;
    float maximumOrtSize = 20;

    int cameraSwitchCount = 0;

    eng::Handle<Kadrel_HoodCamera> hoodCam;
    eng::Handle<Kadrel_WheelCamera> wheelCam;
    eng::Handle<Kadrel_FixedCamera> fixedCam;
    eng::Handle<Kadrel_CinematicCamera> cinematicCam;

    eng::Vector3 collisionVector;
    eng::Vector3 collisionPos;
    eng::Quaternion collisionRot = eng::Quaternion::identity;
    float index = 0;  ///< phase of the field-of-view shake

    eng::Quaternion orbitRotation = eng::Quaternion::identity;
    float orbitX = 0;
    float orbitY = 0;
    float minOrbitY = -20;
    float maxOrbitY = 80;
    float orbitXSpeed = 7.5f;
    float orbitYSpeed = 5;
    float orbitResetTimer = 0;
    float ResetTimerAmount = 5;

    eng::Quaternion currentRotation = eng::Quaternion::identity;
    eng::Quaternion wantedRotation = eng::Quaternion::identity;

    /// The dynamic chase camera the TPS follow is handed to; none until that camera exists.
    eng::Handle<eng::Behaviour> dynamicChase;

    /// Raised with the rig's object whenever a rig is enabled.
    static inline eng::Event<eng::GameObject*> OnCameraSpawned;

    static void Describe(eng::TypeBuilder<Kadrel_Camera>& t);

    Kadrel_Settings* KadrelSettings();
    bool UsesDynamicChase() const { return static_cast<bool>(dynamicChase); }
    /// The followed bike's object, or null.
    eng::GameObject* TargetObject() const;

    void FinalView();
    void NormalView();
    void ChangeCamera();
    void ChangeCamera(CameraMode mode);
    void OnDrag(const eng::ui::PointerEventData& data);
    void SetTarget(eng::GameObject* target);
    void RemoveTarget();
    void ToggleCamera(bool state);
    void ResetCamera();
    void GetTarget();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;

    /// Past, target and rate -> the next follower position of the TOP view.
    eng::Vector3 SmoothApproach(const eng::Vector3& pastPosition, const eng::Vector3& pastTargetPosition,
                                const eng::Vector3& targetPos, float rate) const;

private:
    void ClassicFollow(float dt);
    void DynamicChaseFollow(float dt);
    void Orbit(float dt);
    void OtherModes(float dt);
    void UpdateCollisionPivot();
    void OccludeRay(const eng::Vector3& from);
    bool Occluding(const eng::Vector3& from);
    /// First solid collider, not the bike's, on the line from `from` to the rig.
    bool FirstBlocker(const eng::Vector3& from, int mask, eng::RaycastHit& hit) const;
    void Collision(const eng::Collision& collision);
    eng::Transform* ModeMount(CameraMode mode) const;
    bool ModeCameraMissing(CameraMode mode) const;
    void RefuseMode(CameraMode mode);
    void SeatOn(eng::Transform* mount);
    /// Mounted on a bike that is about to be destroyed: step off it and go back to the chase view.
    void LeaveDoomedMount();
    eng::Routine WatchMount();

    eng::Subscription playerCollision_;
    eng::RoutineHandle mountWatch_;
    unsigned loggedMissing_ = 0;  // one bit per mode whose camera was reported missing
};
