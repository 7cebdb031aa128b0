// The frame renderer: culls, batches by mesh and material, counts draw calls, and hands the frame
// to the GL backend when a window is open. Headless it does everything but the drawing.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <map>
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

struct State {
    Lists lists;
    RenderSystem system;
    bool registered = false;
    RenderStats stats;
    float renderScale = 1;
    std::vector<std::pair<int, std::function<void()>>> overlay;
    int nextOverlay = 1;
};
State& S() {
    static auto* s = new State;
    return *s;
}
bool reg = StaticReset::Register([] {
    auto& s = S();
    s.lists = Lists{};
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
    std::vector<const Light*> points;
    for (auto* l : S().lists.lights) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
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

// Only a colour override can ride along with an instance; anything else needs its own call.
bool ColourOnly(const MaterialPropertyBlock& b) {
    return b.floats.empty() && b.vectors.empty() && b.textures.empty() &&
           std::all_of(b.colors.begin(), b.colors.end(), [](auto& kv) { return kv.first == "_Color"; });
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

    using Key = std::tuple<const Material*, const Mesh*, int, const MaterialPropertyBlock*>;
    std::map<Key, size_t> opaque;
    std::vector<Batch> transparent;
    auto& stats = S().stats;
    for (auto* r : S().lists.renderers) {
        if (!r->isActiveAndEnabled() || !InMask(cam.cullingMask, r->gameObject())) continue;
        Bounds b = r->bounds();
        if (!Inside(planes, b)) continue;
        r->SetVisible(true);
        const Renderer::Kind kind = r->kind();
        if (kind == Renderer::Kind::Effect || kind == Renderer::Kind::Trail) {
            auto* er = static_cast<EffectRenderer*>(r);
            EffectDraw d;
            d.material = r->sharedMaterial() ? r->sharedMaterial().get() : &DefaultMaterial();
            er->BuildGeometry(cam, d.geometry);
            if (!d.geometry.indices.empty()) pass.effects.push_back(std::move(d));
            continue;
        }
        auto* mr = kind == Renderer::Kind::Mesh ? static_cast<MeshRenderer*>(r) : nullptr;
        const Mesh* mesh = mr ? mr->drawMesh() : nullptr;
        if (!mesh) continue;
        const Matrix4x4& model = r->transform()->localToWorldMatrix();
        int parts = std::max(1, std::min(mesh->subMeshCount(), static_cast<int>(std::max<size_t>(r->sharedMaterials.size(), 1))));
        for (int i = 0; i < parts; ++i) {
            const Material* mat = i < static_cast<int>(r->sharedMaterials.size()) && r->sharedMaterials[i]
                                      ? r->sharedMaterials[i].get()
                                      : &DefaultMaterial();
            const MaterialPropertyBlock* block = r->PropertyBlockFor(i);
            // The instance colour: the block's "_Color" where it sets one, else the material's.
            Color tint = mat->color();
            const MaterialPropertyBlock* extra = nullptr;
            if (block) {
                if (auto it = block->colors.find("_Color"); it != block->colors.end()) tint = it->second;
                if (!ColourOnly(*block)) extra = block;
            }
            stats.triangles += static_cast<long long>(mesh->GetTriangles(i).size() / 3);
            ++stats.renderersDrawn;
            if (mat->transparent()) {
                Batch bt{mesh, i, mat, extra, {model}, {tint}, Vector3::Dot(b.center - pass.eye, fwd)};
                transparent.push_back(std::move(bt));
                continue;
            }
            Key k{mat, mesh, i, extra};
            auto it = opaque.find(k);
            if (it == opaque.end()) {
                opaque.emplace(k, pass.batches.size());
                pass.batches.push_back(Batch{mesh, i, mat, extra, {model}, {tint}, 0});
            } else {
                pass.batches[it->second].models.push_back(model);
                pass.batches[it->second].tints.push_back(tint);
            }
        }
    }
    // Opaque batches grouped by shader so state changes stay few; transparent ones back to front.
    std::stable_sort(pass.batches.begin(), pass.batches.end(), [](const Batch& a, const Batch& b) {
        return a.material->renderQueue() < b.material->renderQueue();
    });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Batch& a, const Batch& b) { return a.sortDistance > b.sortDistance; });
    for (auto& t : transparent) pass.batches.push_back(std::move(t));

    for (auto* ps : S().lists.particles) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0 || !InMask(cam.cullingMask, ps->gameObject())) continue;
        if (!Inside(planes, ps->bounds())) continue;
        ps->SetVisible(true);
        EffectDraw d;
        d.material = ps->material ? ps->material.get() : &DefaultMaterial();
        ps->BuildGeometry(cam, d.geometry);
        pass.effects.push_back(std::move(d));
    }
    stats.drawCalls += static_cast<int>(pass.batches.size() + pass.effects.size());
}

void RenderSystem::OnAnimate(float dt) {
    auto particles = S().lists.particles;  // a system may be destroyed by a callback; copy
    for (auto* ps : particles) ps->Simulate(dt);
}

void RenderSystem::OnRender() {
    auto& s = S();
    s.stats = RenderStats{};
    double now = Time::time();
    for (auto* r : std::vector<Renderer*>(s.lists.renderers)) {
        r->SetVisible(false);
        if (r->kind() == Renderer::Kind::Trail) static_cast<TrailRenderer*>(r)->Sample(now);
    }
    for (auto* ps : s.lists.particles) ps->SetVisible(false);

    std::vector<CameraPass> passes;
    auto cams = Camera::allCameras();
    passes.resize(cams.size());
    float scale = BackendReady() ? s.renderScale : 1.0f;
    for (size_t i = 0; i < cams.size(); ++i) BuildPass(*cams[i], passes[i], scale);
    s.stats.cameras = static_cast<int>(cams.size());
    for (auto* r : s.lists.renderers) s.stats.visibleRenderers += r->isVisible() ? 1 : 0;

    if (!BackendReady()) return;
    std::vector<FlareDraw> flares;
    if (Camera* main = Camera::main()) {
        for (auto* f : s.lists.flares) {
            if (!f->isActiveAndEnabled() || f->brightness <= 0) continue;
            Vector3 sp = main->WorldToScreenPoint(f->transform()->position());
            if (sp.z <= 0) continue;
            flares.push_back({{sp.x, sp.y}, f->brightness, f->color});
        }
    }
    std::vector<std::function<void()>> overlay;
    for (auto& [id, fn] : s.overlay) overlay.push_back(fn);
    BackendFrame(passes, scale, flares, overlay);
}

}  // namespace

Lists& L() { return S().lists; }

void Ensure() {
    auto& s = S();
    if (s.registered) return;
    s.registered = true;
    Runtime::AddSystem(&s.system);
}

}  // namespace eng::render

namespace eng {

const RenderStats& Renderer::stats() { return render::S().stats; }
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
