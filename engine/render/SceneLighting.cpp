// The scene's lighting and atmosphere as data, and the ambient and sky colours the renderer draws with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/StaticReset.h"
#include "engine/render/Light.h"

namespace eng {

// Keeps the enabled components in a list and copies the fields of the front one into the static
// RenderSettings, from which AmbientFor and SkyColor mix their colours. OnEnable, OnDisable and
// the destructor maintain the list, and Apply runs when a component becomes the front one. The
// copy is made only at that moment, so a field changed later reaches the renderer at the next
// Apply.
ENG_COMPONENT(SceneLighting, Behaviour);

namespace {
// Enabled lighting components in the order they came; the first one is in force.
std::vector<const SceneLighting*>& Active() {
    // Allocated once and not deleted, so a component destroyed late at exit can still erase itself
    // from the list.
    static auto* v = new std::vector<const SceneLighting*>;
    return *v;
}
bool reg = StaticReset::Register([] { Active().clear(); });

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
}  // namespace

void SceneLighting::Describe(TypeBuilder<SceneLighting>& t) {
    t.Field("ambientMode", &SceneLighting::ambientMode)
        .Field("ambientLight", &SceneLighting::ambientLight)
        .Field("ambientSkyColor", &SceneLighting::ambientSkyColor)
        .Field("ambientEquatorColor", &SceneLighting::ambientEquatorColor)
        .Field("ambientGroundColor", &SceneLighting::ambientGroundColor)
        .Field("fog", &SceneLighting::fog)
        .Field("fogMode", &SceneLighting::fogMode)
        .Field("fogColor", &SceneLighting::fogColor)
        .Field("fogStartDistance", &SceneLighting::fogStartDistance)
        .Field("fogEndDistance", &SceneLighting::fogEndDistance)
        .Field("fogDensity", &SceneLighting::fogDensity)
        .Field("skyGradient", &SceneLighting::skyGradient)
        .Field("skyZenithColor", &SceneLighting::skyZenithColor)
        .Field("sunWrap", &SceneLighting::sunWrap);
}

void SceneLighting::Apply() const {
    RenderSettings::ambientMode = ambientMode;
    RenderSettings::ambientLight = ambientLight;
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientEquatorColor = ambientEquatorColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::fog = fog;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::skyGradient = skyGradient;
    // The horizon has no field of its own: it takes the fog colour, so SkyColor starts from the
    // same colour with fog on or off.
    RenderSettings::skyHorizonColor = fogColor;
    RenderSettings::skyZenithColor = skyZenithColor;
    RenderSettings::sunWrap = std::clamp(sunWrap, 0.0f, 1.0f);
}

void SceneLighting::OnEnable() {
    auto& a = Active();
    if (std::find(a.begin(), a.end(), this) == a.end()) a.push_back(this);
    if (a.front() == this) Apply();
}

void SceneLighting::OnDisable() {
    auto& a = Active();
    // Read before the erase, which changes the front. When the last component leaves,
    // RenderSettings keeps its values.
    bool wasFirst = !a.empty() && a.front() == this;
    std::erase(a, this);
    if (wasFirst && !a.empty()) a.front()->Apply();
}

SceneLighting::~SceneLighting() { std::erase(Active(), this); }

Color RenderSettings::AmbientFor(const Vector3& n) {
    if (ambientMode == AmbientMode::Flat) return ambientLight;
    float y = std::clamp(n.y, -1.0f, 1.0f);
    // A normal with y = -0.25 gets the equator colour moved a quarter of the way to the ground
    // colour.
    return y >= 0 ? Mix(ambientEquatorColor, ambientSkyColor, y) : Mix(ambientEquatorColor, ambientGroundColor, -y);
}

Color RenderSettings::SkyColor(const Vector3& d) {
    float len = d.magnitude();
    // Directions below the horizon and a zero vector both give 0, the plain horizon colour.
    float up = len > 0 ? std::max(d.y / len, 0.0f) : 0.0f;
    Color horizon = fog ? fogColor : skyHorizonColor;
    // The root makes the zenith colour come in quickly: up = 0.25 already mixes half of it.
    return Mix(horizon, skyZenithColor, std::sqrt(up));
}

}  // namespace eng
