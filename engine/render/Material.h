#pragma once
// Textures, shaders by name, materials with colour, float and texture properties, and per-renderer
// property blocks.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector4.h"

namespace eng {

class Texture2D {
public:
    Texture2D(int width, int height);
    ~Texture2D();
    std::string name;
    int width() const { return width_; }
    int height() const { return height_; }
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    /// Decodes PNG/JPEG/TGA bytes; false (texture unchanged) with a log line when they are not an image.
    bool LoadImage(const std::vector<uint8_t>& bytes);
    /// Sends pixel changes to the graphics card at the next draw.
    void Apply() { ++version_; }
    const std::vector<uint8_t>& rgba() const { return pixels_; }
    uint64_t version() const { return version_; }

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;  // rows bottom to top, RGBA8
    uint64_t version_ = 1;
};

enum class BlendMode { Opaque, Alpha, Additive };

/// A shader known to the renderer. Lit shaders take the scene's lights; the rest draw their colour.
struct Shader {
    std::string name;
    bool lit = true;
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000;
    /// Known shader by name, or null (logged once per name) when there is none.
    static const Shader* Find(std::string_view name);
    /// The shader used when a name is unknown: "Standard".
    static const Shader* Default();
};

/// Per-renderer overrides that leave the shared material untouched.
class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, const Color& c) { colors[name] = c; }
    void SetFloat(const std::string& name, float v) { floats[name] = v; }
    void SetVector(const std::string& name, const Vector4& v) { vectors[name] = v; }
    void SetTexture(const std::string& name, std::shared_ptr<Texture2D> t) { textures[name] = std::move(t); }
    Color GetColor(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool isEmpty() const { return colors.empty() && floats.empty() && vectors.empty() && textures.empty(); }
    void Clear() { colors.clear(); floats.clear(); vectors.clear(); textures.clear(); }
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    std::map<std::string, Vector4> vectors;
    std::map<std::string, std::shared_ptr<Texture2D>> textures;
};

class Material {
public:
    /// A material of the named shader; an unknown name logs once and falls back to "Standard".
    explicit Material(std::string_view shaderName = "Standard");
    /// A copy with its own properties (what a renderer makes when asked for its own material).
    Material(const Material& o) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    const Shader* shader() const { return shader_; }
    void SetShader(std::string_view shaderName);

    /// "_Color"
    Color color() const { return color_; }  // kept beside the map: every drawn renderer asks each frame
    void SetColor(const Color& c) { SetColor("_Color", c); }
    Color GetColor(const std::string& prop) const;
    void SetColor(const std::string& prop, const Color& c);
    float GetFloat(const std::string& prop) const;
    void SetFloat(const std::string& prop, float v);
    Vector4 GetVector(const std::string& prop) const;
    void SetVector(const std::string& prop, const Vector4& v);
    bool HasProperty(const std::string& prop) const;

    /// "_MainTex"
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }
    std::shared_ptr<Texture2D> GetTexture(const std::string& prop) const;
    void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> t);
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
    Vector2 GetTextureOffset(const std::string& prop) const;
    void SetTextureOffset(const std::string& prop, Vector2 o);
    Vector2 GetTextureScale(const std::string& prop) const;
    void SetTextureScale(const std::string& prop, Vector2 s);

    /// Shader keywords, e.g. "_EMISSION" (emission is drawn only while it is on).
    void EnableKeyword(const std::string& k) { keywords_.insert(k); }
    void DisableKeyword(const std::string& k) { keywords_.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    const std::set<std::string>& keywords() const { return keywords_; }

    /// The shader's queue unless set; 3000 and above draws after the opaque queue, back to front.
    int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue; }
    void SetRenderQueue(int q) { renderQueue_ = q; }
    bool transparent() const;

    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Vector4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textures_; }

private:
    const Shader* shader_;
    std::map<std::string, Color> colors_;
    std::map<std::string, float> floats_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::set<std::string> keywords_;
    int renderQueue_ = -1;
    Color color_ = Color::white;  // "_Color"
};

/// Materials in content files: a shader name, or {"name", "shader", "color", "colors": {...},
/// "floats": {...}, "vectors": {"_MainTex_ST": [scale x, y, offset x, y]}, "textures": {"_MainTex":
/// "textures/<name>.json"} (see TextureAsset.h), "keywords": [...], "renderQueue"}.
/// Keywords the renderer reads: "_EMISSION"; how "_MainTex" is laid on a scaled unit shape, with the
/// scale in tiles per metre: "_MAPPING_BOX" (every face), "_MAPPING_FACADE" (the sides only; walls
/// run up in world height) and "_MAPPING_STRIP" (once across the width, along the length).
template <> struct FieldCodec<std::shared_ptr<Material>> {
    static std::string Kind() { return "Material"; }
    static Json Save(const std::shared_ptr<Material>& m, SaveContext& ctx);
    static bool Load(std::shared_ptr<Material>& m, const Json& j, LoadContext& ctx);
};

}  // namespace eng
