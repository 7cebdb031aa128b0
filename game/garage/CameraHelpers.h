#pragma once
// Small camera helpers of the menu and riding scenes: secondary cameras kept on their main
// camera's clip planes and field of view, and a drag flag of one screen element.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Events.h"

/// Every 3 s of scaled time: back to its parent's pose, with the main camera's far clip plane.
class ResetPosCamera : public eng::Behaviour {
public:
    eng::Handle<eng::Camera> thisCam;  ///< the camera that follows
    eng::Handle<eng::Camera> mainCam;  ///< the camera it copies
    float timer = 0;                   ///< scaled seconds since the last reset

    static void Describe(eng::TypeBuilder<ResetPosCamera>& t);
    void Start() override { ResetPose(); }
    void Update() override;
    void ResetPose();
};

/// Every 2 s of real time: the main camera's clip planes and field of view, and the parent's pose.
class UpdateCameraStat : public eng::Behaviour {
public:
    eng::Handle<eng::Camera> MyCamera;    ///< the camera that follows
    eng::Handle<eng::Camera> MainCamera;  ///< the camera it copies

    static void Describe(eng::TypeBuilder<UpdateCameraStat>& t);
    void Start() override;

private:
    eng::Routine Follow();
};

/// 1 while a drag is over its screen element, 0 once it ends (the drop); nothing reads it.
class DesactivarMovimientoCamara : public eng::Behaviour, public eng::ui::IDragHandler, public eng::ui::IEndDragHandler {
public:
    int Click = 0;

    static void Describe(eng::TypeBuilder<DesactivarMovimientoCamara>& t);
    void OnDrag(eng::ui::PointerEventData&) override { Click = 1; }
    void OnEndDrag(eng::ui::PointerEventData&) override { Click = 0; }
};
