#pragma once
// Live UI objects the event system and the renderer walk (internal to engine/ui).
#include <vector>

#include "engine/core/Handle.h"

namespace eng::ui {

class Canvas;
class Graphic;

struct UiRegistry {
    static std::vector<Handle<Canvas>>& canvases();
    /// Graphics of a canvas in draw order (parents before children, siblings in order),
    /// leaving out nested canvases that sort on their own.
    static std::vector<Graphic*> GraphicsOf(Canvas* c);
};

}  // namespace eng::ui
