/*
 * Places the first-person view on the bike each late update and adds the movement of a rider's
 * head. Setup finds the body, anchor and look target and shares them through static handles;
 * LateUpdate returns to it when the bike goes away. Each frame turns the body's velocity change
 * into a head offset, works out gear kick and wheelie lift, then sets field of view, position and
 * rotation. The order matters, because the later steps read the offset and kick. OnEnable and
 * Setup raise a snap flag that makes the next full update skip the smoothing.
 */
#include "game/bike/camera/FirstPersonBikeCamera.h"

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/bike/BikeControl.h"

using namespace eng;

ENG_COMPONENT(FirstPersonBikeCamera, eng::Behaviour);

namespace {
// The static handles outlive each camera, so the reset drops them all together; a stale one could
// otherwise feed the next Setup.
bool resetStatics = StaticReset::Register([] {
    FirstPersonBikeCamera::ActiveTransform = {};
    FirstPersonBikeCamera::s_cachedBikeRb = {};
    FirstPersonBikeCamera::s_cachedBikeRoot = {};
    FirstPersonBikeCamera::s_cachedAnchor = {};
    FirstPersonBikeCamera::s_cachedLook = {};
});

/// First transform named `name` in `t` and below, depth first in child order.
Transform* FindDescendant(Transform* t, const std::string& name) {
    if (!t) return nullptr;
    if (t->gameObject()->name() == name) return t;
    for (Transform* c : t->children())
        if (Transform* hit = FindDescendant(c, name)) return hit;
    return nullptr;
}
}  // namespace

void FirstPersonBikeCamera::Describe(TypeBuilder<FirstPersonBikeCamera>& t) {
    using F = FirstPersonBikeCamera;
    t.Field("autoSetupOnEnable", &F::autoSetupOnEnable)
        .Field("playerObjectName", &F::playerObjectName)
        .Field("fpvAnchorName", &F::fpvAnchorName)
        .Field("fpvLookName", &F::fpvLookName)
        .Field("bikeRb", &F::bikeRb)
        .Field("bikeRoot", &F::bikeRoot)
        .Field("anchor", &F::anchor)
        .Field("lookTarget", &F::lookTarget)
        .Field("positionSmooth", &F::positionSmooth)
        .Field("rotationSmooth", &F::rotationSmooth)
        .Field("rollFollow", &F::rollFollow)
        .Field("inertiaForward", &F::inertiaForward)
        .Field("inertiaSide", &F::inertiaSide)
        .Field("inertiaUp", &F::inertiaUp)
        .Field("maxBack", &F::maxBack)
        .Field("maxForward", &F::maxForward)
        .Field("maxSide", &F::maxSide)
        .Field("maxUp", &F::maxUp)
        .Field("inertiaResponse", &F::inertiaResponse)
        .Field("inertiaDamping", &F::inertiaDamping)
        .Field("maxPitchUp", &F::maxPitchUp)
        .Field("maxPitchDown", &F::maxPitchDown)
        .Field("pitchLimitSmooth", &F::pitchLimitSmooth)
        .Field("wheelieStartAngle", &F::wheelieStartAngle)
        .Field("wheelieFullAngle", &F::wheelieFullAngle)
        .Field("wheelieYOffset", &F::wheelieYOffset)
        .Field("wheelieSmooth", &F::wheelieSmooth)
        .Field("wheelieLookDown", &F::wheelieLookDown)
        .Field("wheelieLookSmooth", &F::wheelieLookSmooth)
        .Field("gearKickEnabled", &F::gearKickEnabled)
        .Field("gearKickPitch", &F::gearKickPitch)
        .Field("gearKickForward", &F::gearKickForward)
        .Field("upshiftStrength", &F::upshiftStrength)
        .Field("downshiftStrength", &F::downshiftStrength)
        .Field("gearKickMinSpeedKmh", &F::gearKickMinSpeedKmh)
        .Field("gearKickFullSpeedKmh", &F::gearKickFullSpeedKmh)
        .Field("gearKickStiffness", &F::gearKickStiffness)
        .Field("gearKickDamping", &F::gearKickDamping)
        .Field("fovEnabled", &F::fovEnabled)
        .Field("fovMin", &F::fovMin)
        .Field("fovMax", &F::fovMax)
        .Field("fovFullSpeedKmh", &F::fovFullSpeedKmh)
        .Field("fovBrakeDip", &F::fovBrakeDip)
        .Field("fovMaxHorizontal", &F::fovMaxHorizontal)
        .Field("fovSmooth", &F::fovSmooth)
        .Field("_fov", &F::_fov)
        .Field("_kick", &F::_kick)
        .Field("_kickVel", &F::_kickVel)
        .Field("_inertiaLocal", &F::_inertiaLocal)
        .Field("_pitchLimited", &F::_pitchLimited)
        .Field("_wheelieYOffsetCurrent", &F::_wheelieYOffsetCurrent)
        .Field("_wheelieLookDownCurrent", &F::_wheelieLookDownCurrent)
        .Field("_initialized", &F::_initialized);
}

