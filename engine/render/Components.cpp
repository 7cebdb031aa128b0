// Cameras, mesh renderers, lights, fog and quality levels.
#include "engine/render/Effects.h"
#include "engine/physics/Collider.h"
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector4.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace eng {

// Keeps the objects the renderer works from and answers questions about them. Cameras, renderers,
// lights and flares enter shared lists in render::L() when enabled and leave them when disabled or
// destroyed. Camera point conversions all go through viewport space, where 0..1 spans the
// viewport, so the screen and world forms are built from the same few steps. Renderers keep draw
// parts, kind and world bounds between calls and rebuild parts and bounds when a pointer or
// version number no longer matches. Fog and quality settings are static state, put back to their
// defaults by one static reset hook.
ENG_COMPONENT(Camera, Behaviour);
ENG_COMPONENT(Renderer, Behaviour);
ENG_COMPONENT(MeshFilter, Component);
ENG_COMPONENT(MeshRenderer, Renderer);
ENG_COMPONENT(Light, Behaviour);
ENG_COMPONENT(LensFlare, Behaviour);

// ---- Camera

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Property<Vector4>(
            "rect", [](const Camera& c) { return Vector4{c.rect.x, c.rect.y, c.rect.width, c.rect.height}; },
            [](Camera& c, const Vector4& v) { c.rect = Rect(v.x, v.y, v.z, v.w); })
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask);
}

void Camera::OnEnable() { render::Add(render::L().cameras, this); }
void Camera::OnDisable() { render::Remove(render::L().cameras, this); }
// Removes the pointer again in case no OnDisable ran first; one left in the list would dangle.
Camera::~Camera() { render::Remove(render::L().cameras, this); }

