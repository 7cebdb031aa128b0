/*
 * Builds world-space triangles for lines, trails and particles as seen by one camera, and ages the
 * trail points and particles behind them. Lines and trails become parallel arrays of points,
 * widths and colours for AddRibbon, while particles go to AddBillboard; both append to buffers
 * that may already hold other shapes. Time moves on in TrailRenderer::Sample and
 * ParticleSystem::Simulate, so these must run before BuildGeometry or bounds, which only read the
 * state, can show a new frame.
 */
#include "engine/render/Effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace eng {

ENG_COMPONENT(EffectRenderer, Renderer);
ENG_COMPONENT(LineRenderer, EffectRenderer);
ENG_COMPONENT(TrailRenderer, EffectRenderer);
ENG_COMPONENT(ParticleSystem, Behaviour);

// ---- geometry

void EffectGeometry::AddRibbon(const std::vector<Vector3>& pts, const std::vector<float>& widths,
                               const std::vector<Color>& cols, const Vector3& eye) {
    // The widths and colours are read by point index, so both must be at least as long as the
    // points. A single point has no direction and adds nothing.
    size_t n = pts.size();
    if (n < 2) return;
    auto base = static_cast<uint32_t>(positions.size());
    for (size_t i = 0; i < n; ++i) {
        // Inner points take the direction between their two neighbours, which smooths corners; the
        // ends use their single segment. With 4 points, i = 1 gives pts[2] - pts[0] and i = 3
        // gives pts[3] - pts[2].
        Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        Vector3 side = Vector3::Cross(tangent, eye - pts[i]).normalized() * (widths[i] * 0.5f);
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        positions.push_back(pts[i] - side);
        positions.push_back(pts[i] + side);
        colors.push_back(cols[i]);
        colors.push_back(cols[i]);
        uvs.push_back({t, 0});
        uvs.push_back({t, 1});
    }
    // Segment i joins vertex pair a, a+1 to pair a+2, a+3. After 4 earlier vertices, segment 1 has
    // a = 6 and yields triangles 6 7 8 and 7 9 8.
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint32_t a = base + i * 2;
        for (uint32_t k : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) indices.push_back(k);
    }
}

// Right and up must be perpendicular unit vectors for size to be the side length. Corners run from
// lower left through lower right and upper right to upper left.
void EffectGeometry::AddBillboard(const Vector3& c, float size, const Color& col, const Vector3& right, const Vector3& up) {
    auto base = static_cast<uint32_t>(positions.size());
    Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    positions.insert(positions.end(), {c - r - u, c + r - u, c + r + u, c - r + u});
    colors.insert(colors.end(), {col, col, col, col});
    uvs.insert(uvs.end(), {Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}});
    for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) indices.push_back(base + k);
}

namespace {
// The box starts at the first point rather than at the origin, which would otherwise always be
// included.
Bounds BoundsOf(const std::vector<Vector3>& pts, float pad) {
    if (pts.empty()) return {};
    Bounds b(pts[0], Vector3::zero);
    for (auto& p : pts) b.Encapsulate(p);
    b.Expand(pad);
    return b;
}
}  // namespace

// ---- LineRenderer

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

// A bad index is logged and changes nothing, so the count has to be raised with SetPositionCount
// first.
void LineRenderer::SetPosition(int i, const Vector3& p) {
    if (i < 0 || i >= positionCount()) {
        Log::ErrorF("LineRenderer.SetPosition: index {} out of range (count {})", i, positionCount());
        return;
    }
    positions[i] = p;
}
Vector3 LineRenderer::GetPosition(int i) const {
    return i >= 0 && i < positionCount() ? positions[i] : Vector3::zero;
}
std::vector<Vector3> LineRenderer::WorldPoints() const {
    std::vector<Vector3> pts = positions;
    if (!useWorldSpace)
        for (auto& p : pts) p = transform()->TransformPoint(p);
    // Closing repeats the first point, so 3 points become 4 and the end colour lands back on the
    // start. Two points would only retrace their one segment.
    if (loop && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}
Bounds LineRenderer::bounds() const { return BoundsOf(WorldPoints(), std::max(startWidth, endWidth)); }
void LineRenderer::BuildGeometry(const Camera& cam, EffectGeometry& out) const {
    auto pts = WorldPoints();
    std::vector<float> w(pts.size());
    std::vector<Color> c(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // Progress counts points, not distance: of 5 points, index 1 gets 0.25. The guard avoids 0
        // / 0 for a lone point.
        float t = pts.size() > 1 ? static_cast<float>(i) / (pts.size() - 1) : 0;
        w[i] = Mathf::Lerp(startWidth, endWidth, t);
        c[i] = Color::Lerp(startColor, endColor, t);
    }
    out.AddRibbon(pts, w, c, cam.transform()->position());
}

// ---- TrailRenderer

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("autodestruct", &TrailRenderer::autodestruct);
}

