// The window loop's wiring: the UI follows the screen and the pointer, and the game's options.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/Widgets.h"

using namespace eng;

namespace {

class AppWiringTest : public EngineTest {
protected:
    // A 200x80 button in the bottom-left corner of a canvas.
    static ui::Button* CornerButton(int* clicks) {
        // Builds the smallest clickable scene. The listener keeps the pointer it is given, so the
        // caller's counter must outlive the button's last click.
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::Canvas>();
        auto* go = GameObject::Create("Button");
        go->transform()->SetParent(canvas->transform(), false);
        auto* rt = go->AddComponent<ui::RectTransform>();
        // With both anchors and the pivot at the corner, the button covers x from 0 to 200 and y
        // from 0 to 80, measured from the bottom left.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {200, 80};
        go->AddComponent<ui::Image>();
        auto* b = go->AddComponent<ui::Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(AppWiringTest, TheUiFollowsTheScreenAndTheMouseWithYUp) {
    // Starts from a size that is wrong on purpose, so the checks after the first step can pass
    // only if the app updates it.
    ui::UiScreen::Set(10, 10);
    Screen::SetResolution(1024, 576, false);
    int clicks = 0;
    CornerButton(&clicks);
    App app(AppOptions{.headless = true});
    app.Start();
    ASSERT_TRUE(app.Step());
    EXPECT_EQ(ui::UiScreen::width, Screen::width());
    EXPECT_EQ(ui::UiScreen::height, Screen::height());

    // Near the top edge: outside the button (its rectangle is at the bottom).
    Input::SetScriptedMousePosition({50, static_cast<float>(Screen::height()) - 40});
    Input::SetScriptedMouseButton(0, true);
    app.Step();
    Input::SetScriptedMouseButton(0, false);
    app.Step();
    EXPECT_EQ(clicks, 0);

    // Same x, but 40 above the bottom edge and so inside the button. If y ran downwards, the
    // earlier point would have been the one to hit.
    Input::SetScriptedMousePosition({50, 40});
    app.Step();
    // Press and release fall in separate steps, and together they count as one click.
    Input::SetScriptedMouseButton(0, true);
    app.Step();
    Input::SetScriptedMouseButton(0, false);
    app.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(AppWiringTest, AFirstTouchClicksLikeTheMouse) {
    int clicks = 0;
    CornerButton(&clicks);
    App app(AppOptions{.headless = true});
    app.Start();
    app.Step();
    // No mouse input is scripted here: the touch alone, begun and ended at one point inside the
    // button, must click it.
    Input::SetScriptedTouch(0, TouchPhase::Began, {60, 30});
    app.Step();
    Input::SetScriptedTouch(0, TouchPhase::Ended, {60, 30});
    app.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(AppWiringTest, ContentAndPrefsComeFromTheCommandLine) {
    const char* argv[] = {"motocity", "--content", "/tmp/c", "--prefs", "/tmp/p", "--headless"};
    // The count covers the program name, two options with a value each, and one flag.
    AppOptions o = AppOptions::Parse(6, const_cast<char**>(argv));
    EXPECT_EQ(o.content, "/tmp/c");
    EXPECT_EQ(o.prefs, "/tmp/p");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(App::ContentRoot(o), "/tmp/c");
    // With the option cleared the environment variable decides; once that is unset too, a default
    // folder ending in /content is used.
    o.content.clear();
    ::setenv("MOTOCITY_CONTENT", "/tmp/env-content", 1);
    EXPECT_EQ(App::ContentRoot(o), "/tmp/env-content");
    ::unsetenv("MOTOCITY_CONTENT");
    EXPECT_TRUE(App::ContentRoot(o).ends_with("/content"));
}

}  // namespace
