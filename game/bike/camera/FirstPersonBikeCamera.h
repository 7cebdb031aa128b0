#pragma once
// The first-person view: the camera sits at the bike's "FPV_Anchor" with head inertia, a wheelie
// lift and look-down, gear-shift kicks, a pitch limit, part of the bike's roll and a speed field of
// view. Runs late in the frame on the rig's object while the chase rig is disabled.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace eng {
class Camera;
class Rigidbody;
class Transform;
}  // namespace eng
class BikeControl;

class FirstPersonBikeCamera : public eng::Behaviour {
public:
    bool autoSetupOnEnable = true;               ///< find the bike and its anchor by name, retried each frame
    std::string playerObjectName = "Player(Clone)";
    std::string fpvAnchorName = "FPV_Anchor";
    std::string fpvLookName = "FPV_Look";
    eng::Handle<eng::Rigidbody> bikeRb;
    eng::Handle<eng::Transform> bikeRoot, anchor, lookTarget;

    float positionSmooth = 18;    ///< position follow rate, 1/s (smooth time 1 / rate); 0 snaps
    float rotationSmooth = 18;    ///< rotation follow rate, 1/s; 0 snaps
    float rollFollow = 0.3f;      ///< share of the anchor's roll taken into the view, 0..1

    float inertiaForward = 0.006f;  ///< head offset per m/s² of forward acceleration, m
    float inertiaSide = 0.005f;
    float inertiaUp = 0;
    float maxBack = 0.08f;          ///< largest backward head offset, m
    float maxForward = 0.05f;
    float maxSide = 0.05f;
    float maxUp = 0.02f;
    float inertiaResponse = 14;     ///< head offset follow rate, 1/s; 0 or less follows at once
    float inertiaDamping = 0.15f;   ///< share of the new offset target ignored per frame, 0..1

    float maxPitchUp = 20;          ///< degrees
    float maxPitchDown = 30;        ///< degrees
    float pitchLimitSmooth = 12;    ///< 1/s

    float wheelieStartAngle = 10;   ///< nose-up degrees where the wheelie effect starts
    float wheelieFullAngle = 30;    ///< nose-up degrees of the full effect
    float wheelieYOffset = 0.2f;    ///< lift along the anchor's up in a full wheelie, m
    float wheelieSmooth = 6;        ///< 1/s
    float wheelieLookDown = 0.18f;  ///< lowering of the look target in a full wheelie, m
    float wheelieLookSmooth = 6;    ///< 1/s

    bool gearKickEnabled = true;
    float gearKickPitch = 1.6f;        ///< view pitch per unit of kick, degrees
    float gearKickForward = 0.02f;     ///< forward offset per unit of kick, m
    float upshiftStrength = 1;
    float downshiftStrength = 1.35f;
    float gearKickMinSpeedKmh = 15;    ///< no kick below this kmHora
    float gearKickFullSpeedKmh = 120;  ///< full kick from this kmHora
    float gearKickStiffness = 260;     ///< spring stiffness, 1/s²
    float gearKickDamping = 22;        ///< spring damping, 1/s

    bool fovEnabled = true;
    float fovMin = 60;                 ///< vertical degrees at rest
    float fovMax = 70;                 ///< vertical degrees at fovFullSpeedKmh
    float fovFullSpeedKmh = 150;
    float fovBrakeDip = 4;             ///< narrowing at the full forward head offset, degrees
    float fovMaxHorizontal = 105;      ///< cap of the horizontal view, degrees; 0 or less: none
    float fovSmooth = 5;               ///< 1/s; 0 or less snaps

    // Run-time state.
    eng::Handle<eng::Camera> _cam;
    float _fov = 60;
    bool _fovInit = false;
    eng::Handle<BikeControl> _bikeControl;
    int _lastGear = 0;
    float _kick = 0, _kickVel = 0;
    eng::Vector3 _prevVel, _inertiaLocal, _inertiaLocalVel, _posVel;
    float _pitchLimited = 0;
    float _wheelieYOffsetCurrent = 0, _wheelieLookDownCurrent = 0;
    bool _initialized = false;

    /// The transform of the enabled first-person camera, or none (the rider's arms read it).
    static inline eng::Handle<eng::Transform> ActiveTransform;
    static inline eng::Handle<eng::Rigidbody> s_cachedBikeRb;
    static inline eng::Handle<eng::Transform> s_cachedBikeRoot, s_cachedAnchor, s_cachedLook;

    static void Describe(eng::TypeBuilder<FirstPersonBikeCamera>& t);

    /// Set up: the bike and its anchor are known and the view follows them.
    bool Ready() const { return _initialized; }

    /// Largest deflection of the kick spring after a unit velocity impulse.
    static float Peak(float stiffness, float damping);
    /// Moves (x, v) of the spring x'' = -k x - c v exactly over dt, whatever its length.
    static void SpringStep(float& x, float& v, float k, float c, float dt);

    /// Looks up the bike when told to; the view is placed at its target pose at the next late update.
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool Setup();
    void ResetGearKick();
    void GearKick(float dt);
    void UpdateFov(float dt);
    eng::Quaternion TargetRotation(float dt, bool snap);
    bool snapNext_ = true;
    eng::Vector3 posLocal_;  // the smoothed camera position in the anchor's axes  // the next late update places the view instead of swinging it in
};
