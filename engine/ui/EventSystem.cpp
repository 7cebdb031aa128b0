/*
 * Turns raw pointer positions and actions into handler calls on UI objects. Each injected event
 * raycasts, moves the hover to the topmost hit, and then runs its press, move or release step on
 * state kept per pointer id. Down picks the press and drag targets, Move may turn the press into a
 * drag, and Up settles the click, ends the drag and clears the targets. Targets are kept as
 * handles between events and copied into the event data as plain pointers before handlers read
 * them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

namespace eng::ui {

ENG_COMPONENT(EventSystem, eng::Behaviour);

namespace {
// The handles are the lasting record of the targets; the matching pointers in data are copies, so
// a change to a handle must be followed by Refresh before handlers run.
struct PointerState {
    PointerEventData data;
    Handle<GameObject> enter, press, rawPress, drag;
    bool down = false;
};
struct Pointers {
    std::map<int, PointerState> byId;  // node-based: a state stays put while handlers inject more
    int last = EventSystem::kMouse;
    // Handed out by pointer() when the last pointer id has no state yet.
    PointerEventData none;
};
Pointers& P() {
    static Pointers p;
    static bool reg = StaticReset::Register([] { p = Pointers{}; });
    (void)reg;
    return p;
}
// Creates the state on the first event of an id. The id is written each time because a new
// PointerEventData starts out as the mouse's.
PointerState& S(int id) {
    PointerState& s = P().byId[id];
    s.data.pointerId = id;
    return s;
}

// The nearest object from go upwards with a live behaviour implementing I.
template <typename I>
GameObject* FindHandler(GameObject* go) {
    // Returns the object, not the behaviour, so that Execute can later reach all behaviours on it
    // that implement the interface. The nearest match wins: a click on a label inside a button
    // resolves to the button if the label has no handler.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool found = false;
        Runtime::ForEachLiveBehaviour(t->gameObject(), [&](Behaviour* b) { found = found || dynamic_cast<I*>(b); });
        if (found) return t->gameObject();
    }
    return nullptr;
}

template <typename I, typename F>
void Execute(GameObject* go, F f) {
    if (!go) return;
    // Receivers are collected as handles before the first call, since a handler may add or destroy
    // behaviours; each handle is checked again just before its turn.
    std::vector<Handle<Behaviour>> hs;
    Runtime::ForEachLiveBehaviour(go, [&](Behaviour* b) {
        if (dynamic_cast<I*>(b)) hs.emplace_back(b);
    });
    for (auto& h : hs)
        if (Behaviour* b = h.get()) f(dynamic_cast<I*>(b));
}

void Refresh(PointerState& s) {
    s.data.pointerEnter = s.enter.get();
    s.data.pointerPress = s.press.get();
    s.data.rawPointerPress = s.rawPress.get();
    s.data.pointerDrag = s.drag.get();
}

// An object counts as under itself, which UpdateHover relies on when one hover target is an
// ancestor of the other.
bool IsUnder(GameObject* child, GameObject* ancestor) {
    for (Transform* t = child ? child->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == ancestor) return true;
    return false;
}

// Moving from child A to sibling B of one panel exits A and enters B, while the panel, holding
// both, gets neither call. With a null hit the whole old chain exits; with no old object the whole
// new chain enters.
void UpdateHover(PointerState& s, GameObject* hit) {
    GameObject* old = s.enter.get();
    if (old == hit) return;
    // Exit the old chain up to the common ancestor, enter the new one likewise.
    for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent()) {
        if (hit && IsUnder(hit, t->gameObject())) break;
        Execute<IPointerExitHandler>(t->gameObject(), [&](IPointerExitHandler* h) { h->OnPointerExit(s.data); });
    }
    // Set between the two loops, so exit handlers run while the old object is still recorded and
    // enter handlers already see the new one.
    s.enter = Handle<GameObject>(hit);
    Refresh(s);
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        if (old && IsUnder(old, t->gameObject())) break;
        Execute<IPointerEnterHandler>(t->gameObject(), [&](IPointerEnterHandler* h) { h->OnPointerEnter(s.data); });
    }
}
}  // namespace

EventSystem* EventSystem::current() { return GameObject::FindObjectOfType<EventSystem>(); }
const PointerEventData& EventSystem::pointer() {
    // Uses find, not S(), so that asking does not create a state for an unknown pointer.
    auto it = P().byId.find(P().last);
    return it != P().byId.end() ? it->second.data : P().none;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 position) {
    std::vector<RaycastResult> out;
    auto roots = Canvas::SortedRoots();
    // Both lists come in draw order, bottom first, so walking them backwards puts the topmost
    // graphic at the front. Between canvases of equal order, the one created later is hit first.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        Canvas* c = *it;
        auto gs = UiRegistry::GraphicsOf(c);
        for (int i = static_cast<int>(gs.size()) - 1; i >= 0; --i) {
            Graphic* g = gs[i];
            if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
            auto* rt = g->rectTransform();
            if (!rt || !rt->ContainsScreenPoint(position)) continue;
            if (!CanvasGroup::EffectiveBlocksRaycasts(g->gameObject())) continue;
            out.push_back({g, g->gameObject(), c->effectiveSortingOrder(), i});
        }
    }
    return out;
}

GameObject* EventSystem::hovered() { return hovered(P().last); }

GameObject* EventSystem::hovered(int pointerId) {
    auto it = P().byId.find(pointerId);
    return it != P().byId.end() ? it->second.enter.get() : nullptr;
}

void EventSystem::InjectPointer(Vector2 position, PointerAction action, Vector2 delta, int pointerId) {
    // Set before any handler runs, so pointer() and hovered() called from one describe this
    // event's pointer.
    P().last = pointerId;
    PointerState& s = S(pointerId);
    s.data.used = false;
    s.data.position = position;
    s.data.delta = delta;
    auto hits = RaycastAll(position);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject;
    UpdateHover(s, hit);
    // Needed although UpdateHover refreshes too: that one returns early when the hover is
    // unchanged, and a press or drag target may have gone since the last event.
    Refresh(s);

    switch (action) {
    case PointerAction::Down: {
        s.down = true;
        s.data.pressPosition = position;
        s.data.eligibleForClick = true;
        s.data.dragging = false;
        s.rawPress = Handle<GameObject>(hit);
        GameObject* downTarget = FindHandler<IPointerDownHandler>(hit);
        GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
        // A down handler takes precedence over a click handler. Up clicks only if the nearest
        // click handler under the release is this same object.
        s.press = Handle<GameObject>(downTarget ? downTarget : clickTarget);
        s.drag = Handle<GameObject>(FindHandler<IDragHandler>(hit));
        Refresh(s);
        Execute<IPointerDownHandler>(downTarget, [&](IPointerDownHandler* h) { h->OnPointerDown(s.data); });
        break;
    }
    case PointerAction::Move: {
        if (!s.down) break;
        GameObject* drag = s.drag.get();
        // Squared lengths are compared, and reaching the threshold is enough: with 10, a move of
        // (6, 8) gives 100 >= 100 and starts the drag.
        if (drag && !s.data.dragging &&
            (position - s.data.pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) {
            s.data.dragging = true;
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(s.data); });
            // A drag taken by another object than the pressed one cancels the click.
            if (drag != s.press.get()) {
                // The pressed object gets its up call now; press is then cleared, so the later Up
                // does not send it a second one. When press and drag are the same object, it keeps
                // both and can still be clicked.
                Execute<IPointerUpHandler>(s.press.get(), [&](IPointerUpHandler* h) { h->OnPointerUp(s.data); });
                s.data.eligibleForClick = false;
                s.press = {};
                Refresh(s);
            }
        }
        // The move that begins a drag also delivers the first OnDrag.
        if (drag && s.data.dragging) Execute<IDragHandler>(drag, [&](IDragHandler* h) { h->OnDrag(s.data); });
        break;
    }
    case PointerAction::Up: {
        if (!s.down) break;
        s.down = false;
        GameObject* press = s.press.get();
        // Handlers run in the order up, click, end drag, and the targets are cleared only
        // afterwards, so each of them still finds dragging and the press data in place.
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(s.data); });
        GameObject* clickHere = FindHandler<IPointerClickHandler>(hit);
        if (press && s.data.eligibleForClick && clickHere == press)
            Execute<IPointerClickHandler>(clickHere, [&](IPointerClickHandler* h) { h->OnPointerClick(s.data); });
        if (s.data.dragging)
            Execute<IEndDragHandler>(s.drag.get(), [&](IEndDragHandler* h) { h->OnEndDrag(s.data); });
        s.data.dragging = false;
        s.data.eligibleForClick = false;
        s.press = {};
        s.rawPress = {};
        s.drag = {};
        Refresh(s);
        // A lifted finger is over nothing any more.
        if (pointerId != kMouse) UpdateHover(s, nullptr);
        break;
    }
    }
}

// The raycast runs once per action, so if the down handler hides the object, the release hits
// something else and no click follows.
void EventSystem::Click(Vector2 position, int pointerId) {
    InjectPointer(position, PointerAction::Down, {0, 0}, pointerId);
    InjectPointer(position, PointerAction::Up, {0, 0}, pointerId);
}

}  // namespace eng::ui