// Walks the list in its own order, not depth order. The first tagged camera ends the search at
// once; the first enabled one is only remembered as the fallback.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (auto* c : render::L().cameras.items) {
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto* c : render::L().cameras.items)
        if (c && c->isActiveAndEnabled()) out.push_back(c);
    // The stable sort keeps cameras of equal depth in list order, so their draw order does not
    // change from one call to the next.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height answers 1, which avoids a division by zero and keeps the
    // projection usable.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The scale is fixed at one, so a scaled transform does not stretch the view.
    // ViewportToWorldPoint leaves scale out too; the two must agree to stay inverses.
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // The size is half the height: size 5 at aspect 1.6 gives w = 8, a view 16 units wide and
        // 10 high.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
    Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(p);
    Vector4 c = projectionMatrix() * Vector4{v.x, v.y, v.z, 1};
    float w = std::abs(c.w) < 1e-7f ? 1e-7f : c.w;
    // Maps -1..1 to 0..1, so the centre of the view lands on 0.5. The z returned is the distance
    // in camera space, not projected depth, because ViewportToWorldPoint needs it to find the
    // point again. Behind a perspective camera z is negative and x and y come out mirrored, so
    // test z before using them.
    return {(c.x / w + 1) * 0.5f, (c.y / w + 1) * 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
    Rect r = pixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    Rect r = pixelRect();
    // Undoes ViewportToScreenPoint: in a viewport that starts at pixel 400 and is 400 wide, pixel
    // 600 gives 0.5. An axis of zero size gives 0 instead of dividing by it.
    return {r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0, p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    float nx = p.x * 2 - 1, ny = p.y * 2 - 1;
    Vector3 local;
    if (orthographic) {
        // Orthographic offsets do not depend on the distance; p.z only moves the point forward.
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, p.z};
    } else {
        // Half the view height at distance 1. For a 60 degree field of view t is about 0.577, so
        // at z = 10 the top edge is about 5.77 units above the axis. At z = 0 every viewport point
        // falls on the camera position.
        float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        local = {nx * p.z * t * aspect(), ny * p.z * t, p.z};
    }
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(const Vector3& p) const {
    // Rays start on the near plane, not at the camera position.
    Vector3 nearPoint = ViewportToWorldPoint({p.x, p.y, nearClipPlane});
    if (orthographic) return Ray(nearPoint, transform()->forward());
    // A second point one unit deeper through the same viewport position gives the direction. The
    // difference is longer than 1 away from the centre of the view.
    Vector3 far = ViewportToWorldPoint({p.x, p.y, nearClipPlane + 1});
    return Ray(nearPoint, far - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

// ---- Renderer

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    // Binds the shared list itself, so access through this field makes no instance copies, unlike
    // materials().
    t.Field("materials", &Renderer::sharedMaterials)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Field("sortingOrder", &Renderer::sortingOrder);
}

void Renderer::OnEnable() {
    render::Add(render::L().renderers, static_cast<Renderer*>(this));
    // Trails are listed a second time in a list of their own. This call may be the one that
    // settles kind().
    if (kind() == Kind::Trail) render::Add(render::L().trails, static_cast<Renderer*>(this));
}
void Renderer::OnDisable() {
    render::Remove(render::L().renderers, static_cast<Renderer*>(this));
    render::Remove(render::L().trails, static_cast<Renderer*>(this));
    // Clears the flag left by the last culling, as this renderer has just left the list.
    SetVisible(false);
}
// Both lists are cleared without asking kind(): the derived part is already gone here, so a first
// dynamic_cast would no longer find a TrailRenderer.
Renderer::~Renderer() {
    render::Remove(render::L().renderers, static_cast<Renderer*>(this));
    render::Remove(render::L().trails, static_cast<Renderer*>(this));
}

bool Renderer::isVisible() const {
    // Culling has to be up to date before the flag is read, or the answer could belong to an
    // earlier state.
    render::EnsureCulled();
    return visibleFlag();
}

// Builds one entry per drawn submesh with its material, tint and batching key, and returns the
// stored list while nothing it depends on has changed. The reference and the pointers inside hold
// only until the next rebuild. A material edited in place keeps its address, so a key that depends
// on its contents needs a new keyEpoch from the caller.
const std::vector<Renderer::DrawPart>& Renderer::DrawParts(
    const Mesh& mesh, const Material& fallback,
    int (*keyOf)(const Material*, const Mesh*, int, const MaterialPropertyBlock*), uint32_t keyEpoch) const {
    // The smaller of submesh and material count, but at least 1. Three submeshes with two
    // materials give 2 parts; three submeshes with no materials give 1 part, drawn with the
    // fallback.
    const int parts =
        std::max(1, std::min(mesh.subMeshCount(), static_cast<int>(std::max<size_t>(sharedMaterials.size(), 1))));
    bool fresh = partsMesh_ == &mesh && partsSubMeshes_ == mesh.subMeshCount() && partsBlocksVersion_ == blocksVersion_ &&
                 partsEpoch_ == keyEpoch && static_cast<int>(parts_.size()) == parts;
    // Materials are compared one by one because replacing one, as SetSharedMaterial does, raises
    // no version number.
    for (int i = 0; fresh && i < parts; ++i) {
        const Material* m = i < static_cast<int>(sharedMaterials.size()) && sharedMaterials[i] ? sharedMaterials[i].get() : &fallback;
        fresh = parts_[i].material == m;
    }
    if (fresh) return parts_;
    // Starts from blank parts so that no tint or block of the previous build survives.
    parts_.assign(static_cast<size_t>(parts), DrawPart{});
    for (int i = 0; i < parts; ++i) {
        DrawPart& p = parts_[i];
        p.material = i < static_cast<int>(sharedMaterials.size()) && sharedMaterials[i] ? sharedMaterials[i].get() : &fallback;
        if (const MaterialPropertyBlock* block = PropertyBlockFor(i)) {
            if (auto it = block->colors.find("_Color"); it != block->colors.end()) {
                p.blockTint = true;
                p.tint = it->second;
            }
            // Only a colour override can ride along with an instance; anything else needs its own call.
            bool colourOnly = block->floats.empty() && block->vectors.empty() && block->textures.empty() &&
                              std::all_of(block->colors.begin(), block->colors.end(),
                                          [](auto& kv) { return kv.first == "_Color"; });
            // The tint stays set even when the whole block is passed on as well.
            if (!colourOnly) p.extra = block;
        }
        // Comes after extra is settled, since the key depends on it. A block with only a tint
        // passes null here, so renderers that differ just in tint can get the same key.
        p.key = keyOf(p.material, &mesh, i, p.extra);
    }
    partsMesh_ = &mesh;
    partsSubMeshes_ = mesh.subMeshCount();
    partsBlocksVersion_ = blocksVersion_;
    partsEpoch_ = keyEpoch;
    return parts_;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials[0] = std::move(m);
    // The new material is shared, so the next material() call must copy it again instead of
    // handing it out for editing.
    if (!ownMaterial_.empty()) ownMaterial_[0] = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>("Standard"));
    // The list can change length elsewhere, so the flags are brought to the same size before they
    // are indexed.
    ownMaterial_.resize(sharedMaterials.size(), false);
    if (!sharedMaterials[0]) {
        sharedMaterials[0] = std::make_shared<Material>("Standard");
        // A material created here belongs to nobody else, so the copy below is skipped.
        ownMaterial_[0] = true;
    }
    if (!ownMaterial_[0]) {
        // Copied on first access, so edits through the result reach this renderer alone. Later
        // calls return the same instance. The new address also makes DrawParts rebuild.
        auto copy = std::make_shared<Material>(*sharedMaterials[0]);
        copy->name = sharedMaterials[0]->name + " (Instance)";
        sharedMaterials[0] = copy;
        ownMaterial_[0] = true;
    }
    return sharedMaterials[0];
}

// Gives each filled slot its own copy once. Empty slots stay null and draw with the fallback. The
// list is returned by value: editing a material in it affects this renderer, replacing an entry
// does not.
std::vector<std::shared_ptr<Material>> Renderer::materials() {
    ownMaterial_.resize(sharedMaterials.size(), false);
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        if (!ownMaterial_[i] && sharedMaterials[i]) {
            auto copy = std::make_shared<Material>(*sharedMaterials[i]);
            copy->name = sharedMaterials[i]->name + " (Instance)";
            sharedMaterials[i] = copy;
            ownMaterial_[i] = true;
        }
    return sharedMaterials;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& b, int materialIndex) {
    // Slot 0 holds the block for the whole renderer and slot i + 1 the one for material i, so
    // index -1 goes to slot 0 and index 2 to slot 3.
    size_t slot = materialIndex < 0 ? 0 : static_cast<size_t>(materialIndex) + 1;
    if (blocks_.size() <= slot) blocks_.resize(slot + 1);
    blocks_[slot] = b;
    // DrawParts keeps pointers into blocks_, and the resize above can move its elements; the new
    // version forces those pointers to be fetched again.
    ++blocksVersion_;
}
void Renderer::GetPropertyBlock(MaterialPropertyBlock& b, int materialIndex) const {
    size_t slot = materialIndex < 0 ? 0 : static_cast<size_t>(materialIndex) + 1;
    // An index that was never set overwrites b with an empty block.
    b = slot < blocks_.size() ? blocks_[slot] : MaterialPropertyBlock{};
}
bool Renderer::HasPropertyBlock() const {
    return std::any_of(blocks_.begin(), blocks_.end(), [](auto& b) { return !b.isEmpty(); });
}
// A block for one material replaces the renderer-wide block entirely; the two are not merged. An
// empty one counts as not set, so clearing it brings the renderer-wide block back.
const MaterialPropertyBlock* Renderer::PropertyBlockFor(int materialIndex) const {
    size_t slot = static_cast<size_t>(materialIndex) + 1;
    if (slot < blocks_.size() && !blocks_[slot].isEmpty()) return &blocks_[slot];
    if (!blocks_.empty() && !blocks_[0].isEmpty()) return &blocks_[0];
    return nullptr;
}

// Without geometry the bounds are a point at the transform. MeshRenderer falls back to this when
// it has no mesh.
Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3::zero); }

