#pragma once
// The view switch on "KadrelCamera": exactly one of the chase rig and the first-person camera is
// enabled. The view is published as a static flag and event for the rider and the dash.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"

class Kadrel_Camera;
class FirstPersonBikeCamera;

class CameraSwitch : public eng::Behaviour {
public:
    eng::Handle<Kadrel_Camera> kadrelCamera;               ///< the chase rig; the one on this object when unset
    eng::Handle<FirstPersonBikeCamera> firstPersonCamera;  ///< the one on this object when unset
    bool startWithKadrel = true;                           ///< start in the chase view
    eng::Handle<eng::GameObject> fpvButton;                ///< the toggle button; found by name when unset
    std::string fpvButtonName = "ButtonCamera";
    bool _isFirstPerson = false;                           ///< this switch shows the first-person view

    /// True while some switch shows the first-person view; false at start.
    static inline bool IsFirstPersonActive = false;
    /// Raised with the new view, only when it really changes (true: first person).
    static inline eng::Event<bool> FirstPersonChanged;

    static void Describe(eng::TypeBuilder<CameraSwitch>& t);

    /// The "ButtonCamera" handler: flips the view.
    void ToggleCamera();
    bool IsFirstPerson() const { return _isFirstPerson; }

    /// References are taken, the start view applied and the button shown.
    void Awake() override;
    /// Hands the view from the chase rig to the first-person camera once that one is set up.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ApplyState(bool enableKadrel);
    void ShowButton();
};
