#pragma once
// Inside the renderer: the lists of live cameras, renderers and lights, the frame description the
// GL backend draws, and the backend's entry points. Not for use outside engine/render.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Rect.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"

namespace eng::render {

/// Live members of one kind in the order they were listed. Listing and unlisting cost O(1) (scenes
/// list thousands): unlisting leaves a null in `items` that Compact closes, keeping the order.
/// Loops over `items` skip nulls.
template <typename T> struct Registry {
    std::vector<T*> items;
    std::unordered_map<const T*, size_t> index;
    size_t holes = 0;

    bool Add(T* x) {
        if (!index.try_emplace(x, items.size()).second) return false;
        items.push_back(x);
        return true;
    }
    bool Remove(const T* x) {
        auto it = index.find(x);
        if (it == index.end()) return false;
        items[it->second] = nullptr;
        index.erase(it);
        ++holes;
        return true;
    }
    /// Closes the holes; never call it inside a loop over `items`.
    void Compact() {
        if (!holes) return;
        size_t j = 0;
        for (T* x : items)
            if (x) {
                index[x] = j;
                items[j++] = x;
            }
        items.resize(j);
        holes = 0;
    }
    size_t size() const { return items.size() - holes; }
};

struct Lists {
    Registry<Camera> cameras;
    Registry<Renderer> renderers;
    Registry<Renderer> trails;  ///< the trail renderers among `renderers`: sampled every frame
    Registry<Light> lights;
    Registry<LensFlare> flares;
    Registry<ParticleSystem> particles;
};
Lists& L();
/// Registers the frame renderer with the loop if it is not registered.
void Ensure();
/// Headless, a frame is culled and batched only when something reads the result (statistics,
/// visibility): this does it now if the last frame has not been.
void EnsureCulled();

template <typename T> void Add(Registry<T>& r, T* x) {
    Ensure();
    r.Add(x);
}
template <typename T> void Remove(Registry<T>& r, const T* x) { r.Remove(x); }

/// One draw call: instances of one mesh part with one material.
struct Batch {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;  ///< overrides beyond the colour, or null
    std::vector<Matrix4x4> models;
    std::vector<Color> tints;                      ///< per instance, multiplies the material colour
    float sortDistance = 0;  ///< opaque: squared distance to the nearest box; transparent: along the view
};
struct EffectDraw {
    const Material* material = nullptr;
    EffectGeometry geometry;
};
constexpr int kMaxPointLights = 8;
struct FrameLights {
    bool hasDirectional = false;
    Vector3 direction{0, -1, 0};  ///< where the light travels
    Color directionalColor = Color::black;
    LightShadows directionalShadows = LightShadows::None;
    int pointCount = 0;
    Vector3 pointPosition[kMaxPointLights];
    Color pointColor[kMaxPointLights];
    float pointRange[kMaxPointLights] = {};
};
/// The sun's shadow map for one camera: one cascade covering the view out to the shadow distance.
struct ShadowPass {
    bool enabled = false;
    bool soft = false;                  ///< filtered edges (Soft) or one tap (Hard)
    Matrix4x4 viewProj;                 ///< world to the shadow map's clip space
    float distance = 0;                 ///< metres from the camera where shadows have faded out
    std::vector<Batch> casters;         ///< depth only: one batch per mesh part
};
struct CameraPass {
    const Camera* camera = nullptr;
    Rect viewport;  ///< pixels of the scene target
    Matrix4x4 view, projection;
    Vector3 eye;
    CameraClearFlags clear = CameraClearFlags::Skybox;
    Color background;
    std::vector<Batch> batches;
    std::vector<EffectDraw> effects;
    FrameLights lights;
    ShadowPass shadow;
};
struct FlareDraw {
    Vector2 screen;  ///< pixels, from the bottom-left
    float brightness;
    Color color;
};

// ---- GL backend (GLBackend.cpp)
bool BackendReady();
/// Draws the passes at sceneScale of the window size, then the flares and the overlay in an ImGui frame.
void BackendFrame(const std::vector<CameraPass>& passes, float sceneScale, const std::vector<FlareDraw>& flares,
                  const std::vector<std::function<void()>>& overlay);
Image BackendReadPixels();
/// Called by the window around its GL context.
bool BackendInit(void* sdlWindow, void* glContext);
void BackendShutdown();

}  // namespace eng::render
