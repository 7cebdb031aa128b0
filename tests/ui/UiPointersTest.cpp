// Touches through the input layer and the UI bridge: every finger is a pointer of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/UiBridge.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/Widgets.h"

using namespace eng;
using namespace eng::ui;

namespace {

// A hold button such as the throttle: held from its press to its release.
class HoldButton : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
public:
    // Mirrors the last callback, so a release from the wrong finger would clear it while the right
    // finger still presses.
    bool held = false;
    // Keeps each callback in order with its pointer id, such as "down 0". Tests compare the whole
    // list, so a repeated, lost or swapped event fails.
    std::vector<std::string> events;
    void OnPointerDown(PointerEventData& e) override {
        held = true;
        events.push_back("down " + std::to_string(e.pointerId));
    }
    void OnPointerUp(PointerEventData& e) override {
        held = false;
        events.push_back("up " + std::to_string(e.pointerId));
    }
};
ENG_COMPONENT(HoldButton, eng::Behaviour);

// Two hold buttons on one canvas, placed far enough apart that each finger can hit just its own.
class UiPointers : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Without a CanvasScaler here, the fixed touch points depend on this size: the centre is
        // 640, 360, so Throttle at (500, -200) lands on pixel 1140, 160.
        UiScreen::Set(1280, 720);
        UiBridge::Ensure();
        auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        throttle = MakeButton("Throttle", canvas, {500, -200});
        lean = MakeButton("Lean", canvas, {-500, -200});
    }
    static HoldButton* MakeButton(const char* name, Component* parent, Vector2 pos) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = {160, 160};
        go->AddComponent<Image>();
        return go->AddComponent<HoldButton>();
    }
    // Only scripts the touch. The tests run Frame() afterwards before they look at the buttons.
    static void Touch(int finger, TouchPhase phase, Vector2 at) { Input::SetScriptedTouch(finger, phase, at); }
    // Screen pixels of the two buttons (canvas centre is 640, 360).
    const Vector2 throttleAt{1140, 160}, leanAt{140, 160};
    HoldButton* throttle = nullptr;
    HoldButton* lean = nullptr;
};
}  // namespace

TEST_F(UiPointers, TwoFingersHoldTwoButtonsAndEachGetsItsOwnPressAndRelease) {
    Touch(0, TouchPhase::Began, throttleAt);
    Frame();
    Touch(1, TouchPhase::Began, leanAt);
    Frame();
    EXPECT_TRUE(throttle->held);
    EXPECT_TRUE(lean->held);
    EXPECT_EQ(EventSystem::hovered(0), throttle->gameObject());
    EXPECT_EQ(EventSystem::hovered(1), lean->gameObject());

    // Lean is 160 wide around x = 140, so it covers 60 to 220 and the moved finger at 145 is still
    // on it.
    Touch(1, TouchPhase::Moved, {leanAt.x + 5, leanAt.y});  // the lean thumb shifts a little
    Frame();
    Touch(1, TouchPhase::Ended, {leanAt.x + 5, leanAt.y});
    Frame();
    EXPECT_TRUE(throttle->held) << "lifting the second finger leaves the first one's button held";
    EXPECT_FALSE(lean->held);
    // A frame without new touch input: a repeated press or an early release here would show up in
    // the exact event lists below.
    Frame();
    Touch(0, TouchPhase::Ended, throttleAt);
    Frame();
    EXPECT_FALSE(throttle->held);
    EXPECT_EQ(throttle->events, (std::vector<std::string>{"down 0", "up 0"}));
    EXPECT_EQ(lean->events, (std::vector<std::string>{"down 1", "up 1"}));
    EXPECT_EQ(EventSystem::hovered(0), nullptr) << "a lifted finger is over nothing";
}

TEST_F(UiPointers, ATapWithinOneFrameStillPressesAndReleases) {
    Touch(0, TouchPhase::Began, leanAt);
    // Both phases are scripted before a single Frame(), so the press must not be overwritten by
    // the release that follows it.
    Touch(0, TouchPhase::Ended, leanAt);
    Frame();
    EXPECT_EQ(lean->events, (std::vector<std::string>{"down 0", "up 0"}));
}

TEST_F(UiPointers, TheMouseStaysItsOwnPointerBesideATouch) {
    Touch(0, TouchPhase::Began, throttleAt);
    Frame();
    // InjectPointer is given no finger and reports as pointer -1. Its events arrive during the
    // call, since no Frame() runs before the checks.
    EventSystem::InjectPointer(leanAt, PointerAction::Down);
    EventSystem::InjectPointer(leanAt, PointerAction::Up);
    EXPECT_TRUE(throttle->held);
    EXPECT_EQ(lean->events, (std::vector<std::string>{"down -1", "up -1"}));
}
