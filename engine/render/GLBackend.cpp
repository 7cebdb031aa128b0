// OpenGL 3.3 core drawing of the frames the render system describes, and the Dear ImGui overlay.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SegmentDisplayShader.h"

namespace eng {

namespace {

// Shared by the main and the segment-display programs. Locations 0 to 3 must match
// SetupVertexLayout; 4 to 7 are the model matrix columns and 8 the tint, fed per instance by
// DrawBatch or as constants by DrawEffect. u_uvMode is 0 for the mesh's own coordinates, 1 box, 2
// facade, 3 strip. On a unit cube scaled to 10 along x, box mapping runs from -5 to 5 on that
// axis, so a texture keeps its size in metres. Facade tops set v_plain, which drops the texture.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
layout(location = 8) in vec4 a_tint;
uniform mat4 u_viewProj;
uniform vec4 u_texST;
uniform int u_uvMode;
uniform int u_shadowOn;
uniform mat4 u_shadowViewProj;
uniform vec3 u_shadowParams;  // texel size in the map, texel size in metres, fade distance
uniform vec3 u_dirDir;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out float v_plain;
out vec4 v_shadow;
void main() {
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(m) * a_normal;
    // Where the point lies in the sun's shadow map, pushed off the surface along its normal (more
    // where the sun grazes it): no acne, no gaps.
    v_shadow = vec4(0.0);
    if (u_shadowOn == 1) {
        vec3 n = normalize(v_normal);
        float ndl = dot(n, -u_dirDir);
        v_shadow = u_shadowViewProj * vec4(w.xyz + n * u_shadowParams.y * (1.5 + 2.0 * (1.0 - abs(ndl))), 1.0);
    }
    // Texture coordinates in metres on scaled unit shapes: box and facade map each face by its own
    // axes (walls run up in world height so floors line up), strip spans the width once and runs
    // along the length.
    vec2 uv = a_uv;
    v_plain = 0.0;
    if (u_uvMode != 0) {
        vec3 sc = vec3(length(a_m0.xyz), length(a_m1.xyz), length(a_m2.xyz));
        vec3 lp = a_pos * sc;
        vec3 an = abs(a_normal);
        if (u_uvMode == 3) uv = vec2(a_pos.x + 0.5, lp.z);
        else if (an.y >= an.x && an.y >= an.z) { uv = lp.xz; v_plain = u_uvMode == 2 ? 1.0 : 0.0; }
        else if (an.x >= an.z) uv = vec2(lp.z, w.y);
        else uv = vec2(lp.x, w.y);
    }
    v_uv = uv * u_texST.xy + u_texST.zw;
    v_color = a_color * a_tint;
    gl_Position = u_viewProj * w;
}
)";

// Lit colour is the base times the sum of ambient, sun and point lights; emission is added after
// that and fog blends over the result, leaving alpha alone. With a wrap of 0.5, a surface at ndl
// -0.25 still gets 0.25 / 1.5, about 0.17, of the sun. Point lights fall off with the square, so
// half the range leaves a quarter. Shadows fade out over the last fifth of their distance. The
// arrays hold 8 lights, so u_pointCount must not exceed that.
const char* kFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in float v_plain;
in vec4 v_shadow;
uniform int u_lit;
uniform int u_useTex;
uniform sampler2D u_tex;
uniform vec3 u_emission;
uniform vec3 u_ambSky;
uniform vec3 u_ambEquator;
uniform vec3 u_ambGround;
uniform float u_sunWrap;
uniform int u_hasDir;
uniform vec3 u_dirDir;
uniform vec3 u_dirColor;
uniform int u_pointCount;
uniform vec3 u_pointPos[8];
uniform vec3 u_pointColor[8];
uniform float u_pointRange[8];
uniform vec3 u_eye;
uniform int u_fogMode;
uniform vec3 u_fogColor;
uniform vec3 u_fogParams;
uniform int u_shadowOn;
uniform sampler2DShadow u_shadowMap;
uniform vec3 u_shadowParams;  // texel size in the map, texel size in metres, fade distance
out vec4 o_color;

float Sun(float dist) {
    if (u_shadowOn == 0 || dist > u_shadowParams.z) return 1.0;
    vec3 c = v_shadow.xyz / v_shadow.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    c.z -= 0.0005;
    // One tap: soft shadows get their edge from the map's filtered comparison, which keeps software
    // rendering affordable.
    float lit = texture(u_shadowMap, c);
    return mix(lit, 1.0, smoothstep(0.8 * u_shadowParams.z, u_shadowParams.z, dist));
}

void main() {
    vec4 base = v_color;
    if (u_useTex == 1 && v_plain < 0.5) base *= texture(u_tex, v_uv);
    vec3 c = base.rgb;
    float dist = length(v_world - u_eye);
    if (u_lit == 1) {
        vec3 n = normalize(v_normal);
        vec3 light = n.y >= 0.0 ? mix(u_ambEquator, u_ambSky, n.y) : mix(u_ambEquator, u_ambGround, -n.y);
        if (u_hasDir == 1) {
            float ndl = dot(n, -u_dirDir);
            float diffuse = max((ndl + u_sunWrap) / (1.0 + u_sunWrap), 0.0);
            if (diffuse > 0.0) diffuse *= Sun(dist);
            light += u_dirColor * diffuse;
        }
        for (int i = 0; i < u_pointCount; ++i) {
            vec3 d = u_pointPos[i] - v_world;
            float dist = length(d);
            float att = clamp(1.0 - dist / u_pointRange[i], 0.0, 1.0);
            light += u_pointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
        }
        c = base.rgb * light;
    }
    c += u_emission;
    float f = 0.0;
    if (u_fogMode == 1) f = clamp((dist - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 1e-4), 0.0, 1.0);
    else if (u_fogMode == 2) f = 1.0 - exp(-u_fogParams.z * dist);
    else if (u_fogMode == 3) { float x = u_fogParams.z * dist; f = 1.0 - exp(-x * x); }
    o_color = vec4(mix(c, u_fogColor, f), base.a);
}
)";

