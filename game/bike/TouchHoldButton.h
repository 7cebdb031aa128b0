#pragma once
// A HUD button that is held rather than clicked: its press and release bindings call the bike's
// touch handlers (throttle 1 on press, 0 on release, and so on).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Events.h"
#include "engine/ui/UiEvent.h"

class TouchHoldButton : public eng::Behaviour, public eng::ui::IPointerDownHandler, public eng::ui::IPointerUpHandler {
public:
    eng::ui::UiEvent<> onPress;
    eng::ui::UiEvent<> onRelease;

    static void Describe(eng::TypeBuilder<TouchHoldButton>& t) {
        t.Field("onPress", &TouchHoldButton::onPress).Field("onRelease", &TouchHoldButton::onRelease);
    }
    void OnPointerDown(eng::ui::PointerEventData&) override {
        held_ = true;
        onPress.Invoke();
    }
    void OnPointerUp(eng::ui::PointerEventData&) override { Release(); }
    // A button switched off while held lets go, so no throttle stays stuck on.
    void OnDisable() override { Release(); }
    bool held() const { return held_; }

private:
    void Release() {
        if (!held_) return;
        held_ = false;
        onRelease.Invoke();
    }
    bool held_ = false;
};
