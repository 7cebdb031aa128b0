#include "engine/platform/UiBridge.h"

#include <map>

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
    std::map<int, Vector2> fingersDown;  // finger id, last position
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
    S().system.haveLast = false;
    S().system.fingersDown.clear();
});

void UiBridgeSystem::OnInput() {
    ui::UiScreen::Set(Screen::width(), Screen::height());

    if (Input::touchCount() > 0 || !fingersDown.empty()) {
        // Each finger is its own pointer: two buttons can be held at once.
        for (const Touch& t : Input::touches()) {
            const int id = t.fingerId;
            const bool down = fingersDown.count(id) > 0;
            switch (t.phase) {
                case TouchPhase::Began:
                    fingersDown[id] = t.position;
                    ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Down, t.deltaPosition, id);
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Canceled:
                    // A tap that began and ended within one frame still presses and releases.
                    if (!down) ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Down, {0, 0}, id);
                    ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Up, t.deltaPosition, id);
                    fingersDown.erase(id);
                    break;
                case TouchPhase::Moved:
                    if (!down) break;
                    fingersDown[id] = t.position;
                    ui::EventSystem::InjectPointer(t.position, ui::PointerAction::Move, t.deltaPosition, id);
                    break;
                default: break;
            }
        }
        // Fingers that vanished without an end report (a cleared touch list) are lifted.
        for (auto it = fingersDown.begin(); it != fingersDown.end();) {
            bool present = false;
            for (const Touch& t : Input::touches()) present |= t.fingerId == it->first;
            if (present) {
                ++it;
                continue;
            }
            ui::EventSystem::InjectPointer(it->second, ui::PointerAction::Up, {0, 0}, it->first);
            it = fingersDown.erase(it);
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
