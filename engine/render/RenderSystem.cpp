// The frame renderer: culls, batches by mesh and material, counts draw calls, and hands the frame
// to the GL backend when a window is open. Headless it culls and batches only the frames whose
// results something reads (statistics, visibility): a scripted ride draws nothing and pays nothing.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/content/RgbaImage.h"

namespace eng::render {

namespace {

class RenderSystem final : public EngineSystem {
public:
    RenderSystem() { order = 1000; }
    void OnAnimate(float dt) override;
    void OnRender() override;
};

/// Batch key: what must match for instances to share one draw call.
using Key = std::tuple<const Material*, const Mesh*, int, const MaterialPropertyBlock*>;
struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<const void*>()(std::get<0>(k));
        h = h * 31 + std::hash<const void*>()(std::get<1>(k));
        h = h * 31 + static_cast<size_t>(std::get<2>(k));
        return h * 31 + std::hash<const void*>()(std::get<3>(k));
    }
};

struct State {
    Lists lists;
    RenderSystem system;
    bool registered = false;
    RenderStats stats;
    float renderScale = 1;
    std::vector<std::pair<int, std::function<void()>>> overlay;
    int nextOverlay = 1;
    // Headless: the last frame has not been culled yet; frames left that are culled eagerly since a read.
    bool cullPending = false;
    int eagerFrames = 0;
    int visibleCount = 0;  // renderers seen by any camera in the frame being culled
    // Batch keys get small ids once; a frame finds its batch through `batchOfKey` (no per-frame map).
    std::unordered_map<Key, int, KeyHash> keyIds;
    uint32_t keyEpoch = 0;
    std::vector<int> batchOfKey;  // -1, or the batch index in the pass being built
    std::vector<int> touchedKeys;
    // Storage reused from frame to frame.
    std::vector<CameraPass> passes;
    std::vector<Batch> spareBatches;
    std::vector<Batch> transparent;
    std::vector<const Light*> pointLights;
    std::vector<FlareDraw> flares;
    std::vector<std::function<void()>> overlayDraws;
};
State& S() {
    static auto* s = new State;
    return *s;
}
bool reg = StaticReset::Register([] {
    auto& s = S();
    s.lists = Lists{};
    s.cullPending = false;
    s.eagerFrames = 0;
    s.keyIds.clear();
    ++s.keyEpoch;
    s.batchOfKey.clear();
    s.passes.clear();
    Runtime::RemoveSystem(&s.system);
    s.registered = false;
    s.stats = RenderStats{};
    s.renderScale = 1;
    s.overlay.clear();
});

const Material& DefaultMaterial() {
    static auto* m = [] {
        auto* mat = new Material("Standard");
        mat->name = "Default-Material";
        return mat;
    }();
    return *m;
}

struct Plane {
    Vector3 n;
    float d;
};
// Frustum planes from a view-projection matrix (GL clip space), normals pointing inward.
std::array<Plane, 6> FrustumPlanes(const Matrix4x4& vp) {
    std::array<Plane, 6> out;
    Vector4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
    Vector4 ps[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        Vector3 n{ps[i].x, ps[i].y, ps[i].z};
        float len = n.magnitude();
        out[i] = {n / (len > 0 ? len : 1), ps[i].w / (len > 0 ? len : 1)};
    }
    return out;
}
bool Inside(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (auto& p : planes) {
        float r = std::abs(p.n.x) * b.extents.x + std::abs(p.n.y) * b.extents.y + std::abs(p.n.z) * b.extents.z;
        if (Vector3::Dot(p.n, b.center) + p.d < -r) return false;
    }
    return true;
}

bool InMask(int mask, const GameObject* go) { return (mask & (1 << go->layer())) != 0; }

