// UI built from content files, and the ImGui drawing path in a window-less ImGui frame.
#include <gtest/gtest.h>
#include <imgui.h>

#include "EngineFixture.h"
#include "engine/core/Hierarchy.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/Widgets.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Receiver for the button's binding: it keeps the last argument, so a test can see that the click
// arrived and what it carried.
class Garage : public Behaviour {
public:
    std::string opened;
    // Registers Open under the name that the content's onClick entry uses; the binding finds the
    // method by this string.
    static void Describe(TypeBuilder<Garage>& t) { t.Method("Open", &Garage::Open); }
    void Open(const std::string& what) { opened = what; }
};
ENG_COMPONENT(Garage, eng::Behaviour);

// A canvas with one button anchored to its bottom-right corner. The click entry refers to the root
// by its id "1" and names the Garage component there. The scaler matches height only, so on a 1920
// by 1080 screen one unit is 1080 / 720 = 1.5 pixels.
const char* kMenu = R"({
  "name": "Menu", "id": "1",
  "components": [{"type": "Canvas", "fields": {"sortingOrder": 3}},
                 {"type": "CanvasScaler", "fields": {"referenceResolution": [1280, 720], "matchWidthOrHeight": 1}},
                 {"type": "Garage"}],
  "children": [{"name": "Shop", "id": "2",
                "components": [{"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0],
                                 "pivot": [1, 0], "anchoredPosition": [-20, 20], "sizeDelta": [200, 80]}},
                               {"type": "Image", "fields": {"color": "#FF8000", "type": "Filled", "fillAmount": 0.5,
                                 "fillMethod": "Horizontal"}},
                               {"type": "Button", "fields": {"onClick": [
                                 {"target": {"ref": "1", "component": "Garage"}, "method": "Open", "argument": "bikes"}]}}],
                "children": [{"name": "Label", "components": [
                                 {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
                                 {"type": "RichText", "fields": {"text": "Shop <sprite name=cart>", "fontSize": 24}}]}]}]
})";

class UiContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The size is set before the menu is built, since the expected pixel positions depend on
        // it.
        UiScreen::Set(1920, 1080);
        HierarchyBuilder b("menu.json");
        menu = b.Add(Json::parse(kMenu), nullptr, scene);
        b.Finish();
    }
    GameObject* menu = nullptr;
};

TEST_F(UiContentTest, ContentBuiltButtonCallsItsBindingWithTheArgument) {
    ASSERT_NE(menu, nullptr);
    // Checked first, so that a problem in the content is reported as such and not as a missed
    // click further down.
    EXPECT_EQ(Errors(), 0);
    auto* shop = GameObject::Find("Menu/Shop");
    ASSERT_NE(shop, nullptr);
    auto* img = shop->GetComponent<Image>();
    EXPECT_EQ(img->type, ImageType::Filled);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.5f);
    // Bottom-right corner, 20 units in, at scale 1.5.
    auto c = shop->GetComponent<RectTransform>()->GetWorldCorners();
    // Corner 3 is the bottom-right one and y is measured upwards from the bottom of the screen, so
    // the 20-unit offsets become 30 pixels on each axis.
    EXPECT_NEAR(c[3].x, 1920 - 30, 1e-3f);
    EXPECT_NEAR(c[3].y, 30, 1e-3f);
    // The 200 by 80 unit button covers x 1590 to 1890 and y 30 to 150 in pixels, so (1860, 60)
    // lies well inside it.
    EventSystem::Click({1920 - 60, 60});
    EXPECT_EQ(menu->GetComponent<Garage>()->opened, "bikes");

    // A clone keeps its binding, pointed at the clone's own target.
    auto* copy = Instantiate(menu);
    // The clone covers the original exactly; order 9 against the content's 3 puts it on top, so it
    // receives the click.
    copy->GetComponent<Canvas>()->sortingOrder = 9;
    EventSystem::Click({1920 - 60, 60});
    EXPECT_EQ(copy->GetComponent<Garage>()->opened, "bikes");
}

TEST_F(UiContentTest, DrawEmitsImGuiGeometryForVisibleGraphicsOnly) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no settings file from tests
    io.DisplaySize = ImVec2(1920, 1080);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The font atlas has to be built before the first NewFrame, even though the pixels themselves
    // are not used here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // Runs one whole ImGui frame and returns the vertices it produced, which is how the test sees
    // what was drawn without a window.
    auto drawnVertices = [] {
        ImGui::NewFrame();
        UiRenderer::Draw();
        ImGui::Render();
        return ImGui::GetDrawData()->TotalVtxCount;
    };
    int visible = drawnVertices();
    EXPECT_GT(visible, 0);
    // With a font loaded, text is measured with it.
    auto* label = GameObject::Find("Menu/Shop/Label")->GetComponent<RichText>();
    EXPECT_GT(label->preferredWidth(), 24);

    // A group at the root with alpha 0 hides the graphics below it, so the same menu gives fewer
    // vertices.
    menu->AddComponent<CanvasGroup>()->alpha = 0;
    EXPECT_LT(drawnVertices(), visible);

    DevOverlay::HandleKey("F1");
    EXPECT_TRUE(DevOverlay::visible());
    drawnVertices();  // ImGui hides a new window for its first frame
    EXPECT_GT(drawnVertices(), 0) << "the overlay window draws";
    // F1 toggles the overlay, while F2 leaves it open, so it takes a second F1 to hide it.
    DevOverlay::HandleKey("F2");
    EXPECT_TRUE(DevOverlay::visible());
    DevOverlay::HandleKey("F1");
    EXPECT_FALSE(DevOverlay::visible());
    // The context belongs to this test alone; the fixture neither creates nor destroys one.
    ImGui::DestroyContext(ctx);
}

}  // namespace
