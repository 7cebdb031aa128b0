/*
 * Keeps secondary cameras lined up with a main one by copying lens values and zeroing the local
 * pose, so they sit exactly on their parent. One does this from a frame timer, the other from an
 * endless routine; both leave the lens alone while either camera handle is empty.
 */
#include "game/garage/CameraHelpers.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

ENG_COMPONENT(ResetPosCamera, eng::Behaviour);
ENG_COMPONENT(UpdateCameraStat, eng::Behaviour);
ENG_COMPONENT(DesactivarMovimientoCamara, eng::Behaviour);

void ResetPosCamera::Describe(eng::TypeBuilder<ResetPosCamera>& t) {
    t.Field("thisCam", &ResetPosCamera::thisCam).Field("mainCam", &ResetPosCamera::mainCam).Field("timer", &ResetPosCamera::timer);
}

void ResetPosCamera::Update() {
    timer += eng::Time::deltaTime();
    if (timer > 3) ResetPose();
}

void ResetPosCamera::ResetPose() {
    transform()->SetLocalPosition({0, 0, 0});
    transform()->SetLocalRotation(eng::Quaternion::identity);
    if (auto* me = thisCam.get())
        if (auto* main = mainCam.get()) me->farClipPlane = main->farClipPlane;
    // Zeroed rather than reduced by 3, so the next interval counts from this reset, whether
    // `Start` or `Update` asked for it.
    timer = 0;
}

void UpdateCameraStat::Describe(eng::TypeBuilder<UpdateCameraStat>& t) {
    t.Field("MyCamera", &UpdateCameraStat::MyCamera).Field("MainCamera", &UpdateCameraStat::MainCamera);
}

void UpdateCameraStat::Start() { StartRoutine(Follow()); }

eng::Routine UpdateCameraStat::Follow() {
    for (;;) {
        // Resolved again on each pass, since either camera may have been destroyed during the
        // wait.
        auto* me = MyCamera.get();
        auto* main = MainCamera.get();
        if (me && main) {
            me->farClipPlane = main->farClipPlane;
            me->nearClipPlane = main->nearClipPlane;
            me->fieldOfView = main->fieldOfView;
            me->transform()->SetLocalPosition({0, 0, 0});
            me->transform()->SetLocalRotation(eng::Quaternion::identity);
        }
        co_await eng::WaitForSecondsRealtime{2};
    }
}

void DesactivarMovimientoCamara::Describe(eng::TypeBuilder<DesactivarMovimientoCamara>& t) {
    t.Field("Click", &DesactivarMovimientoCamara::Click);
}
