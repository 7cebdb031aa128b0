#pragma once
// Lights (the scene takes one directional light and point lights), lens flares and fog.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"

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

/// Scene-wide drawing settings.
struct RenderSettings {
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0;
    static inline float fogEndDistance = 300;
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    /// How much fog a point at `distance` from the camera gets, 0..1 (0 with fog off).
    static float FogAmount(float distance);
    static void Reset();
};

}  // namespace eng
