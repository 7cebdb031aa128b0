#pragma once
// Interactive widgets: buttons, toggles, sliders, dropdowns and scroll views.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Events.h"
#include "engine/ui/UiEvent.h"

namespace eng::ui {

class RectTransform;
class Graphic;
class Text;

class Selectable : public Behaviour {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;

    static void Describe(TypeBuilder<Selectable>& t);
    /// Own flag, enabled and active, and every canvas group above allows interaction.
    bool IsInteractable() const;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    static void Describe(TypeBuilder<Button>& t);
    void OnPointerClick(PointerEventData& e) override;
    /// What a click does, for code and the probe (respects interactable).
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    UiEvent<bool> onValueChanged;

    static void Describe(TypeBuilder<Toggle>& t);
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn = on; }
    void OnPointerClick(PointerEventData& e) override;
};

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    /// The bar's fill: its right anchor follows the normalised value (left anchor 0), so it is as
    /// wide as the value is full. None: nothing moves.
    Handle<RectTransform> fillRect;
    UiEvent<float> onValueChanged;

    static void Describe(TypeBuilder<Slider>& t);
    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEnable() override { UpdateVisuals(); }

private:
    void UpdateVisuals();
    float Clamped(float v) const;
    void FromPointer(const PointerEventData& e);
    float value_ = 0;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<std::string> options;
    Handle<Text> captionText;
    UiEvent<int> onValueChanged;

    static void Describe(TypeBuilder<Dropdown>& t);
    int value() const { return value_; }
    /// Clamped to the options; notifies when it changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void RefreshShownValue();
    void ClearOptions() { options.clear(); value_ = 0; }
    void AddOptions(const std::vector<std::string>& o) { options.insert(options.end(), o.begin(), o.end()); }
    /// The option list opens on click; picking is SetValue.
    bool expanded() const { return expanded_; }
    void Show() { expanded_ = true; }
    void Hide() { expanded_ = false; }
    void OnPointerClick(PointerEventData& e) override;
    void Start() override { RefreshShownValue(); }

private:
    int value_ = 0;
    bool expanded_ = false;
};

class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;   ///< none: the scroll rect's own rectangle
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  ///< velocity left after one second
    Vector2 velocity{0, 0};           ///< canvas units per second
    UiEvent<Vector2> onValueChanged;

    static void Describe(TypeBuilder<ScrollRect>& t);
    /// 0 is left/bottom, 1 right/top.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void StopMovement() { velocity = {0, 0}; }
    bool dragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;

private:
    RectTransform* view() const;
    void MoveContent(Vector2 canvasDelta);
    bool dragging_ = false;
    Vector2 lastDragDelta_{0, 0};
};

}  // namespace eng::ui