// Solves the spring from rest with unit speed and returns its first maximum. With the default 260
// and 22, w is 16.1 and z is 0.68, giving about 0.029.
float FirstPersonBikeCamera::Peak(float k, float c) {
    float w = std::sqrt(Mathf::Max(k, 0.001f));
    float z = c / (2 * w);
    if (z < 1) {
        float s = std::sqrt(1 - z * z);
        return std::exp(-(z / s) * std::atan(s / z)) / w;
    }
    return 1 / (w * std::exp(1.0f));
}

// The closed-form motion of the damped spring: a frame of any length lands on the same curve, so
// a slow frame can neither overshoot further nor blow up as a per-frame Euler step would.
void FirstPersonBikeCamera::SpringStep(float& x, float& v, float k, float c, float dt) {
    double w = std::sqrt(std::max(static_cast<double>(k), 0.001));
    double z = std::max(static_cast<double>(c), 0.0) / (2 * w);
    double x0 = x, v0 = v, t = dt;
    double nx, nv;
    // Near z = 1 both wd and r1 - r2 in the other branches go to zero and would be divided by, so
    // the critical form takes over.
    if (std::abs(z - 1) < 1e-4) {
        double b = v0 + w * x0, e = std::exp(-w * t);
        nx = (x0 + b * t) * e;
        nv = (b - w * (x0 + b * t)) * e;
    } else if (z < 1) {
        double wd = w * std::sqrt(1 - z * z), e = std::exp(-z * w * t);
        double b = (v0 + z * w * x0) / wd, cs = std::cos(wd * t), sn = std::sin(wd * t);
        nx = e * (x0 * cs + b * sn);
        nv = e * (-z * w * (x0 * cs + b * sn) + wd * (b * cs - x0 * sn));
    } else {
        // Overdamped: two decaying exponentials without oscillation, whose weights c1 and c2 add
        // up to x0.
        double q = w * std::sqrt(z * z - 1), r1 = -z * w + q, r2 = -z * w - q;
        double c1 = (v0 - r2 * x0) / (r1 - r2), c2 = x0 - c1;
        double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
        nx = c1 * e1 + c2 * e2;
        nv = c1 * r1 * e1 + c2 * r2 * e2;
    }
    x = static_cast<float>(nx);
    v = static_cast<float>(nv);
}

void FirstPersonBikeCamera::OnEnable() {
    ActiveTransform = Handle<Transform>(transform());
    _cam = Handle<Camera>(GetComponentInChildren<Camera>());
    _fovInit = false;
    snapNext_ = true;
    if (autoSetupOnEnable) Setup();
    // Setup returns at once when already initialized, so the gear is read again here; otherwise a
    // shift made while the view was off would kick on entry.
    ResetGearKick();
}

