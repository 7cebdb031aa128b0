// Layout, pointer routing and widget events of the retained UI.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/Widgets.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Receives the button calls that are bound by method name instead of by lambda.
class Counter : public Behaviour {
public:
    int hits = 0;
    int last = 0;
    static void Describe(TypeBuilder<Counter>& t) {
        // The string is what a binding looks up, so renaming it breaks the "Hit" and "Add"
        // bindings in the tests below.
        t.Method("Hit", &Counter::Hit);
        t.Method("Add", &Counter::Add);
    }
    void Hit() { ++hits; }
    // Stores the argument as well as adding it, so a test can tell that 5 was passed on and not
    // just that some sum came out.
    void Add(int n) { hits += n; last = n; }
};
ENG_COMPONENT(Counter, eng::Behaviour);

// Builders for small UI trees. Each test makes its own canvases and sends pointer events in screen
// pixels.
class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UiScreen::Set(1280, 720);
    }
    // Adds no scaler, so on these canvases one unit is one pixel. LayoutTest adds its own.
    static Canvas* MakeCanvas(const char* name, int order) {
        auto* go = GameObject::Create(name);
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    // Leaves anchors and pivot at their defaults, where pos is measured from the parent's centre.
    // Tests that need others set them on the returned rect.
    static RectTransform* MakeRect(const char* name, Component* parent, Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create(name);
        // Passing false keeps the local values instead of preserving the world pose, so the
        // parent's own transform applies to the child.
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    // A button with an image, centred at pos on the parent (canvas centre is the origin).
    static Button* MakeButton(const char* name, Component* parent, Vector2 pos, int* clicks) {
        // At the canvas centre this size covers x 540 to 740 and y 320 to 400, which the click
        // points in the tests rely on.
        auto* rt = MakeRect(name, parent, pos, {200, 80});
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The lambda copies the pointer, not the count, so the caller's int must live as long as
        // the button can be clicked.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Half of the 1280x720 set in SetUp; the two must change together.
    static Vector2 Centre() { return {640, 360}; }
};

TEST_F(UiTest, ClickReachesTopmostButtonOfHighestCanvas) {
    int low = 0, high = 0, inner = 0;
    // The higher canvas is created first: order comes from sortingOrder, not creation.
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* bottom = MakeCanvas("Bottom", 0);
    MakeButton("Low", bottom, {0, 0}, &low);
    MakeButton("High", top, {0, 0}, &high);
    EventSystem::Click(Centre());
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);

    // Within one canvas the later sibling is drawn over the earlier one.
    MakeButton("HighOver", top, {0, 0}, &inner);
    EventSystem::Click(Centre());
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(high, 1);

    // Off the top canvas's buttons the click falls to the lower canvas.
    MakeButton("LowSide", bottom, {400, 0}, &low);
    // LowSide is centred at 640 + 400 = 1040 and starts at x = 940, well right of the top buttons,
    // which end at 740. It shares the counter with Low, which was still 0.
    EventSystem::Click({1040, 360});
    EXPECT_EQ(low, 1);
}

TEST_F(UiTest, BlockingCanvasGroupStopsClicksBehindIt) {
    int behind = 0, onPanel = 0;
    Canvas* lowC = MakeCanvas("Game", 0);
    Canvas* modal = MakeCanvas("Modal", 5);
    MakeButton("Behind", lowC, {0, 0}, &behind);
    // A full-screen panel whose group blocks raycasts but is not interactable.
    auto* panel = MakeRect("Panel", modal, {0, 0}, {0, 0});
    // Anchors from 0 to 1 with a size delta of 0 make the panel exactly as large as its canvas.
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 1};
    panel->gameObject()->AddComponent<Image>();
    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    Button* b = MakeButton("OnPanel", panel, {0, 0}, &onPanel);

    EventSystem::Click(Centre());
    EXPECT_EQ(behind, 0) << "the panel covers the button behind it";
    EXPECT_EQ(onPanel, 0) << "the group makes its buttons non-interactable";
    EXPECT_FALSE(b->IsInteractable());

    // The flag is changed on the live group and the next click must already see it, with no
    // rebuild in between.
    group->interactable = true;
    EventSystem::Click(Centre());
    EXPECT_EQ(onPanel, 1);

    // The group's flag also covers the button inside it, so the same click now passes both panel
    // and OnPanel and reaches Behind.
    group->blocksRaycasts = false;
    EventSystem::Click(Centre());
    EXPECT_EQ(behind, 1) << "a group that does not block lets the click through";
    EXPECT_EQ(onPanel, 1);
}

