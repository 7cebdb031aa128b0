/*
 * Implements the interactive widgets: pointer input or a call from code changes a value, updates
 * what displays it and then fires the widget's event. The pointer handlers of buttons, toggles,
 * sliders and dropdowns check IsInteractable, while SetIsOn and SetValue do not, so code can still
 * change a disabled widget. Sliders and dropdowns load their value through the setters that don't
 * notify. ScrollRect stores its position in the content's anchoredPosition, and dragging leaves a
 * velocity that LateUpdate uses up.
 */
#include "engine/ui/Widgets.h"

#include <cmath>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng::ui {

namespace {
void LogOnce(const std::string& line) {
    static std::set<std::string> seen;
    static bool reg = StaticReset::Register([] { seen.clear(); });
    (void)reg;
    if (seen.insert(line).second) Log::Error(line);
}
}  // namespace

namespace detail {
CallArg ToCallArg(bool v) { return v; }
CallArg ToCallArg(int v) { return v; }
CallArg ToCallArg(float v) { return v; }
CallArg ToCallArg(const std::string& v) { return v; }
}  // namespace detail


void Selectable::Describe(TypeBuilder<Selectable>& t) {
    t.Field("interactable", &Selectable::interactable).Field("targetGraphic", &Selectable::targetGraphic);
}
ENG_COMPONENT(Selectable, eng::Behaviour);

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectiveInteractable(gameObject());
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick);
    t.Method("Press", &Button::Press);
}
ENG_COMPONENT(Button, eng::ui::Selectable);

void Button::OnPointerClick(PointerEventData&) { Press(); }
void Button::Press() {
    // The check sits here and not in the click handler, so a press from code or a bound method
    // obeys it too.
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::Describe(TypeBuilder<Toggle>& t) {
    t.Field("isOn", &Toggle::isOn).Field("onValueChanged", &Toggle::onValueChanged);
    t.Method("SetIsOn", &Toggle::SetIsOn);
}
ENG_COMPONENT(Toggle, eng::ui::Selectable);

void Toggle::SetIsOn(bool on) {
    // Stopping on an equal value also ends the loop when two toggles set each other from their
    // listeners.
    if (on == isOn) return;
    isOn = on;
    onValueChanged.Invoke(isOn);
}
void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Slider::Describe(TypeBuilder<Slider>& t) {
    // The value property goes through SetValueWithoutNotify, so it is clamped to the limits held
    // at that moment and fires no listener.
    t.Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("fillRect", &Slider::fillRect)
        .Property<float>("value", [](const Slider& s) { return s.value(); },
                         [](Slider& s, const float& v) { s.SetValueWithoutNotify(v); })
        .Field("onValueChanged", &Slider::onValueChanged);
    t.Method("SetValue", &Slider::SetValue);
}
ENG_COMPONENT(Slider, eng::ui::Selectable);

float Slider::Clamped(float v) const {
    // Limits may be given in reverse order. NaN and infinity fall back to the lower one, and
    // wholeNumbers then rounds, so 2.4 becomes 2.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(std::isfinite(v) ? v : lo, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}
void Slider::SetValue(float v) {
    float c = Clamped(v);
    // Compares after clamping: with a slider already at its maximum of 10, SetValue(15) fires
    // nothing.
    if (c == value_) return;
    value_ = c;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}
void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamped(v);
    UpdateVisuals();
}
void Slider::UpdateVisuals() {
    RectTransform* fill = fillRect.get();
    if (!fill) return;
    fill->anchorMin.x = 0;
    // The fill is stretched by its anchor, not resized: 5 in a range of 0 to 20 puts the right
    // anchor at 0.25 of its parent.
    fill->anchorMax.x = Mathf::Clamp01(normalizedValue());
}
float Slider::normalizedValue() const {
    // Equal limits give 0 instead of a division by zero. Reversed limits still work: 7.5 between
    // 10 and 0 is -2.5 / -10 = 0.25.
    return maxValue != minValue ? (value_ - minValue) / (maxValue - minValue) : 0;
}
void Slider::SetNormalizedValue(float n) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n))); }
void Slider::FromPointer(const PointerEventData& e) {
    if (!IsInteractable()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->rect();
    Vector2 l = rt->ScreenToLocal(e.position);
    // Local x is measured from the pivot, so the left edge is subtracted first: 200 wide with a
    // centred pivot, x = -50 gives 50 / 200 = 0.25. A drag past either end is clamped by
    // SetNormalizedValue.
    if (r.width > 0) SetNormalizedValue((l.x - r.xMin()) / r.width);
}
void Slider::OnPointerDown(PointerEventData& e) { FromPointer(e); }
void Slider::OnDrag(PointerEventData& e) { FromPointer(e); }

void Dropdown::Describe(TypeBuilder<Dropdown>& t) {
    t.Field("options", &Dropdown::options)
        .Field("captionText", &Dropdown::captionText)
        .Property<int>("value", [](const Dropdown& d) { return d.value(); },
                       [](Dropdown& d, const int& v) { d.SetValueWithoutNotify(v); })
        .Field("onValueChanged", &Dropdown::onValueChanged);
    t.Method("SetValue", &Dropdown::SetValue);
}
ENG_COMPONENT(Dropdown, eng::ui::Selectable);

void Dropdown::SetValue(int v) {
    int old = value_;
    SetValueWithoutNotify(v);
    // Compares the clamped result: with three options and index 2 selected, SetValue(9) changes
    // nothing and stays silent.
    if (value_ != old) onValueChanged.Invoke(value_);
}
void Dropdown::SetValueWithoutNotify(int v) {
    value_ = options.empty() ? 0 : Mathf::Clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}
void Dropdown::RefreshShownValue() {
    // options can shrink after value_ was set, so the index is checked again and a stale one shows
    // an empty caption.
    if (Text* t = captionText.get()) t->text = value_ < static_cast<int>(options.size()) ? options[value_] : std::string();
}
void Dropdown::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) expanded_ = !expanded_;
}

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}
ENG_COMPONENT(ScrollRect, eng::Behaviour);

