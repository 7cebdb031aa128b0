#pragma once
// The UI's TrueType font (a Debian font package's file), baked by Dear ImGui's font atlas at every
// pixel size the canvases ask for, with the characters of the game's six languages. Sizes first asked
// in one frame are baked before the next; until then the nearest baked size stands in. A missing file
// gives one warning and ImGui's built-in font.
#include <string>

struct ImFont;

namespace eng::ui {

class UiFonts {
public:
    /// The TrueType file the UI draws with.
    static inline std::string fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// The font for a size in pixels (rounded): that size once baked, else the nearest baked one, else
    /// ImGui's default. Needs an ImGui context.
    static ImFont* Get(float pixels);
    /// Bakes the sizes asked for since the last call (with a few common ones the first time). Call
    /// between ImGui frames; true when the atlas changed and its texture must be made again.
    static bool Prepare();
    /// Sizes baked so far from the TrueType file (0 when it is missing).
    static int bakedSizes();
};

}  // namespace eng::ui