// Depth only, for the sun's shadow map.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 4) in vec4 a_m0;
layout(location = 5) in vec4 a_m1;
layout(location = 6) in vec4 a_m2;
layout(location = 7) in vec4 a_m3;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * (mat4(a_m0, a_m1, a_m2, a_m3) * vec4(a_pos, 1.0)); }
)";
// Nothing is written here because the depth test stores the depth by itself and the shadow map has
// no colour buffer.
const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a gradient from the horizon (the fog colour) up to the zenith.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_invViewProj;
uniform vec3 u_eye;
out vec3 v_dir;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 w = u_invViewProj * vec4(p, 1.0, 1.0);
    v_dir = w.xyz / w.w - u_eye;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The square root brings the zenith colour in quickly: a direction with height 0.25 is already
// half way. Directions below the horizon all get the horizon colour.
const char* kSkyFragment = R"(#version 330 core
in vec3 v_dir;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
out vec4 o_color;
void main() {
    float up = max(normalize(v_dir).y, 0.0);
    o_color = vec4(mix(u_horizon, u_zenith, sqrt(up)), 1.0);
}
)";

// The version is that of the mesh when its buffers were last filled. Part offsets count indices,
// not bytes.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    std::vector<std::pair<GLsizei, GLsizei>> parts;  // first index, count per sub-mesh
};
// An id of 0 means that no GL texture has been made yet.
struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
};
// Off-screen picture in renderbuffers, which can be blitted and read back but not sampled by a
// shader.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};

// Depth is a texture here, unlike in Target, because the main fragment shader samples it.
struct ShadowTarget {
    GLuint fbo = 0, depth = 0;
};

// All GL state the functions here share. Meshes and textures are keyed by address, so an entry has
// to go through FreeMeshGpu or FreeTextureGpu before its object's address is used again; otherwise
// a new object could be taken for the old one.
struct Backend {
    bool ready = false;
    SDL_Window* window = nullptr;
    bool ownsImGui = false;
    GLuint program = 0;
    GLuint depthProgram = 0, skyProgram = 0, skyVao = 0;
    GLint depthViewProj = -1, skyInvViewProj = -1, skyEye = -1, skyHorizon = -1, skyZenith = -1;
    ShadowTarget shadow;
    std::unordered_map<std::string, GLint> uniforms;
    GLuint segmentProgram = 0;  // the dash readout; 0 when it did not build (the dash then draws plain)
    GLint segViewProj = -1, segTexST = -1, segDigits = -1, segSpeed = -1, segBg = -1, segSeg = -1;
    // Set by SetFrameUniforms for the current pass and read by UseSegmentProgram, whose program
    // has its own copy of the uniform.
    Matrix4x4 viewProj;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture2D*, GpuTexture> textures;
    GLuint instanceVbo = 0;
    GLuint effectVao = 0, effectVbo = 0, effectIbo = 0;
    Target scene, final;
    // Reused by each draw to pack vertices or instances without a new allocation. Its contents
    // matter only until the glBufferData call that follows.
    std::vector<float> scratch;
};
// Allocated once and not deleted, so meshes and textures destroyed during program exit still find
// the maps.
Backend& B() {
    static auto* b = new Backend;
    return *b;
}

// Looks up a uniform of the main program by name and keeps the answer, including the -1 that GL
// gives for a uniform the linker dropped and then ignores. The main program must be current when
// the location is used.
GLint U(const char* name) {
    auto& b = B();
    auto it = b.uniforms.find(name);
    if (it != b.uniforms.end()) return it->second;
    GLint loc = glGetUniformLocation(b.program, name);
    b.uniforms.emplace(name, loc);
    return loc;
}

// A failed shader is logged but still returned; the link then fails too, and that is where the
// callers check.
GLuint Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char logText[2048];
        glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
        Log::ErrorF("Renderer: shader compile failed: {}", logText);
    }
    return s;
}

constexpr int kStride = 12;  // floats per vertex: position, normal, uv, colour
constexpr int kShadowSize = 1024;  // texels on a side of the sun's shadow map (RenderSystem snaps to it)

// The vertex array and vertex buffer must already be bound, because GL records both in these
// calls. A vertex takes 12 floats or 48 bytes, with the normal at byte 12, the texture coordinates
// at 24 and the colour at 32.
void SetupVertexLayout() {
    const GLsizei stride = kStride * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
}

