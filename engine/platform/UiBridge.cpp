#include "engine/platform/UiBridge.h"

#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScreen.h"

namespace eng {

namespace {

// Runs right after input is sampled, so a click reaches the UI in the frame it happened.
class UiBridgeSystem : public EngineSystem {
public:
    UiBridgeSystem() { order = -900; }
    void OnInput() override;
    Vector2 last{0, 0};
    bool haveLast = false;
    bool touchDown = false;
};

struct State {
    UiBridgeSystem system;
    bool added = false;
    int drawer = 0;
};
State& S() {
    static State s;
    return s;
}
const bool g_reset = StaticReset::Register([] {
    // The runtime reset unregisters systems and the renderer's drops its drawers.
    S().added = false;
    S().drawer = 0;
    S().system.haveLast = S().system.touchDown = false;
});

void UiBridgeSystem::OnInput() {
    ui::UiScreen::Set(Screen::width(), Screen::height());

    if (Input::touchCount() > 0) {
        Touch t = Input::GetTouch(0);
        Vector2 delta = haveLast ? t.position - last : Vector2{0, 0};
        last = t.position;
        haveLast = true;
        switch (t.phase) {
            case TouchPhase::Began:
                touchDown = true;
                ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Down, delta);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (touchDown) ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Up, delta);
                touchDown = false;
                break;
            default: ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Move, delta);
        }
        return;
    }
    Vector3 m = Input::mousePosition();
    Vector2 p{m.x, m.y};
    Vector2 delta = haveLast ? p - last : Vector2{0, 0};
    if (!haveLast || delta.x != 0 || delta.y != 0) ui::EventSystem::InjectPointer(p, ui::PointerAction::Move, delta);
    last = p;
    haveLast = true;
    if (Input::GetMouseButtonDown(0)) ui::EventSystem::InjectPointer(p, ui::PointerAction::Down);
    if (Input::GetMouseButtonUp(0)) ui::EventSystem::InjectPointer(p, ui::PointerAction::Up);
}

}  // namespace

void UiBridge::Ensure() {
    State& s = S();
    if (!s.added) {
        Runtime::AddSystem(&s.system);
        s.added = true;
    }
    if (!s.drawer) s.drawer = Renderer::AddOverlayDrawer([] { ui::UiRenderer::Draw(); });
    Renderer::overlayPrepare = [] { return ui::UiFonts::Prepare(); };
}

}  // namespace eng