void FirstPersonBikeCamera::OnDisable() {
    // Another camera may have claimed the handle since, and its claim must stay.
    if (ActiveTransform.get() == transform()) ActiveTransform = {};
}

void FirstPersonBikeCamera::ResetGearKick() {
    _kick = _kickVel = 0;
    if (auto* b = _bikeControl.get()) _lastGear = b->currentGear;
}

bool FirstPersonBikeCamera::Setup() {
    if (_initialized) return true;
    if (!bikeRb && s_cachedBikeRb) bikeRb = s_cachedBikeRb;
    if (!bikeRoot && s_cachedBikeRoot) bikeRoot = s_cachedBikeRoot;
    if (!anchor && s_cachedAnchor) anchor = s_cachedAnchor;
    if (!lookTarget && s_cachedLook) lookTarget = s_cachedLook;

    // One missing handle looks up all of them again, so the body, root, anchor and look target
    // come from the same player object.
    if (!bikeRb || !bikeRoot || !anchor) {
        if (GameObject* player = GameObject::Find(playerObjectName)) {
            auto* body = player->GetComponentInChildren<Rigidbody>();
            bikeRb = Handle<Rigidbody>(body);
            bikeRoot = Handle<Transform>(body ? body->transform() : player->transform());
            anchor = Handle<Transform>(FindDescendant(bikeRoot.get(), fpvAnchorName));
            lookTarget = {};
            if (Transform* a = anchor.get()) {
                Transform* look = nullptr;
                for (Transform* c : a->children())
                    if ((look = FindDescendant(c, fpvLookName))) break;
                if (!look) {
                    // An anchor without a look target gets one 0.6 ahead of it and 0.1 above,
                    // which aims the view about 9.5 degrees above the anchor's forward.
                    GameObject* made = GameObject::Create(fpvLookName);
                    made->transform()->SetParent(a, false);
                    made->transform()->SetLocalPosition({0, 0.1f, 0.6f});
                    look = made->transform();
                }
                lookTarget = Handle<Transform>(look);
            }
        }
    }
    // No bike or no anchor yet: stay put and try again next frame.
    if (!bikeRb || !anchor) return false;

    if (!bikeRoot) bikeRoot = Handle<Transform>(bikeRb->transform());
    s_cachedBikeRb = bikeRb;
    s_cachedBikeRoot = bikeRoot;
    s_cachedAnchor = anchor;
    s_cachedLook = lookTarget;
    _prevVel = bikeRb->velocity();
    _inertiaLocal = _inertiaLocalVel = _posVel = Vector3::zero;
    _bikeControl = Handle<BikeControl>(bikeRb->GetComponent<BikeControl>());
    ResetGearKick();
    _initialized = true;
    snapNext_ = true;
    return true;
}

void FirstPersonBikeCamera::GearKick(float dt) {
    auto* bike = _bikeControl.get();
    if (!gearKickEnabled || !bike) {
        _kick = _kickVel = 0;
        return;
    }
    if (bike->currentGear != _lastGear) {
        bool up = bike->currentGear > _lastGear;
        // Stored even when the speed gives no kick, so a slow shift isn't replayed once the bike
        // is faster.
        _lastGear = bike->currentGear;
        if (gearKickFullSpeedKmh != gearKickMinSpeedKmh) {
            float t = Mathf::Clamp01((bike->kmHora - gearKickMinSpeedKmh) / (gearKickFullSpeedKmh - gearKickMinSpeedKmh));
            // The spring is linear, so dividing by Peak makes the strength the height of the kick
            // from rest. An upshift at 67.5 km/h has t = 0.5 and peaks at 0.5 units, or 0.8
            // degrees of pitch. Adding to the velocity lets quick shifts build on each other.
            if (t > 0) _kickVel += t * (up ? upshiftStrength : downshiftStrength) / Peak(gearKickStiffness, gearKickDamping);
        }
    }
    if (_kick == 0 && _kickVel == 0) return;
    SpringStep(_kick, _kickVel, gearKickStiffness, gearKickDamping, dt);
    // Both must be small, because the spring can pass through zero at speed.
    if (std::abs(_kick) < 0.0001f && std::abs(_kickVel) < 0.001f) _kick = _kickVel = 0;
}