// Makes the GL objects once and refills them whenever the mesh version has changed. The returned
// pointer stays valid while other meshes are added, since an unordered_map does not move its
// elements, but not after this entry is erased.
GpuMesh* Upload(const Mesh& m) {
    auto& g = B().meshes[&m];
    if (g.vao && g.version == m.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        SetupVertexLayout();
        // The index buffer binding belongs to the vertex array, so later draws get it by binding
        // the array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    }
    g.version = m.version();
    size_t n = m.vertices.size();
    std::vector<float> v(n * kStride);
    for (size_t i = 0; i < n; ++i) {
        float* p = &v[i * kStride];
        // Missing attributes get neutral values: an upward normal, zero coordinates, and white,
        // which leaves the tint unchanged.
        Vector3 nrm = i < m.normals.size() ? m.normals[i] : Vector3::up;
        Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white;
        float vals[kStride] = {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, nrm.x, nrm.y, nrm.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::copy(vals, vals + kStride, p);
    }
    std::vector<uint32_t> idx;
    g.parts.clear();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        // Sub-meshes lie one after another in a single index buffer: sizes 6 and 3 give parts {0,
        // 6} and {6, 3}.
        GLsizei first = static_cast<GLsizei>(idx.size());
        for (int i : m.GetTriangles(s))
            idx.push_back(i >= 0 && static_cast<size_t>(i) < n ? static_cast<uint32_t>(i) : 0);  // bad indices draw nothing useful, never read past the end
        g.parts.emplace_back(first, static_cast<GLsizei>(idx.size()) - first);
    }
    // The index upload below goes to the buffer of whichever vertex array is bound, so without
    // this line it would overwrite another mesh's indices. GL_ARRAY_BUFFER is not part of that
    // state and is bound by itself.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    return &g;
}

// Returns the cached id without binding it; an upload binds it to the active texture unit. A null
// texture gives 0.
GLuint TextureId(const Texture2D* t) {
    if (!t) return 0;
    auto& g = B().textures[t];
    if (g.id && g.version == t->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Mipmapped, so that lane markings and window rows stay calm in the distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);  // bilinear: trilinear costs software GL twice
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba().data());
    // The smaller levels are made from the picture just uploaded, so each refill has to rebuild
    // them.
    glGenerateMipmap(GL_TEXTURE_2D);
    g.version = t->version();
    return g.id;
}

void FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Resetting the struct makes EnsureTarget see it as empty, and freeing it a second time does
    // nothing.
    t = Target{};
}

void EnsureTarget(Target& t, int w, int h) {
    // A tiny window or scale could round down to 0 pixels, and a framebuffer with attachments of
    // zero size is incomplete.
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (t.fbo && t.w == w && t.h == h) return;
    // Storage is replaced as a whole on a size change. The new framebuffer is left bound, so the
    // caller has to bind the one it wants.
    FreeTarget(t);
    t.w = w;
    t.h = h;
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glGenRenderbuffers(1, &t.color);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Renderer: frame buffer incomplete");
}

void SetBlend(const Material& m) {
    BlendMode mode = m.shader()->blend;
    // An opaque shader in queue 3000 or later is blended by alpha, so the queue alone can make a
    // material see-through.
    if (mode == BlendMode::Opaque && m.renderQueue() >= 3000) mode = BlendMode::Alpha;
    if (mode == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces are tested against depth but do not write it, so they cannot hide other
        // blended surfaces drawn later.
        glDepthMask(GL_FALSE);
    }
}

// Expects the main program to be current. Where the block holds a texture or emission colour, it
// wins over the material, so one material can serve differing objects.
void SetMaterial(const Material& m, const MaterialPropertyBlock* block) {
    SetBlend(m);
    glUniform1i(U("u_lit"), m.shader()->lit ? 1 : 0);
    std::shared_ptr<Texture2D> tex = m.mainTexture();
    if (block)
        if (auto it = block->textures.find("_MainTex"); it != block->textures.end()) tex = it->second;
    glUniform1i(U("u_useTex"), tex ? 1 : 0);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureId(tex.get()));
        glUniform1i(U("u_tex"), 0);
    }
    Vector2 sc = m.GetTextureScale("_MainTex"), off = m.mainTextureOffset();
    glUniform4f(U("u_texST"), sc.x, sc.y, off.x, off.y);
    // The numbers are the branches of u_uvMode in the vertex shader. With several keywords on,
    // strip wins over facade and facade over box.
    int uvMode = m.IsKeywordEnabled("_MAPPING_STRIP") ? 3 : m.IsKeywordEnabled("_MAPPING_FACADE") ? 2
                 : m.IsKeywordEnabled("_MAPPING_BOX") ? 1 : 0;
    glUniform1i(U("u_uvMode"), uvMode);
    Color e = Color::black;
    // Without the keyword the emission is black, and a colour in the block is not looked at.
    if (m.IsKeywordEnabled("_EMISSION")) {
        e = m.GetColor("_EmissionColor");
        if (block)
            if (auto it = block->colors.find("_EmissionColor"); it != block->colors.end()) e = it->second;
    }
    glUniform3f(U("u_emission"), e.r, e.g, e.b);
}

