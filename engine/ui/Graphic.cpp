/*
 * Lists a canvas's graphics in draw order, measures text and splits rich text into runs and
 * sprites. The order GraphicsOf produces is what raycasting walks backwards to find the topmost
 * hit. RichText keeps no parsed form: its width, plain text and sprite names each parse the
 * current string again, so they follow text changes at once. Widths come from the loaded ImGui
 * font when there is one, and otherwise from a fixed estimate per character.
 */
#include "engine/ui/Graphic.h"

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiRegistry.h"

namespace eng {
template <> struct EnumNames<ui::ImageType> { static constexpr std::array names{"Simple", "Sliced", "Tiled", "Filled"}; };
template <> struct EnumNames<ui::FillMethod> {
    static constexpr std::array names{"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
};
template <> struct EnumNames<ui::TextAnchor> {
    static constexpr std::array names{"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
};
}  // namespace eng

namespace eng::ui {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}
ENG_COMPONENT(Graphic, eng::Behaviour);

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }
// The graphic's own alpha multiplies the groups': a color.a of 0.5 under one group of 0.5 gives
// 0.25.
float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::EffectiveAlpha(gameObject()); }

// Depth-first with parents before children, so a child is drawn over its parent and later siblings
// over earlier ones. The position in the result is the depth reported by RaycastAll.
std::vector<Graphic*> UiRegistry::GraphicsOf(Canvas* c) {
    std::vector<Graphic*> out;
    // A lambda cannot name itself, so it is passed to itself as self for the recursion.
    auto walk = [&](auto& self, Transform* t, bool top) -> void {
        GameObject* go = t->gameObject();
        // An inactive object cuts off its whole subtree, whereas a disabled graphic below is only
        // left out itself and its children are still visited.
        if (!go->activeSelf()) return;
        // The starting canvas is exempt, or an overriding nested canvas would skip itself and list
        // nothing. Met further down, such a canvas is left to its own entry in
        // Canvas::SortedRoots.
        if (!top) {
            auto* nested = go->GetComponent<Canvas>();
            if (nested && nested->overrideSorting) return;
        }
        for (auto* g : go->GetComponents<Graphic>())
            if (g->enabled()) out.push_back(g);
        for (Transform* ch : t->children()) self(self, ch, false);
    };
    walk(walk, c->transform(), true);
    return out;
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}
ENG_COMPONENT(Image, eng::ui::Graphic);

void Text::Describe(TypeBuilder<Text>& t) {
    t.Field("text", &Text::text).Field("fontSize", &Text::fontSize).Field("alignment", &Text::alignment);
}
ENG_COMPONENT(Text, eng::ui::Graphic);

// Width of one unwrapped run in the units of size. The font is used only with an ImGui context, a
// built atlas holding a font, and a loaded face; if any of these is missing, the estimate below
// applies.
float Text::MeasureRun(const std::string& s, float size) {
    if (ImGui::GetCurrentContext()) {
        ImFontAtlas* atlas = ImGui::GetIO().Fonts;
        if (atlas && atlas->IsBuilt() && atlas->Fonts.Size > 0)
            if (ImFont* f = UiFonts::Get(size); f && f->IsLoaded()) return f->CalcTextSizeA(size, FLT_MAX, 0, s.c_str()).x;
    }
    // Headless: half an em per character (UTF-8 continuation bytes do not count).
    int chars = 0;
    // Continuation bytes have the form 10xxxxxx, so a two-byte letter counts once: "aé" at size 20
    // is 2 * 20 * 0.5 = 20.
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++chars;
    return chars * size * 0.5f;
}

float Text::preferredWidth() const { return MeasureRun(text, fontSize); }

void RichText::Describe(TypeBuilder<RichText>& t) {}
ENG_COMPONENT(RichText, eng::ui::Text);

// Produces segments in reading order, each a text run or a sprite. "Pay <sprite
// name=Coin><b>5</b>" becomes "Pay ", the sprite Coin, and "5". Formatting tags vanish without
// ending a run, so "a<b>b</b>" stays the single run "ab".
std::vector<RichText::Segment> RichText::Parse() const {
    static const char* kStripped[] = {"b", "/b", "i", "/i", "u", "/u", "color", "/color", "size", "/size", "/sprite"};
    std::vector<Segment> out;
    std::string run;
    auto flush = [&] {
        // Empty runs are never stored, so an empty text marks a sprite segment even if the sprite
        // has no name; the methods below depend on this.
        if (!run.empty()) out.push_back({run, {}});
        run.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string::npos) {
                std::string tag = text.substr(i + 1, close - i - 1);
                // Cutting at the first '=' or space lets "color=red" match the plain entry
                // "color". The match is case-sensitive.
                std::string head = tag.substr(0, tag.find_first_of("= "));
                if (head == "sprite") {
                    // <sprite name=X>, <sprite name="X">, <sprite="X">
                    std::string name;
                    size_t at = tag.find("name=");
                    // "name=" is looked for first, then whatever follows the first '='. With
                    // neither, the name stays empty but the sprite segment is still added.
                    size_t start = at != std::string::npos ? at + 5 : tag.find('=') != std::string::npos ? tag.find('=') + 1 : std::string::npos;
                    if (start != std::string::npos) {
                        name = tag.substr(start);
                        size_t end = name.find(' ');
                        if (end != std::string::npos) name = name.substr(0, end);
                        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'')) name = name.substr(1, name.size() - 2);
                    }
                    // Text gathered so far must go out before the sprite, or it would end up
                    // behind it.
                    flush();
                    out.push_back({{}, name});
                    i = close + 1;
                    continue;
                }
                bool known = false;
                for (const char* k : kStripped) known = known || head == k;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also reached for a '<' with no closing '>' and for unknown tags, which therefore stay
        // visible as typed.
        run += text[i++];
    }
    flush();
    return out;
}

float RichText::preferredWidth() const {
    float w = 0;
    // A sprite takes a square of fontSize. In the example above, at size 20 without a font, the
    // sum is 40 + 20 + 10 = 70.
    for (auto& s : Parse()) w += s.sprite.empty() && !s.text.empty() ? MeasureRun(s.text, fontSize) : fontSize;
    return w;
}

// Each sprite becomes one space, which keeps the words on either side apart.
std::string RichText::displayText() const {
    std::string out;
    for (auto& s : Parse()) out += s.text.empty() ? std::string(" ") : s.text;
    return out;
}

// Names come in reading order, with repeats and empty names kept.
std::vector<std::string> RichText::spriteNames() const {
    std::vector<std::string> out;
    for (auto& s : Parse())
        if (s.text.empty()) out.push_back(s.sprite);
    return out;
}

ENG_COMPONENT(RectMask2D, eng::Behaviour);

// The search starts at the parent, so a mask on the graphic's own object does not count. Disabled
// or inactive masks are passed over, and the nearest working one is returned, or null.
RectMask2D* RectMask2D::Above(const Graphic* g) {
    for (Transform* t = g->transform()->parent(); t; t = t->parent())
        if (auto* m = t->gameObject()->GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) return m;
    return nullptr;
}

}  // namespace eng::ui
