/*
 * Decides which canvases are drawn and hit, in what order and at what scale, and how canvas groups
 * combine along a hierarchy. A canvas enters one shared handle list when it is enabled and stays
 * there when disabled; SortedRoots drops dead handles and filters the rest on each call. Order and
 * scale are worked out by walking the parents at call time, so nothing cached has to be refreshed
 * after reparenting. The group queries climb the same way and fold the enabled groups they meet
 * into one value.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/UiRegistry.h"

namespace eng {
template <> struct EnumNames<ui::RenderMode> {
    static constexpr std::array names{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
};
template <> struct EnumNames<ui::ScaleMode> {
    static constexpr std::array names{"ConstantPixelSize", "ScaleWithScreenSize"};
};
}  // namespace eng

namespace eng::ui {

// Tests change the screen size; each starts again from the default.
static bool screenReset = StaticReset::Register([] { UiScreen::Set(1280, 720); });

std::vector<Handle<Canvas>>& UiRegistry::canvases() {
    static std::vector<Handle<Canvas>> list;
    // A local static is initialised once, so the reset hook is registered on the first call and
    // not again on later ones.
    static bool reg = StaticReset::Register([] { list.clear(); });
    (void)reg;
    return list;
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting);
}
ENG_COMPONENT(Canvas, eng::Behaviour);

void Canvas::OnEnable() {
    auto& list = UiRegistry::canvases();
    Handle<Canvas> h(this);
    // Enabling can happen more than once and the entry is not removed in between; without the
    // search the same canvas would be returned twice by SortedRoots.
    if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
    // Every UI object needs a rect; a canvas added from code gets one.
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
    Transform* p = transform()->parent();
    return !p || !p->GetComponentInParent<Canvas>(true);
}

// Climbs to the very top without stopping at the first canvas, so the last one found, the
// outermost, wins. With A above B above C, a call on C passes B and returns A; a call on A returns
// A itself.
Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* up = p->GetComponent<Canvas>()) c = up;
    return const_cast<Canvas*>(c);
}

// Only the root's scaler counts: one placed on a nested canvas has no effect here, and a disabled
// one gives 1.
float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    auto* scaler = root->GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    return scaler->ComputeScale();
}

// A nested canvas without overrideSorting ignores its own sortingOrder and asks the nearest canvas
// above, which applies the same rule. Under a root of order 5, a plain nested canvas set to 9
// yields 5; under an overriding canvas of order 20 it yields 20.
int Canvas::effectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    for (Transform* p = transform()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) return c->effectiveSortingOrder();
    return sortingOrder;
}

std::vector<Canvas*> Canvas::SortedRoots() {
    auto& list = UiRegistry::canvases();
    // Dead handles go first, because the loop below dereferences each remaining one without a null
    // check.
    std::erase_if(list, [](const Handle<Canvas>& h) { return !h.get(); });
    std::vector<Canvas*> out;
    for (auto& h : list) {
        Canvas* c = h.get();
        if (!c->isActiveAndEnabled() || c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
        // Nested canvases that override sorting are listed beside the roots;
        // UiRegistry::GraphicsOf leaves them out of their parent's walk, so their graphics appear
        // once.
        if (c->isRootCanvas() || c->overrideSorting) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->effectiveSortingOrder() != b->effectiveSortingOrder())
            return a->effectiveSortingOrder() < b->effectiveSortingOrder();
        return a->creationSeq() < b->creationSeq();
    });
    return out;
}

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}
ENG_COMPONENT(CanvasScaler, eng::Behaviour);

// Returns a positive factor in either mode for ordinary sizes; a zero or negative constant factor,
// reference or screen size falls back to 1, which also keeps the division and logarithms below
// defined.
float CanvasScaler::ComputeScale() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || UiScreen::width <= 0 || UiScreen::height <= 0)
        return 1;
    // Blending exponents makes doubling and halving cancel out. For a 2560x720 screen, a 1280x720
    // reference and a match of 0.5, lw is 1, lh is 0, the blend is 0.5 and the scale is about
    // 1.41.
    float lw = std::log2(UiScreen::width / referenceResolution.x);
    float lh = std::log2(UiScreen::height / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::pow(2.0f, Mathf::LerpUnclamped(lw, lh, m));
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}
ENG_COMPONENT(CanvasGroup, eng::Behaviour);

namespace {
// Walks the groups from the object upwards until one ignores its parents.
template <typename F>
void ForGroups(const GameObject* go, F f) {
    // A null object runs no callback, so the queries below return their starting value: alpha 1,
    // or true.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (auto* g : t->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            f(g);
            // The stop is only noted here, so other groups on the same object still count before
            // the climb ends. A disabled group neither contributes nor stops it.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
}
}  // namespace

// Two nested groups of alpha 0.5 give 0.25; if the inner one ignores its parents, the result is
// 0.5.
float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    ForGroups(go, [&](CanvasGroup* g) { a *= g->alpha; });
    return a;
}
// One false group within reach is enough to switch the object off; a true group nearer to it
// cannot switch it back on.
bool CanvasGroup::EffectiveInteractable(const GameObject* go) {
    bool on = true;
    ForGroups(go, [&](CanvasGroup* g) { on = on && g->interactable; });
    return on;
}
bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject* go) {
    bool on = true;
    ForGroups(go, [&](CanvasGroup* g) { on = on && g->blocksRaycasts; });
    return on;
}

}  // namespace eng::ui