// Sets what is the same for the whole pass. Uniforms stay in their program between draws, so
// SetMaterial only has to add what differs per batch.
void SetFrameUniforms(const render::CameraPass& p) {
    Matrix4x4 vp = p.projection * p.view;
    B().viewProj = vp;
    glUniformMatrix4fv(U("u_viewProj"), 1, GL_FALSE, vp.m);
    glUniform3f(U("u_eye"), p.eye.x, p.eye.y, p.eye.z);
    // Three samples of the ambient light are enough, because the shader blends between them by the
    // height of the normal.
    Color sky = RenderSettings::AmbientFor(Vector3::up), eq = RenderSettings::AmbientFor(Vector3::right),
          ground = RenderSettings::AmbientFor(Vector3::down);
    glUniform3f(U("u_ambSky"), sky.r, sky.g, sky.b);
    glUniform3f(U("u_ambEquator"), eq.r, eq.g, eq.b);
    glUniform3f(U("u_ambGround"), ground.r, ground.g, ground.b);
    glUniform1f(U("u_sunWrap"), RenderSettings::sunWrap);
    const render::ShadowPass& sh = p.shadow;
    glUniform1i(U("u_shadowOn"), sh.enabled ? 1 : 0);
    if (sh.enabled) {
        glUniformMatrix4fv(U("u_shadowViewProj"), 1, GL_FALSE, sh.viewProj.m);
        // The map's half width in metres is one over the length of the first row's rotation part.
        float rowLength = std::sqrt(sh.viewProj(0, 0) * sh.viewProj(0, 0) + sh.viewProj(0, 1) * sh.viewProj(0, 1) +
                                    sh.viewProj(0, 2) * sh.viewProj(0, 2));
        // The map spans 2 in clip space over 1024 texels. A half width of 32 metres makes the row
        // length 1/32, hence 2 * 32 / 1024 = 0.0625 metres per texel. The vertex shader uses this
        // to push points off their surface; the lower limit prevents a division by zero.
        float metresPerTexel = 2.0f / std::max(rowLength, 1e-6f) / kShadowSize;
        glUniform3f(U("u_shadowParams"), 0.75f / kShadowSize, metresPerTexel, sh.distance);
        // Unit 1 carries the shadow map and unit 0 the material's texture. Unit 0 is made active
        // again at the end.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, B().shadow.depth);
        glUniform1i(U("u_shadowMap"), 1);
        glActiveTexture(GL_TEXTURE0);
    }
    auto& l = p.lights;
    glUniform1i(U("u_hasDir"), l.hasDirectional ? 1 : 0);
    glUniform3f(U("u_dirDir"), l.direction.x, l.direction.y, l.direction.z);
    glUniform3f(U("u_dirColor"), l.directionalColor.r, l.directionalColor.g, l.directionalColor.b);
    glUniform1i(U("u_pointCount"), l.pointCount);
    // The shader arrays want plain float triples, so the vectors are packed first. Slots past
    // pointCount are left unset and are not uploaded.
    float pos[3 * render::kMaxPointLights], col[3 * render::kMaxPointLights];
    for (int i = 0; i < l.pointCount; ++i) {
        pos[i * 3] = l.pointPosition[i].x; pos[i * 3 + 1] = l.pointPosition[i].y; pos[i * 3 + 2] = l.pointPosition[i].z;
        col[i * 3] = l.pointColor[i].r; col[i * 3 + 1] = l.pointColor[i].g; col[i * 3 + 2] = l.pointColor[i].b;
    }
    if (l.pointCount > 0) {
        glUniform3fv(U("u_pointPos"), l.pointCount, pos);
        glUniform3fv(U("u_pointColor"), l.pointCount, col);
        glUniform1fv(U("u_pointRange"), l.pointCount, l.pointRange);
    }
    // The values match the fog branches in the fragment shader; any mode other than linear or
    // exponential becomes 3, the squared form.
    int fog = !RenderSettings::fog ? 0 : RenderSettings::fogMode == FogMode::Linear ? 1
              : RenderSettings::fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(U("u_fogMode"), fog);
    Color fc = RenderSettings::fogColor;
    glUniform3f(U("u_fogColor"), fc.r, fc.g, fc.b);
    glUniform3f(U("u_fogParams"), RenderSettings::fogStartDistance, RenderSettings::fogEndDistance, RenderSettings::fogDensity);
}

// False when the program did not build, which sends these materials through SetMaterial instead.
bool IsSegmentDisplay(const Material& m) { return B().segmentProgram && m.shader()->name == "Custom/SegmentDisplay"; }

// The readout's own program: its colours and number come from the block, else the material.
void UseSegmentProgram(const Material& m, const MaterialPropertyBlock* block) {
    auto& b = B();
    // Reads a colour from the block first and falls back to the material.
    auto color = [&](const char* name) {
        if (block)
            if (auto it = block->colors.find(name); it != block->colors.end()) return it->second;
        return m.GetColor(name);
    };
    float speed = m.GetFloat("_Speed");
    if (block)
        if (auto it = block->floats.find("_Speed"); it != block->floats.end()) speed = it->second;
    SetBlend(m);
    glUseProgram(b.segmentProgram);
    glUniformMatrix4fv(b.segViewProj, 1, GL_FALSE, b.viewProj.m);
    // Scale 1 and offset 0 pass the mesh's coordinates through unchanged. u_uvMode and u_shadowOn
    // are not set for this program, so they keep GL's default of 0.
    glUniform4f(b.segTexST, 1, 1, 0, 0);
    glUniform1f(b.segSpeed, speed);
    float digits = m.GetFloat("_Digits");
    // A count below 1 falls back to 3 digits, and a fraction is cut, so 4.7 gives 4.
    glUniform1i(b.segDigits, digits >= 1 ? static_cast<int>(digits) : 3);
    Color bg = color("_BgColor"), seg = color("_SegColor");
    glUniform4f(b.segBg, bg.r, bg.g, bg.b, bg.a);
    glUniform4f(b.segSeg, seg.r, seg.g, seg.b, seg.a);
}

