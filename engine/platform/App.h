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
    /// --content DIR: the content root (else $MOTOCITY_CONTENT, else the source tree's content/).
    std::string content;
    /// --prefs DIR: where the preferences store lives (else its default directory).
    std::string prefs;
    /// Reads --headless, --virtual-clock, --size WxH, --content DIR and --prefs DIR; unknown
    /// arguments are left for the game.
    static AppOptions Parse(int argc, char** argv);
};

class App {
public:
    explicit App(AppOptions o);
    ~App();
    /// The content root the options name: --content, $MOTOCITY_CONTENT, or the source tree's content/.
    static std::string ContentRoot(const AppOptions& o);
    /// Points the resource store and scene manager at the content root and opens the preferences
    /// store (--prefs, else its default directory). The game calls it before Start; tests do not.
    void OpenStores();
    /// Opens the window if wanted and possible; registers input and the UI with the loop.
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
