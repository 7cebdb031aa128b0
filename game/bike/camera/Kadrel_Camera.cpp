/*
 * Drives the riding scene's camera rig in two steps per frame. Update refreshes smoothed speed,
 * local velocity and field of view, and keeps calling GetTarget until the bike's rigid body is
 * bound; LateUpdate then places the rig for the current mode. Commands only write cameraMode:
 * LateUpdate sees it differ from lastCameraMode and calls ResetCamera, which does the parenting
 * and the snap. A mode whose mount is gone falls back to TPS. Impacts feed collisionPos,
 * collisionRot and index, which the follow code and Update let fade.
 */
#include "game/bike/camera/Kadrel_Camera.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/services/RemoteConfigService.h"
#include "game/vehicles/kadrel/Kadrel_CameraConfig.h"
#include "game/vehicles/kadrel/Kadrel_CarEvents.h"
#include "game/vehicles/kadrel/Kadrel_CinematicCamera.h"
#include "game/vehicles/kadrel/Kadrel_FixedCamera.h"
#include "game/vehicles/kadrel/Kadrel_HoodCamera.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_WheelCamera.h"

using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

ENG_COMPONENT(Kadrel_Camera, eng::Behaviour);

// Each string is the name a member is registered under, so renaming a member here and renaming its
// string are separate changes. The settings cache and the private members are not registered.
void Kadrel_Camera::Describe(eng::TypeBuilder<Kadrel_Camera>& t) {
    using K = Kadrel_Camera;
    t.Field("isRendering", &K::isRendering).Field("introLock", &K::introLock);
    t.Field("playerCar", &K::playerCar).Field("playerRigid", &K::playerRigid);
    t.Field("playerSpeed", &K::playerSpeed).Field("playerVelocity", &K::playerVelocity);
    t.Field("thisCam", &K::thisCam).Field("pivot", &K::pivot);
    t.Field("cameraMode", &K::cameraMode).Field("lastCameraMode", &K::lastCameraMode);
    t.Field("useTopCameraMode", &K::useTopCameraMode).Field("useHoodCameraMode", &K::useHoodCameraMode);
    t.Field("useOrbitInTPSCameraMode", &K::useOrbitInTPSCameraMode)
        .Field("useOrbitInHoodCameraMode", &K::useOrbitInHoodCameraMode);
    t.Field("useWheelCameraMode", &K::useWheelCameraMode).Field("useFixedCameraMode", &K::useFixedCameraMode);
    t.Field("useCinematicCameraMode", &K::useCinematicCameraMode)
        .Field("useOrthoForTopCamera", &K::useOrthoForTopCamera);
    t.Field("useOcclusion", &K::useOcclusion).Field("occlusionLayerMask", &K::occlusionLayerMask);
    t.Field("useAutoChangeCamera", &K::useAutoChangeCamera).Field("autoChangeCameraTimer", &K::autoChangeCameraTimer);
    t.Field("topCameraAngle", &K::topCameraAngle).Field("distanceOffset", &K::distanceOffset);
    t.Field("maximumZDistanceOffset", &K::maximumZDistanceOffset).Field("topCameraDistance", &K::topCameraDistance);
    t.Field("targetPosition", &K::targetPosition).Field("lastFollowerPosition", &K::lastFollowerPosition);
    t.Field("lastTargetPosition", &K::lastTargetPosition);
    t.Field("direction", &K::direction).Field("lastDirection", &K::lastDirection);
    t.Field("TPSDistance", &K::TPSDistance).Field("TPSHeight", &K::TPSHeight);
    t.Field("TPSRotationDamping", &K::TPSRotationDamping).Field("TPSTiltMaximum", &K::TPSTiltMaximum);
    t.Field("TPSTiltMultiplier", &K::TPSTiltMultiplier).Field("TPSTiltAngle", &K::TPSTiltAngle);
    t.Field("TPSYawAngle", &K::TPSYawAngle).Field("TPSPitchAngle", &K::TPSPitchAngle);
    t.Field("targetFieldOfView", &K::targetFieldOfView).Field("TPSMinimumFOV", &K::TPSMinimumFOV);
    t.Field("TPSMaximumFOV", &K::TPSMaximumFOV).Field("hoodCameraFOV", &K::hoodCameraFOV);
    t.Field("wheelCameraFOV", &K::wheelCameraFOV).Field("minimumOrtSize", &K::minimumOrtSize);
    t.Field("maximumOrtSize", &K::maximumOrtSize).Field("cameraSwitchCount", &K::cameraSwitchCount);
    t.Field("hoodCam", &K::hoodCam).Field("wheelCam", &K::wheelCam);
    t.Field("fixedCam", &K::fixedCam).Field("cinematicCam", &K::cinematicCam);
    t.Field("collisionVector", &K::collisionVector).Field("collisionPos", &K::collisionPos);
    t.Field("collisionRot", &K::collisionRot).Field("index", &K::index);
    t.Field("orbitRotation", &K::orbitRotation).Field("orbitX", &K::orbitX).Field("orbitY", &K::orbitY);
    t.Field("minOrbitY", &K::minOrbitY).Field("maxOrbitY", &K::maxOrbitY);
    t.Field("orbitXSpeed", &K::orbitXSpeed).Field("orbitYSpeed", &K::orbitYSpeed);
    t.Field("orbitResetTimer", &K::orbitResetTimer).Field("ResetTimerAmount", &K::ResetTimerAmount);
    t.Field("currentRotation", &K::currentRotation).Field("wantedRotation", &K::wantedRotation);
    t.Field("dynamicChase", &K::dynamicChase);
    t.Method("FinalView", &K::FinalView).Method("NormalView", &K::NormalView);
    // ChangeCamera is overloaded; the cast picks the version without arguments.
    t.Method("ChangeCamera", static_cast<void (K::*)()>(&K::ChangeCamera));
    t.Method("ToggleCamera", &K::ToggleCamera);
    t.Method("ResetCamera", &K::ResetCamera).Method("GetTarget", &K::GetTarget);
}

