/*
 * Turns anchors, pivot and offsets into rectangles and maps points between an element's local
 * space and screen pixels. RectInParent is the base: rect() takes its size, and both point
 * conversions take the pivot's place from it, then climb the parent rectangles up to the root,
 * where a canvas applies its scale factor. Nothing is cached, so a changed field or screen size
 * shows in the next call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiScreen.h"

namespace eng::ui {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}
ENG_COMPONENT(RectTransform, eng::Component);

namespace {
// A root canvas fills the screen; its units are pixels divided by the scale factor.
Canvas* RootCanvasOf(const RectTransform* rt) {
    // A canvas below another rectangle is laid out like an ordinary element, so only the topmost
    // scale factor is applied.
    if (rt->parentRect()) return nullptr;
    return rt->GetComponent<Canvas>();
}
Vector2 Rotate(const Transform* t, Vector2 v, bool inverse) {
    Quaternion q = t->localRotation();
    Vector3 s = t->localScale();
    if (!inverse) {
        Vector3 r = q * Vector3(v.x * s.x, v.y * s.y, 0);
        return {r.x, r.y};
    }
    // The forward case scales and then rotates, so the inverse must unrotate first and divide by
    // the scale last.
    Vector3 r = Quaternion::Inverse(q) * Vector3(v.x, v.y, 0);
    return {s.x != 0 ? r.x / s.x : 0, s.y != 0 ? r.y / s.y : 0};
}
}  // namespace

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform() ? transform()->parent() : nullptr;
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    // Moves the min edge and leaves the max edge alone. With pivot 0.5 and d = 10 the size shrinks
    // by 10 and the pivot moves by 5, so offsetMin rises by 10 and offsetMax stays.
    sizeDelta -= d;
    anchoredPosition += Vector2::Scale(d, Vector2::one - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += Vector2::Scale(d, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Rect pr = parentRect() ? parentRect()->rect() : Rect(0, 0, float(UiScreen::width), float(UiScreen::height));
    float parentSize = axis == 0 ? pr.width : pr.height;
    // sizeDelta holds only what the anchors don't supply: a parent 200 wide with anchors 0.25 and
    // 0.75 gives 100, so a size of 150 stores 50.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

Rect RectTransform::RectInParent() const {
    if (Canvas* c = RootCanvasOf(this)) {
        float s = c->scaleFactor();
        return Rect(0, 0, UiScreen::width / s, UiScreen::height / s);
    }
    RectTransform* p = parentRect();
    Rect pr = p ? p->rect() : Rect(0, 0, float(UiScreen::width), float(UiScreen::height));
    // Anchors are fractions of a rectangle measured from the parent's pivot: a parent spanning
    // -100 to 100 puts anchor 0.25 at -50.
    Vector2 aMin = pr.min() + Vector2::Scale(pr.size(), anchorMin);
    Vector2 aMax = pr.min() + Vector2::Scale(pr.size(), anchorMax);
    Vector2 mn = aMin + offsetMin();
    Vector2 mx = aMax + offsetMax();
    return Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y);
}

Rect RectTransform::rect() const {
    Rect r = RectInParent();
    Vector2 size = r.size();
    return Rect(-Vector2::Scale(pivot, size), size);
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    Rect r = RectInParent();
    Vector2 pivotPos = r.min() + Vector2::Scale(r.size(), pivot);
    if (Canvas* c = RootCanvasOf(this)) return (pivotPos + local) * c->scaleFactor();
    Vector2 inParent = pivotPos + Rotate(transform(), local, false);
    if (RectTransform* p = parentRect()) return p->LocalToScreen(inParent);
    return inParent;
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    Rect r = RectInParent();
    Vector2 pivotPos = r.min() + Vector2::Scale(r.size(), pivot);
    if (Canvas* c = RootCanvasOf(this)) return screen / c->scaleFactor() - pivotPos;
    // Undoes LocalToScreen from the outside in: the parents first, then the pivot offset, then
    // this element's rotation and scale.
    Vector2 inParent = parentRect() ? parentRect()->ScreenToLocal(screen) : screen;
    return Rotate(transform(), inParent - pivotPos, true);
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    Vector2 c[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    std::array<Vector3, 4> out;
    for (int i = 0; i < 4; ++i) {
        Vector2 s = LocalToScreen(c[i]);
        out[i] = Vector3(s.x, s.y, 0);
    }
    return out;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Rect r = rect();
    // In local space a rotated rectangle is upright again, so four comparisons are enough. Points
    // on an edge count as inside.
    Vector2 l = ScreenToLocal(screen);
    return l.x >= r.xMin() && l.x <= r.xMax() && l.y >= r.yMin() && l.y <= r.yMax();
}

}  // namespace eng::ui
