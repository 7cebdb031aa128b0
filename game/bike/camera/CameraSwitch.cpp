#include "game/bike/camera/CameraSwitch.h"

#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "game/bike/camera/FirstPersonBikeCamera.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "sdk/Analytics.h"

using namespace eng;

ENG_COMPONENT(CameraSwitch, eng::Behaviour);

namespace {
bool resetFlag = StaticReset::Register([] { CameraSwitch::IsFirstPersonActive = false; });
}

void CameraSwitch::Describe(TypeBuilder<CameraSwitch>& t) {
    t.Field("kadrelCamera", &CameraSwitch::kadrelCamera)
        .Field("firstPersonCamera", &CameraSwitch::firstPersonCamera)
        .Field("startWithKadrel", &CameraSwitch::startWithKadrel)
        .Field("fpvButton", &CameraSwitch::fpvButton)
        .Field("fpvButtonName", &CameraSwitch::fpvButtonName)
        .Field("_isFirstPerson", &CameraSwitch::_isFirstPerson);
    t.Method("ToggleCamera", &CameraSwitch::ToggleCamera);
}

void CameraSwitch::Awake() {
    if (!kadrelCamera) kadrelCamera = Handle<Kadrel_Camera>(GetComponent<Kadrel_Camera>());
    if (!firstPersonCamera) firstPersonCamera = Handle<FirstPersonBikeCamera>(GetComponent<FirstPersonBikeCamera>());
    _isFirstPerson = !startWithKadrel;
    ApplyState(startWithKadrel);
    ShowButton();
}

void CameraSwitch::ApplyState(bool enableKadrel) {
    auto* f = firstPersonCamera.get();
    if (f) f->SetEnabled(!enableKadrel);
    // Until the first-person camera has found its bike and anchor the chase rig keeps the view;
    // LateUpdate hands over once it has.
    const bool fallback = !enableKadrel && f && !f->Ready();
    if (auto* k = kadrelCamera.get()) k->SetEnabled(enableKadrel || fallback);
    // Seated on a mount, the rig goes back onto it. A free rig keeps its world pose: zeroing it would
    // put the view at the world's origin and swing the chase camera in from there.
    if (!fallback && transform()->parent()) {
        transform()->SetLocalPosition(Vector3::zero);
        transform()->SetLocalRotation(Quaternion::identity);
    }
    if (!enableKadrel != IsFirstPersonActive) {
        IsFirstPersonActive = !enableKadrel;
        FirstPersonChanged.Invoke(IsFirstPersonActive);
    }
}

void CameraSwitch::ShowButton() {
    if (!fpvButton && !fpvButtonName.empty()) fpvButton = Handle<GameObject>(GameObject::Find(fpvButtonName));
    if (auto* b = fpvButton.get()) b->SetActive(true);
}

void CameraSwitch::ToggleCamera() {
    bool enableKadrel = _isFirstPerson;
    _isFirstPerson = !_isFirstPerson;
    ApplyState(enableKadrel);
    if (_isFirstPerson) sdk::Analytics::LogEvent("camera_first_person");
}

void CameraSwitch::OnDestroy() {
    if (!IsFirstPersonActive) return;
    IsFirstPersonActive = false;
    FirstPersonChanged.Invoke(false);
}

void CameraSwitch::LateUpdate() {
    if (!_isFirstPerson) return;
    auto* k = kadrelCamera.get();
    auto* f = firstPersonCamera.get();
    // The first-person camera placed the view this frame, after the rig: the rig can stop now.
    if (k && k->enabled() && f && f->Ready()) k->SetEnabled(false);
}
