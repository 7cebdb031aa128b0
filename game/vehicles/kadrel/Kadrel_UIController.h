#pragma once
// One on-screen car control (gas, brake, steering, hand brake, boost): a held value in 0..1 that
// rises while pressed and falls back when let go, or follows its slider.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Events.h"
#include "engine/ui/Widgets.h"

class Kadrel_UIController : public eng::Behaviour, public eng::ui::IPointerDownHandler, public eng::ui::IPointerUpHandler {
public:
    eng::Handle<eng::ui::Button> button;  ///< taken from this object at creation
    eng::Handle<eng::ui::Slider> slider;  ///< taken from this object at creation
    float input = 0;                      ///< 0..1
    bool pressing = false;

    static void Describe(eng::TypeBuilder<Kadrel_UIController>& t);
    void Awake() override;
    /// Rises by the settings' UIButtonSensitivity per second while pressed, falls by UIButtonGravity.
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(eng::ui::PointerEventData&) override { pressing = true; }
    void OnPointerUp(eng::ui::PointerEventData&) override { pressing = false; }
    void OnPress(bool isPressing) { pressing = isPressing; }
};