FrameLights GatherLights(const Vector3& eye) {
    FrameLights fl;
    const Light* dir = nullptr;
    auto& points = S().pointLights;
    points.clear();
    for (auto* l : S().lists.lights.items) {
        if (!l || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
        if (l->type == LightType::Directional) {
            if (!dir || l->intensity > dir->intensity) dir = l;
        } else {
            points.push_back(l);
        }
    }
    if (dir) {
        fl.hasDirectional = true;
        fl.direction = dir->transform()->forward();
        fl.directionalColor = dir->color * dir->intensity;
        fl.directionalShadows = dir->shadows;
    }
    // The nearest point lights, as many as the quality level allows.
    std::sort(points.begin(), points.end(), [&](const Light* a, const Light* b) {
        return (a->transform()->position() - eye).sqrMagnitude() < (b->transform()->position() - eye).sqrMagnitude();
    });
    int n = std::min<int>(static_cast<int>(points.size()), std::min(QualitySettings::pixelLightCount(), kMaxPointLights));
    for (int i = 0; i < n; ++i) {
        fl.pointPosition[i] = points[i]->transform()->position();
        fl.pointColor[i] = points[i]->color * points[i]->intensity;
        fl.pointRange[i] = std::max(points[i]->range, 0.001f);
    }
    fl.pointCount = n;
    return fl;
}

int KeyId(const Material* mat, const Mesh* mesh, int subMesh, const MaterialPropertyBlock* extra) {
    auto& s = S();
    auto [it, fresh] = s.keyIds.try_emplace(Key{mat, mesh, subMesh, extra}, static_cast<int>(s.keyIds.size()));
    if (fresh) s.batchOfKey.push_back(-1);
    return it->second;
}

// Batches come from the spare list so their instance arrays keep their capacity.
Batch& NewBatch(std::vector<Batch>& into, const Mesh* mesh, int subMesh, const Material* mat,
                const MaterialPropertyBlock* extra, float sortDistance) {
    auto& spare = S().spareBatches;
    if (spare.empty()) {
        into.emplace_back();
    } else {
        into.push_back(std::move(spare.back()));
        spare.pop_back();
    }
    Batch& b = into.back();
    b.mesh = mesh;
    b.subMesh = subMesh;
    b.material = mat;
    b.block = extra;
    b.models.clear();
    b.tints.clear();
    b.sortDistance = sortDistance;
    return b;
}

void RecyclePasses() {
    auto& s = S();
    for (auto& p : s.passes) {
        for (auto& b : p.batches) s.spareBatches.push_back(std::move(b));
        p.batches.clear();
        p.effects.clear();
        p.shadow.enabled = false;
        p.shadow.casters.clear();
    }
}

// The sun's view of a sphere around the camera's frustum out to the shadow distance, snapped to whole
// shadow-map texels so that edges stay put while the camera moves.
constexpr int kShadowMapSize = 1024;
constexpr float kShadowCasterReach = 250;  // metres up-sun of the sphere that still cast into it

void BuildShadows(const Camera& cam, CameraPass& pass) {
    ShadowPass& sh = pass.shadow;
    const FrameLights& l = pass.lights;
    float dist = std::min(QualitySettings::shadowDistance(), cam.farClipPlane);
    if (!l.hasDirectional || l.directionalShadows == LightShadows::None || dist <= cam.nearClipPlane || cam.orthographic)
        return;
    const Transform* t = cam.transform();
    Vector3 fwd = t->forward(), right = t->right(), up = t->up();
    float ty = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad), tx = ty * cam.aspect();
    Vector3 corners[8];
    int n = 0;
    for (float d : {cam.nearClipPlane, dist})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) corners[n++] = pass.eye + fwd * d + right * (sx * tx * d) + up * (sy * ty * d);
    Vector3 centre = Vector3::zero;
    for (auto& c : corners) centre += c;
    centre = centre / 8.0f;
    float radius = 0;
    for (auto& c : corners) radius = std::max(radius, (c - centre).magnitude());
    radius = std::ceil(radius);
    Vector3 dir = l.direction.normalized();
    Quaternion rot = Quaternion::LookRotation(dir, std::abs(dir.y) > 0.99f ? Vector3::forward : Vector3::up);
    // Snap the centre in the light's plane.
    float texel = 2 * radius / kShadowMapSize;
    Vector3 local = Quaternion::Inverse(rot) * centre;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = rot * local;
    Vector3 origin = centre - dir * (radius + kShadowCasterReach);
    Matrix4x4 view = Matrix4x4::TRS(origin, rot, Vector3::one).inverse();
    Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.5f, 2 * radius + kShadowCasterReach);
    sh.viewProj = proj * view;
    sh.distance = dist;
    sh.soft = l.directionalShadows == LightShadows::Soft;
    sh.enabled = true;

    auto planes = FrustumPlanes(sh.viewProj);
    // Few distinct meshes cast (the unit primitives mostly): the last one hit is checked first.
    size_t last = 0;
    auto casterOf = [&](const Mesh* mesh, int part) -> Batch& {
        if (last < sh.casters.size() && sh.casters[last].mesh == mesh && sh.casters[last].subMesh == part) return sh.casters[last];
        for (last = 0; last < sh.casters.size(); ++last)
            if (sh.casters[last].mesh == mesh && sh.casters[last].subMesh == part) return sh.casters[last];
        sh.casters.push_back(Batch{mesh, part, &DefaultMaterial(), nullptr, {}, {}, 0});
        return sh.casters.back();
    };
    for (auto* r : S().lists.renderers.items) {
        if (!r || r->shadowCastingMode == ShadowCastingMode::Off || !r->isActiveAndEnabled() ||
            r->kind() != Renderer::Kind::Mesh || !InMask(cam.cullingMask, r->gameObject()))
            continue;
        if (!Inside(planes, r->bounds())) continue;
        const Mesh* mesh = static_cast<MeshRenderer*>(r)->drawMesh();
        if (!mesh) continue;
        int parts = std::max(1, std::min(mesh->subMeshCount(), static_cast<int>(std::max<size_t>(r->sharedMaterials.size(), 1))));
        const Matrix4x4& model = r->transform()->localToWorldMatrix();
        for (int i = 0; i < parts; ++i) {
            const Material* mat = i < static_cast<int>(r->sharedMaterials.size()) ? r->sharedMaterials[i].get() : nullptr;
            if (mat && mat->transparent()) continue;
            casterOf(mesh, i).models.push_back(model);
        }
    }
}