Color32 Image::At(int x, int y) const {
    if (empty() || x < 0 || y < 0 || x >= width || y >= height) return {};
    // y counts from the bottom while rows are stored top first: in an image 4 pixels high, y = 0
    // reads row 3. Each pixel takes 4 bytes.
    const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// ---- MeshFilter / MeshRenderer

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    t.Property<std::string>(
        "mesh", [](const MeshFilter& f) { return f.meshName(); },
        [](MeshFilter& f, const std::string& n) { f.SetMeshName(n); });
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    // The flag makes this a single copy: later calls return the same private mesh, and a missing
    // mesh stays null.
    if (sharedMesh && !own_) {
        auto copy = std::make_shared<Mesh>(*sharedMesh);
        copy->name = sharedMesh->name + " Instance";
        sharedMesh = copy;
        own_ = true;
    }
    return sharedMesh;
}

void MeshFilter::SetMeshName(const std::string& n) {
    // This name only sets a flag. The surface is built at the first drawableMesh() call, when the
    // terrain collider can be looked up on the object.
    heightField_ = n == "heightfield";
    if (n.empty() || heightField_) {
        SetMesh(nullptr);
        return;
    }
    SetMesh(Mesh::Primitive(n));
}

Mesh* MeshFilter::drawableMesh() {
    if (heightField_ && !sharedMesh) {
        // The collider's heights are the one description of the terrain; the surface follows them.
        auto* terrain = gameObject()->GetComponent<TerrainCollider>();
        // Below 2 samples a side there is no cell, and the spacing would divide by res - 1 = 0.
        // The count check keeps the height lookups in range.
        if (!terrain || terrain->resolution < 2 ||
            terrain->heights.size() != static_cast<size_t>(terrain->resolution) * terrain->resolution) {
            Log::WarningF("MeshFilter on '{}': \"heightfield\" needs a terrain collider with resolution^2 heights",
                          gameObject()->name());
            // Dropping the flag means the warning is logged once, not at every draw; setting the
            // name again allows another try.
            heightField_ = false;
            return nullptr;
        }
        const int res = terrain->resolution;
        auto m = std::make_shared<Mesh>("heightfield");
        m->vertices.reserve(static_cast<size_t>(res) * res);
        // Rows run along z and columns along x, each from 0 to the full size. With res = 3 and
        // size.x = 100 the columns lie at 0, 50 and 100. Heights are fractions of size.y.
        for (int r = 0; r < res; ++r)
            for (int c = 0; c < res; ++c)
                m->vertices.push_back({terrain->size.x * c / (res - 1),
                                       terrain->heights[static_cast<size_t>(r) * res + c] * terrain->size.y,
                                       terrain->size.z * r / (res - 1)});
        std::vector<int> tris;
        // Two triangles, six indices, per cell: res = 3 has 4 cells and needs 24.
        tris.reserve(static_cast<size_t>(res - 1) * (res - 1) * 6);
        for (int r = 0; r + 1 < res; ++r)
            for (int c = 0; c + 1 < res; ++c) {
                // The near left corner of the cell. With res = 3, row 1 and column 0 give i = 3
                // and the triangles 3, 6, 4 and 4, 6, 7.
                int i = r * res + c;
                // Clockwise seen from above in our left-handed space.
                tris.insert(tris.end(), {i, i + res, i + 1, i + 1, i + res, i + res + 1});
            }
        m->SetTriangles(std::move(tris));
        m->RecalculateNormals();
        m->RecalculateBounds();
        // Once stored, the mesh is reused, so later changes to the collider's heights do not reach
        // it.
        SetMesh(m);
    }
    return sharedMesh.get();
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {}

Mesh* MeshRenderer::drawMesh() const {
    MeshFilter* f = filter_.get();
    // Only a found filter is remembered; while there is none, each call searches again and so
    // picks up one added later.
    if (!f) {
        f = gameObject()->GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f ? f->drawableMesh() : nullptr;
}

namespace {
Bounds TransformBounds(const Bounds& b, const Matrix4x4& m) {
    Vector3 c = m.MultiplyPoint3x4(b.center);
    Vector3 e = b.extents, ext;
    // Summing absolute matrix entries gives the axis-aligned box around the turned box without
    // visiting its eight corners. Half sizes of 1 turned 45 degrees about y become about 1.41 in x
    // and z and stay 1 in y.
    for (int r = 0; r < 3; ++r)
        ext[r] = std::abs(m(r, 0)) * e.x + std::abs(m(r, 1)) * e.y + std::abs(m(r, 2)) * e.z;
    Bounds out;
    out.center = c;
    out.extents = ext;
    return out;
}
}  // namespace

// Worked out once and remembered. It must not be called from a constructor, where the derived type
// is not there yet and the wrong answer would stick. The order matters: a type that is both Trail
// and Effect counts as Trail.
Renderer::Kind Renderer::kind() const {
    if (kind_ == Kind::Unknown) {
        if (dynamic_cast<const TrailRenderer*>(this)) kind_ = Kind::Trail;
        else if (dynamic_cast<const EffectRenderer*>(this)) kind_ = Kind::Effect;
        else if (dynamic_cast<const MeshRenderer*>(this)) kind_ = Kind::Mesh;
        else kind_ = Kind::Other;
    }
    return kind_;
}

Bounds MeshRenderer::bounds() const {
    Mesh* m = drawMesh();
    if (!m) return Renderer::bounds();
    return WorldBounds(*m);
}

const Bounds& MeshRenderer::WorldBounds(const Mesh& m) const {
    unsigned long tv = transform()->changeVersion();
    // A different mesh, new mesh bounds or a moved transform each make the stored box stale;
    // otherwise no matrix work is done.
    if (&m != boundsMesh_ || m.boundsVersion() != boundsMeshVersion_ || tv != boundsTransformVersion_) {
        worldBounds_ = TransformBounds(m.bounds(), transform()->localToWorldMatrix());
        boundsMesh_ = &m;
        boundsMeshVersion_ = m.boundsVersion();
        boundsTransformVersion_ = tv;
    }
    return worldBounds_;
}

// ---- Light, LensFlare, fog

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows);
}
void Light::OnEnable() { render::Add(render::L().lights, this); }
void Light::OnDisable() { render::Remove(render::L().lights, this); }
Light::~Light() { render::Remove(render::L().lights, this); }