void FirstPersonBikeCamera::UpdateFov(float dt) {
    Camera* cam = _cam.get();
    if (!fovEnabled || !cam) return;
    float speed = 0;
    if (auto* bike = _bikeControl.get()) speed = bike->kmHora;
    else if (auto* body = bikeRb.get()) speed = body->velocity().magnitude() * 3.6f;
    float s = fovFullSpeedKmh > 0 ? Mathf::Clamp01(speed / fovFullSpeedKmh) : 0;
    float f = fovMin + s * (fovMax - fovMin);
    // Reads the head offset, so LateUpdate must update that first; a forward offset of 0.025 m is
    // half of maxForward and takes off 2 degrees.
    if (fovBrakeDip > 0 && maxForward > 0) f -= fovBrakeDip * Mathf::Clamp01(_inertiaLocal.z / maxForward);
    // The cap is converted through the aspect: 105 degrees horizontal on a 2:1 view allows about
    // 66 vertical.
    if (fovMaxHorizontal > 0) f = Mathf::Min(f, Mathf::HorizontalToVerticalFieldOfView(fovMaxHorizontal, cam->aspect()));
    f = Mathf::Clamp(f, 1.0f, 179.0f);
    if (!_fovInit || fovSmooth <= 0) {
        _fov = f;
        _fovInit = true;
    } else {
        // The exponential keeps the pace independent of frame length: one long frame closes the
        // gap as much as two of half its length.
        _fov += (f - _fov) * Mathf::Clamp01(1 - std::exp(-fovSmooth * dt));
    }
    cam->fieldOfView = _fov;
}

