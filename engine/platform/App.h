#pragma once
// The main loop of the game's executable: a window when there is a display (unless --headless),
// frames on a real clock capped at the target frame rate, or on a virtual clock headless.
#include <string>

namespace eng {

struct AppOptions {
    bool headless = false;      ///< --headless: never open a window
    bool virtualClock = false;  ///< fixed frame steps without sleeping (the default headless)
    float virtualStep = 1.0f / 30.0f;
    int width = 1280, height = 720;
    std::string title = "MotoCity";
    /// Reads --headless, --virtual-clock and --size WxH; unknown arguments are left for the game.
    static AppOptions Parse(int argc, char** argv);
};

class App {
public:
    explicit App(AppOptions o);
    ~App();
    /// Opens the window if wanted and possible; registers input with the loop.
    void Start();
    /// One frame: events, the frame loop, then the wait for the target frame rate. False once the window
    /// closes or the game asks to quit.
    bool Step();
    /// Frames until Step says to stop, or until maxSeconds of game time (<= 0: no limit).
    void Run(double maxSeconds = 0);
    bool hasWindow() const { return window_; }
    const AppOptions& options() const { return options_; }

private:
    AppOptions options_;
    bool window_ = false;
    double last_ = 0;
};

}  // namespace eng
