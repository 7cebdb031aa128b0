#pragma once
// What kind of ground a wheel stands on. `GroundDetection` is the scene singleton holding one config
// per kind; ground entities on colliders (one kind per object) or on a terrain (the dominant texture
// at the contact) name the kind. A collider without an entity counts as the default ground.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/render/Effects.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/FrameworkUtils.h"

namespace eng {
class TerrainCollider;
}

enum class GroundType { Default = 0, Asphalt = 1, Ground = 2, Sand = 3, Gravel = 4, Dirt = 5, Desert = 6 };
template <> struct eng::EnumNames<GroundType> {
    static constexpr std::array names{"Default", "Asphalt", "Ground", "Sand", "Gravel", "Dirt", "Desert"};
};

struct GroundConfig {
    std::string Caption;
    ::GroundType GroundType = ::GroundType::Default;
    eng::Handle<eng::ParticleSystem> IdleParticles;  ///< rolling on this ground
    eng::Handle<eng::ParticleSystem> SlipParticles;  ///< slipping on it
    bool TemperatureDependent = false;  ///< particle size follows the tyre temperature
    bool SpeedDependent = false;        ///< particle size follows the speed
    float WheelStiffness = 0;           ///< tyre friction stiffness on this ground
};
template <> struct NestedFields<GroundConfig> {
    static constexpr const char* kName = "GroundConfig";
    template <typename F> static void Each(GroundConfig& c, F f) {
        f("Caption", c.Caption);
        f("GroundType", c.GroundType);
        f("IdleParticles", c.IdleParticles);
        f("SlipParticles", c.SlipParticles);
        f("TemperatureDependent", c.TemperatureDependent);
        f("SpeedDependent", c.SpeedDependent);
        f("WheelStiffness", c.WheelStiffness);
    }
};
/// Configs are handed out shared: a wheel keeps its current one even after the scene's ground
/// detection is gone.
using GroundConfigRef = std::shared_ptr<const GroundConfig>;

/// The component that knows the ground kind of its object.
class IGroundEntity : public eng::Behaviour {
public:
    virtual GroundConfigRef GetGroundConfig(const eng::Vector3& position) = 0;
};

class GroundDetection : public Singleton<GroundDetection> {
public:
    GroundType DefaultGroundType = GroundType::Asphalt;
    std::vector<GroundConfig> Configs;  ///< one per kind (the first of a kind wins)

    static void Describe(eng::TypeBuilder<GroundDetection>& t);

    /// The default config; creates the ground detection from the settings' template first when the
    /// scene has none ("GroundDetection has been created"). Null when that is impossible.
    static GroundConfigRef GetDefaultGroundConfig();
    /// The kind's config, or the default one; without an instance "Scene without GroundDetection"
    /// and an empty config (stiffness 0).
    static GroundConfigRef GetGroundConfig(GroundType type);
    /// The ground entity of an object (looked up once per object, "none" included).
    static IGroundEntity* GetGroundEntity(eng::GameObject* go);

    GroundConfigRef DefaultGroundConfig() const { return default_; }

protected:
    void AwakeSingleton() override;

private:
    GroundConfigRef Config(GroundType type) const;
    std::array<GroundConfigRef, 7> configsDict_{};
    GroundConfigRef default_;
    struct Cached {
        eng::Handle<eng::GameObject> object;  ///< to tell a reused address from the object cached
        eng::Handle<IGroundEntity> entity;
        bool has = false;
    };
    std::unordered_map<const eng::GameObject*, Cached> groundsDictionary_;
};

class ObjectGroundEntity : public IGroundEntity {
public:
    ::GroundType GroundType = ::GroundType::Default;
    static void Describe(eng::TypeBuilder<ObjectGroundEntity>& t);
    GroundConfigRef GetGroundConfig(const eng::Vector3& position) override;
};

struct TerrainGroundConfig {
    std::string Caption;
    int TextureIndex = 0;  ///< the terrain texture layer, 0..255
    ::GroundType GroundType = ::GroundType::Default;
};
template <> struct NestedFields<TerrainGroundConfig> {
    static constexpr const char* kName = "TerrainGroundConfig";
    template <typename F> static void Each(TerrainGroundConfig& c, F f) {
        f("Caption", c.Caption);
        f("TextureIndex", c.TextureIndex);
        f("GroundType", c.GroundType);
    }
};

/// Ground kinds of a terrain by its dominant texture per alphamap cell. The terrain is the height
/// field on the same object; the cache (`DominateTextures`, `StepX`, `StepZ`) is made at authoring
/// time by `CacheDominantTextures`.
class TerrainGroundEntity : public IGroundEntity {
public:
    GroundType DefaultType = GroundType::Asphalt;
    std::vector<TerrainGroundConfig> GroundConfigs;
    /// Per cell, the texture layer with the largest weight; cell (x, z) at x * N + z, N = AlphamapWidth.
    std::vector<int> DominateTextures;
    int AlphamapWidth = 0;
    int AlphamapHeight = 0;
    float StepX = 0, StepZ = 0;  ///< world size of one cell, m

    static void Describe(eng::TypeBuilder<TerrainGroundEntity>& t);
    void Awake() override;
    GroundConfigRef GetGroundConfig(const eng::Vector3& position) override;
    /// The cell a world point falls in as (x, z), by truncation toward zero; may lie outside the grid.
    std::pair<int, int> CellOf(const eng::Vector3& position) const;

    /// Builds the cache from the layer weights, weights(x, z, layer), of a width x height alphamap
    /// spanning sizeX x sizeZ metres. Logs "Dominant textures cached".
    void CacheDominantTextures(float sizeX, float sizeZ, int width, int height, int layers,
                               const std::function<float(int x, int z, int layer)>& weights);

    eng::Vector3 TerrainPos;

private:
    std::array<int, 256> groundConfigsDictionary_{};  // texture index -> GroundType + 1; 0 = none
    bool outsideLogged_ = false;
};