void TrailRenderer::OnEnable() { Renderer::OnEnable(); }

Vector3 TrailRenderer::GetPosition(int i) const {
    return i >= 0 && i < positionCount() ? points_[i].position : Vector3::zero;
}

// Must be given the same clock as Time::time(), because BuildGeometry subtracts the stored times
// from it. Points are appended, so the oldest stays at the front.
void TrailRenderer::Sample(double now) {
    std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
    if (emitting) {
        Vector3 here = transform()->position();
        // Once the last point has expired, the current place is stored again even if the object
        // stands still.
        if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance)
            points_.push_back({here, now});
    }
    // Remembering that points once existed keeps a fresh trail from destroying its object. While
    // emitting, an emptied list is refilled above, so destruction waits until emitting is off.
    if (!points_.empty()) hadPoints_ = true;
    if (autodestruct && hadPoints_ && points_.empty()) Destroy(gameObject());
}

Bounds TrailRenderer::bounds() const {
    std::vector<Vector3> pts;
    for (auto& p : points_) pts.push_back(p.position);
    return BoundsOf(pts, std::max(startWidth, endWidth));
}

void TrailRenderer::BuildGeometry(const Camera& cam, EffectGeometry& out) const {
    std::vector<Vector3> pts;
    std::vector<float> w;
    std::vector<Color> c;
    double now = Time::time();
    // Newest point first: the trail starts at the object.
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        // Age 0 gives the start values and 1 the end values: 2 seconds into a 5 second life gives
        // 0.4, so a width going from 1 to 0 is 0.6.
        float age = time > 0 ? static_cast<float>((now - it->time) / time) : 1;
        pts.push_back(it->position);
        w.push_back(Mathf::Lerp(startWidth, endWidth, age));
        c.push_back(Color::Lerp(startColor, endColor, age));
    }
    out.AddRibbon(pts, w, c, cam.transform()->position());
}

// ---- ParticleSystem

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    t.Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("emissionEnabled", &ParticleSystem::emissionEnabled)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("shapeAngle", &ParticleSystem::shapeAngle)
        .Field("shapeRadius", &ParticleSystem::shapeRadius)
        .Field("material", &ParticleSystem::material)
        .Field("randomSeed", &ParticleSystem::randomSeed);
    t.Method("Play", &ParticleSystem::Play);
    t.Method("Clear", &ParticleSystem::Clear);
    // Emit is overloaded, so the cast selects the version that takes only a count.
    t.Method("Emit", static_cast<void (ParticleSystem::*)(int)>(&ParticleSystem::Emit));
}

void ParticleSystem::OnEnable() {
    render::Add(render::L().particles, this);
    // Like any effect on an object switched on again, it starts over.
    if (playOnAwake) Play();
}
void ParticleSystem::Start() {}
bool ParticleSystem::isVisible() const {
    render::EnsureCulled();
    return visible_;
}
void ParticleSystem::OnDisable() { render::Remove(render::L().particles, this); }
// Repeats the removal in OnDisable, since the render list holds a plain pointer that must not
// outlive the system.
ParticleSystem::~ParticleSystem() { render::Remove(render::L().particles, this); }

void ParticleSystem::Play() {
    // Resuming keeps the clock and the emission remainder; only a start from the stopped state
    // resets them.
    if (paused_) {
        paused_ = false;
        return;
    }
    if (playing_) return;
    playing_ = true;
    emittingNow_ = true;
    time_ = 0;
    emitAccumulator_ = 0;
}

