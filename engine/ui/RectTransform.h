#pragma once
// Rectangle layout of a UI element relative to its parent's rectangle. Sits beside the object's
// Transform, whose local rotation and scale it uses. Screen space has its origin at the bottom
// left, y up, in pixels; GetWorldCorners returns screen pixels for overlay canvases.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

namespace eng::ui {

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};  ///< pivot relative to the anchor reference point
    Vector2 sizeDelta{100, 100};     ///< size beyond the distance between the anchors

    static void Describe(TypeBuilder<RectTransform>& t);

    Vector2 offsetMin() const { return anchoredPosition - Vector2::Scale(sizeDelta, pivot); }
    Vector2 offsetMax() const { return anchoredPosition + Vector2::Scale(sizeDelta, Vector2::one - pivot); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// Local rectangle, relative to the pivot (x = -pivot.x * width).
    Rect rect() const;
    /// The rectangle's min corner and size in the parent's local space (relative to the parent pivot).
    Rect RectInParent() const;
    /// Corners bottom-left, top-left, top-right, bottom-right in screen pixels.
    std::array<Vector3, 4> GetWorldCorners() const;
    /// A point in this rect's local space (relative to the pivot) to screen pixels, and back.
    Vector2 LocalToScreen(Vector2 local) const;
    Vector2 ScreenToLocal(Vector2 screen) const;
    /// True when the screen point lies inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screen) const;

    RectTransform* parentRect() const;
};

}  // namespace eng::ui
