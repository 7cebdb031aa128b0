/*
 * Keeps the screen's size, density, orientation and sleep setting in one shared State, with or
 * without a window. Requests are stored first and then passed to the window's hooks if there are
 * any. Size reports from the window come back through OnWindowResized, which updates the State
 * without calling a hook, so a report does not turn into a new request.
 */
#include "engine/platform/Screen.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
struct State {
    int width = 1280, height = 720;
    float dpi = 96;
    std::optional<Rect> safeArea;
    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = false;
    std::function<void(int, int, bool)> resize;
    std::function<void(int)> sleep;
};
State& S() {
    static State* s = new State;
    return *s;
}
// The window hooks outlive test resets: the window is a process-wide resource.
bool reg = StaticReset::Register([] {
    auto& s = S();
    auto resize = std::move(s.resize);
    auto sleep = std::move(s.sleep);
    int w = s.width, h = s.height;
    // A resize hook stands for a live window, whose real size must survive the reset: 1600x900
    // stays with a hook and returns to 1280x720 without one.
    bool hasWindow = static_cast<bool>(resize);
    s = State{};
    if (hasWindow) { s.width = w; s.height = h; }
    s.resize = std::move(resize);
    s.sleep = std::move(sleep);
});
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
float Screen::dpi() { return S().dpi; }
Rect Screen::safeArea() {
    // Worked out on each call, so the default follows a resize; an area that was set stays fixed
    // until cleared.
    return S().safeArea ? *S().safeArea : Rect(0, 0, static_cast<float>(S().width), static_cast<float>(S().height));
}
ScreenOrientation Screen::orientation() {
    auto o = S().orientation;
    if (o != ScreenOrientation::AutoRotation) return o;
    // A square screen counts as landscape.
    return S().width >= S().height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}
int Screen::sleepTimeout() { return S().sleepTimeout; }
bool Screen::fullScreen() { return S().fullScreen; }

void Screen::SetResolution(int w, int h, bool full) {
    if (w <= 0 || h <= 0) {
        Log::ErrorF("Screen.SetResolution: bad size {}x{}; keeping {}x{}", w, h, S().width, S().height);
        return;
    }
    S().width = w;
    S().height = h;
    S().fullScreen = full;
    if (S().resize) S().resize(w, h, full);
}
void Screen::SetOrientation(ScreenOrientation o) { S().orientation = o; }
void Screen::SetSleepTimeout(int seconds) {
    S().sleepTimeout = seconds;
    if (S().sleep) S().sleep(seconds);
}
// Zero, negative and NaN densities all fail the comparison and give 96.
void Screen::SetDpi(float d) { S().dpi = d > 0 ? d : 96; }
void Screen::SetSafeArea(const Rect& r) { S().safeArea = r; }
void Screen::ClearSafeArea() { S().safeArea.reset(); }
void Screen::OnWindowResized(int w, int h) {
    // A report with a zero side is ignored, keeping the last usable size.
    if (w > 0 && h > 0) { S().width = w; S().height = h; }
}
// New hooks are not told of values set earlier.
void Screen::SetWindowHooks(std::function<void(int, int, bool)> resize, std::function<void(int)> sleep) {
    S().resize = std::move(resize);
    S().sleep = std::move(sleep);
}

}  // namespace eng
