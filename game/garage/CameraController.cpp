/*
 * Eases the transform it sits on towards one chosen view, frame by frame. The public camera
 * methods only swap the `currentView` handle through `SetView`; `LateUpdate` does all the moving,
 * so a view picked halfway bends the path from the present pose.
 */
#include "game/garage/CameraController.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/math/Mathf.h"

ENG_COMPONENT(CameraController, eng::Behaviour);

void CameraController::Describe(eng::TypeBuilder<CameraController>& t) {
    t.Field("views", &CameraController::views)
        .Field("transitionSpeed", &CameraController::transitionSpeed)
        .Method("CameraMenu", &CameraController::CameraMenu)
        .Method("CameraGarage", &CameraController::CameraGarage)
        .Method("CameraAMenuPuntoCiego", &CameraController::CameraAMenuPuntoCiego)
        .Method("CameraCustomize", &CameraController::CameraCustomize)
        .Method("CameraLlantas", &CameraController::CameraLlantas)
        .Method("CameraPintarLlantas", &CameraController::CameraPintarLlantas)
        .Method("CameraNitro", &CameraController::CameraNitro)
        .Method("CameraAleron", &CameraController::CameraAleron)
        .Method("CameraSettings", &CameraController::CameraSettings);
}

void CameraController::Awake() { SetView(0); }

void CameraController::SetView(int i) {
    // With only 3 views set, `CameraCustomize` asks for index 3: the check keeps that from reading
    // past the end, and the previous target stays.
    if (i < 0 || i >= static_cast<int>(views.size())) {
        eng::Log::WarningF("CameraController: no view {} ({} views set); the camera keeps its course", i, views.size());
        return;
    }
    currentView = views[i];
}

int CameraController::currentViewIndex() const {
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i].get() && views[i].get() == currentView.get()) return static_cast<int>(i);
    return -1;
}

void CameraController::LateUpdate() {
    auto* view = currentView.get();
    if (!view) return;
    // The share of the remaining way covered this frame: 0.02 s at speed 2.5 gives 0.05. The clamp
    // stops a long frame from overshooting.
    float t = eng::Mathf::Clamp01(eng::Time::deltaTime() * transitionSpeed);
    auto* tr = transform();
    tr->SetPosition(eng::Vector3::Lerp(tr->position(), view->position(), t));
    eng::Vector3 from = tr->eulerAngles(), to = view->eulerAngles();
    // From 350 to 10 degrees the difference is +20, not -340.
    auto step = [t](float a, float b) { return a + eng::Mathf::DeltaAngle(a, b) * t; };
    tr->SetEulerAngles({step(from.x, to.x), step(from.y, to.y), step(from.z, to.z)});
}
