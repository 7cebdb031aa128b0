#pragma once
// Draws the overlay canvases with Dear ImGui draw lists, and the developer overlay. Called by
// the renderer inside an ImGui frame; never called headless.
#include <functional>
#include <string>
#include <string_view>

namespace eng::ui {

class UiRenderer {
public:
    /// Draws every overlay canvas, lowest sorting order first, into the foreground draw list.
    /// Does nothing without an ImGui context.
    static void Draw();
    /// Maps a sprite path to an ImGui texture id (void*); null draws a coloured rectangle.
    static inline std::function<void*(const std::string&)> spriteTexture;
};

/// Developer overlay: ImGui windows with frame timing, canvases and the pointer, toggled by F1.
class DevOverlay {
public:
    static inline const char* toggleKey = "F1";
    static bool visible();
    static void SetVisible(bool on);
    static void Toggle() { SetVisible(!visible()); }
    /// Key presses by name from the platform side; the toggle key flips the overlay.
    static void HandleKey(std::string_view keyName);
    /// Draws the overlay windows when visible (inside an ImGui frame).
    static void Draw();
};

}  // namespace eng::ui
