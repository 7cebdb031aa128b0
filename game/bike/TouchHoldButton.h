#pragma once
// A HUD button that is held rather than clicked: its press and release bindings call the bike's
// touch handlers (throttle 1 on press, 0 on release, and so on).
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

class TouchHoldButton : public eng::Behaviour, public eng::ui::IPointerDownHandler, public eng::ui::IPointerUpHandler {
public:
    eng::ui::UiEvent<> onPress;
    eng::ui::UiEvent<> onRelease;
    /// Shows the press: takes `pressedColor` while held, its own colour again on release. None: no look.
    eng::Handle<eng::ui::Graphic> pressedGraphic;
    eng::Color pressedColor{1, 1, 1, 0.55f};

    static void Describe(eng::TypeBuilder<TouchHoldButton>& t) {
        t.Field("onPress", &TouchHoldButton::onPress)
            .Field("onRelease", &TouchHoldButton::onRelease)
            .Field("pressedGraphic", &TouchHoldButton::pressedGraphic)
            .Field("pressedColor", &TouchHoldButton::pressedColor);
    }
    void OnPointerDown(eng::ui::PointerEventData&) override {
        if (!held_)
            if (auto* g = pressedGraphic.get()) {
                normalColor_ = g->color;
                g->color = pressedColor;
            }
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
        if (auto* g = pressedGraphic.get()) g->color = normalColor_;
        onRelease.Invoke();
    }
    bool held_ = false;
    eng::Color normalColor_;
};
