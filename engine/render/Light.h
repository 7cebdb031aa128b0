#pragma once
// Lights (the scene takes one directional light and point lights), lens flares and fog.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"

namespace eng {

enum class LightType { Spot, Directional, Point };
template <> struct EnumNames<LightType> { static constexpr std::array names{"Spot", "Directional", "Point"}; };
enum class LightShadows { None, Hard, Soft };
template <> struct EnumNames<LightShadows> { static constexpr std::array names{"None", "Hard", "Soft"}; };

class Light : public Behaviour {
public:
    LightType type = LightType::Point;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;       ///< point and spot lights fade to nothing here
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;
    static void Describe(TypeBuilder<Light>& t);
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

/// A glow drawn over the frame where its object appears on screen.
class LensFlare : public Behaviour {
public:
    float brightness = 1;
    Color color = Color::white;
    float fadeSpeed = 3;
    static void Describe(TypeBuilder<LensFlare>& t);
    void OnEnable() override;
    void OnDisable() override;
    ~LensFlare() override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <> struct EnumNames<FogMode> {
    static constexpr std::array names{"Linear", "Exponential", "ExponentialSquared"};
};
/// Flat: one ambient colour. Trilight: sky above, equator at the sides, ground below.
enum class AmbientMode { Flat, Trilight };
template <> struct EnumNames<AmbientMode> { static constexpr std::array names{"Flat", "Trilight"}; };

/// Scene-wide drawing settings.
struct RenderSettings {
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    static inline AmbientMode ambientMode = AmbientMode::Flat;
    static inline Color ambientSkyColor{0.2f, 0.2f, 0.2f, 1};
    static inline Color ambientEquatorColor{0.2f, 0.2f, 0.2f, 1};
    static inline Color ambientGroundColor{0.2f, 0.2f, 0.2f, 1};
    /// Cameras that clear to the skybox draw a gradient from the horizon up to the zenith; off, they
    /// clear to their background colour. The horizon is the fog colour while fog is on.
    static inline bool skyGradient = false;
    static inline Color skyHorizonColor{0.62f, 0.74f, 0.86f, 1};
    static inline Color skyZenithColor{0.25f, 0.45f, 0.78f, 1};
    /// How far a face turned away from the sun still catches some of it (0 hard, 1 half-lit).
    static inline float sunWrap = 0;
    /// Ambient light reaching a surface with this world normal.
    static Color AmbientFor(const Vector3& normal);
    /// The sky gradient's colour seen along a world direction.
    static Color SkyColor(const Vector3& direction);
    /// How much fog a point at `distance` from the camera gets, 0..1 (0 with fog off).
    static float FogAmount(float distance);
    static void Reset();
};

/// The scene's lighting and atmosphere as data: ambient light, fog, the sky gradient and the softness
/// of the sun. Applied when enabled; with several loaded scenes the first one enabled holds until it
/// goes, then the next one still there applies.
class SceneLighting : public Behaviour {
public:
    AmbientMode ambientMode = AmbientMode::Trilight;
    Color ambientLight{0.4f, 0.4f, 0.4f, 1};         ///< Flat
    Color ambientSkyColor{0.52f, 0.58f, 0.68f, 1};    ///< Trilight: light from above
    Color ambientEquatorColor{0.42f, 0.43f, 0.44f, 1};
    Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1};
    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.62f, 0.74f, 0.86f, 1};           ///< also the sky at the horizon
    float fogStartDistance = 350;                      ///< metres from the camera
    float fogEndDistance = 1000;
    float fogDensity = 0.01f;                          ///< exponential modes, per metre
    bool skyGradient = true;
    Color skyZenithColor{0.25f, 0.45f, 0.78f, 1};
    float sunWrap = 0.35f;                             ///< 0..1, see RenderSettings::sunWrap

    static void Describe(TypeBuilder<SceneLighting>& t);
    /// Writes these values into RenderSettings.
    void Apply() const;
    void OnEnable() override;
    void OnDisable() override;
    ~SceneLighting() override;
};

}  // namespace eng
