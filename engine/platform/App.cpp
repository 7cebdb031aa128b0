/*
 * Drives the program's main loop, from command-line options to shutdown. Each step pumps window
 * events, ticks the runtime once and then looks for a quit request. The tick length comes either
 * from the steady clock or, with the virtual clock on, from a fixed step; starting without a
 * window forces the latter. Start has to run before the first Step, because it takes the timestamp
 * that the first real delta is measured from.
 */
#include "engine/platform/App.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/UiBridge.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Window.h"

namespace eng {

namespace {
// Seconds on a monotonic clock, so a change of the system time cannot bend a frame's delta; only
// differences between two calls mean anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

AppOptions AppOptions::Parse(int argc, char** argv) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value matches only if another argument follows, so a trailing
        // "--content" is skipped like an unknown one.
        if (std::strcmp(argv[i], "--headless") == 0) o.headless = true;
        else if (std::strcmp(argv[i], "--virtual-clock") == 0) o.virtualClock = true;
        else if (std::strcmp(argv[i], "--content") == 0 && i + 1 < argc) o.content = argv[++i];
        else if (std::strcmp(argv[i], "--prefs") == 0 && i + 1 < argc) o.prefs = argv[++i];
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            int w = 0, h = 0;
            // "1280x720" fills both numbers; "1280" fills one and keeps the current size, though
            // the argument is still consumed.
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                o.width = w;
                o.height = h;
            } else {
                Log::ErrorF("--size {}: expected WIDTHxHEIGHT; keeping {}x{}", argv[i], o.width, o.height);
            }
        }
    }
    return o;
}

std::string App::ContentRoot(const AppOptions& o) {
    if (!o.content.empty()) return o.content;
    if (const char* env = std::getenv("MOTOCITY_CONTENT"); env && *env) return env;
    // This file sits at engine/platform/ in the source tree; the content is at its top.
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content").string();
}

App::App(AppOptions o) : options_(std::move(o)) {}
App::~App() {
    // Scenes and routines go while the window (and its GL context) still exists.
    Runtime::Reset();
    if (window_) Window::Close();
}

void App::OpenStores() {
    Resources::SetRoot(ContentRoot(options_));
    Prefs::Open(options_.prefs.empty() ? Prefs::DefaultDirectory() : std::filesystem::path(options_.prefs));
}

void App::Start() {
    Input::EnsureSystem();
    UiBridge::Ensure();
    if (!options_.headless && Window::DisplayAvailable()) {
        Window::Options w;
        w.width = options_.width;
        w.height = options_.height;
        w.title = options_.title;
        window_ = Window::Open(w);
    }
    if (!window_) options_.virtualClock = true;
    last_ = Now();
}

bool App::Step() {
    Input::EnsureSystem();
    UiBridge::Ensure();
    bool open = Window::PumpEvents();
    if (!open) {
        Runtime::SendApplicationQuit();
        return false;
    }
    if (options_.virtualClock) {
        // A target of 50 gives ticks of 0.02 s, and nothing sleeps here, so frames run as fast as
        // they compute.
        int fps = Time::targetFrameRate();
        Runtime::Tick(fps > 0 ? 1.0f / static_cast<float>(fps) : options_.virtualStep);
    } else {
        double now = Now();
        Runtime::Tick(static_cast<float>(now - last_));
        last_ = now;
        int fps = Time::targetFrameRate();
        if (fps > 0) {
            // The wait counts from before the tick: at 50 fps a 5 ms tick leaves about 15 ms to
            // sleep, and one over 20 ms leaves none.
            double next = now + 1.0 / fps;
            double wait = next - Now();
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    if (Application::quitRequested()) {
        Runtime::SendApplicationQuit();
        return false;
    }
    return true;
}

// A limit of zero or less means none; it is tested after a step, so at least one runs.
void App::Run(double maxSeconds) {
    double start = Time::unscaledTime();
    while (Step())
        if (maxSeconds > 0 && Time::unscaledTime() - start >= maxSeconds) break;
}

}  // namespace eng
