#pragma once
// The menu camera's view mover: eases the camera to one of nine fixed view poses. The main menu
// picks the view and the easing speed; exactly one of this and the orbit camera is enabled.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

class CameraController : public eng::Behaviour {
public:
    std::vector<eng::Handle<eng::Transform>> views;  ///< the nine view poses, indexed as the methods below
    float transitionSpeed = 2.5f;                    ///< easing rate per second; the menu writes 2.5 or 7
    eng::Handle<eng::Transform> currentView;         ///< the view being approached

    static void Describe(eng::TypeBuilder<CameraController>& t);
    /// At creation: approach view 0.
    void Awake() override;
    /// Late in the frame: position by lerp, each Euler angle along its shortest way.
    void LateUpdate() override;

    void CameraMenu() { SetView(0); }
    void CameraGarage() { SetView(1); }
    /// The pose between an orbit view in a blind spot and the next view.
    void CameraAMenuPuntoCiego() { SetView(2); }
    void CameraCustomize() { SetView(3); }
    void CameraLlantas() { SetView(4); }
    void CameraPintarLlantas() { SetView(5); }
    void CameraNitro() { SetView(6); }
    void CameraAleron() { SetView(7); }
    void CameraSettings() { SetView(8); }

    /// Index of `currentView` in `views`, or -1.
    int currentViewIndex() const;

private:
    void SetView(int i);
};
