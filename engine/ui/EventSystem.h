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

    /// The mouse's pointer id; touches use their finger ids.
    static constexpr int kMouse = -1;
    /// One event of one pointer. Every pointer has its own hover, press and drag, so two fingers
    /// hold two buttons at once; a touch pointer leaves what it was over when it goes up.
    static void InjectPointer(Vector2 position, PointerAction action, Vector2 delta = {0, 0}, int pointerId = kMouse);
    /// Down and up at one point.
    static void Click(Vector2 position, int pointerId = kMouse);
    /// Graphics under the point that take raycasts (raycastTarget, groups blocking), topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 position);
    /// The object under the pointer last moved (topmost hit), or null.
    static GameObject* hovered();
    /// The object under one pointer; null for a pointer that is not down or not known.
    static GameObject* hovered(int pointerId);
    static bool IsPointerOverGameObject() { return hovered() != nullptr; }
    static bool IsPointerOverGameObject(int pointerId) { return hovered(pointerId) != nullptr; }
    /// Pixels the pointer must travel with the button down before a drag begins.
    static inline float dragThreshold = 10;
    /// The data of the pointer that had the last event.
    static const PointerEventData& pointer();
};

}  // namespace eng::ui