// Looked up on first use and then cached. A null result is not kept, so the next call asks again.
Kadrel_Settings* Kadrel_Camera::KadrelSettings() {
    if (!KadrelSettingsInstance) KadrelSettingsInstance = Kadrel_Settings::Instance();
    return KadrelSettingsInstance;
}

eng::GameObject* Kadrel_Camera::TargetObject() const {
    auto* bike = playerCar.get();
    return bike ? bike->gameObject() : nullptr;
}

// ---------------------------------------------------------------- lifecycle

namespace {
// Hand-over point of the Dynamic camera variant. The dynamic chase camera is not built yet, so
// there is nothing to hand to and the variant keeps the classic follow.
eng::Behaviour* CreateDynamicChase(eng::GameObject*) { return nullptr; }
}  // namespace

void Kadrel_Camera::Awake() {
    // The search includes inactive children, because the camera object may be switched off at this
    // point, as Update does while isRendering is false.
    thisCam = GetComponentInChildren<eng::Camera>(true);
    KadrelSettings();
    // Covers a bike that is already in the scene. Without one the rig idles until SetTarget
    // supplies it.
    playerCar = BikeLink::Find(eng::GameObject::Find("Player(Clone)"));
    if (RemoteConfigService::CameraVariant() == ::CameraVariant::Dynamic) dynamicChase = CreateDynamicChase(gameObject());
}

// Listeners of OnCameraSpawned run before this rig subscribes to collisions. The routine is
// started only when none is running, so switching the rig off and on does not stack a second
// watcher.
void Kadrel_Camera::OnEnable() {
    OnCameraSpawned.Invoke(gameObject());
    if (!mountWatch_.running()) mountWatch_ = StartRoutine(WatchMount());
    // The lambda captures this, so the token must be kept and handed back in OnDisable; otherwise
    // the event would go on calling into a rig that is switched off or gone.
    playerCollision_ = Kadrel_CarEvents::OnKadrelPlayerCollision.Subscribe(
        [this](eng::Behaviour*, const eng::Collision& c) { Collision(c); });
    lastFollowerPosition = lastTargetPosition = transform()->position();
}

void Kadrel_Camera::OnDisable() { Kadrel_CarEvents::OnKadrelPlayerCollision.Unsubscribe(playerCollision_); }

// Walks the whole parent chain, because the destroy may have been requested on the bike or on
// something above it rather than on the mount itself. A rig still parented there would be
// destroyed along with it.
void Kadrel_Camera::LeaveDoomedMount() {
    auto* parent = transform()->parent();
    bool doomed = false;
    for (auto* t = parent; t && !doomed; t = t->parent()) doomed = t->gameObject()->destroyRequested();
    if (!doomed) return;
    // True keeps the world pose, so the picture does not jump when the rig steps off.
    transform()->SetParent(nullptr, true);
    // Both fields are set together so that LateUpdate sees no mode change and does not run
    // ResetCamera for it.
    cameraMode = lastCameraMode = CameraMode::TPS;
    // Aiming at the present field of view stops Update from continuing the zoom of the mode just
    // left.
    targetFieldOfView = thisCam.get() ? thisCam->fieldOfView : targetFieldOfView;
}

eng::Routine Kadrel_Camera::WatchMount() {
    // Destroys run after the end of the frame; a destroy asked for late in the frame is caught here.
    for (;;) {
        co_await eng::WaitForEndOfFrame{};
        LeaveDoomedMount();
    }
}

