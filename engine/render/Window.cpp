/*
 * Owns the one desktop window and its GL context, held in two file-level pointers that are both
 * null while no window is open. Open starts SDL video, then creates the window, the context and
 * the render backend, undoing the earlier steps when a later one fails and returning false so that
 * the program can run headless. Close takes them down again, and PumpEvents passes the queued SDL
 * events to the parts of the engine that need them.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"

namespace eng {

namespace {
SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;

void ApplySleep(int timeout) {
    if (timeout == SleepTimeout::NeverSleep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}
}  // namespace

bool Window::DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (w && *w);
}

bool Window::isOpen() { return gWindow != nullptr; }

bool Window::Open(const Options& o) {
    // A second call keeps the existing window and ignores the new options.
    if (gWindow) return true;
    if (!DisplayAvailable()) {
        Log::Info("Window: no display; running headless");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::WarningF("Window: video start failed ({}); running headless", SDL_GetError());
        return false;
    }
    // SDL applies these attributes to windows and contexts created afterwards, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    gWindow = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!gWindow) {
        Log::WarningF("Window: cannot open ({}); running headless", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    gContext = SDL_GL_CreateContext(gWindow);
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3. It needs a current
    // context, which SDL_GL_CreateContext has just provided; the order of the test avoids asking
    // without one.
    if (!gContext || epoxy_gl_version() < 33) {
        Log::WarningF("Window: no OpenGL 3.3 core context ({}); running headless", SDL_GetError());
        if (gContext) SDL_GL_DeleteContext(gContext);
        SDL_DestroyWindow(gWindow);
        gWindow = nullptr;
        gContext = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(gWindow, gContext);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    if (!render::BackendInit(gWindow, gContext)) {
        // Window and context both exist by now, so Close can undo everything. It also calls
        // BackendShutdown, which must therefore accept a backend whose start failed.
        Close();
        return false;
    }
    int w = o.width, h = o.height;
    // The window system may grant another size than the one requested, so the screen gets the
    // actual one.
    SDL_GetWindowSize(gWindow, &w, &h);
    Screen::OnWindowResized(w, h);
    float ddpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::SetDpi(ddpi);
    Screen::SetWindowHooks(
        [](int w, int h, bool full) {
            if (!gWindow) return;
            // Desktop fullscreen keeps the desktop's resolution, so w and h matter only in
            // windowed mode, and fullscreen is left before the size is set.
            SDL_SetWindowFullscreen(gWindow, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            if (!full) SDL_SetWindowSize(gWindow, w, h);
        },
        ApplySleep);
    ApplySleep(Screen::sleepTimeout());
    Application::SetSystemURLsAllowed(true);
    Log::InfoF("Window: {}x{}, {}", w, h, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

void Window::Close() {
    if (!gWindow) return;
    // The backend goes first, while the context it was started with still exists.
    render::BackendShutdown();
    Screen::SetWindowHooks(nullptr, nullptr);
    Application::SetSystemURLsAllowed(false);
    SDL_GL_DeleteContext(gContext);
    SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
    gContext = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::PumpEvents() {
    // Headless counts as still open, so a main loop that runs on this result keeps going.
    if (!gWindow) return true;
    bool open = true;
    SDL_Event e;
    // The queue is drained even after a close request, and open stays false once it is set.
    while (SDL_PollEvent(&e)) {
        if (ImGui::GetCurrentContext()) ImGui_ImplSDL2_ProcessEvent(&e);
        Input::FeedEvent(e);
        if (e.type == SDL_QUIT) open = false;
        if (e.type != SDL_WINDOWEVENT) continue;
        switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: open = false; break;
            case SDL_WINDOWEVENT_MINIMIZED: Application::SetPaused(true); break;
            case SDL_WINDOWEVENT_RESTORED: Application::SetPaused(false); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocused(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocused(false); break;
            // SDL sends this for resizes by the user and by the program alike.
            case SDL_WINDOWEVENT_SIZE_CHANGED: Screen::OnWindowResized(e.window.data1, e.window.data2); break;
            default: break;
        }
    }
    return open;
}

}  // namespace eng
