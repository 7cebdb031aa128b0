#pragma once
// The screen the game draws to: size, density, safe area, orientation, sleep timeout.
// Headless it is a 1280x720 landscape screen at 96 dpi unless a test sets other values.
#include <functional>

#include "engine/core/math/Rect.h"

namespace eng {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// Values for Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    /// The part of the screen free of notches and rounded corners, in pixels; the whole screen unless set.
    static Rect safeArea();
    /// The set orientation, or on the desktop landscape-left when wider than high, else portrait.
    static ScreenOrientation orientation();
    static int sleepTimeout();
    static bool fullScreen();

    /// Asks for a new size; the window follows when there is one.
    static void SetResolution(int width, int height, bool fullScreen);
    static void SetOrientation(ScreenOrientation o);
    static void SetSleepTimeout(int seconds);

    // Injection for tests and the device layer.
    static void SetDpi(float dpi);
    static void SetSafeArea(const Rect& r);
    static void ClearSafeArea();

    /// The window reports its size without asking for a resize.
    static void OnWindowResized(int width, int height);
    /// The window asks to hear about resolution and sleep changes (null to stop).
    static void SetWindowHooks(std::function<void(int, int, bool)> resize, std::function<void(int)> sleep);
};

}  // namespace eng