void Kadrel_Camera::Update() {
    // Comes first so that a destroy requested since the last check is handled before anything else
    // touches the rig; WatchMount covers requests made later in the frame.
    LeaveDoomedMount();
    const float dt = eng::Time::deltaTime();
    auto* bike = playerCar.get();
    // Nothing to read while there is no bike (the rig stays idle rather than failing each frame).
    if (bike) direction = BikeLink::Direction(*bike);

    auto* cam = thisCam.get();
    if (cam) {
        auto* camGo = cam->gameObject();
        // While not rendering, the method ends here, so speed, velocity and field of view keep
        // their last values. LateUpdate has no such check and goes on moving the rig.
        if (!isRendering) {
            if (camGo->activeSelf()) camGo->SetActive(false);
            return;
        }
        if (!camGo->activeSelf()) camGo->SetActive(true);
    } else if (!isRendering) {
        return;
    }

    if (bike && playerRigid) {
        // Closes a share of dt * 5 of the gap each frame: with dt 0.02 that is a tenth, so from 0
        // towards 50 the first step gives 5.
        playerSpeed = Mathf::Lerp(playerSpeed, BikeLink::Speed(*bike), dt * 5);
        // Turned into the bike's own axes, so that x is the sideways slide used by the tilt in
        // ClassicFollow and the head turn in FPS mode.
        playerVelocity = bike->transform()->InverseTransformDirection(playerRigid->velocity());
        // Runs the shake phase down by 5 per second, so a full 10 takes about two seconds.
        if (index > 0) index -= dt * 5;
        if (cam) cam->fieldOfView = Mathf::Lerp(cam->fieldOfView, targetFieldOfView, dt * 5);
    } else {
        // Retried each frame until both the bike and its rigid body are there; GetTarget returns
        // at once when there is no bike.
        GetTarget();
    }
}

void Kadrel_Camera::GetTarget() {
    auto* bike = playerCar.get();
    if (!bike) return;
    // The bike may bring its own chase distance and height; without this component the current
    // values stay.
    if (auto* cfg = bike->GetComponent<Kadrel_CameraConfig>()) {
        TPSDistance = cfg->distance;
        TPSHeight = cfg->height;
    }
    playerRigid = bike->GetComponent<eng::Rigidbody>();
    // The rig follows the pose shown between physics steps, not the stepped one, or it judders.
    if (playerRigid && playerRigid->interpolation == eng::RigidbodyInterpolation::None)
        playerRigid->interpolation = eng::RigidbodyInterpolation::Interpolate;
    // Hood and wheel cameras belong to the bike and may be inactive, hence the child search with
    // true. The fixed and cinematic ones are looked up in the whole scene.
    hoodCam = bike->GetComponentInChildren<Kadrel_HoodCamera>(true);
    wheelCam = bike->GetComponentInChildren<Kadrel_WheelCamera>(true);
    fixedCam = eng::GameObject::FindObjectOfType<Kadrel_FixedCamera>();
    cinematicCam = eng::GameObject::FindObjectOfType<Kadrel_CinematicCamera>();
    // Must come last: the reset places the rig with the distance and the mounts collected above.
    ResetCamera();
}

void Kadrel_Camera::LateUpdate() {
    auto* bike = playerCar.get();
    // Everything below dereferences the bike and its body without further checks, so this guard
    // has to stay ahead of the mode code.
    if (!bike || !playerRigid || !bike->gameObject()->activeInHierarchy()) return;
    const float dt = eng::Time::deltaTime();

    if (cameraMode != lastCameraMode) ResetCamera();
    // Copied after the reset, since ResetCamera may itself have changed cameraMode to TPS. Copying
    // before it would cause a second reset on the next frame.
    lastCameraMode = cameraMode;

    if (ModeCameraMissing(cameraMode)) {
        // Its mount went away under it (a destroyed wheel camera): back to the chase view.
        RefuseMode(cameraMode);
        cameraMode = lastCameraMode = CameraMode::TPS;
        ResetCamera();
    }

    switch (cameraMode) {
        case CameraMode::TPS:
            // Orbit runs after the follow, so the angles it clamps or clears here are used on the
            // next frame.
            if (dynamicChase) DynamicChaseFollow(dt); else ClassicFollow(dt);
            if (useOrbitInTPSCameraMode) Orbit(dt);
            break;
        case CameraMode::FPS:
            OtherModes(dt);
            if (useOrbitInHoodCameraMode) Orbit(dt);
            break;
        default: OtherModes(dt); break;
    }

    // The mode switches below come after this frame's follow. A new mode is therefore mounted by
    // the reset at the start of the next LateUpdate.
    autoChangeCameraTimer += dt;
    if (eng::Input::GetKeyDown(KadrelSettings()->changeCameraKB)) ChangeCamera();
    if (useAutoChangeCamera && autoChangeCameraTimer > 10) {
        autoChangeCameraTimer = 0;
        ChangeCamera();
    }
}