// Draws one sub-mesh for all objects of the batch in a single call. The tints are read by the
// index of the model, so there must be one for each.
void DrawBatch(const render::Batch& bt) {
    GpuMesh* g = Upload(*bt.mesh);
    // The part count comes from the mesh as it is now; a batch that asks for a later sub-mesh
    // draws nothing.
    if (bt.subMesh >= static_cast<int>(g->parts.size())) return;
    auto [first, count] = g->parts[bt.subMesh];
    if (count == 0) return;
    const bool segment = IsSegmentDisplay(*bt.material);
    if (segment) UseSegmentProgram(*bt.material, bt.block);
    else SetMaterial(*bt.material, bt.block);
    auto& b = B();
    size_t n = bt.models.size();
    // Each instance takes 20 floats: 16 for the matrix, in storage order as four columns, then 4
    // for the tint.
    b.scratch.resize(n * 20);
    for (size_t i = 0; i < n; ++i) {
        std::copy(bt.models[i].m, bt.models[i].m + 16, &b.scratch[i * 20]);
        const Color& c = bt.tints[i];
        float t[4] = {c.r, c.g, c.b, c.a};
        std::copy(t, t + 4, &b.scratch[i * 20 + 16]);
    }
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.scratch.size() * sizeof(float)), b.scratch.data(), GL_STREAM_DRAW);
    // Locations 4 to 7 read the columns and 8 the tint at byte 64; the divisor of 1 steps them
    // once per instance. They are set again for each draw because DrawShadowMap leaves another
    // stride in the same vertex array.
    for (int k = 0; k < 5; ++k) {
        glEnableVertexAttribArray(4 + k);
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float), reinterpret_cast<void*>(k * 4 * sizeof(float)));
        glVertexAttribDivisor(4 + k, 1);
    }
    // DrawSky and DrawEffect switch culling off, so it is switched on again here.
    glEnable(GL_CULL_FACE);
    // GL wants a byte offset into the index buffer, hence the index times 4.
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(uint32_t)),
                            static_cast<GLsizei>(n));
    // The next SetMaterial writes to the current program, which has to be the main one again.
    if (segment) glUseProgram(b.program);
}

// Draws one ribbon or billboard mesh whose points are already in world space. Colours and
// coordinates must be as many as the positions.
void DrawEffect(const render::EffectDraw& e) {
    auto& b = B();
    auto& geo = e.geometry;
    size_t n = geo.positions.size();
    b.scratch.resize(n * kStride);
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = geo.positions[i];
        const Color& c = geo.colors[i];
        const Vector2& uv = geo.uvs[i];
        // The normal only fills its place in the layout, since effects are drawn unlit.
        float vals[kStride] = {p.x, p.y, p.z, 0, 1, 0, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::copy(vals, vals + kStride, &b.scratch[i * kStride]);
    }
    SetMaterial(*e.material, nullptr);
    // Has to follow SetMaterial, which sets u_lit from the shader; the next SetMaterial sets it
    // anew.
    glUniform1i(U("u_lit"), 0);
    // Effects are drawn see-through unless their material says otherwise.
    if (e.material->shader()->blend == BlendMode::Opaque) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glBindVertexArray(b.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, b.effectVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.scratch.size() * sizeof(float)), b.scratch.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.indices.size() * sizeof(uint32_t)), geo.indices.data(),
                 GL_STREAM_DRAW);
    Color mc = e.material->color();
    // The effect vertex array does not enable locations 4 to 8, so GL uses these constants for
    // every vertex: an identity matrix and the material's colour as tint.
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib4f(7, 0, 0, 0, 1);
    glVertexAttrib4f(8, mc.r, mc.g, mc.b, mc.a);
    // A ribbon may show either side to the camera, so neither side may be culled.
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(geo.indices.size()), GL_UNSIGNED_INT, nullptr);
}

void DrawSky(const render::CameraPass& p) {
    auto& b = B();
    if (!b.skyProgram) return;
    // With fog on, the horizon takes the fog colour, so distant geometry fades into the sky
    // without an edge.
    Color h = RenderSettings::fog ? RenderSettings::fogColor : RenderSettings::skyHorizonColor, z = RenderSettings::skyZenithColor;
    glUseProgram(b.skyProgram);
    // Turns points on the far plane of the screen back into world positions, from which the shader
    // gets its view directions.
    Matrix4x4 inv = (p.projection * p.view).inverse();
    glUniformMatrix4fv(b.skyInvViewProj, 1, GL_FALSE, inv.m);
    glUniform3f(b.skyEye, p.eye.x, p.eye.y, p.eye.z);
    glUniform3f(b.skyHorizon, h.r, h.g, h.b);
    glUniform3f(b.skyZenith, z.r, z.g, z.b);
    glEnable(GL_DEPTH_TEST);
    // The sky lies exactly at the cleared depth of 1, so a strict less-than test would reject all
    // of it.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The vertex array is empty because the shader makes the corners from gl_VertexID, but the
    // core profile still needs one bound to draw.
    glBindVertexArray(b.skyVao);
    // One triangle with corners (-1, -1), (3, -1) and (-1, 3) covers the whole screen.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    // Hands back the main program and depth writing, since batches may follow. Blending and
    // culling are set by DrawBatch itself.
    glUseProgram(b.program);
}