void BuildPass(const Camera& cam, CameraPass& pass, float scale) {
    Rect pr = cam.pixelRect();
    pass.camera = &cam;
    pass.viewport = Rect(pr.x * scale, pr.y * scale, pr.width * scale, pr.height * scale);
    pass.view = cam.worldToCameraMatrix();
    pass.projection = cam.projectionMatrix();
    pass.eye = cam.transform()->position();
    pass.clear = cam.clearFlags;
    pass.background = cam.backgroundColor;
    pass.lights = GatherLights(pass.eye);
    auto planes = FrustumPlanes(pass.projection * pass.view);
    Vector3 fwd = cam.transform()->forward();

    auto& s = S();
    // A table grown far past the renderers holds mostly dead keys: start it again.
    if (s.keyIds.size() > 4 * s.lists.renderers.size() + 1024) {
        s.keyIds.clear();
        s.batchOfKey.clear();
        ++s.keyEpoch;
    }
    auto& transparent = s.transparent;
    transparent.clear();
    auto& stats = s.stats;
    const Material& fallback = DefaultMaterial();
    for (auto* r : s.lists.renderers.items) {
        if (!r || !r->isActiveAndEnabled() || !InMask(cam.cullingMask, r->gameObject())) continue;
        const Renderer::Kind kind = r->kind();
        auto* mr = kind == Renderer::Kind::Mesh ? static_cast<MeshRenderer*>(r) : nullptr;
        const Mesh* mesh = mr ? mr->drawMesh() : nullptr;
        const Bounds& b = mesh ? mr->WorldBounds(*mesh) : r->bounds();
        if (!Inside(planes, b)) continue;
        if (!r->visibleFlag()) {
            r->SetVisible(true);
            ++s.visibleCount;
        }
        if (kind == Renderer::Kind::Effect || kind == Renderer::Kind::Trail) {
            auto* er = static_cast<EffectRenderer*>(r);
            EffectDraw d;
            d.material = r->sharedMaterial() ? r->sharedMaterial().get() : &DefaultMaterial();
            er->BuildGeometry(cam, d.geometry);
            if (!d.geometry.indices.empty()) pass.effects.push_back(std::move(d));
            continue;
        }
        if (!mesh) continue;
        const Matrix4x4& model = r->transform()->localToWorldMatrix();
        const auto& parts = r->DrawParts(*mesh, fallback, &KeyId, s.keyEpoch);
        for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
            const Renderer::DrawPart& part = parts[static_cast<size_t>(i)];
            const Material* mat = part.material;
            // The instance colour: the block's "_Color" where it sets one, else the material's.
            Color tint = part.blockTint ? part.tint : mat->color();
            stats.triangles += static_cast<long long>(mesh->GetTriangles(i).size() / 3);
            ++stats.renderersDrawn;
            if (mat->transparent()) {
                Batch& bt = NewBatch(transparent, mesh, i, mat, part.extra, Vector3::Dot(b.center - pass.eye, fwd));
                bt.models.push_back(model);
                bt.tints.push_back(tint);
                continue;
            }
            // Opaque batches go nearest first (by their nearest renderer's box) so that the depth test
            // spares the shading of what lies behind.
            Vector3 d = Vector3::Max(Vector3::zero, Vector3::Max(b.min() - pass.eye, pass.eye - b.max()));
            float near = d.sqrMagnitude();
            int& slot = s.batchOfKey[static_cast<size_t>(part.key)];
            if (slot < 0) {
                slot = static_cast<int>(pass.batches.size());
                s.touchedKeys.push_back(part.key);
                NewBatch(pass.batches, mesh, i, mat, part.extra, near);
            }
            Batch& bt = pass.batches[static_cast<size_t>(slot)];
            bt.models.push_back(model);
            bt.tints.push_back(tint);
            bt.sortDistance = std::min(bt.sortDistance, near);
        }
    }
    for (int k : s.touchedKeys) s.batchOfKey[static_cast<size_t>(k)] = -1;
    s.touchedKeys.clear();
    // Opaque batches by queue, then nearest first; transparent ones back to front.
    std::stable_sort(pass.batches.begin(), pass.batches.end(), [](const Batch& a, const Batch& b) {
        int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        return qa != qb ? qa < qb : a.sortDistance < b.sortDistance;
    });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Batch& a, const Batch& b) { return a.sortDistance > b.sortDistance; });
    for (auto& t : transparent) pass.batches.push_back(std::move(t));

    for (auto* ps : S().lists.particles.items) {
        if (!ps || !ps->isActiveAndEnabled() || ps->particleCount() == 0 || !InMask(cam.cullingMask, ps->gameObject())) continue;
        if (!Inside(planes, ps->bounds())) continue;
        ps->SetVisible(true);
        EffectDraw d;
        d.material = ps->material ? ps->material.get() : &DefaultMaterial();
        ps->BuildGeometry(cam, d.geometry);
        pass.effects.push_back(std::move(d));
    }
    stats.drawCalls += static_cast<int>(pass.batches.size() + pass.effects.size());
    // The shadow map is drawn only in a window; headless there is nothing to look at.
    if (BackendReady() && &cam == Camera::main()) BuildShadows(cam, pass);
}