// ---------------------------------------------------------------- modes

eng::Transform* Kadrel_Camera::ModeMount(CameraMode mode) const {
    // Gives the transform the rig is parented to in each mounted mode, or null when that camera
    // does not exist. TPS and TOP have no mount and fall to the default.
    switch (mode) {
        case CameraMode::FPS: return hoodCam ? hoodCam->transform() : nullptr;
        case CameraMode::WHEEL: return wheelCam ? wheelCam->transform() : nullptr;
        case CameraMode::FIXED: return fixedCam ? fixedCam->transform() : nullptr;
        // The rig sits on the cinematic camera's pivot, not on the camera object, so a camera
        // without a pivot counts as missing too.
        case CameraMode::CINEMATIC: {
            auto* c = cinematicCam.get();
            auto* p = c ? c->pivot.get() : nullptr;
            return p ? p->transform() : nullptr;
        }
        default: return nullptr;
    }
}

// TPS and TOP are excluded first because their null mount is normal and does not mean that
// something is missing.
bool Kadrel_Camera::ModeCameraMissing(CameraMode mode) const {
    if (mode == CameraMode::TPS || mode == CameraMode::TOP) return false;
    return ModeMount(mode) == nullptr;
}

void Kadrel_Camera::RefuseMode(CameraMode mode) {
    // Warns once per mode for the life of the rig, as callers may land here repeatedly. WHEEL is
    // 2, so its bit is 1 << 2 = 4.
    unsigned bit = 1u << static_cast<unsigned>(mode);
    if (loggedMissing_ & bit) return;
    loggedMissing_ |= bit;
    eng::Log::Warning(std::string("Kadrel_Camera: no camera for mode ") +
                      eng::EnumNames<CameraMode>::names[static_cast<size_t>(mode)] + "; staying in TPS");
}

// Parents without keeping the world pose and then zeroes the local one, so the rig lands exactly
// on the mount, facing the same way.
void Kadrel_Camera::SeatOn(eng::Transform* mount) {
    transform()->SetParent(mount, false);
    transform()->SetLocalPosition(Vector3::zero);
    transform()->SetLocalRotation(Quaternion::identity);
}

// Puts the rig into the starting state of cameraMode: clears tilt, shake and orbit, then mounts or
// places it. It can replace cameraMode with TPS, so callers must read the mode again afterwards.
void Kadrel_Camera::ResetCamera() {
    auto* cam = thisCam.get();
    auto* piv = pivot.get();
    auto* bike = playerCar.get();
    // Tracking is switched off for every mode and turned on again only in the FIXED case below.
    if (auto* f = fixedCam.get()) f->canTrackNow = false;
    TPSTiltAngle = 0;
    collisionPos = Vector3::zero;
    collisionRot = Quaternion::identity;
    if (cam) {
        cam->transform()->SetLocalPosition(Vector3::zero);
        cam->transform()->SetLocalRotation(Quaternion::identity);
    }
    if (piv) {
        piv->transform()->SetLocalPosition(collisionPos);
        piv->transform()->SetLocalRotation(collisionRot);
    }
    lastFollowerPosition = transform()->position();
    lastTargetPosition = targetPosition;
    orbitX = orbitY = 0;
    // TOP may have made the camera orthographic; the other modes need perspective back.
    if (cam) cam->orthographic = false;

    // Has to precede the switch, whose mounted cases use their mount and camera without a null
    // check.
    if (ModeCameraMissing(cameraMode)) {
        RefuseMode(cameraMode);
        cameraMode = CameraMode::TPS;
    }

    switch (cameraMode) {
        case CameraMode::TPS: {
            transform()->SetParent(nullptr);
            if (cam) targetFieldOfView = cam->fieldOfView;
            // The dynamic chase is told to snap here once it exists.
            if (bike) {
                auto* bt = bike->transform();
                // Only the heading is taken, so a leaning or pitching bike does not tip the
                // starting view. Setting currentRotation directly makes the follow start behind
                // the bike instead of swinging round to it.
                currentRotation = Quaternion::Euler(0, bt->eulerAngles().y, 0);
                // With the default distance 6 and height 2 the rig starts six units behind the
                // bike and two above it.
                Vector3 pos = bt->position() - (currentRotation * Vector3::forward) * TPSDistance +
                              Vector3::up * TPSHeight;
                transform()->SetPosition(pos);
                lastFollowerPosition = pos;
                lastTargetPosition = bt->position();
            }
            break;
        }
        case CameraMode::FPS:
            SeatOn(ModeMount(CameraMode::FPS));
            targetFieldOfView = hoodCameraFOV;
            hoodCam->FixShake();
            break;
        case CameraMode::WHEEL:
            SeatOn(ModeMount(CameraMode::WHEEL));
            targetFieldOfView = wheelCameraFOV;
            break;
        case CameraMode::FIXED:
            SeatOn(ModeMount(CameraMode::FIXED));
            targetFieldOfView = 60;
            fixedCam->canTrackNow = true;
            break;
        case CameraMode::CINEMATIC:
            SeatOn(ModeMount(CameraMode::CINEMATIC));
            targetFieldOfView = 30;
            break;
        case CameraMode::TOP: {
            transform()->SetParent(nullptr);
            // The orthographic size range doubles as the target field of view in this mode, so a
            // perspective top view gets a narrow angle from the same numbers.
            targetFieldOfView = minimumOrtSize;
            if (piv) {
                piv->transform()->SetLocalPosition(Vector3::zero);
                piv->transform()->SetLocalRotation(Quaternion::identity);
            }
            if (bike) {
                auto* bt = bike->transform();
                targetPosition = bt->position() + bt->forward() * distanceOffset;
                transform()->SetPosition(bt->position());
                lastFollowerPosition = bt->position();
                lastTargetPosition = targetPosition;
            }
            break;
        }
    }
}

