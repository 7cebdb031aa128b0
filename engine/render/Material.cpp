/*
 * Keeps texture pixels in memory, finds shaders by name in a fixed table, holds material
 * properties in maps and converts materials to and from JSON. A material points at a table entry,
 * and its getters answer from the maps with a default for what was not set. Pixel edits reach the
 * graphics card through a version counter, which LoadImage raises itself and callers of SetPixel
 * raise with Apply. Loading a named material first looks for a living one with identical JSON, so
 * one object may serve many users. Names already warned about and the shared materials are both
 * emptied by StaticReset.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/content/RgbaImage.h"
#include "engine/render/TextureAsset.h"

namespace eng {

void FreeTextureGpu(const Texture2D* t);  // GLBackend.cpp

namespace {
// Shader names already reported as missing. The set is allocated once and never deleted, so it can
// still be used while other static objects are being destroyed.
std::set<std::string, std::less<>>& Warned() {
    static auto* s = new std::set<std::string, std::less<>>;
    return *s;
}
// The variable exists only so its initializer registers the callback at start-up; after a reset a
// missing shader is logged again.
bool reg = StaticReset::Register([] { Warned().clear(); });

// Columns are name, lit, blend mode and queue. Find and Default hand out addresses of these
// elements and materials keep them, so the vector must not change once built. "Standard" has to
// stay first because Default takes element 0.
const std::vector<Shader>& Shaders() {
    static const std::vector<Shader> all{
        {"Standard", true, BlendMode::Opaque, 2000},
        {"Standard (Specular setup)", true, BlendMode::Opaque, 2000},
        {"Legacy Shaders/Diffuse", true, BlendMode::Opaque, 2000},
        {"Mobile/Diffuse", true, BlendMode::Opaque, 2000},
        {"Transparent/Diffuse", true, BlendMode::Alpha, 3000},
        {"Unlit", false, BlendMode::Opaque, 2000},
        {"Unlit/Color", false, BlendMode::Opaque, 2000},
        {"Unlit/Texture", false, BlendMode::Opaque, 2000},
        {"Unlit/Transparent", false, BlendMode::Alpha, 3000},
        {"Custom/SegmentDisplay", false, BlendMode::Opaque, 2000},  // the bikes' dash readout
        // The garage's bike paints: drawn lit like "Standard"; "_Livery" is kept on the material.
        {"Mobile/MatCapNormal_Opaque", true, BlendMode::Opaque, 2000},
        {"Custom/CarPaint_Opaque", true, BlendMode::Opaque, 2000},
        {"Custom/CarPaintLight_Opaque", true, BlendMode::Opaque, 2000},
        {"Sprites/Default", false, BlendMode::Alpha, 3000},
        {"Particles/Standard Unlit", false, BlendMode::Alpha, 3000},
        {"Particles/Alpha Blended", false, BlendMode::Alpha, 3000},
        {"Particles/Additive", false, BlendMode::Additive, 3000},
        {"Legacy Shaders/Particles/Additive", false, BlendMode::Additive, 3000},
        {"Legacy Shaders/Particles/Alpha Blended", false, BlendMode::Alpha, 3000},
    };
    return all;
}

const Color kWhite = Color::white;
}  // namespace

// ---- Texture2D

Texture2D::Texture2D(int w, int h) : width_(w > 0 ? w : 1), height_(h > 0 ? h : 1) {
    // Starts as opaque white. The size was raised to at least 1 by 1, so there is always a pixel
    // for GetPixel to clamp to.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 255);
}
Texture2D::~Texture2D() { FreeTextureGpu(this); }

// Coordinates outside the texture read the nearest edge pixel: on a 4 by 4 texture (9, -2) becomes
// (3, 0), which starts at byte (0 * 4 + 3) * 4 = 12.
Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color32(p[0], p[1], p[2], p[3]).ToColor();
}
// Unlike GetPixel, this ignores coordinates outside the texture. It does not raise the version, so
// call Apply once after a batch of writes.
void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Color32 b(c);
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = b.r; p[1] = b.g; p[2] = b.b; p[3] = b.a;
}
// Size and pixels are replaced only after decoding succeeds, so a failure leaves the old image
// whole. The new image may have another size than the texture was created with.
bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
    std::string why;
    auto image = DecodePng(bytes, why);
    if (!image) {
        Log::ErrorF("Texture \"{}\": {}; texture unchanged", name, why);
        return false;
    }
    const int w = image->width, h = image->height;
    const std::vector<uint8_t>& rgba = image->rgba;
    width_ = w;
    height_ = h;
    // Decoded rows run top to bottom; textures keep the bottom row first.
    pixels_.resize(rgba.size());
    size_t row = static_cast<size_t>(w) * 4;
    // Copies whole rows in reverse order: with h = 3, destination rows 0, 1, 2 come from decoded
    // rows 2, 1, 0.
    for (int y = 0; y < h; ++y) std::copy_n(&rgba[(h - 1 - y) * row], row, &pixels_[y * row]);
    Apply();
    return true;
}

// ---- Shader

const Shader* Shader::Find(std::string_view name) {
    for (auto& s : Shaders())
        if (s.name == name) return &s;
    // The second member of emplace's result is true only when the name was newly added, which
    // limits the log to one line per name.
    if (Warned().emplace(name).second) Log::ErrorF("Shader \"{}\" not found; using \"Standard\"", name);
    return nullptr;
}
const Shader* Shader::Default() { return &Shaders()[0]; }

// ---- MaterialPropertyBlock

Color MaterialPropertyBlock::GetColor(const std::string& n) const {
    // An unset name gives Color::clear, the same as a stored clear colour; look in the map itself
    // to tell them apart.
    auto it = colors.find(n);
    return it == colors.end() ? Color::clear : it->second;
}
float MaterialPropertyBlock::GetFloat(const std::string& n) const {
    auto it = floats.find(n);
    return it == floats.end() ? 0.0f : it->second;
}

// ---- Material

Material::Material(std::string_view shaderName) {
    const Shader* s = Shader::Find(shaderName);
    shader_ = s ? s : Shader::Default();
    name = "New Material";
}
// Swaps only the shader: properties, keywords and a queue set by hand stay. The fallback keeps
// shader_ from being null, which renderQueue() and transparent() rely on.
void Material::SetShader(std::string_view shaderName) {
    const Shader* s = Shader::Find(shaderName);
    shader_ = s ? s : Shader::Default();
}
Color Material::GetColor(const std::string& prop) const {
    auto it = colors_.find(prop);
    if (it != colors_.end()) return it->second;
    // Defaults depend on the name: an unset tint is white and leaves the texture's colours alone,
    // an unset emission is black and adds nothing.
    return prop == "_Color" ? kWhite : prop == "_EmissionColor" ? Color::black : Color::clear;
}
void Material::SetColor(const std::string& prop, const Color& c) {
    colors_[prop] = c;
    // color() reads this copy instead of the map, so both must be written together.
    if (prop == "_Color") color_ = c;
}
float Material::GetFloat(const std::string& prop) const {
    auto it = floats_.find(prop);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
Vector4 Material::GetVector(const std::string& prop) const {
    auto it = vectors_.find(prop);
    return it == vectors_.end() ? Vector4{} : it->second;
}
void Material::SetVector(const std::string& prop, const Vector4& v) { vectors_[prop] = v; }
// "_Color" and "_MainTex" count as present even when unset, so a true result does not mean that
// GetTexture returns a texture.
bool Material::HasProperty(const std::string& p) const {
    return colors_.count(p) || floats_.count(p) || vectors_.count(p) || textures_.count(p) || p == "_Color" ||
           p == "_MainTex";
}
std::shared_ptr<Texture2D> Material::GetTexture(const std::string& prop) const {
    auto it = textures_.find(prop);
    return it == textures_.end() ? nullptr : it->second;
}
void Material::SetTexture(const std::string& prop, std::shared_ptr<Texture2D> t) { textures_[prop] = std::move(t); }
// Scale and offset share one vector named after the texture with "_ST" added: x, y hold the scale
// and z, w the offset. Without it the scale is 1 and the offset 0.
Vector2 Material::GetTextureOffset(const std::string& prop) const {
    Vector4 st = vectors_.count(prop + "_ST") ? vectors_.at(prop + "_ST") : Vector4{1, 1, 0, 0};
    return {st.z, st.w};
}
// Keeps the stored scale: with scale (2, 2), setting offset (0.5, 0) stores {2, 2, 0.5, 0}.
void Material::SetTextureOffset(const std::string& prop, Vector2 o) {
    Vector4 st = vectors_.count(prop + "_ST") ? vectors_.at(prop + "_ST") : Vector4{1, 1, 0, 0};
    vectors_[prop + "_ST"] = {st.x, st.y, o.x, o.y};
}
Vector2 Material::GetTextureScale(const std::string& prop) const {
    Vector4 st = vectors_.count(prop + "_ST") ? vectors_.at(prop + "_ST") : Vector4{1, 1, 0, 0};
    return {st.x, st.y};
}
void Material::SetTextureScale(const std::string& prop, Vector2 s) {
    Vector4 st = vectors_.count(prop + "_ST") ? vectors_.at(prop + "_ST") : Vector4{1, 1, 0, 0};
    vectors_[prop + "_ST"] = {s.x, s.y, st.z, st.w};
}
// Either test is enough: "Standard" moved to queue 3000 counts as transparent, and so does
// "Unlit/Transparent" moved down to 2000, because it still blends.
bool Material::transparent() const { return renderQueue() >= 3000 || shader_->blend != BlendMode::Opaque; }

// ---- content files

Json FieldCodec<std::shared_ptr<Material>>::Save(const std::shared_ptr<Material>& m, SaveContext& ctx) {
    // A null pointer becomes JSON null, which Load turns back into a null pointer.
    if (!m) return nullptr;
    Json j{{"name", m->name}, {"shader", m->shader()->name}};
    Json colors = Json::object();
    for (auto& [k, c] : m->colors()) colors[k] = FieldCodec<Color>::Save(c, ctx);
    if (!colors.empty()) j["colors"] = colors;
    if (!m->floats().empty()) j["floats"] = m->floats();
    if (!m->keywords().empty()) j["keywords"] = m->keywords();
    Json textures = Json::object();
    // Textures are written by name alone, so null and nameless ones are left out.
    for (auto& [k, t] : m->textures())
        if (t && !t->name.empty()) textures[k] = t->name;
    if (!textures.empty()) j["textures"] = textures;
    Json vectors = Json::object();
    for (auto& [k, v] : m->vectors()) vectors[k] = Json::array({v.x, v.y, v.z, v.w});
    if (!vectors.empty()) j["vectors"] = vectors;
    return j;
}

// Returns false only when the JSON is neither null, a string nor an object. A bad property is
// reported and skipped, and the rest of the material still loads.
bool FieldCodec<std::shared_ptr<Material>>::Load(std::shared_ptr<Material>& m, const Json& j, LoadContext& ctx) {
    if (j.is_null()) {
        m = nullptr;
        return true;
    }
    if (j.is_string()) {
        // A bare shader name makes a new material each time; only named objects are shared.
        m = std::make_shared<Material>(j.get<std::string>());
        return true;
    }
    if (!j.is_object()) {
        ctx.Error("expected a shader name or a material object");
        return false;
    }
    // A named material written the same way in many places is one shared material, so the
    // renderer can batch everything drawn with it.
    static std::map<std::string, std::weak_ptr<Material>> shared;
    // Runs once, at the first load that gets this far. The map holds weak pointers, so it does not
    // keep unused materials alive.
    static bool reset = StaticReset::Register([] { shared.clear(); });
    (void)reset;
    // The key is the whole JSON text, so equal names with different values stay separate
    // materials. Without a name the key is empty and sharing is skipped.
    std::string key = j.contains("name") ? j.dump() : std::string();
    if (!key.empty())
        if (auto it = shared.find(key); it != shared.end())
            if (auto existing = it->second.lock()) {
                // Every holder gets the same object, so a property changed through one shows for
                // all; copy the material first to change it for one user.
                m = existing;
                return true;
            }
    auto mat = std::make_shared<Material>(j.value("shader", std::string("Standard")));
    mat->name = j.value("name", std::string("Material"));
    if (j.contains("color")) {
        Color c;
        LoadContext::PathScope ps(ctx, "color");
        // Sets "_Color" before "colors" is read, so a "_Color" entry there wins over this
        // shorthand.
        if (FieldCodec<Color>::Load(c, j["color"], ctx)) mat->SetColor(c);
    }
    if (auto it = j.find("colors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            Color c;
            LoadContext::PathScope ps(ctx, k);
            if (FieldCodec<Color>::Load(c, v, ctx)) mat->SetColor(k, c);
        }
    if (auto it = j.find("floats"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            if (v.is_number()) mat->SetFloat(k, v.get<float>());
            else ctx.Error("float property \"" + k + "\" is not a number");
        }
    if (auto it = j.find("textures"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            if (v.is_string()) mat->SetTexture(k, TextureAsset::Load(v.get<std::string>()));
            else ctx.Error("texture \"" + k + "\" is not a path");
        }
    if (auto it = j.find("vectors"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            if (v.is_array() && v.size() == 4 && std::all_of(v.begin(), v.end(), [](const Json& x) { return x.is_number(); }))
                mat->SetVector(k, {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()});
            else ctx.Error("vector property \"" + k + "\" is not four numbers");
        }
    if (auto it = j.find("keywords"); it != j.end() && it->is_array())
        for (auto& k : *it)
            if (k.is_string()) mat->EnableKeyword(k.get<std::string>());
    // A negative number has the same effect as leaving it out, since renderQueue() then uses the
    // shader's queue.
    if (auto it = j.find("renderQueue"); it != j.end() && it->is_number_integer()) mat->SetRenderQueue(it->get<int>());
    // Stored only while the context counts no errors, so a faulty definition is not handed on to
    // later loads. This also replaces an entry whose material has expired.
    if (!key.empty() && ctx.errors == 0) shared[key] = mat;
    m = mat;
    return true;
}

}  // namespace eng