RectTransform* ScrollRect::view() const {
    if (auto* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return {0, 0};
    // The content's rectangle is in its parent's space and the view's in its own, so the two
    // compare directly when the content is a child of the view.
    Rect cr = c->RectInParent(), vr = v->rect();
    Vector2 hidden = cr.size() - vr.size();
    Vector2 n;
    // Says how much of the hidden length lies before the view's min edge: a view from -100 to 100
    // and content 500 wide starting at -175 give 75 / 300 = 0.25. The result isn't clamped,
    // because MoveContent detects overshoot by values outside 0 to 1.
    for (int a = 0; a < 2; ++a) n[a] = hidden[a] > 0 ? (vr.min()[a] - cr.min()[a]) / hidden[a] : 0;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.get();
    RectTransform* v = view();
    if (!c || !v) return;
    Rect cr = c->RectInParent(), vr = v->rect();
    Vector2 hidden = cr.size() - vr.size();
    for (int a = 0; a < 2; ++a) {
        if (hidden[a] <= 0) continue;
        // Inverse of normalizedPosition: 0.25 of 300 hidden units puts the content's min edge at
        // -100 - 75 = -175. anchoredPosition then shifts by the difference, whatever the anchors
        // are.
        float wantMin = vr.min()[a] - Mathf::Clamp01(p[a]) * hidden[a];
        c->anchoredPosition[a] += wantMin - cr.min()[a];
    }
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::MoveContent(Vector2 d) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    Vector2 before = normalizedPosition();
    c->anchoredPosition += d;
    // Clamped movement: the content never leaves the view's edges.
    Vector2 n = normalizedPosition();
    Vector2 clamped{Mathf::Clamp01(n.x), Mathf::Clamp01(n.y)};
    if (!(clamped == n)) {
        // This call fires onValueChanged itself, hence the return before the invoke below.
        SetNormalizedPosition(clamped);
        // Only the axis that hit an edge stops, so a diagonal glide carries on along the other.
        for (int a = 0; a < 2; ++a)
            if (clamped[a] != n[a]) velocity[a] = 0;
        return;
    }
    if (!(n == before)) onValueChanged.Invoke(n);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity = {0, 0};
}
void ScrollRect::OnDrag(PointerEventData& e) {
    Canvas* cv = GetComponentInParent<Canvas>(true);
    float s = cv ? cv->scaleFactor() : 1;
    // The pointer delta is in screen pixels and the content moves in canvas units: 30 pixels at
    // scale 2 move it by 15.
    Vector2 d = e.delta / s;
    MoveContent(d);
    // A frame time near zero would turn a small drag into a huge velocity, so 1/60 second stands
    // in.
    float dt = Time::unscaledDeltaTime() > 1e-4f ? Time::unscaledDeltaTime() : 1.0f / 60.0f;
    lastDragDelta_ = d;
    velocity = d / dt;
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
}
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity = {0, 0};
}

void ScrollRect::LateUpdate() {
    if (dragging_ || !inertia || velocity.sqrMagnitude() < 1e-6f) return;
    float dt = Time::unscaledDeltaTime();
    // decelerationRate is the share of speed left after one second, whatever the frame rate: at
    // 0.25, half a second leaves half. Unscaled time keeps the glide going while the time scale is
    // 0.
    velocity *= std::pow(decelerationRate, dt);
    // Decay alone never reaches zero, so anything below one unit per second is stopped.
    if (velocity.magnitude() < 1) velocity = {0, 0};
    MoveContent(velocity * dt);
}

}  // namespace eng::ui
