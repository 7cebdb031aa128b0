// How the UI looks: the TrueType font at the canvases' sizes, a slider's fill following its value and a
// mask keeping a child's drawing inside its rectangle. Drawn in window-less ImGui frames.
#include <gtest/gtest.h>
#include <imgui.h>

#include "EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiScreen.h"
#include "engine/ui/Widgets.h"

using namespace eng;
using namespace eng::ui;

namespace {

// Gives each test its own ImGui context, and with it a fresh font atlas, on a 1280 by 720 screen
// whose centre is (640, 360). The canvases here have no scaler, so one unit is one pixel.
class UiLookTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UiScreen::Set(1280, 720);
        ctx = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        // The font path is static and one test replaces it, so it is saved here and put back in
        // TearDown for the tests that follow.
        savedFont = UiFonts::fontFile;
    }
    void TearDown() override {
        UiFonts::fontFile = savedFont;
        ImGui::DestroyContext(ctx);
        EngineTest::TearDown();
    }
    /// One ImGui frame of the canvases, the fonts baked before it as the renderer does.
    ImDrawList* DrawFrame() {
        // The order matters: Prepare adds the requested fonts, reading the texture data builds the
        // atlas with them, and only then may the frame begin, because ImGui locks the atlas while
        // a frame is open.
        UiFonts::Prepare();
        unsigned char* px = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&px, &w, &h);
        ImGui::NewFrame();
        UiRenderer::Draw();
        ImGui::Render();
        // The canvases are drawn into the foreground list, so tests read clip rectangles and
        // commands from there.
        return ImGui::GetForegroundDrawList();
    }
    // Creates a child of the given parent; pos is the offset from its anchors, which lie at the
    // parent's centre unless a test moves them.
    static RectTransform* Rect(const char* name, Component* parent, Vector2 pos, Vector2 size) {
        auto* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    ImGuiContext* ctx = nullptr;
    std::string savedFont;
};

TEST_F(UiLookTest, LabelsDrawWithTheTrueTypeFontAtTheirOwnSizeWithTheSixLanguagesLetters) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* label = Rect("Title", canvas, {0, 0}, {600, 80})->gameObject()->AddComponent<Text>();
    label->text = "Straße Año Œuvre Città Ação";
    label->fontSize = 37;
    DrawFrame();  // asks for 37 px
    DrawFrame();  // baked before this one
    ImFont* f = UiFonts::Get(37);
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->FontSize, 37);
    EXPECT_NE(f, ImGui::GetIO().Fonts->Fonts[0]) << "not ImGui's built-in pixel font";
    // The lookup without fallback returns null for a letter the font lacks; the plain lookup would
    // return a substitute glyph and hide the gap.
    for (ImWchar c : {L'ß', L'ñ', L'Œ', L'à', L'ç', L'ã', L'é', L'ü', L'¿', L'€'}) EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << int(c);
    // Measured with the same font it is drawn with: wider than the headless half-em rule would say.
    EXPECT_NEAR(label->preferredWidth(), f->CalcTextSizeA(37, FLT_MAX, 0, label->text.c_str()).x, 0.5f);
    EXPECT_EQ(Errors() + Warnings(), 0);
}

TEST_F(UiLookTest, AMissingFontFileWarnsOnceAndTheBuiltInFontStandsIn) {
    UiFonts::fontFile = "/nonexistent/Font.ttf";
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    auto* label = Rect("Title", canvas, {0, 0}, {600, 80})->gameObject()->AddComponent<Text>();
    label->text = "Hola";
    label->fontSize = 30;
    // Three frames ask for the same missing file, so a single warning shows that the failure is
    // remembered and not reported on each frame.
    for (int i = 0; i < 3; ++i) DrawFrame();
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "/nonexistent/Font.ttf"), 1);
    // The first font in the atlas is ImGui's built-in one, and Get returns it at any failed size
    // instead of null.
    EXPECT_EQ(UiFonts::Get(30), ImGui::GetIO().Fonts->Fonts[0]);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0) << "the label still draws";
}

TEST_F(UiLookTest, ASlidersFillIsAsWideAsItsValue) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    RectTransform* bar = Rect("Bar", canvas, {0, 0}, {400, 20});
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    RectTransform* fill = Rect("Fill", bar, {0, 0}, {0, 0});
    // Anchors from 0 to 1 with no size of its own let the fill span the whole bar; the slider then
    // narrows it to its value.
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    slider->fillRect = fill;
    // The last two values lie outside 0 to 1 and have to be clamped: the widths are 80, 320, 400
    // and 0.
    for (float v : {0.2f, 0.8f, 1.5f, -1.0f}) {
        slider->SetValueWithoutNotify(v);
        auto c = fill->GetWorldCorners();
        EXPECT_NEAR(c[2].x - c[0].x, 400 * std::clamp(v, 0.0f, 1.0f), 0.01f) << v;
        // The 400-pixel bar is centred on x 640, so its left edge is 640 - 200 = 440, and it must
        // not move with the value.
        EXPECT_NEAR(c[0].x, 440, 0.01f) << "grows from the left edge";
    }
    // The notifying setter has to move the fill as well: half of 400 is 200.
    slider->SetValue(0.5f);
    auto c = fill->GetWorldCorners();
    EXPECT_NEAR(c[2].x - c[0].x, 200, 0.01f);
}

TEST_F(UiLookTest, AMaskKeepsItsChildrensDrawingInsideItsRectangle) {
    auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
    RectTransform* button = Rect("Button", canvas, {0, 0}, {620, 70});
    button->gameObject()->AddComponent<Image>();
    // The glow's centre is at x 640 + 310 = 950, the button's right edge, so it covers 930 to 970.
    RectTransform* glow = Rect("Glow", button, {310, 0}, {40, 70});  // half of it past the right edge
    glow->gameObject()->AddComponent<Image>()->color = Color::green;
    // Draws a frame and returns the clip rectangle of its last command, or an empty one when
    // nothing was drawn. The glow is the last graphic, so this shows its clipping before the mask
    // is added.
    auto clipOfLastCommand = [&] {
        DrawFrame();
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        return dl->CmdBuffer.Size ? dl->CmdBuffer[dl->CmdBuffer.Size - 1].ClipRect : ImVec4();
    };
    ImVec4 open = clipOfLastCommand();
    EXPECT_GT(open.z, 960) << "no mask: the glow may draw anywhere";
    button->gameObject()->AddComponent<RectMask2D>();
    // The glow's geometry is clipped at the button's right edge: x 640 + 310.
    ImVec4 clipped{};
    DrawFrame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    // Skips empty commands and those clipped to the full screen, whose right edge is 1280; what
    // remains is the mask's rectangle.
    for (auto& cmd : dl->CmdBuffer)
        if (cmd.ElemCount > 0 && cmd.ClipRect.z < 1000) clipped = cmd.ClipRect;
    // The clip rectangle holds left, top, right and bottom. The 620 by 70 button around (640, 360)
    // gives 330, 325, 950 and 395.
    EXPECT_NEAR(clipped.x, 330, 0.5f);
    EXPECT_NEAR(clipped.z, 950, 0.5f);
    EXPECT_NEAR(clipped.y, 325, 0.5f);
    EXPECT_NEAR(clipped.w, 395, 0.5f);
}

}  // namespace
