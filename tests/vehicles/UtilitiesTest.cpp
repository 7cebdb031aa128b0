// The framework's shared helpers: rounding, wrapping, masks, parents, events and the scene singleton.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/FrameworkUtils.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

// Pins down the edge cases of small shared helpers, then of the event type, the scene singleton
// and the settings asset. The pure helpers are run through tables of input and wanted output and
// need no scene. The others use a fixture, because objects must exist and frames must pass before
// a destroyed component is really gone.
TEST(FrameworkMath, ToIntRoundsHalvesToTheEvenNeighbour) {
    struct Case { float v; int want; };
    // 2.5 and 3.5 are both exact halves, yet one goes down to 2 and the other up to 4, as the even
    // neighbour wins. 1.51 is no half and goes to the nearest.
    for (auto c : {Case{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.49f, 0}, {1.51f, 2}, {-0.5f, 0}})
        EXPECT_EQ(MathExtentions::ToInt(c.v), c.want) << c.v;
}

TEST(FrameworkMath, RepeatWrapsIntoTheRangeBothEndsIncluded) {
    struct Case { int v, min, max, want; };
    // Both ends belong to the range, so 1..10 has a period of 10, not 9. For -15: -15 - 1 = -16,
    // wrapped to 4, plus 1 gives 5. The % operator in C++ keeps the dividend's sign, so values
    // below min need the extra wrap.
    for (auto c : {Case{-15, 1, 10, 5}, {12, 1, 10, 2}, {0, 1, 10, 10}, {5, 1, 10, 5}, {1, 1, 10, 1}, {10, 1, 10, 10},
                   {11, 1, 10, 1}, {2000000000, 0, 9, 0}, {-2000000001, 0, 9, 9}})
        EXPECT_EQ(MathExtentions::Repeat(c.v, c.min, c.max), c.want) << c.v << " in " << c.min << ".." << c.max;
}

TEST(FrameworkMath, ClampsAndMagnitudes) {
    EXPECT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
    EXPECT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
    EXPECT_EQ(MathExtentions::Clamp(5.0f, 1.0f, 3.0f), 3.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-0.4f), 0.4f);
    // The sign is dropped before the limit of 1 applies, so -4 gives 1 rather than 0 or -1.
    EXPECT_EQ(MathExtentions::AbsClamp(-4.0f), 1.0f);
    EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), Vector3(1, 0, 3));
}

TEST(FrameworkMasks, LayerInMaskTakesTheLayerModulo32) {
    struct Case { int mask, layer; bool want; };
    // 257 is 256 + 1, so bits 8 and 0 are set, and layer 40 wraps to 8. Shifting an int by 32 or
    // more is undefined in C++, hence the modulo. Bit 31 makes the mask negative, so a test for
    // "greater than zero" would miss it.
    for (auto c : {Case{257, 8, true}, {257, 9, false}, {257, 0, true}, {257, 40, true}, {257, 41, false},
                   {static_cast<int>(0x80000000u), 31, true}, {static_cast<int>(0x80000000u), 63, true}})
        EXPECT_EQ(MaskExtentions::LayerInMask(c.mask, c.layer), c.want) << c.mask << " layer " << c.layer;
}

class FrameworkUtilsTest : public FrameworkTest {};

TEST_F(FrameworkUtilsTest, CheckParentWalksEveryAncestorButNotItself) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    auto* c = GameObject::Create("C");
    b->transform()->SetParent(a->transform());
    c->transform()->SetParent(b->transform());
    // The chain is A over B over C: the first check is the direct parent, the second needs the
    // walk to go on, and the third shows that a descendant does not count.
    EXPECT_TRUE(TransformExtensions::CheckParent(c->transform(), b->transform()));
    EXPECT_TRUE(TransformExtensions::CheckParent(c->transform(), a->transform()));
    EXPECT_FALSE(TransformExtensions::CheckParent(a->transform(), c->transform()));
    EXPECT_FALSE(TransformExtensions::CheckParent(c->transform(), c->transform()));
}

TEST_F(FrameworkUtilsTest, AnEventRaisedWithoutSubscribersIsNothingAndAHandlerMayLeaveDuringARaise) {
    Action<int> a;
    ActionExtentions::SafeInvoke(a, 3);  // nobody listens: nothing happens
    std::vector<int> got;
    int first = 0;
    // The handler captures the id by reference, because Subscribe returns it only after the lambda
    // has been built.
    first = a.Subscribe([&](int v) {
        got.push_back(v);
        a.Unsubscribe(first);
    });
    a.Subscribe([&](int v) { got.push_back(v * 10); });
    // The first handler leaves while the raise is running, and the second must still be called: 2
    // and 20. The next raise reaches the second alone and adds 30.
    ActionExtentions::SafeInvoke(a, 2);
    ActionExtentions::SafeInvoke(a, 3);
    EXPECT_EQ(got, (std::vector<int>{2, 20, 30}));
}

TEST_F(FrameworkUtilsTest, ASecondSingletonRemovesItselfAndLeavesTheFirst) {
    auto* first = GameObject::Create("GD1")->AddComponent<GroundDetection>();
    EXPECT_EQ(GroundDetection::Instance(), first);
    auto* secondObject = GameObject::Create("GD2");
    secondObject->AddComponent<GroundDetection>();
    // Removal is deferred, so the duplicate is gone only after a frame. Just the component goes;
    // its object stays and can still be asked.
    Frame();
    EXPECT_EQ(GroundDetection::Instance(), first);
    EXPECT_EQ(secondObject->GetComponent<GroundDetection>(), nullptr);
    // Once the first is gone the next one becomes the instance.
    Destroy(first->gameObject());
    Frame();
    auto* third = GameObject::Create("GD3")->AddComponent<GroundDetection>();
    EXPECT_EQ(GroundDetection::Instance(), third);
}

TEST_F(FrameworkUtilsTest, TheSettingsAssetLoadsFromTheContent) {
    VehicleSettings* s = B::Settings();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GameSettings.EnumMeasurementSystem, MeasurementSystem::KM);
    // The asset stores a layer number, which must agree with the project's named layer or the AI's
    // rays would miss the triggers.
    EXPECT_EQ(static_cast<int>(s->GameSettings.LayerForAiDetection), Layers::NameToLayer("AIDetection"));
    EXPECT_TRUE(s->ResourcesSettings.DefaultGroundDetection);
    EXPECT_EQ(Errors(), 0);
}