void EnsureShadowTarget() {
    auto& b = B();
    // Made when a pass first needs a shadow, then kept until shutdown.
    if (b.shadow.fbo) return;
    glGenTextures(1, &b.shadow.depth);
    glBindTexture(GL_TEXTURE_2D, b.shadow.depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison mode is what a sampler2DShadow needs: a lookup returns how far the given depth
    // passes against the stored one instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &b.shadow.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, b.shadow.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, b.shadow.depth, 0);
    // There is no colour attachment, so drawing and reading colour must be switched off for the
    // framebuffer to be complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("Renderer: shadow map buffer incomplete");
}

// Fills the map with the casters' depth as the sun sees them. It leaves its own framebuffer,
// viewport and program in place: BackendFrame rebinds the scene, and DrawPass sets the other two.
void DrawShadowMap(const render::ShadowPass& sh) {
    auto& b = B();
    EnsureShadowTarget();
    // Soft shadows compare through the filter (a 2 x 2 blend), hard ones take the nearest texel.
    glBindTexture(GL_TEXTURE_2D, b.shadow.depth);
    GLint filter = sh.soft ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, b.shadow.fbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // glClear obeys both the scissor rectangle and the depth mask, so these lines must come first
    // or part of the old map would remain.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Closed shapes: their sun-facing sides are enough, half the triangles to fill.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the sun, more on steep faces, so a lit surface does not
    // shadow itself through rounding.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(b.depthProgram);
    glUniformMatrix4fv(b.depthViewProj, 1, GL_FALSE, sh.viewProj.m);
    for (auto& bt : sh.casters) {
        GpuMesh* g = Upload(*bt.mesh);
        if (bt.subMesh >= static_cast<int>(g->parts.size())) continue;
        auto [first, count] = g->parts[bt.subMesh];
        if (count == 0) continue;
        size_t n = bt.models.size();
        // Depth needs only the matrix, so an instance takes 16 floats here and not the 20 of
        // DrawBatch.
        b.scratch.resize(n * 16);
        for (size_t i = 0; i < n; ++i) std::copy(bt.models[i].m, bt.models[i].m + 16, &b.scratch[i * 16]);
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.scratch.size() * sizeof(float)), b.scratch.data(), GL_STREAM_DRAW);
        for (int k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(4 + k);
            glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float), reinterpret_cast<void*>(k * 4 * sizeof(float)));
            glVertexAttribDivisor(4 + k, 1);
        }
        // DrawBatch leaves the tint enabled in this vertex array with a stride of 80 bytes. Ten
        // instances take only 640 bytes here, and the tenth tint would be read at 784.
        glDisableVertexAttribArray(8);
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(uint32_t)),
                                static_cast<GLsizei>(n));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void DrawPass(const render::CameraPass& p) {
    auto& vp = p.viewport;
    GLint x = static_cast<GLint>(vp.x), y = static_cast<GLint>(vp.y);
    GLsizei w = static_cast<GLsizei>(vp.width), h = static_cast<GLsizei>(vp.height);
    // A viewport that rounds down to nothing is skipped together with its clear.
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    // Clearing ignores the viewport but obeys the scissor, so the scissor keeps one camera from
    // erasing the picture of another.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    if (p.clear == CameraClearFlags::Skybox || p.clear == CameraClearFlags::SolidColor) {
        glClearColor(p.background.r, p.background.g, p.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (p.clear == CameraClearFlags::Depth) {
        // Clearing only depth keeps the colours below, so this camera draws on top of earlier
        // ones. Other flags clear nothing.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    bool sky = p.clear == CameraClearFlags::Skybox && RenderSettings::skyGradient && B().skyProgram;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Uniforms go to the current program, so it has to be chosen before SetFrameUniforms.
    glUseProgram(B().program);
    SetFrameUniforms(p);
    // The sky goes in after the opaque queue, at the far plane: only the pixels nothing covers shade it.
    for (auto& bt : p.batches) {
        // The first batch beyond queue 2500 brings in the sky, so see-through batches blend over
        // it. This relies on batches arriving in queue order.
        if (sky && bt.material->renderQueue() > 2500) {
            DrawSky(p);
            sky = false;
        }
        DrawBatch(bt);
    }
    // Reached with the flag still set when no batch lay beyond queue 2500.
    if (sky) DrawSky(p);
    // Effects are blended and write no depth, so they come after everything they may cover.
    for (auto& e : p.effects) DrawEffect(e);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace
namespace render {
// BuildSegmentProgram needs Link before its definition. The declaration stands in this namespace,
// outside the unnamed one, so that both name the same function.
GLuint Link(const char* vsSrc, const char* fsSrc, const char* what);
}  // namespace render
namespace {

// Pairs the readout's fragment shader with the common vertex shader, so meshes and instance data
// fit without changes. The locations are stored directly because the cache in U belongs to the
// main program.
void BuildSegmentProgram() {
    auto& b = B();
    GLuint prog = render::Link(kVertex, render::detail::kSegmentFragment, "segment-display");
    b.segmentProgram = prog;
    if (!prog) {
        Log::Error("Renderer: the segment-display program did not link; dashes draw with the standard shader");
        return;
    }
    b.segViewProj = glGetUniformLocation(prog, "u_viewProj");
    b.segTexST = glGetUniformLocation(prog, "u_texST");
    b.segSpeed = glGetUniformLocation(prog, "u_speed");
    b.segDigits = glGetUniformLocation(prog, "u_digits");
    b.segBg = glGetUniformLocation(prog, "u_bgColor");
    b.segSeg = glGetUniformLocation(prog, "u_segColor");
}

}  // namespace

// Drops the GL buffers of a mesh. A mesh that was never uploaded has no entry, and find does not
// create one.
void FreeMeshGpu(const Mesh* m) {
    auto& b = B();
    auto it = b.meshes.find(m);
    if (it == b.meshes.end()) return;
    // GL may be called only while the backend is up, but the entry is erased either way so that
    // its address cannot match a later mesh.
    if (b.ready) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
    }
    b.meshes.erase(it);
}

void FreeTextureGpu(const Texture2D* t) {
    auto& b = B();
    auto it = b.textures.find(t);
    if (it == b.textures.end()) return;
    // As for meshes, the GL call depends on the backend being up and the erase does not.
    if (b.ready) glDeleteTextures(1, &it->second.id);
    b.textures.erase(it);
}

namespace render {

bool BackendReady() { return B().ready; }

// Returns 0 on failure, after logging the reason under the given name and deleting the program, so
// callers can test the result directly.
GLuint Link(const char* vsSrc, const char* fsSrc, const char* what) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vsSrc), fs = Compile(GL_FRAGMENT_SHADER, fsSrc);
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // GL only marks an attached shader for deletion, so the shaders live on until their program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[2048];
        glGetProgramInfoLog(prog, sizeof logText, nullptr, logText);
        Log::ErrorF("Renderer: {} shader link failed: {}", what, logText);
        glDeleteProgram(prog);
        return 0;
    }
    return prog;
}