void Kadrel_Camera::DynamicChaseFollow(float dt) {
    // The chase camera sets the rig pose and the field of view here once it exists.
    if (auto* cam = thisCam.get())
        cam->transform()->SetLocalPosition(Vector3::Lerp(cam->transform()->localPosition(), Vector3::zero, dt * 3));
    UpdateCollisionPivot();
}

void Kadrel_Camera::ClassicFollow(float dt) {
    auto* bike = playerCar.get();
    auto* bt = bike->transform();
    const int bikeDirection = BikeLink::Direction(*bike);
    // When the travel direction flips, the view turns round, so an orbit angle dragged for the old
    // direction is dropped.
    if (lastDirection != bikeDirection) {
        direction = bikeDirection;
        orbitX = orbitY = 0;
    }
    lastDirection = bikeDirection;

    // During a crash the rotation is not read from the bike, which keeps its tumbling out of the
    // chase view.
    if (!BikeLink::Crash(*bike))
        wantedRotation = bt->rotation() * Quaternion::AngleAxis(useOrbitInTPSCameraMode ? orbitX : 0, Vector3::up);
    Vector3 we = wantedRotation.eulerAngles();
    wantedRotation = Quaternion::Euler(0, we.y, we.z);
    if (eng::Input::GetKey(eng::KeyCode::B)) wantedRotation *= Quaternion::AngleAxis(180, Vector3::up);
    if (direction == -1) wantedRotation *= Quaternion::AngleAxis(180, Vector3::up);

    // In the first second of game time the heading is taken over at once; afterwards it is eased
    // by TPSRotationDamping.
    if (eng::Time::time() > 1)
        currentRotation = Quaternion::Lerp(currentRotation, wantedRotation, TPSRotationDamping * dt);
    else
        currentRotation = wantedRotation;

    const float vx = playerVelocity.x;
    // Leans against the sideways slide. For x = 5 the clamp gives -1, the blend from 0 to -15 at 5
    // / 1000 gives -0.075, and the multiplier 2 makes it -0.15 degrees.
    TPSTiltAngle = TPSTiltMultiplier * Mathf::Lerp(0, TPSTiltMaximum * Mathf::Clamp(-vx, -1.0f, 1.0f), std::fabs(vx) / 1000);

    // The factor 3.6 turns metres per second into kilometres per hour.
    const float k = playerRigid->velocity().magnitude() * 3.6f;
    const Vector3 bikePos = bt->position();
    // The rig closes in as speed rises. At k = 100 the distance factor is 0.875 and the height
    // factor 0.9375, so the defaults 6 and 2 become 5.25 and 1.875.
    targetPosition = bikePos - (currentRotation * Vector3::forward) * TPSDistance * Mathf::Lerp(1, 0.75f, k / 200) +
                     Vector3::up * TPSHeight * Mathf::Lerp(1, 0.75f, k / 400);
    transform()->SetPosition(targetPosition);

    auto* cam = thisCam.get();
    if (cam)
        cam->transform()->SetLocalPosition(
            Vector3::Lerp(cam->transform()->localPosition(), Vector3(TPSTiltAngle / 10, 0, 0), dt * 3));

    // LookAt is used for its yaw alone; pitch and roll are replaced two statements later by the
    // damped pitch plus an offset and by the tilt.
    transform()->LookAt(bikePos);
    const float yaw = transform()->eulerAngles().y;
    transform()->SetEulerAngles({currentRotation.eulerAngles().x + TPSPitchAngle * Mathf::Lerp(1, 0.75f, k / 100), yaw,
                                 TPSYawAngle - Mathf::Clamp(TPSTiltAngle, -TPSTiltMaximum, TPSTiltMaximum)});

    lastFollowerPosition = transform()->position();
    lastTargetPosition = targetPosition;
    UpdateCollisionPivot();

    // At speed 75 the blend of 50 and 70 gives 60. The cosine adds a swing of up to 5 either way
    // while index runs down, and settles at about +5 once it nears 0.
    targetFieldOfView =
        Mathf::Lerp(TPSMinimumFOV, TPSMaximumFOV, std::fabs(playerSpeed) / 150) + 5 * std::cos(index);

    // Last, because it may move the rig off its computed place. The position is rebuilt from the
    // bike each frame, so the correction does not add up.
    if (useOcclusion) OccludeRay(bikePos);
}

