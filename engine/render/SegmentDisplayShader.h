#pragma once
// Internal to engine/render: the fragment program of "Custom/SegmentDisplay", a three-digit
// seven-segment readout drawn across the mesh's UV square. "_Speed" is the number (rounded, 0..999;
// negative shows dashes), "_BgColor" the glass and "_SegColor" the lit segments; unlit segments
// show faintly, as on a real LCD. The material's "_Digits" (1..3, 3 when unset) sets the cells.
namespace eng::render::detail {

inline constexpr const char* kSegmentFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform float u_speed;
uniform int u_digits;
uniform vec4 u_bgColor;
uniform vec4 u_segColor;
out vec4 o_color;

float box(vec2 p, vec4 r) { return step(r.x, p.x) * step(p.x, r.z) * step(r.y, p.y) * step(p.y, r.w); }

// Bits a..g = 0..6: top, top right, bottom right, bottom, bottom left, top left, middle.
int glyph(int d) {
    const int table[10] = int[10](0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F);
    return table[clamp(d, 0, 9)];
}

// 1 on a lit segment, 0.08 on an unlit one, 0 between them; p is the cell's own 0..1 square.
float segments(vec2 p, int bits) {
    const float x0 = 0.16, x1 = 0.84, y0 = 0.08, y1 = 0.92, ym = 0.5, t = 0.11, g = 0.02;
    vec4 r[7] = vec4[7](vec4(x0 + t + g, y1 - t, x1 - t - g, y1),
                        vec4(x1 - t, ym + g, x1, y1 - t - g),
                        vec4(x1 - t, y0 + t + g, x1, ym - g),
                        vec4(x0 + t + g, y0, x1 - t - g, y0 + t),
                        vec4(x0, y0 + t + g, x0 + t, ym - g),
                        vec4(x0, ym + g, x0 + t, y1 - t - g),
                        vec4(x0 + t + g, ym - t * 0.5, x1 - t - g, ym + t * 0.5));
    float lit = 0.0;
    for (int i = 0; i < 7; ++i) {
        float on = ((bits >> i) & 1) == 1 ? 1.0 : 0.08;
        lit = max(lit, box(p, r[i]) * on);
    }
    return lit;
}

void main() {
    int cells = clamp(u_digits, 1, 3);
    vec2 uv = clamp(v_uv, 0.0, 0.9999);
    int cell = int(uv.x * float(cells));
    vec2 p = vec2(fract(uv.x * float(cells)), uv.y);
    int bits;
    if (u_speed < 0.0) {
        bits = 0x40;
    } else {
        int n = min(int(floor(u_speed + 0.5)), cells == 1 ? 9 : (cells == 2 ? 99 : 999));
        int place = cells - 1 - cell;
        int scale = place == 0 ? 1 : (place == 1 ? 10 : 100);
        bits = (n < scale && place > 0) ? 0 : glyph((n / scale) % 10);
    }
    float lit = segments(p, bits);
    o_color = vec4(mix(u_bgColor.rgb, u_segColor.rgb, lit), 1.0);
}
)";

}  // namespace eng::render::detail
