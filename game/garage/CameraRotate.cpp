/*
 * Turns pointer and wheel input into an orbit around a target point. `Init` takes the angles from
 * the present pose and the distance from `averageDistance`; `LateUpdate` then changes yaw, pitch
 * and wanted distance, blends rotation and distance towards them, and places the camera last, from
 * the blended values. The position is thus derived afresh each frame, and moving the target
 * carries the camera along. The trigger callbacks stand apart and only keep a flag.
 */
#include "game/garage/CameraRotate.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/Collider.h"

ENG_COMPONENT(CameraRotate, eng::Behaviour);
ENG_COMPONENT(CameraRotate2, eng::Behaviour);

using eng::Input;
using eng::Mathf;
using eng::Quaternion;
using eng::Vector3;

// Naming the fields through `T` lets both components register the shared ones under their own
// type.
template <typename T>
void OrbitCamera::DescribeOrbit(eng::TypeBuilder<T>& t) {
    t.Field("targetObject", &T::targetObject)
        .Field("targetOffset", &T::targetOffset)
        .Field("averageDistance", &T::averageDistance)
        .Field("maxDistance", &T::maxDistance)
        .Field("minDistance", &T::minDistance)
        .Field("xSpeed", &T::xSpeed)
        .Field("ySpeed", &T::ySpeed)
        .Field("yMinLimit", &T::yMinLimit)
        .Field("yMaxLimit", &T::yMaxLimit)
        .Field("zoomSpeed", &T::zoomSpeed)
        .Field("panSpeed", &T::panSpeed)
        .Field("zoomDampening", &T::zoomDampening)
        .Field("rotateOnOff", &T::rotateOnOff)
        .Field("xDeg", &T::xDeg)
        .Field("yDeg", &T::yDeg)
        .Field("currentDistance", &T::currentDistance)
        .Field("desiredDistance", &T::desiredDistance)
        .Field("idleTimer", &T::idleTimer)
        .Field("idleSmooth", &T::idleSmooth);
}

void CameraRotate::Describe(eng::TypeBuilder<CameraRotate>& t) {
    DescribeOrbit(t);
    t.Field("PuntoCiegoInt", &CameraRotate::PuntoCiegoInt).Field("time", &CameraRotate::time);
}

void CameraRotate2::Describe(eng::TypeBuilder<CameraRotate2>& t) { DescribeOrbit(t); }

// One turn at most is taken off before the clamp: 370 becomes 10 and passes limits of -80 and 80,
// while 750 becomes 390 and ends at 80.
float OrbitCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return Mathf::Clamp(angle, min, max);
}

float OrbitCamera::UnsignedAngle(const Vector3& a, const Vector3& b) {
    double lengths = static_cast<double>(a.sqrMagnitude()) * b.sqrMagnitude();
    if (lengths < 1e-15) return 0;
    double c = Vector3::Dot(a, b) / std::sqrt(lengths);
    // Rounding can push the cosine just past 1 for parallel vectors, and `acos` would then return
    // NaN.
    c = c < -1 ? -1 : (c > 1 ? 1 : c);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

void OrbitCamera::Start() {
    // From here on each enabling calls `Init` again, so an orbit switched back on takes its angles
    // from wherever the camera was left meanwhile.
    started_ = true;
    Init();
}

void CameraRotate2::Start() {
    eng::Time::SetTargetFrameRate(30);
    OrbitCamera::Start();
}

void OrbitCamera::OnEnable() {
    // The first enabling is taken up by Start, which runs after every creation callback.
    if (started_) Init();
}

void OrbitCamera::Init() {
    auto* tr = transform();
    if (!targetObject) {
        auto* go = eng::GameObject::Create("Cam Target");
        // Straight ahead at the start distance, so with a zero `targetOffset` the first orbit
        // position is where the camera already stands.
        go->transform()->SetPosition(tr->position() + tr->forward() * averageDistance);
        targetObject = eng::Handle<eng::Transform>(go->transform());
    }
    currentDistance = desiredDistance = averageDistance;
    position = tr->position();
    rotation = currentRotation = desiredRotation = tr->rotation();
    xDeg = UnsignedAngle(Vector3::right, tr->right());
    yDeg = UnsignedAngle(Vector3::up, tr->up());
    position = targetObject.get()->position() - (rotation * Vector3::forward * currentDistance + targetOffset);
}

void OrbitCamera::LateUpdate() {
    auto* tr = transform();
    bool zoomDrag = Input::GetMouseButton(2) && Input::GetKey(eng::KeyCode::LeftAlt) &&
                    Input::GetKey(eng::KeyCode::LeftControl);
    if (zoomDrag) {
        desiredDistance += std::abs(desiredDistance) * (Input::GetAxis("Mouse Y") * -0.02f * zoomSpeed * 0.125f);
    } else if (Input::GetMouseButton(0)) {
        time += eng::Time::deltaTime();
        // `time` grows while the pointer is held and returns to 0 in the idle branch, so separate
        // short taps do not add up to a turn.
        if (!holdBeforeTurn_ || time >= 0.1f) {
            xDeg += Input::GetAxis("Mouse X") * xSpeed * 0.02f;
            yDeg -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
            yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
            desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
            currentRotation = tr->rotation();
            // With the default dampening of 5 the blend covers 0.1 of the way each frame, and 0.2
            // in the idle branch.
            rotation = Quaternion::Lerp(currentRotation, desiredRotation, zoomDampening * 0.02f);
            tr->SetRotation(rotation);
            idleTimer = idleSmooth = 0;
        }
    } else {
        // Counted per frame, not per second, as the designers tuned it.
        idleTimer += 0.02f;
        if (rotateOnOff > 0 && idleTimer > rotateOnOff) {
            // The ramp feeds on itself: the first step is 0.02 * 0.005 = 0.0001 and later ones
            // grow with it, so the turn starts gently. At full ramp and `xSpeed` 200 it adds 0.2
            // degrees a frame.
            idleSmooth = Mathf::Clamp01(idleSmooth + (idleSmooth + 0.02f) * 0.005f);
            xDeg += xSpeed * 0.001f * idleSmooth;
        }
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        desiredRotation = Quaternion::Euler(yDeg, xDeg, 0);
        currentRotation = tr->rotation();
        rotation = Quaternion::Lerp(currentRotation, desiredRotation, zoomDampening * 0.02f * 2);
        tr->SetRotation(rotation);
        time = 0;
    }
    // The step scales with the distance: at 5 m, zoom speed 40 and a wheel value of 0.1 it is 0.1
    // * 0.02 * 40 * 5 = 0.4 m. The clamp comes after both zoom inputs, so neither can leave the
    // limits.
    desiredDistance -= Input::GetAxis("Mouse ScrollWheel") * 0.02f * zoomSpeed * std::abs(desiredDistance);
    desiredDistance = Mathf::Clamp(desiredDistance, minDistance, maxDistance);
    currentDistance += (desiredDistance - currentDistance) * Mathf::Clamp01(zoomDampening * 0.02f);
    Vector3 target = targetObject ? targetObject.get()->position() : Vector3::zero;
    position = target - (rotation * Vector3::forward * currentDistance + targetOffset);
    tr->SetPosition(position);
}

void CameraRotate::OnTriggerStay(eng::Collider* other) {
    if (other && other->gameObject()->CompareTag("PuntoCiego")) PuntoCiegoInt = 1;
}

// Leaving one volume clears the flag even inside another; a stay callback from the other sets it
// again.
void CameraRotate::OnTriggerExit(eng::Collider* other) {
    if (other && other->gameObject()->CompareTag("PuntoCiego")) PuntoCiegoInt = 0;
}