void FirstPersonBikeCamera::LateUpdate() {
    if (!_initialized && (!autoSetupOnEnable || !Setup())) return;
    Rigidbody* body = bikeRb.get();
    Transform* a = anchor.get();
    Transform* root = bikeRoot.get();
    if (!body || !a || !root) {
        // The bike went away (a respawn or another bike): find the new one as at first.
        _initialized = false;
        return;
    }
    // Paused time gives a zero delta, and the acceleration below divides by it.
    const float dt = Mathf::Max(Time::deltaTime(), 0.0001f);
    // Entering the view places the camera where it belongs, with nothing left moving from before.
    const bool snap = snapNext_;
    snapNext_ = false;
    if (snap) {
        // A velocity stored before the view was switched off would show up as one huge
        // acceleration.
        _prevVel = body->velocity();
        _inertiaLocal = _inertiaLocalVel = _posVel = Vector3::zero;
    }

    // 1. acceleration in the anchor's axes
    Vector3 v = body->velocity();
    // Losing 0.1 m/s forward in 0.02 s is -5 m/s² on z, which asks for a head offset of 0.03 m
    // forward.
    Vector3 acc = a->InverseTransformDirection((v - _prevVel) / dt);
    _prevVel = v;

    // 2. gear kick
    GearKick(dt);

    // 3. head offset: braking pushes the head forward, accelerating pulls it back
    Vector3 target{Mathf::Clamp(-acc.x * inertiaSide, -maxSide, maxSide), Mathf::Clamp(-acc.y * inertiaUp, -maxUp, maxUp),
                   Mathf::Clamp(-acc.z * inertiaForward, -maxBack, maxForward)};
    // With 0.15 the target lies only 85 percent of the way from the current offset, so a
    // single-frame spike counts less.
    if (inertiaDamping > 0) target = _inertiaLocal + (target - _inertiaLocal) * Mathf::Clamp01(1 - inertiaDamping);
    if (inertiaResponse > 0 && !snap)
        _inertiaLocal = Vector3::SmoothDamp(_inertiaLocal, target, _inertiaLocalVel, 1 / Mathf::Max(inertiaResponse, 0.001f), dt);
    else if (!snap)
        _inertiaLocal = target;

    // 4. wheelie lift and look-down
    Vector3 fwd = root->forward();
    Vector3 flat = Vector3::ProjectOnPlane(fwd, Vector3::up);
    // Nose-up comes out negative. A bike pointing straight up has no level heading to measure
    // against and counts as 0.
    float angle = flat.sqrMagnitude() > 1e-8f ? Vector3::SignedAngle(flat, fwd, root->right()) : 0;
    // Equal angles switch the effect off instead of dividing by zero. With 10 and 30, nose-up 20
    // gives w = 0.5, so a 0.1 m lift and 0.09 m of look-down.
    float w = wheelieFullAngle != wheelieStartAngle
                  ? Mathf::Clamp01((Mathf::Max(-angle, 0.0f) - wheelieStartAngle) / (wheelieFullAngle - wheelieStartAngle))
                  : 0;
    if (snap) {
        _wheelieYOffsetCurrent = wheelieYOffset * w;
        _wheelieLookDownCurrent = wheelieLookDown * w;
    } else {
        // The clamp stops a long frame at the target instead of past it.
        _wheelieYOffsetCurrent += (wheelieYOffset * w - _wheelieYOffsetCurrent) * Mathf::Clamp01(wheelieSmooth * dt);
        _wheelieLookDownCurrent += (wheelieLookDown * w - _wheelieLookDownCurrent) * Mathf::Clamp01(wheelieLookSmooth * dt);
    }

    // 5. field of view
    UpdateFov(dt);

    // 6. position
    // Smoothed in the anchor's axes: smoothing the world position would trail the bike by its speed
    // times the smooth time (0.7 m at 45 km/h, inside the rider's helmet).
    Vector3 pos = a->TransformPoint(_inertiaLocal) + a->up() * _wheelieYOffsetCurrent + a->forward() * (_kick * gearKickForward);
    Vector3 local = a->InverseTransformPoint(pos);
    if (positionSmooth > 0 && !snap)
        posLocal_ = Vector3::SmoothDamp(posLocal_, local, _posVel, 1 / Mathf::Max(positionSmooth, 0.001f), dt);
    else
        posLocal_ = local;
    transform()->SetPosition(a->TransformPoint(posLocal_));

    // 7-8. view direction, pitch limit and rotation
    Vector3 d = lookTarget ? lookTarget->position() - a->up() * _wheelieLookDownCurrent - a->position() : a->forward();
    // A look target on the anchor gives no direction, so the last rotation stays. The direction is
    // taken from the anchor, not the camera, so head offsets don't turn the view.
    if (d.sqrMagnitude() < 0.00000001f) return;
    d = d.normalized();
    float yaw = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    float pitch = -std::asin(Mathf::Clamp(d.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // Up is the negative side: a target 35 degrees up gives -35 and is held at -20.
    float limited = Mathf::Clamp(pitch, -maxPitchUp, maxPitchDown);
    if (snap) _pitchLimited = limited;
    else _pitchLimited += (limited - _pitchLimited) * Mathf::Clamp01(dt * pitchLimitSmooth);
    Vector3 up = Vector3::Slerp(Vector3::up, a->up(), rollFollow);
    // The kick is added after the limit, so it still shows when the pitch is at its limit. Euler
    // gets no roll: lean comes in only through `up`.
    Quaternion want = Quaternion::LookRotation(Quaternion::Euler(_kick * gearKickPitch + _pitchLimited, yaw, 0) * Vector3::forward, up);
    if (rotationSmooth > 0 && !snap)
        transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), want, dt * rotationSmooth));
    else
        transform()->SetRotation(want);
}
