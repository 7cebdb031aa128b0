/*
 * Walks the root canvases in sorted order and turns each enabled image or label into ImGui draw
 * commands, then calls the developer overlay. Positions stay in y-up screen pixels, as
 * GetWorldCorners returns them, until ToIm flips them on the way into the draw list. The overlay's
 * visibility is one shared flag, changed by the toggle key, by SetVisible and by the window's own
 * close button.
 */
#include "engine/ui/UiRenderer.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiScreen.h"

namespace eng::ui {

namespace {
// Returned by reference so that ImGui can write to the flag directly. A static reset hides the
// overlay again.
bool& Visible() {
    static bool v = false;
    static bool reg = StaticReset::Register([] { v = false; });
    (void)reg;
    return v;
}

// Screen space is y-up from the bottom; ImGui is y-down from the top.
ImVec2 ToIm(const Vector3& p) { return ImVec2(p.x, static_cast<float>(UiScreen::height) - p.y); }

ImU32 ToCol(Color c, float alpha) {
    // The alpha passed in replaces c.a instead of multiplying it, because EffectiveAlpha already
    // contains the colour's own alpha.
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, Mathf::Clamp01(alpha)));
}

void DrawImage(ImDrawList* dl, Image* img, RectTransform* rt) {
    auto c = rt->GetWorldCorners();  // bl, tl, tr, br
    float alpha = img->EffectiveAlpha();
    if (alpha <= 0) return;
    ImU32 col = ToCol(img->color, alpha);
    void* tex = UiRenderer::spriteTexture && !img->sprite.empty() ? UiRenderer::spriteTexture(img->sprite) : nullptr;
    if (img->type == ImageType::Filled) {
        float f = Mathf::Clamp01(img->fillAmount);
        if (f <= 0) return;
        auto lerp = [](const Vector3& a, const Vector3& b, float t) { return Vector3::LerpUnclamped(a, b, t); };
        if (img->fillMethod == FillMethod::Horizontal || img->fillMethod == FillMethod::Vertical) {
            Vector3 q[4] = {c[0], c[1], c[2], c[3]};
            // Origin 1 fills from the right or top edge, other values from the left or bottom. The
            // two corners on the far side slide towards the starting edge, so the cut follows a
            // rotated rectangle. At 0.25 from the left, an image 200 pixels wide fills its first
            // 50.
            bool fromEnd = img->fillOrigin == 1;
            if (img->fillMethod == FillMethod::Horizontal) {
                if (!fromEnd) { q[2] = lerp(c[1], c[2], f); q[3] = lerp(c[0], c[3], f); }
                else { q[0] = lerp(c[3], c[0], f); q[1] = lerp(c[2], c[1], f); }
            } else {
                if (!fromEnd) { q[1] = lerp(c[0], c[1], f); q[2] = lerp(c[3], c[2], f); }
                else { q[0] = lerp(c[1], c[0], f); q[3] = lerp(c[2], c[3], f); }
            }
            dl->AddQuadFilled(ToIm(q[0]), ToIm(q[1]), ToIm(q[2]), ToIm(q[3]), col);
            return;
        }
        // Radial: a fan from the centre, clipped to the rectangle's ellipse.
        float span = img->fillMethod == FillMethod::Radial90 ? 90.0f : img->fillMethod == FillMethod::Radial180 ? 180.0f : 360.0f;
        Vector3 centre = (c[0] + c[2]) * 0.5f;
        // Half the bottom edge and half the left edge serve as axes, so cosine and sine trace an
        // ellipse that turns and stretches with the rectangle.
        Vector3 ax = (c[3] - c[0]) * 0.5f, ay = (c[1] - c[0]) * 0.5f;
        // A full circle gets 48 segments and smaller fills a proportional share, but at least 4:
        // Radial90 at 0.5 gets 48 * 0.5 * 90 / 360 = 6.
        int steps = std::max(4, static_cast<int>(48 * f * span / 360.0f));
        // Angles run counter-clockwise from the right, so origin 0 starts at the top and each
        // further step starts a quarter turn clockwise. Radial360 with origin 0, clockwise and
        // 0.25 sweeps from 90 to 0 degrees, the upper right quarter.
        float start = 90.0f - img->fillOrigin * 90.0f;
        float dir = img->fillClockwise ? -1.0f : 1.0f;
        dl->PathLineTo(ToIm(centre));
        for (int i = 0; i <= steps; ++i) {
            float a = (start + dir * span * f * i / steps) * Mathf::Deg2Rad;
            dl->PathLineTo(ToIm(centre + ax * std::cos(a) + ay * std::sin(a)));
        }
        dl->PathFillConvex(col);
        return;
    }
    // The corners go in from the top left clockwise to match the texture coordinates, whose (0, 0)
    // is the image's top left.
    if (tex) dl->AddImageQuad(tex, ToIm(c[1]), ToIm(c[2]), ToIm(c[3]), ToIm(c[0]), ImVec2(0, 0), ImVec2(1, 0), ImVec2(1, 1),
                              ImVec2(0, 1), col);
    else dl->AddQuadFilled(ToIm(c[0]), ToIm(c[1]), ToIm(c[2]), ToIm(c[3]), col);
}