TEST_F(UiTest, NonInteractableTopButtonSwallowsClickAndReleaseElsewhereCancels) {
    int low = 0, high = 0;
    Canvas* c = MakeCanvas("C", 0);
    MakeButton("Low", c, {0, 0}, &low);
    Button* top = MakeButton("High", c, {0, 0}, &high);
    top->interactable = false;
    EventSystem::Click(Centre());
    // The sum checks two things at once: the disabled button ignores the click, and it does not
    // hand it on to the button underneath.
    EXPECT_EQ(high + low, 0);

    top->interactable = true;
    // Press and release are sent separately because Click() has a single position. The point 10,
    // 10 lies far outside the button's 540 to 740 by 320 to 400.
    EventSystem::InjectPointer(Centre(), PointerAction::Down);
    EventSystem::InjectPointer({10, 10}, PointerAction::Up);
    EXPECT_EQ(high, 0) << "a press released off the button is no click";
}

// One row of the layout table: the five rect fields that go in, the screen size, and the pixel
// rectangle that must come out.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    int screenW, screenH;
    Rect expectedScreen;  // x, y, w, h in pixels, origin bottom left
};

class LayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, AnchoredRectOnScreen) {
    const LayoutCase& p = GetParam();
    // Replaces the fixture's size before the canvas is made, so the whole layout is built for this
    // row's screen.
    UiScreen::Set(p.screenW, p.screenH);
    Canvas* c = MakeCanvas("Canvas", 0);
    auto* scaler = c->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1280, 720};
    // With the reference height of 720, a 1080 pixel high screen gives 1080 / 720 = 1.5, whatever
    // its width.
    scaler->matchWidthOrHeight = 1;  // scale follows the height
    auto* rt = MakeRect("R", c, p.anchoredPosition, p.sizeDelta);
    // Anchors and pivot are assigned after position and size. The rectangle must come from the
    // final five values together, so this order must not alter the result.
    rt->anchorMin = p.anchorMin;
    rt->anchorMax = p.anchorMax;
    rt->pivot = p.pivot;
    auto corners = rt->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right, so these two span the rectangle.
    Rect got = Rect::MinMaxRect(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    EXPECT_NEAR(got.x, p.expectedScreen.x, 1e-3f);
    EXPECT_NEAR(got.y, p.expectedScreen.y, 1e-3f);
    EXPECT_NEAR(got.width, p.expectedScreen.width, 1e-3f);
    EXPECT_NEAR(got.height, p.expectedScreen.height, 1e-3f);
}