// Needs the GL context to be current already, since it creates GL objects at once.
bool BackendInit(void* sdlWindow, void* glContext) {
    auto& b = B();
    b.window = static_cast<SDL_Window*>(sdlWindow);
    // Without these the frame still draws: no shadows, no sky gradient.
    b.depthProgram = Link(kDepthVertex, kDepthFragment, "shadow");
    b.skyProgram = Link(kSkyVertex, kSkyFragment, "sky");
    if (b.depthProgram) b.depthViewProj = glGetUniformLocation(b.depthProgram, "u_viewProj");
    if (b.skyProgram) {
        b.skyInvViewProj = glGetUniformLocation(b.skyProgram, "u_invViewProj");
        b.skyEye = glGetUniformLocation(b.skyProgram, "u_eye");
        b.skyHorizon = glGetUniformLocation(b.skyProgram, "u_horizon");
        b.skyZenith = glGetUniformLocation(b.skyProgram, "u_zenith");
    }
    glGenVertexArrays(1, &b.skyVao);

    // This is the one program the backend cannot do without: if it fails to link, the result is
    // false and ready stays off.
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    b.program = glCreateProgram();
    glAttachShader(b.program, vs);
    glAttachShader(b.program, fs);
    glLinkProgram(b.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(b.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[2048];
        glGetProgramInfoLog(b.program, sizeof logText, nullptr, logText);
        Log::ErrorF("Renderer: shader link failed: {}", logText);
        glDeleteProgram(b.program);
        b.program = 0;
        return false;
    }
    // Locations belong to one linked program, so those kept from before a shutdown would be wrong
    // for this one.
    b.uniforms.clear();
    BuildSegmentProgram();
    glGenBuffers(1, &b.instanceVbo);
    glGenVertexArrays(1, &b.effectVao);
    glGenBuffers(1, &b.effectVbo);
    glGenBuffers(1, &b.effectIbo);
    // The vertex array is bound first so that it records the layout and the index buffer, and is
    // released last so that later binds do not change it.
    glBindVertexArray(b.effectVao);
    glBindBuffer(GL_ARRAY_BUFFER, b.effectVbo);
    SetupVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.effectIbo);
    glBindVertexArray(0);

    // An ImGui context made elsewhere is used as it is; only one made here is destroyed in
    // BackendShutdown.
    if (!ImGui::GetCurrentContext()) {
        ImGui::CreateContext();
        b.ownsImGui = true;
    }
    // Without a file name ImGui does not store window positions on disk.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(b.window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330");
    // Set last, so BackendReady turns true only once everything above exists.
    b.ready = true;
    return true;
}