void LensFlare::Describe(TypeBuilder<LensFlare>& t) {
    t.Field("brightness", &LensFlare::brightness).Field("color", &LensFlare::color).Field("fadeSpeed", &LensFlare::fadeSpeed);
}
void LensFlare::OnEnable() { render::Add(render::L().flares, this); }
void LensFlare::OnDisable() { render::Remove(render::L().flares, this); }
LensFlare::~LensFlare() { render::Remove(render::L().flares, this); }

// Returns how much fog covers a point at distance d, from 0 for none to 1 for full.
float RenderSettings::FogAmount(float d) {
    if (!fog) return 0;
    d = std::max(d, 0.0f);
    switch (fogMode) {
        case FogMode::Linear: {
            float span = fogEndDistance - fogStartDistance;
            // With no distance between start and end the ramp becomes a step at the end distance,
            // which also avoids dividing by zero.
            if (span <= 0) return d >= fogEndDistance ? 1.0f : 0.0f;
            // With start 0 and end 300, a distance of 150 gives 0.5.
            return std::clamp((d - fogStartDistance) / span, 0.0f, 1.0f);
        }
        case FogMode::Exponential: return 1 - std::exp(-fogDensity * d);
        case FogMode::ExponentialSquared: {
            float x = fogDensity * d;
            // Squaring keeps near objects clearer: at density 0.01, distance 50 gives about 0.22
            // and distance 100 about 0.63.
            return 1 - std::exp(-x * x);
        }
    }
    // Reached only if fogMode holds none of the modes above.
    return 0;
}