void RenderSystem::OnAnimate(float dt) {
    S().lists.particles.Compact();
    auto particles = S().lists.particles.items;  // a system may be destroyed by a callback; copy
    for (auto* ps : particles)
        if (ps) ps->Simulate(dt);
}

// Culls and batches the frame for every enabled camera.
void Cull(float scale) {
    auto& s = S();
    s.cullPending = false;
    RecyclePasses();
    Renderer::NewCullFrame();
    s.visibleCount = 0;
    for (auto* ps : s.lists.particles.items)
        if (ps) ps->SetVisible(false);
    auto cams = Camera::allCameras();
    s.passes.resize(cams.size());
    for (size_t i = 0; i < cams.size(); ++i) BuildPass(*cams[i], s.passes[i], scale);
    s.stats.cameras = static_cast<int>(cams.size());
    s.stats.visibleRenderers = s.visibleCount;
}

// After a read, this many following frames are culled as they render, so later reads see each
// frame as it was drawn rather than as it stands when read.
constexpr int kEagerFramesAfterRead = 60;

void RenderSystem::OnRender() {
    auto& s = S();
    s.stats = RenderStats{};
    s.lists.renderers.Compact();
    s.lists.trails.Compact();
    s.lists.particles.Compact();
    s.lists.cameras.Compact();
    s.lists.lights.Compact();
    s.lists.flares.Compact();
    double now = Time::time();
    for (size_t i = 0; i < s.lists.trails.items.size(); ++i)
        if (auto* r = s.lists.trails.items[i]) static_cast<TrailRenderer*>(r)->Sample(now);

    if (!BackendReady()) {
        s.cullPending = true;
        if (s.eagerFrames > 0) {
            --s.eagerFrames;
            Cull(1.0f);
        }
        return;
    }
    float scale = s.renderScale;
    Cull(scale);
    auto& flares = s.flares;
    flares.clear();
    if (Camera* main = Camera::main()) {
        for (auto* f : s.lists.flares.items) {
            if (!f || !f->isActiveAndEnabled() || f->brightness <= 0) continue;
            Vector3 sp = main->WorldToScreenPoint(f->transform()->position());
            if (sp.z <= 0) continue;
            flares.push_back({{sp.x, sp.y}, f->brightness, f->color});
        }
    }
    auto& overlay = s.overlayDraws;
    overlay.clear();
    for (auto& [id, fn] : s.overlay) overlay.push_back(fn);
    BackendFrame(s.passes, scale, flares, overlay);
}

}  // namespace