// For stretch_hd the 1280x720 units less 40 leave 1240x680, times 1.5 is 1860x1020, and the
// 20-unit margin becomes 30. For point_hd the rect's top right is at 1270, 710 and its bottom left
// at 1070, 610, which scales to 1605, 915 with a size of 300x150. For stretch_wide the width is
// 1560 - 40 = 1520. In bar_hd the 50-unit height becomes 75.
INSTANTIATE_TEST_SUITE_P(
    StretchAndPoint, LayoutTest,
    ::testing::Values(
        // Stretch with 20-unit margins: canvas units equal pixels at the reference size.
        LayoutCase{"stretch_ref", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1280, 720, {20, 20, 1240, 680}},
        // At 1920x1080 the scale is 1.5: the canvas is still 1280x720 units.
        LayoutCase{"stretch_hd", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1920, 1080, {30, 30, 1860, 1020}},
        // A wider screen at the same height keeps the scale 1 and widens the canvas.
        LayoutCase{"stretch_wide", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1560, 720, {20, 20, 1520, 680}},
        // Top-right point anchor, pivot at its top-right corner, 10 units in from the corner.
        LayoutCase{"point_ref", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, 1280, 720, {1070, 610, 200, 100}},
        LayoutCase{"point_hd", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 100}, 1920, 1080, {1605, 915, 300, 150}},
        // Bottom strip: stretched horizontally, fixed height.
        LayoutCase{"bar_hd", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 50}, 1920, 1080, {0, 0, 1920, 75}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ChildRectFollowsParentRotationAndScale) {
    Canvas* c = MakeCanvas("Canvas", 0);
    auto* parent = MakeRect("P", c, {0, 0}, {400, 200});
    // Scaling the parent must scale the child's offset as well as its size.
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = MakeRect("C", parent, {50, 0}, {10, 10});
    auto corners = child->GetWorldCorners();
    // The child's left edge is at 50 - 5 = 45 units from the parent's centre, doubled to 90, so it
    // lies at x = 730. Its top edge is 5 units up, which gives y = 370.
    EXPECT_NEAR(corners[0].x, 640 + 2 * 45, 1e-3f);
    EXPECT_NEAR(corners[2].y, 360 + 2 * 5, 1e-3f);
    // Scale goes back to 1 so that the next numbers come from the rotation alone.
    parent->transform()->SetLocalScale({1, 1, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    // A quarter turn takes the offset (50, 0) to (0, 50), so the centre moves from 690, 360 to
    // 640, 410.
    Vector2 centre = child->LocalToScreen({0, 0});
    EXPECT_NEAR(centre.x, 640, 1e-3f);
    EXPECT_NEAR(centre.y, 410, 1e-3f);
    EXPECT_TRUE(child->ContainsScreenPoint({640, 410}));
    // This is where the child would be without the turn, so a hit test that ignored rotation would
    // fail here.
    EXPECT_FALSE(child->ContainsScreenPoint({690, 360}));
}

TEST_F(UiTest, ButtonKeepsSceneBoundListenersWhenRunTimeOnesAreRemoved) {
    Canvas* c = MakeCanvas("C", 0);
    auto* target = GameObject::Create("Target")->AddComponent<Counter>();
    int runtime = 0;
    Button* b = MakeButton("B", c, {0, 0}, &runtime);
    // A persistent call holds a target, a method name and an argument, as a scene file would
    // supply them. Hit takes no argument, so its slot stays empty.
    b->onClick.persistentCalls.push_back({Handle<Component>(target), "Hit", {}});
    b->onClick.persistentCalls.push_back({Handle<Component>(target), "Add", CallArg{5}});
    EventSystem::Click(Centre());
    EXPECT_EQ(runtime, 1);
    // One click runs both bound calls: 1 from Hit plus 5 from Add.
    EXPECT_EQ(target->hits, 6);
    EXPECT_EQ(target->last, 5);

    b->onClick.RemoveAllListeners();
    EXPECT_EQ(b->onClick.GetPersistentEventCount(), 2);
    EventSystem::Click(Centre());
    // The removed lambda stays at 1, while the bound calls add another 6 and bring hits to 12.
    EXPECT_EQ(runtime, 1);
    EXPECT_EQ(target->hits, 12);
}

TEST_F(UiTest, BindingsLoadFromContentAndBadMethodLogsOnce) {
    auto* target = GameObject::Create("Target")->AddComponent<Counter>();
    auto* b = GameObject::Create("B")->AddComponent<Button>();
    // What a content file holds, resolved through the reflection's codec.
    struct Ctx : LoadContext {
        Object* obj;
        // Ignores the reference and returns the same object for both bindings, so the ref number
        // in the JSON has no effect here.
        Object* Resolve(const Json&) override { return obj; }
    } ctx;
    ctx.obj = target->gameObject();
    // The first binding names the Counter component on the resolved object. The second names none
    // and asks for a method that Counter does not register.
    Json j = Json::parse(R"([{"target": {"ref": 1, "component": "Counter"}, "method": "Add", "argument": 3},
                             {"target": {"ref": 1}, "method": "Missing"}])");
    // Goes through the reflected field's loader rather than filling persistentCalls by hand, so
    // the JSON form itself is tested.
    ASSERT_TRUE(TypeRegistry::Of<Button>()->FindField("onClick")->load(b, j, ctx));
    // Runs the fixups collected by the load, and must come before the first Press().
    ctx.RunFixups();
    b->Press();
    b->Press();
    // Two presses of Add(3) give 6, so the bad binding beside it does not stop the good one.
    EXPECT_EQ(target->hits, 6);
    // One error when the file is read, one warning on the first press; the second press adds nothing.
    EXPECT_EQ(Log::Count(LogLevel::Error, "method \"Missing\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "method \"Missing\""), 2);
}

TEST_F(UiTest, ToggleSliderDropdownNotifyUnlessToldNot) {
    auto* go = GameObject::Create("W");
    auto* t = go->AddComponent<Toggle>();
    auto* s = go->AddComponent<Slider>();
    auto* d = go->AddComponent<Dropdown>();
    int tn = 0, sn = 0, dn = 0;
    t->onValueChanged.AddListener([&](bool) { ++tn; });
    s->onValueChanged.AddListener([&](float) { ++sn; });
    d->onValueChanged.AddListener([&](int) { ++dn; });
    // Silent setter first: the single toggle notification counted below has to come from
    // SetIsOn(true).
    t->SetIsOnWithoutNotify(false);
    t->SetIsOn(true);
    // The range and the whole-number rule are set before the values, because the setters apply
    // them: 3.4 is rounded to 3, and 42 is clamped to 10.
    s->maxValue = 10;
    s->wholeNumbers = true;
    s->SetValueWithoutNotify(3.4f);
    EXPECT_EQ(s->value(), 3);
    s->SetValue(42);
    EXPECT_EQ(s->value(), 10);
    // The options must be there before an index is set, since the index is limited to the last
    // one, here 2.
    d->options = {"Low", "Mid", "High"};
    d->SetValueWithoutNotify(2);
    d->SetValue(9);  // clamped to the last option, unchanged: no notification
    // A real change from 2 to 0, and the one dropdown call that should notify.
    d->SetValue(0);
    EXPECT_EQ(tn, 1);
    EXPECT_EQ(sn, 1);
    EXPECT_EQ(dn, 1);
    EXPECT_EQ(d->value(), 0);
}

TEST_F(UiTest, ScrollViewDragsClampsAndStops) {
    Canvas* c = MakeCanvas("C", 0);
    auto* view = MakeRect("View", c, {0, 0}, {200, 200});
    view->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    auto* content = MakeRect("Content", view, {0, 0}, {200, 1000});
    // Anchor and pivot both sit at the top centre, so an anchored position of 0 lines up the
    // content's top with the view's top.
    content->anchorMin = content->anchorMax = {0.5f, 1};
    content->pivot = {0.5f, 1};
    scroll->content = Handle<RectTransform>(content);
    scroll->horizontal = false;
    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-4f) << "content starts at the top";

    // Drag up by 400 px: content moves up, the view shows lower items.
    Vector2 p = Centre();
    EventSystem::InjectPointer(p, PointerAction::Down);
    // The pointer goes from y = 360 to 760, past the view's top edge at 460, so the drag must stay
    // with the view it began on.
    for (int i = 0; i < 4; ++i) {
        p.y += 100;
        EventSystem::InjectPointer(p, PointerAction::Move, {0, 100});
    }
    EventSystem::InjectPointer(p, PointerAction::Up);
    // Content of 1000 in a view of 200 leaves 800 to scroll. Moving 400 of that takes the position
    // from 1 down to 0.5.
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.5f, 1e-4f);
    // Velocity is positive upwards, while the normalized position falls as the content moves up.
    EXPECT_GT(scroll->velocity.y, 0);
    Frame();
    EXPECT_LT(scroll->normalizedPosition().y, 0.5f) << "inertia keeps it moving";
    scroll->StopMovement();
    // Compared exactly after one more frame, so even a small remaining drift fails.
    float stopped = scroll->normalizedPosition().y;
    Frame();
    EXPECT_EQ(scroll->normalizedPosition().y, stopped);

    // A target outside 0 to 1 is clamped, so -3 ends at the bottom.
    scroll->SetNormalizedPosition({0, -3});
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4f);
}

TEST_F(UiTest, RichTextKeepsRawTextAndMeasuresSprites) {
    auto* t = GameObject::Create("L")->AddComponent<RichText>();
    t->fontSize = 20;
    t->text = "<b>Coins</b> <sprite name=\"coin\"> x3";
    EXPECT_EQ(t->text, "<b>Coins</b> <sprite name=\"coin\"> x3");
    // The bold tags are no sprites and must not appear in this list.
    EXPECT_EQ(t->spriteNames(), std::vector<std::string>{"coin"});
    // "Coins " + sprite (one em) + " x3": 9 characters at half an em, plus 20 for the sprite.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 9 * 10 + 20);
    // The lone "<" is ordinary text and the sprite name has no quotes. "a < b " is 6 characters of
    // 10 plus a sprite of 20, so 80. The new text must also replace the old sprite list.
    t->text = "a < b <sprite name=star>";
    EXPECT_EQ(t->spriteNames(), std::vector<std::string>{"star"});
    EXPECT_FLOAT_EQ(t->preferredWidth(), 6 * 10 + 20);
}

}  // namespace