void DrawText(ImDrawList* dl, Text* t, RectTransform* rt) {
    float alpha = t->EffectiveAlpha();
    if (alpha <= 0) return;
    std::string s = t->displayText();
    if (s.empty()) return;
    auto c = rt->GetWorldCorners();
    float scale = rt->GetComponentInParent<Canvas>(true) ? rt->GetComponentInParent<Canvas>(true)->scaleFactor() : 1;
    // fontSize is in canvas units: 14 at a scale factor of 2 is drawn at 28 pixels.
    float size = t->fontSize * scale;
    float w = Text::MeasureRun(s, size), h = size;
    float left = c[0].x, right = c[2].x, top = c[1].y, bottom = c[0].y;
    // Relies on TextAnchor listing three columns per row: the remainder picks the column and the
    // quotient the row. MiddleRight is 5, so column 2 and row 1. Reordering the enum would
    // misplace labels.
    int a = static_cast<int>(t->alignment);
    float x = a % 3 == 0 ? left : a % 3 == 1 ? (left + right - w) * 0.5f : right - w;
    // y is the top of the line, since ImGui draws text downwards from its position. With top 100,
    // bottom 60 and h 20 the middle row gives 90, so the line covers 90 to 70.
    float y = a / 3 == 0 ? top : a / 3 == 1 ? (top + bottom + h) * 0.5f : bottom + h;
    // Get may return a neighbouring size until the wanted one is baked. Passing size as well makes
    // ImGui scale the glyphs to the measured size.
    dl->AddText(UiFonts::Get(size), size, ToIm(Vector3(x, y, 0)), ToCol(t->color, alpha), s.c_str());
}
}  // namespace

void UiRenderer::Draw() {
    if (!ImGui::GetCurrentContext()) return;
    if (ImGui::IsKeyPressed(SDL_SCANCODE_F1, false)) DevOverlay::Toggle();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    for (Canvas* c : Canvas::SortedRoots()) {
        for (Graphic* g : UiRegistry::GraphicsOf(c)) {
            if (!g->isActiveAndEnabled()) continue;
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            RectMask2D* mask = RectMask2D::Above(g);
            RectTransform* maskRect = mask ? mask->GetComponent<RectTransform>() : nullptr;
            if (maskRect) {
                auto mc = maskRect->GetWorldCorners();  // bl, tl, tr, br; the clip is their upright box
                float x0 = std::min({mc[0].x, mc[1].x, mc[2].x, mc[3].x}), x1 = std::max({mc[0].x, mc[1].x, mc[2].x, mc[3].x});
                float y0 = std::min({mc[0].y, mc[1].y, mc[2].y, mc[3].y}), y1 = std::max({mc[0].y, mc[1].y, mc[2].y, mc[3].y});
                // The flip in ToIm makes the top edge the smaller y, so (x0, y1) is ImGui's min
                // corner. The clip is pushed for one graphic and popped right after it, so it
                // can't affect the next.
                dl->PushClipRect(ToIm(Vector3(x0, y1, 0)), ToIm(Vector3(x1, y0, 0)), true);
            }
            if (auto* img = dynamic_cast<Image*>(g)) DrawImage(dl, img, rt);
            else if (auto* txt = dynamic_cast<Text*>(g)) DrawText(dl, txt, rt);
            if (maskRect) dl->PopClipRect();
        }
    }
    DevOverlay::Draw();
}

bool DevOverlay::visible() { return Visible(); }
void DevOverlay::SetVisible(bool on) { Visible() = on; }
void DevOverlay::HandleKey(std::string_view keyName) {
    if (keyName == toggleKey) Toggle();
}

void DevOverlay::Draw() {
    if (!Visible() || !ImGui::GetCurrentContext()) return;
    // Applies only when ImGui has no stored position, so a window the user has moved stays there.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer", &Visible())) {
        ImGui::Text("frame %lld  dt %.1f ms  time %.2f  scale %.2f", Time::frameCount(), Time::unscaledDeltaTime() * 1000.0f,
                    Time::time(), Time::timeScale());
        ImGui::Text("screen %d x %d", UiScreen::width, UiScreen::height);
        const auto& p = EventSystem::pointer();
        GameObject* over = EventSystem::hovered();
        ImGui::Text("pointer %.0f, %.0f over %s", p.position.x, p.position.y, over ? over->name().c_str() : "-");
        if (ImGui::CollapsingHeader("Canvases", ImGuiTreeNodeFlags_DefaultOpen)) {
            for (Canvas* c : Canvas::SortedRoots())
                ImGui::BulletText("%s  order %d  scale %.2f  graphics %zu", c->gameObject()->name().c_str(),
                                  c->effectiveSortingOrder(), c->scaleFactor(), UiRegistry::GraphicsOf(c).size());
        }
    }
    // ImGui needs End for every Begin, even when Begin returns false for a collapsed window, so it
    // stays outside the if.
    ImGui::End();
}

}  // namespace eng::ui
