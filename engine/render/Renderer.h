#pragma once
// Renderers: what draws an object (mesh renderers here; lines, trails in Effects.h), their materials,
// bounds and visibility. The class also fronts the frame renderer: statistics, render scale, the
// overlay hook and screenshots.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

class Camera;

/// What the last frame drew (counted the same way with or without a window).
struct RenderStats {
    int drawCalls = 0;          ///< one per batch: same mesh, sub-mesh and material
    int renderersDrawn = 0;     ///< renderer draws merged into those calls
    int visibleRenderers = 0;
    long long triangles = 0;
    int cameras = 0;
};

/// Pixels read back from the frame: RGBA8, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool empty() const { return width == 0 || height == 0; }
    /// The pixel at x from the left, y from the bottom (as screen points count).
    Color32 At(int x, int y) const;
};

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };
template <> struct EnumNames<ShadowCastingMode> {
    static constexpr std::array names{"Off", "On", "TwoSided", "ShadowsOnly"};
};

class Renderer : public Behaviour {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    static void Describe(TypeBuilder<Renderer>& t);

    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// This renderer's own copy of its first material, made on first use ("<name> (Instance)").
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
    /// Own copies of every material.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> m) { sharedMaterials = std::move(m); }

    /// Overrides for this renderer only; the materials stay shared. An index applies to one material.
    void SetPropertyBlock(const MaterialPropertyBlock& b, int materialIndex = -1);
    void GetPropertyBlock(MaterialPropertyBlock& b, int materialIndex = -1) const;
    bool HasPropertyBlock() const;
    const MaterialPropertyBlock* PropertyBlockFor(int materialIndex) const;

    /// World-space box around what this renderer draws.
    virtual Bounds bounds() const;
    /// Seen by an enabled camera in the last rendered frame.
    bool isVisible() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

    // ---- the frame renderer
    static const RenderStats& stats();
    /// Fraction of the window resolution the 3D scene is drawn at (0.25..2); the UI stays sharp.
    static float renderScale();
    static void SetRenderScale(float s);
    /// Called every frame drawn in the window, inside an active Dear ImGui frame, after the 3D scene.
    /// Drawers are dropped by the test reset; register them again (e.g. when your system registers).
    static int AddOverlayDrawer(std::function<void()> draw);
    static void RemoveOverlayDrawer(int id);
    /// Runs before each ImGui frame of a drawn frame (the UI bakes its font sizes here); true when the
    /// font atlas changed and its texture must be sent again. One at a time; kept across the test reset.
    static inline std::function<bool()> overlayPrepare;
    /// The last frame drawn in the window (empty headless).
    static Image ReadPixels();
    /// Writes the last frame as PNG; false with a log line when there is no frame or the file fails.
    static bool SaveScreenshot(const std::string& path);
    /// True while frames go to a window.
    static bool drawing();

    // Used by the frame renderer.
    /// Seen in the frame being culled (a new frame starts with every renderer unseen, see NewCullFrame).
    void SetVisible(bool v) { visibleFrame_ = v ? cullFrame_ : 0; }
    /// isVisible as last set, without culling a pending frame.
    bool visibleFlag() const { return visibleFrame_ == cullFrame_; }
    /// Marks every renderer unseen at once, without visiting thousands of them.
    static void NewCullFrame() { cullFrame_ = cullFrame_ + 1 == 0 ? 1 : cullFrame_ + 1; }
    enum class Kind : uint8_t { Unknown, Mesh, Effect, Trail, Other };
    /// What sort of renderer this is, found once (the frame renderer asks for every renderer each frame).
    Kind kind() const;

    /// What one material slot batches with; kept until the mesh, the materials or the blocks change.
    struct DrawPart {
        const Material* material = nullptr;           ///< never null: the default material stands in
        const MaterialPropertyBlock* extra = nullptr;  ///< a block with more than a colour, or null
        bool blockTint = false;                        ///< the block sets "_Color": `tint` wins over the material's
        Color tint;
        int key = -1;                                  ///< batch key id in the frame renderer's table
    };
    /// This renderer's parts for `mesh`, rebuilt only when what they depend on changed.
    const std::vector<DrawPart>& DrawParts(const Mesh& mesh, const Material& fallback,
                                           int (*keyOf)(const Material*, const Mesh*, int, const MaterialPropertyBlock*),
                                           uint32_t keyEpoch) const;

protected:
    mutable Kind kind_ = Kind::Unknown;
    uint32_t visibleFrame_ = 0;  // the cull frame that saw it; 0 never matches
    static inline uint32_t cullFrame_ = 1;
    std::vector<MaterialPropertyBlock> blocks_;  // [0] for all materials, [i+1] per material
    std::vector<bool> ownMaterial_;
    uint32_t blocksVersion_ = 0;  // bumped by SetPropertyBlock
    mutable std::vector<DrawPart> parts_;
    mutable const Mesh* partsMesh_ = nullptr;
    mutable int partsSubMeshes_ = -1;
    mutable uint32_t partsBlocksVersion_ = ~0u, partsEpoch_ = ~0u;
};

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    static void Describe(TypeBuilder<MeshFilter>& t);
    /// This object's own copy of the mesh, made on first use (for editing vertices).
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); own_ = false; }
    /// The mesh name in files: a primitive ("Cube", "Sphere", ...), or "heightfield" for the surface of
    /// the object's terrain collider; an unknown name logs once.
    std::string meshName() const { return heightField_ ? "heightfield" : sharedMesh ? sharedMesh->name : std::string(); }
    void SetMeshName(const std::string& n);
    /// The mesh to draw; a height-field surface is built on first use.
    Mesh* drawableMesh();

private:
    bool own_ = false;
    bool heightField_ = false;
};

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<MeshRenderer>& t);
    Bounds bounds() const override;
    /// The mesh this renderer draws (its object's mesh filter), or null.
    Mesh* drawMesh() const;
    /// bounds() for the mesh drawMesh() gave (the frame renderer asks for both).
    const Bounds& WorldBounds(const Mesh& m) const;

private:
    mutable Handle<MeshFilter> filter_;  // looked up once: renderers are drawn every frame
    // World bounds kept until the transform or the mesh changes (most level geometry never moves).
    mutable Bounds worldBounds_;
    mutable const Mesh* boundsMesh_ = nullptr;
    mutable uint64_t boundsMeshVersion_ = 0;
    mutable unsigned long boundsTransformVersion_ = ~0ul;
};

}  // namespace eng
