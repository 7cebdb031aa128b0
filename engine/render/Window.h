#pragma once
// The desktop window and its OpenGL 3.3 core context. Opened only when a display is present; without
// one everything runs headless. The window is a process-wide resource: test resets leave it open.
#include <string>

namespace eng {

class Window {
public:
    struct Options {
        int width = 1280, height = 720;
        std::string title = "MotoCity";
        bool hidden = false;  ///< for screenshots and benchmarks
        bool vsync = true;
    };
    /// True when an X11 or Wayland display is named in the environment.
    static bool DisplayAvailable();
    /// Opens the window (false with a log line when it cannot); the screen takes its size.
    static bool Open(const Options& o);
    static bool Open() { return Open(Options{}); }
    static void Close();
    static bool isOpen();
    /// Hands window events to input, the overlay, the screen and the application; false once the window
    /// has been asked to close.
    static bool PumpEvents();
};

}  // namespace eng