void Kadrel_Camera::Orbit(float dt) {
    orbitY = Mathf::Clamp(orbitY, minOrbitY, maxOrbitY);
    // Only the FPS view reads orbitRotation; ClassicFollow applies orbitX directly.
    orbitRotation = Quaternion::Euler(orbitY, orbitX, 0);
    if (dynamicChase) return;
    // The idle time counts only above speed 10 with a visible side angle. Once it reaches
    // ResetTimerAmount the view recentres, and each drag starts the count again.
    if (playerSpeed > 10 && std::fabs(orbitX) > 1) orbitResetTimer += dt;
    if (playerSpeed > 10 && orbitResetTimer >= ResetTimerAmount) {
        orbitX = orbitY = 0;
        orbitResetTimer = 0;
    }
}

void Kadrel_Camera::OtherModes(float dt) {
    auto* bike = playerCar.get();
    auto* bt = bike->transform();
    auto* cam = thisCam.get();
    switch (cameraMode) {
        case CameraMode::FPS:
            // Set in world space although the rig is a child of the hood mount, so the view trails
            // the bike's turns softly instead of being locked to them.
            transform()->SetRotation(Quaternion::Lerp(transform()->rotation(), bt->rotation() * orbitRotation, dt * 5));
            if (cam)
                cam->transform()->SetLocalRotation(Quaternion::Lerp(
                    cam->transform()->localRotation(),
                    Quaternion::AngleAxis(Mathf::Clamp(playerVelocity.x, -25.0f, 25.0f), Vector3::up), dt * 3));
            break;
        case CameraMode::WHEEL:
            // Writing cameraMode is enough: the next LateUpdate notices the change and resets the
            // rig to TPS.
            if (useOcclusion && !introLock && Occluding(bt->position())) cameraMode = CameraMode::TPS;
            break;
        case CameraMode::FIXED: {
            auto* f = fixedCam.get();
            // The fixed camera must not ride along with a parent; the rig stays its child and
            // moves with it.
            if (f->transform()->parent()) f->transform()->SetParent(nullptr);
            // A blocked fixed camera is asked for another position rather than dropping back to
            // TPS.
            if (useOcclusion && Occluding(bt->position())) f->ChangePosition();
            break;
        }
        case CameraMode::CINEMATIC: {
            auto* c = cinematicCam.get();
            if (c->transform()->parent()) c->transform()->SetParent(nullptr);
            targetFieldOfView = c->targetFOV;
            if (useOcclusion && !introLock && Occluding(bt->position())) cameraMode = CameraMode::TPS;
            break;
        }
        case CameraMode::TOP: {
            // Uses the distanceOffset of the previous frame, as the new one is worked out just
            // below.
            targetPosition = bt->position() + bt->forward() * distanceOffset;
            if (cam && useOrthoForTopCamera) cam->orthographic = true;
            // Speed 100 and above counts as full. At 50, s is 0.5, which with the defaults gives
            // an offset of 5 and a size of 15.
            const float s = Mathf::Min(std::fabs(playerSpeed) / 100, 1.0f);
            distanceOffset = maximumZDistanceOffset * s;
            targetFieldOfView = Mathf::Lerp(minimumOrtSize, maximumOrtSize, s);
            if (cam) cam->orthographicSize = targetFieldOfView;
            // The floor of 0.1 keeps the rate above zero at standstill; with a rate of 0
            // SmoothApproach would leave the rig where it is.
            transform()->SetPosition(SmoothApproach(lastFollowerPosition, lastTargetPosition, targetPosition,
                                                    Mathf::Max(std::fabs(playerSpeed) * 0.5f, 0.1f)));
            transform()->SetRotation(Quaternion::Euler(topCameraAngle));
            lastFollowerPosition = transform()->position();
            lastTargetPosition = targetPosition;
            // The rig itself stays near the point it follows, and the pivot is pulled back along
            // the view axis to give the height.
            if (auto* piv = pivot.get()) piv->transform()->SetLocalPosition({0, 0, -topCameraDistance});
            break;
        }
        case CameraMode::TPS: break;
    }
}