// With StopEmitting the living particles stay, and Simulate goes on moving and ageing them because
// that part does not look at playing_.
void ParticleSystem::Stop(ParticleSystemStopBehavior b) {
    playing_ = false;
    paused_ = false;
    emittingNow_ = false;
    time_ = 0;
    if (b == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Pause() {
    // Pausing needs a playing system, so paused_ implies playing_.
    if (playing_) paused_ = true;
}

float ParticleSystem::Random01() {
    // Seeding waits for the first draw, so a later change of randomSeed has no effect. A nonzero
    // seed repeats the same sequence; zero derives one from the instance id.
    if (!seeded_) {
        rng_.seed(randomSeed != 0 ? static_cast<unsigned>(randomSeed) : static_cast<unsigned>(GetInstanceID()) * 2654435761u + 1);
        seeded_ = true;
    }
    return std::uniform_real_distribution<float>(0, 1)(rng_);
}

void ParticleSystem::EmitOne(const EmitParams& p) {
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
    // A direction in the cone about forward, in the object's local space.
    float angle = shapeAngle * Mathf::Deg2Rad * std::sqrt(Random01());
    // The square root above spreads directions outward: a draw of 0.25 gives half the cone angle.
    // The same turn serves direction and offset, so off-centre particles lean outward.
    float around = 2 * Mathf::PI * Random01();
    Vector3 dirLocal{std::sin(angle) * std::cos(around), std::sin(angle) * std::sin(around), std::cos(angle)};
    Vector3 offsetLocal = Vector3{std::cos(around), std::sin(around), 0} * (shapeRadius * Random01());
    Particle q;
    // World particles take in the object's pose at birth and then ignore its movement. Local ones
    // stay in object space and get the pose in bounds and BuildGeometry.
    if (simulationSpace == ParticleSystemSimulationSpace::World) {
        Quaternion rot = transform()->rotation();
        q.position = p.position ? *p.position : transform()->position() + rot * offsetLocal;
        q.velocity = p.velocity ? *p.velocity : rot * dirLocal * startSpeed;
    } else {
        q.position = p.position ? *p.position : offsetLocal;
        q.velocity = p.velocity ? *p.velocity : dirLocal * startSpeed;
    }
    q.startSize = p.startSize ? *p.startSize : startSize;
    q.startLifetime = q.remainingLifetime = p.startLifetime ? *p.startLifetime : startLifetime;
    q.startColor = p.startColor ? *p.startColor : startColor;
    if (q.startLifetime <= 0) return;
    particles_.push_back(q);
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }
void ParticleSystem::Emit(const EmitParams& p, int count) {
    for (int i = 0; i < count; ++i) EmitOne(p);
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    Vector3 g = Vector3{0, -9.81f, 0} * gravityModifier;
    // Gravity points down in the world, so it is turned into object space here and turned back
    // when drawing applies the rotation.
    if (simulationSpace == ParticleSystemSimulationSpace::Local) g = Quaternion::Inverse(transform()->rotation()) * g;
    for (auto& q : particles_) {
        q.remainingLifetime -= dt;
        // Velocity changes before position: at rest with modifier 1 and dt 0.1, a particle reaches
        // -0.981 and drops 0.0981 in its first step.
        q.velocity += g * dt;
        q.position += q.velocity * dt;
    }
    // A small tolerance so that a lifetime of n frames lasts n frames despite rounding.
    std::erase_if(particles_, [](const Particle& q) { return q.remainingLifetime <= 1e-5f; });
    if (playing_ && emittingNow_) {
        float step = dt;
        // A one-shot emits only for the time it has left: at 4.9 of 5 seconds, a dt of 0.25 counts
        // as 0.1.
        if (!loop && time_ + step > duration) step = std::max(0.0f, duration - time_);
        if (emissionEnabled && rateOverTime > 0) {
            // Fractions carry over between calls: rate 10 at dt 0.016 adds 0.16, so the seventh
            // call reaches 1.12, emits one and keeps 0.12.
            emitAccumulator_ += rateOverTime * step;
            int n = static_cast<int>(std::floor(emitAccumulator_ + 1e-4f));
            emitAccumulator_ -= static_cast<float>(n);
            Emit(n);
        }
        time_ += dt;
        if (time_ >= duration) {
            // The overshoot is kept, so 5.1 of 5 seconds continues at 0.1. A zero duration must
            // not reach fmod, which would give NaN.
            if (loop && duration > 0) time_ = std::fmod(time_, duration);
            else {
                time_ = duration;
                emittingNow_ = false;
            }
        }
    }
    // A one-shot counts as playing until its last particle is gone, and until then Play does
    // nothing.
    if (playing_ && !emittingNow_ && !loop && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::bounds() const {
    std::vector<Vector3> pts;
    float pad = 0;
    bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    for (auto& q : particles_) {
        pts.push_back(local ? transform()->position() + transform()->rotation() * q.position : q.position);
        pad = std::max(pad, q.startSize);
    }
    // An empty system still reports where its object is, as a box of zero size.
    if (pts.empty()) return Bounds(transform()->position(), Vector3::zero);
    return BoundsOf(pts, pad);
}

void ParticleSystem::BuildGeometry(const Camera& cam, EffectGeometry& out) const {
    // All quads share the camera's axes, so they lie parallel to the picture instead of each
    // turning to the eye.
    Vector3 right = cam.transform()->right(), up = cam.transform()->up();
    bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
    for (auto& q : particles_) {
        Vector3 p = local ? transform()->position() + transform()->rotation() * q.position : q.position;
        out.AddBillboard(p, q.startSize, q.startColor, right, up);
    }
}

}  // namespace eng
