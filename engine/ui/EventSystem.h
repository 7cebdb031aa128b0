#pragma once
// Routes pointer input to UI objects: a raycast over the overlay canvases, highest sorting order
// first and, within a canvas, the last drawn first. The platform side calls InjectPointer.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Events.h"

namespace eng::ui {

class Graphic;

enum class PointerAction { Move, Down, Up };

struct RaycastResult {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
    int sortingOrder = 0;
    int depth = 0;   ///< draw index within the canvas; higher is on top
};

/// Scene marker for the event system; pointer routing itself is process-wide and works without one.
class EventSystem : public Behaviour {
public:
    static void Describe(TypeBuilder<EventSystem>& t) {}
    static EventSystem* current();

    static void InjectPointer(Vector2 position, PointerAction action, Vector2 delta = {0, 0});
    /// Down and up at one point.
    static void Click(Vector2 position);
    /// Graphics under the point that take raycasts (raycastTarget, groups blocking), topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 position);
    /// The object under the pointer (topmost hit), or null.
    static GameObject* hovered();
    static bool IsPointerOverGameObject() { return hovered() != nullptr; }
    /// Pixels the pointer must travel with the button down before a drag begins.
    static inline float dragThreshold = 10;
    static const PointerEventData& pointer();
};

}  // namespace eng::ui