Vector3 Kadrel_Camera::SmoothApproach(const Vector3& pastPosition, const Vector3& pastTargetPosition,
                                      const Vector3& targetPos, float rate) const {
    const Vector3 here = transform()->position();
    // Keeps the present position when time is stopped, the rate is unusable or a point is the zero
    // vector, which stands for a position not yet set.
    if (eng::Time::timeScale() == 0 || rate == 0 || !std::isfinite(rate) || pastPosition == Vector3::zero ||
        pastTargetPosition == Vector3::zero || targetPos == Vector3::zero)
        return here;
    // The small addition keeps the division below defined when the frame time is 0.
    const float t = eng::Time::deltaTime() * rate + 0.00001f;
    const Vector3 v = (targetPos - pastTargetPosition) / t;
    // Exponential approach to a target that moves evenly during the step, so the result depends
    // little on frame rate. With a still target at 10, a start at 0 and t = 1 it gives 10 - 10 *
    // 0.368 = 6.32.
    return targetPos - v + (pastPosition - pastTargetPosition + v) * std::exp(-t);
}

// ---------------------------------------------------------------- commands

void Kadrel_Camera::FinalView() {
    // The wheel camera may have been missing or replaced since GetTarget ran, so it is searched
    // again before the mode is refused.
    if (!wheelCam) {
        if (auto* bike = playerCar.get()) wheelCam = bike->GetComponentInChildren<Kadrel_WheelCamera>(true);
    }
    auto* wc = wheelCam.get();
    if (!wc) {
        RefuseMode(CameraMode::WHEEL);
        return;
    }
    // Set without asking introLock, unlike ChangeCamera. The rig is mounted in the next
    // LateUpdate.
    cameraMode = CameraMode::WHEEL;
    // Layer 0 and time 0 restart the clip from its beginning on each call.
    if (auto* anim = wc->GetComponent<eng::Animator>()) anim->Play("AnimationRound", 0, 0);
}

void Kadrel_Camera::NormalView() { cameraMode = CameraMode::TPS; }

void Kadrel_Camera::ChangeCamera() {
    if (introLock) return;
    // Steps to the next mode that is enabled and has its camera. TPS is always accepted, so six
    // tries are enough. With only hood and wheel available, a step from WHEEL skips 3, 4 and 5 and
    // wraps to TPS.
    for (int tries = 0; tries < 6; ++tries) {
        cameraSwitchCount = (cameraSwitchCount + 1) % 6;
        bool ok = false;
        switch (static_cast<CameraMode>(cameraSwitchCount)) {
            case CameraMode::TPS: ok = true; break;
            case CameraMode::FPS: ok = useHoodCameraMode && hoodCam; break;
            case CameraMode::WHEEL: ok = useWheelCameraMode && wheelCam; break;
            case CameraMode::FIXED: ok = useFixedCameraMode && fixedCam; break;
            case CameraMode::CINEMATIC: ok = useCinematicCameraMode && cinematicCam; break;
            case CameraMode::TOP: ok = useTopCameraMode; break;
        }
        if (ok) {
            cameraMode = static_cast<CameraMode>(cameraSwitchCount);
            return;
        }
    }
}

void Kadrel_Camera::ChangeCamera(CameraMode mode) {
    // The mode is not checked here; ResetCamera falls back to TPS if its camera is missing.
    if (!introLock) cameraMode = mode;
}

void Kadrel_Camera::OnDrag(const eng::ui::PointerEventData& data) {
    // With the default speeds a drag of 10 turns the view by 10 * 7.5 * 0.02 = 1.5 degrees
    // sideways and by 1 degree vertically. The vertical limits are applied later, in Orbit.
    orbitX += data.delta.x * orbitXSpeed * 0.02f;
    orbitY -= data.delta.y * orbitYSpeed * 0.02f;
    orbitResetTimer = 0;
}

void Kadrel_Camera::SetTarget(eng::GameObject* target) {
    playerCar = BikeLink::Find(target);
    GetTarget();
}

void Kadrel_Camera::RemoveTarget() {
    // Unparents first, so the rig does not stay attached to a bike it no longer follows. With both
    // handles empty LateUpdate returns early and the rig stays where it is.
    transform()->SetParent(nullptr);
    playerCar.reset();
    playerRigid.reset();
}

// Takes effect in the next Update, which switches the camera object on or off.
void Kadrel_Camera::ToggleCamera(bool state) { isRendering = state; }

// ---------------------------------------------------------------- occlusion and shake