Lists& L() { return S().lists; }

void EnsureCulled() {
    auto& s = S();
    s.eagerFrames = kEagerFramesAfterRead;
    if (s.cullPending) Cull(1.0f);
}

void Ensure() {
    auto& s = S();
    if (s.registered) return;
    s.registered = true;
    Runtime::AddSystem(&s.system);
}

}  // namespace eng::render

namespace eng {

const RenderStats& Renderer::stats() {
    render::EnsureCulled();
    return render::S().stats;
}
float Renderer::renderScale() { return render::S().renderScale; }
void Renderer::SetRenderScale(float s) {
    if (!(s > 0)) {
        Log::ErrorF("Renderer: render scale {} is not positive; keeping {}", s, render::S().renderScale);
        return;
    }
    render::S().renderScale = std::clamp(s, 0.25f, 2.0f);
}
int Renderer::AddOverlayDrawer(std::function<void()> draw) {
    render::Ensure();
    int id = render::S().nextOverlay++;
    render::S().overlay.emplace_back(id, std::move(draw));
    return id;
}
void Renderer::RemoveOverlayDrawer(int id) {
    std::erase_if(render::S().overlay, [id](auto& p) { return p.first == id; });
}
Image Renderer::ReadPixels() { return render::BackendReady() ? render::BackendReadPixels() : Image{}; }
bool Renderer::SaveScreenshot(const std::string& path) {
    Image img = ReadPixels();
    if (img.empty()) {
        Log::ErrorF("Screenshot \"{}\": no frame has been drawn in a window", path);
        return false;
    }
    if (!WritePng(path, RgbaImage{img.width, img.height, img.rgba})) {
        Log::ErrorF("Screenshot \"{}\": the file could not be written", path);
        return false;
    }
    return true;
}
bool Renderer::drawing() { return render::BackendReady(); }

}  // namespace eng