void RenderSettings::Reset() {
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogDensity = 0.01f;
    fogStartDistance = 0;
    fogEndDistance = 300;
    ambientLight = {0.2f, 0.2f, 0.2f, 1};
    ambientMode = AmbientMode::Flat;
    // Copies ambientLight, so it has to come after that assignment.
    ambientSkyColor = ambientEquatorColor = ambientGroundColor = ambientLight;
    skyGradient = false;
    skyHorizonColor = {0.62f, 0.74f, 0.86f, 1};
    skyZenithColor = {0.25f, 0.45f, 0.78f, 1};
    sunWrap = 0;
}

// ---- QualitySettings

namespace {
const std::vector<QualitySettings::Level>& Levels() {
    // The position in this table is the level index. A local static is built on first use, so it
    // is ready even when another static initialiser asks for it.
    static const std::vector<QualitySettings::Level> levels{
        {"Very Low", 0.3f, 2, 15, 0, 0, 0},  {"Low", 0.4f, 1, 20, 0, 0, 0},   {"Medium", 0.7f, 0, 40, 1, 0, 1},
        {"High", 1.0f, 0, 70, 2, 2, 1},      {"Very High", 1.5f, 0, 120, 3, 4, 1}, {"Ultra", 2.0f, 0, 150, 4, 4, 1}};
    return levels;
}
struct QualityState {
    int index = 3;
    // A working copy of "High", the level at index 3. The setters change this copy and leave the
    // table as it is.
    QualitySettings::Level current = Levels()[3];
};
QualityState& Q() {
    // Never deleted, so it can still be used while other statics are being destroyed.
    static auto* q = new QualityState;
    return *q;
}
// Registered during static initialisation; the variable exists only to run the call.
bool reg = StaticReset::Register([] {
    Q() = QualityState{};
    RenderSettings::Reset();
});
}  // namespace

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> n;
    for (auto& l : Levels()) n.push_back(l.name);
    return n;
}
int QualitySettings::GetQualityLevel() { return Q().index; }
void QualitySettings::SetQualityLevel(int index, bool) {
    if (index < 0 || index >= levelCount()) {
        Log::ErrorF("QualitySettings.SetQualityLevel: no level {} (0..{}); keeping \"{}\"", index, levelCount() - 1,
                    Levels()[Q().index].name);
        return;
    }
    Q().index = index;
    // Replaces the whole working copy, so values set one at a time, such as a LOD bias, are lost
    // when a level is chosen.
    Q().current = Levels()[index];
}
const QualitySettings::Level& QualitySettings::level(int index) {
    // Unlike SetQualityLevel, a bad index is moved to the nearest level without a message: 9 gives
    // "Ultra".
    return Levels()[std::clamp(index, 0, levelCount() - 1)];
}
int QualitySettings::levelCount() { return static_cast<int>(Levels().size()); }
float QualitySettings::lodBias() { return Q().current.lodBias; }
// The floor keeps the bias above zero.
void QualitySettings::SetLodBias(float v) { Q().current.lodBias = std::max(v, 0.01f); }
int QualitySettings::maximumLODLevel() { return Q().current.maximumLODLevel; }
void QualitySettings::SetMaximumLODLevel(int v) { Q().current.maximumLODLevel = std::max(v, 0); }
float QualitySettings::shadowDistance() { return Q().current.shadowDistance; }
void QualitySettings::SetShadowDistance(float v) { Q().current.shadowDistance = std::max(v, 0.0f); }
int QualitySettings::pixelLightCount() { return Q().current.pixelLightCount; }
// The upper limit is the renderer's own maximum number of point lights.
void QualitySettings::SetPixelLightCount(int v) { Q().current.pixelLightCount = std::clamp(v, 0, render::kMaxPointLights); }
int QualitySettings::antiAliasing() { return Q().current.antiAliasing; }
int QualitySettings::vSyncCount() { return Q().current.vSyncCount; }
void QualitySettings::SetVSyncCount(int v) { Q().current.vSyncCount = std::clamp(v, 0, 4); }

}  // namespace eng
