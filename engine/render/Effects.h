#pragma once
// Camera-facing effects: line renderers, trail renderers and particle systems. Particles are
// simulated with or without a window, so their counts can be read headless.
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace eng {

class Camera;

/// Triangles in world space with a colour and UV per vertex (built each frame for a camera).
struct EffectGeometry {
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;
    void Clear() { positions.clear(); colors.clear(); uvs.clear(); indices.clear(); }
    /// A strip through the points, `widths`/`colors` per point, turned to face the eye.
    void AddRibbon(const std::vector<Vector3>& pts, const std::vector<float>& widths, const std::vector<Color>& cols,
                   const Vector3& eye);
    void AddBillboard(const Vector3& centre, float size, const Color& c, const Vector3& right, const Vector3& up);
};

class EffectRenderer : public Renderer {
public:
    virtual void BuildGeometry(const Camera& cam, EffectGeometry& out) const = 0;
};

class LineRenderer : public EffectRenderer {
public:
    std::vector<Vector3> positions;
    float startWidth = 1, endWidth = 1;
    Color startColor = Color::white, endColor = Color::white;
    bool useWorldSpace = true;
    bool loop = false;
    static void Describe(TypeBuilder<LineRenderer>& t);
    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(n < 0 ? 0 : n); }
    void SetPosition(int i, const Vector3& p);
    Vector3 GetPosition(int i) const;
    void SetPositions(std::vector<Vector3> p) { positions = std::move(p); }
    Bounds bounds() const override;
    void BuildGeometry(const Camera& cam, EffectGeometry& out) const override;
    std::vector<Vector3> WorldPoints() const;
};

/// Leaves a fading ribbon behind its moving object.
class TrailRenderer : public EffectRenderer {
public:
    float time = 5;                 ///< seconds a point lives
    float startWidth = 1, endWidth = 0;
    Color startColor = Color::white, endColor = Color(1, 1, 1, 0);
    float minVertexDistance = 0.1f;
    bool emitting = true;
    bool autodestruct = false;
    static void Describe(TypeBuilder<TrailRenderer>& t);
    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int i) const;
    Bounds bounds() const override;
    void BuildGeometry(const Camera& cam, EffectGeometry& out) const override;
    /// Adds the object's position when it has moved far enough and drops expired points.
    void Sample(double now);
    void OnEnable() override;

private:
    struct Point {
        Vector3 position;
        double time;
    };
    std::vector<Point> points_;
    bool hadPoints_ = false;
};

enum class ParticleSystemSimulationSpace { Local, World };
template <> struct EnumNames<ParticleSystemSimulationSpace> { static constexpr std::array names{"Local", "World"}; };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct Particle {
    Vector3 position;     ///< in the simulation space
    Vector3 velocity;
    float startSize = 1;
    float startLifetime = 1;
    float remainingLifetime = 1;
    Color startColor = Color::white;
};

class ParticleSystem : public Behaviour {
public:
    // Main settings.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white;
    float gravityModifier = 0;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    // Emission and shape: particles leave the object's origin within a cone around its forward axis.
    bool emissionEnabled = true;
    float rateOverTime = 10;
    float shapeAngle = 25;
    float shapeRadius = 0;
    std::shared_ptr<Material> material;
    int randomSeed = 0;  ///< 0 picks one per system

    struct EmitParams {
        std::optional<Vector3> position;  ///< in the simulation space
        std::optional<Vector3> velocity;
        std::optional<float> startSize;
        std::optional<float> startLifetime;
        std::optional<Color> startColor;
    };

    static void Describe(TypeBuilder<ParticleSystem>& t);

    void Play();
    void Stop(ParticleSystemStopBehavior b = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear() { particles_.clear(); }
    /// Emits now, with the system's start values (and shape).
    void Emit(int count);
    /// Emits now, with these values where given.
    void Emit(const EmitParams& p, int count);

    /// Playing: started and not stopped; a finished one-shot stops playing once its particles are gone.
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emittingNow_ && !paused_; }
    /// Not playing and no particle alive.
    bool isStopped() const { return !playing_ && particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Advances the system by dt seconds (the frame renderer calls it every frame).
    void Simulate(float dt);
    void BuildGeometry(const Camera& cam, EffectGeometry& out) const;
    Bounds bounds() const;
    bool isVisible() const;
    void SetVisible(bool v) { visible_ = v; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    ~ParticleSystem() override;

private:
    void EmitOne(const EmitParams& p);
    float Random01();
    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, emittingNow_ = false;
    float time_ = 0, emitAccumulator_ = 0;
    std::minstd_rand rng_;
    bool seeded_ = false;
    bool visible_ = false;
};

}  // namespace eng
