#pragma once
// Pointer events and the handler interfaces a behaviour implements to receive them.
#include "engine/core/math/Vector2.h"

namespace eng {
class GameObject;
}

namespace eng::ui {

struct PointerEventData {
    /// The mouse is -1; each touch is its finger id (0, 1, ...), a pointer of its own.
    int pointerId = -1;
    Vector2 position;        ///< screen pixels, origin bottom left
    Vector2 delta;           ///< movement since the last pointer event
    Vector2 pressPosition;   ///< where the pointer went down
    GameObject* pointerEnter = nullptr;    ///< object under the pointer
    GameObject* pointerPress = nullptr;    ///< object that took the press (click target)
    GameObject* pointerDrag = nullptr;     ///< object being dragged
    GameObject* rawPointerPress = nullptr; ///< the graphic that was hit on press
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;
    void Use() { used = true; }
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };

}  // namespace eng::ui