// Needs the GL context to be still current. A second call returns at once because ready is off by
// then.
void BackendShutdown() {
    auto& b = B();
    if (!b.ready) return;
    // The ImGui backends go first, since both need the ImGui context that may be destroyed next.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    if (b.ownsImGui) ImGui::DestroyContext();
    b.ownsImGui = false;
    for (auto& [m, g] : b.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    b.meshes.clear();
    for (auto& [t, g] : b.textures) glDeleteTextures(1, &g.id);
    b.textures.clear();
    FreeTarget(b.scene);
    FreeTarget(b.final);
    glDeleteBuffers(1, &b.instanceVbo);
    glDeleteVertexArrays(1, &b.effectVao);
    glDeleteBuffers(1, &b.effectVbo);
    glDeleteBuffers(1, &b.effectIbo);
    glDeleteProgram(b.program);
    // Programs and handles are reset after deletion so that a later BackendInit starts from empty
    // values.
    b.program = 0;
    if (b.segmentProgram) glDeleteProgram(b.segmentProgram);
    b.segmentProgram = 0;
    if (b.depthProgram) glDeleteProgram(b.depthProgram);
    if (b.skyProgram) glDeleteProgram(b.skyProgram);
    b.depthProgram = b.skyProgram = 0;
    glDeleteVertexArrays(1, &b.skyVao);
    b.skyVao = 0;
    if (b.shadow.fbo) glDeleteFramebuffers(1, &b.shadow.fbo);
    if (b.shadow.depth) glDeleteTextures(1, &b.shadow.depth);
    b.shadow = ShadowTarget{};
    b.ready = false;
    b.window = nullptr;
}

// Draws the passes in the order given, scales the picture to window size, adds flares and overlay
// at full resolution, then copies the result to the window.
void BackendFrame(const std::vector<CameraPass>& passes, float scale, const std::vector<FlareDraw>& flares,
                  const std::vector<std::function<void()>>& overlay) {
    auto& b = B();
    int W = Screen::width(), H = Screen::height();
    EnsureTarget(b.final, W, H);
    // Near scale 1 the passes draw straight into the final target. Otherwise they use a target of
    // their own: 1920 x 1080 at 0.5 is drawn at 960 x 540 and stretched.
    bool scaled = std::abs(scale - 1.0f) > 1e-3f;
    Target& scene = scaled ? b.scene : b.final;
    if (scaled) EnsureTarget(b.scene, static_cast<int>(W * scale), static_cast<int>(H * scale));

    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    glViewport(0, 0, scene.w, scene.h);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (auto& p : passes) {
        // The passes share a single shadow map, so each one's map is drawn right before the pass
        // that reads it. The scene must be bound again afterwards.
        if (p.shadow.enabled) {
            DrawShadowMap(p.shadow);
            glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        }
        DrawPass(p);
    }
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, b.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, b.final.fbo);
        // Only colour is copied, as linear filtering is not allowed for depth and nothing later
        // needs it.
        glBlitFramebuffer(0, 0, b.scene.w, b.scene.h, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }

    // Flares and the overlay: one ImGui frame over the finished 3D picture.
    if (Renderer::overlayPrepare && Renderer::overlayPrepare()) {
        // A true result from overlayPrepare leads to the font texture being rebuilt, which has to
        // happen before the ImGui frame begins.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Overrides the size the SDL backend has just set, so the overlay is laid out in Screen's
    // pixels.
    io.DisplaySize = ImVec2(static_cast<float>(W), static_cast<float>(H));
    ImGui::NewFrame();
    ImDrawList* bg = ImGui::GetBackgroundDrawList();
    for (auto& f : flares) {
        float alpha = std::clamp(f.brightness, 0.0f, 1.0f) * 0.6f;
        // Flare positions count up from the bottom while ImGui counts down from the top: at height
        // 720, y = 700 becomes 20.
        ImVec2 c(f.screen.x, static_cast<float>(H) - f.screen.y);
        // The radius grows with brightness up to 4 and with the window: brightness 2 gives 48
        // pixels at a height of 720 and 72 at 1080.
        float r = 24.0f * std::min(f.brightness, 4.0f) * (static_cast<float>(H) / 720.0f);
        bg->AddCircleFilled(c, r, ImGui::GetColorU32(ImVec4(f.color.r, f.color.g, f.color.b, alpha)), 32);
        bg->AddCircleFilled(c, r * 0.35f, ImGui::GetColorU32(ImVec4(1, 1, 1, std::min(alpha * 1.5f, 1.0f))), 24);
    }
    // The callbacks run between NewFrame and Render, so they can issue ImGui calls. They come
    // after the flares were added to the background list.
    for (auto& fn : overlay) fn();
    ImGui::Render();
    glBindFramebuffer(GL_FRAMEBUFFER, b.final.fbo);
    glViewport(0, 0, W, H);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int dw = W, dh = H;
    // The drawable can have more pixels than the window, as on high-density screens, so the last
    // copy stretches to its real size.
    SDL_GL_GetDrawableSize(b.window, &dw, &dh);
    glBlitFramebuffer(0, 0, W, H, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(b.window);
}

// Reads the final target rather than the window, so the last frame, overlay included, remains
// available after the swap.
Image BackendReadPixels() {
    auto& b = B();
    Image img;
    // Before the first frame there is no target, and the image comes back empty.
    if (!b.final.fbo) return img;
    img.width = b.final.w;
    img.height = b.final.h;
    std::vector<uint8_t> raw(static_cast<size_t>(img.width) * img.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b.final.fbo);
    // Rows are packed without padding, as the row size computed below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    img.rgba.resize(raw.size());
    size_t row = static_cast<size_t>(img.width) * 4;
    // Row 0 of the image comes from the last GL row: with height 720, y = 0 copies row 719.
    for (int y = 0; y < img.height; ++y) std::copy_n(&raw[(img.height - 1 - y) * row], row, &img.rgba[y * row]);
    return img;
}

}  // namespace render
}  // namespace eng
