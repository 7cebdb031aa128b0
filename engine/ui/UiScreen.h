#pragma once
// The screen size the UI lays out against. Tests set it; the platform side copies the real
// window size in each frame.
namespace eng::ui {

struct UiScreen {
    static inline int width = 1280;   ///< pixels
    static inline int height = 720;   ///< pixels
    static void Set(int w, int h) { width = w; height = h; }
};

}  // namespace eng::ui