bool Kadrel_Camera::FirstBlocker(const Vector3& from, int mask, eng::RaycastHit& out) const {
    const Vector3 to = transform()->position();
    const Vector3 d = to - from;
    const float len = d.magnitude();
    // A rig practically at the start point gives no usable direction, and dividing by this length
    // would blow up.
    if (len < 1e-4f) return false;
    std::array<eng::RaycastHit, 16> hits;
    int n = eng::Physics::RaycastNonAlloc(from, d / len, hits, len, mask, eng::QueryTriggerInteraction::Ignore);
    auto* bike = playerCar.get();
    auto* body = playerRigid.get();
    for (int i = 0; i < n; ++i) {
        auto* c = hits[static_cast<size_t>(i)].collider;
        if (!c || c->isTrigger) continue;
        // Two tests for the bike's own parts: colliders attached to its body, and colliders below
        // it in the hierarchy that may belong to another body.
        if (body && c->attachedRigidbody() == body) continue;
        if (bike && c->transform()->IsChildOf(bike->transform())) continue;
        out = hits[static_cast<size_t>(i)];
        return true;
    }
    return false;
}

void Kadrel_Camera::OccludeRay(const Vector3& from) {
    eng::RaycastHit hit;
    // The offset of 0.2 along the surface normal keeps the rig just in front of the obstacle
    // instead of inside its face.
    if (FirstBlocker(from, occlusionLayerMask, hit)) transform()->SetPosition(hit.point + hit.normal * 0.2f);
}

bool Kadrel_Camera::Occluding(const Vector3& from) {
    int mask = ~0;
    int layer = eng::Layers::NameToLayer(KadrelSettings()->KadrelLayer);
    // Starts from all layers and removes the one named in the settings; layer 8, for example,
    // clears bit 256. A negative index means no such layer, and shifting by it would be undefined.
    if (layer >= 0) mask &= ~(1 << layer);
    eng::RaycastHit hit;
    return FirstBlocker(from, mask, hit);
}

void Kadrel_Camera::Collision(const eng::Collision& collision) {
    // The shake is shown only in the chase view, the one mode whose follow code calls
    // UpdateCollisionPivot.
    if (!enabled() || !gameObject()->activeInHierarchy() || !isRendering || cameraMode != CameraMode::TPS) return;
    if (collision.contacts.empty()) return;
    const Vector3 n = collision.contacts[0].normal;
    const Vector3 u = transform()->up();
    // Weakens hits along the rig's up axis, such as landings: a normal parallel to up leaves
    // nothing, a wall at right angles to it leaves the full velocity.
    const Vector3 v = collision.relativeVelocity * (1 - std::fabs(Vector3::Dot(u, n)));
    const Vector3 vn = v.magnitude() > 0.00001f ? v.normalized() : Vector3::zero;
    // Keeps only the part of the hit that goes into the surface, so a long scrape along a wall
    // scores low. A speed of 10 straight into a wall gives 10, above the threshold of 5.
    const float impact = v.magnitude() * std::fabs(Vector3::Dot(n, vn));
    if (impact < 5) return;
    collisionVector = transform()->InverseTransformDirection(v) / 30;
    // Offsets of successive hits add up, while the rotation below is replaced by the latest hit. A
    // local velocity of 10 gives 10 / 30, a push of 0.33 and a turn of 3.3 degrees.
    collisionPos -= collisionVector;
    collisionRot = Quaternion::Euler(-10 * collisionVector.z, -10 * collisionVector.y, -10 * collisionVector.x);
    // A short zoom-in of at most 15; the classic follow computes its own target again on its next
    // run.
    if (auto* cam = thisCam.get())
        targetFieldOfView = cam->fieldOfView - Mathf::Min(collision.relativeVelocity.magnitude(), 15.0f);
    // Past the threshold the product is at least 250, so the phase starts at 10.
    index = Mathf::Clamp(impact * 50, 0.0f, 10.0f);
}

void Kadrel_Camera::UpdateCollisionPivot() {
    const float dt = eng::Time::deltaTime();
    // Two stages: the kick fades to zero while the pivot chases it, which rounds off the jolt.
    // This fade uses unscaled time and so continues in slow motion or pause, whereas the pivot
    // itself moves with scaled time.
    collisionPos = Vector3::Lerp(collisionPos, Vector3::zero, eng::Time::unscaledDeltaTime() * 5);
    if (dt != 0) collisionRot = Quaternion::Lerp(collisionRot, Quaternion::identity, dt * 5);
    if (auto* piv = pivot.get()) {
        auto* pt = piv->transform();
        pt->SetLocalPosition(Vector3::Lerp(pt->localPosition(), collisionPos, dt * 10));
        pt->SetLocalRotation(Quaternion::Lerp(pt->localRotation(), collisionRot, dt * 10));
    }
}
