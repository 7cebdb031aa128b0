// The package car's sound levels: engine bands cross-faded with their muffled twins, the engine
// pitch, wind and brake.
#include <algorithm>
#include <cmath>

#include "engine/core/math/Mathf.h"
#include "game/vehicles/kadrel/Kadrel_CarControllerV3.h"

using eng::Mathf;

Kadrel_CarControllerV3::EngineSoundMix Kadrel_CarControllerV3::EngineSoundLevels(float R, float M, float gas, AudioType type,
                                                                                float V, bool running) {
    EngineSoundMix m;
    if (type == AudioType::Off || !(M > 0)) return m;
    const float r = Mathf::Clamp01(R / M);
    float low, med;
    if (R < M / 2) {
        float t = Mathf::Clamp01(R / (M / 2));
        low = t, med = 1.5f * t - 0.5f;
    } else {
        low = 1 - 0.75f * r, med = 1 - 0.5f * r;
    }
    float high = 2 * r - 1;
    low = Mathf::Clamp01(low) * V, med = Mathf::Clamp01(med) * V, high = Mathf::Clamp01(high) * V;
    const float g = Mathf::Clamp01(std::isfinite(gas) ? gas : 0);
    switch (type) {
        case AudioType::OneSource:
            m.high = g * V, m.highOff = (1 - g) * V;
            break;
        case AudioType::TwoSource:
            m.high = high * g, m.low = low * g, m.highOff = high * (1 - g), m.lowOff = low * (1 - g);
            break;
        case AudioType::ThreeSource:
            m.high = high * g, m.med = med * g, m.low = low * g;
            m.highOff = high * (1 - g), m.medOff = med * (1 - g), m.lowOff = low * (1 - g);
            break;
        case AudioType::Off: break;
    }
    m.idle = running ? 1 - r : 0;
    return m;
}

float Kadrel_CarControllerV3::EnginePitchTarget(float rpm, float minPitch, float maxPitch) {
    return minPitch + (maxPitch - minPitch) * Mathf::Clamp01(rpm / 7000);
}

float Kadrel_CarControllerV3::WindVolume(float kmh, float maxWind) { return maxWind * Mathf::Clamp01(kmh / 300); }

float Kadrel_CarControllerV3::BrakeVolume(int direction, float fl, float fr, float brakeTorque, float flRpm, float maxBrake) {
    if (direction != 1 || !(brakeTorque > 0)) return 0;
    float b = Mathf::Clamp01((fl + fr) / (2 * brakeTorque));
    float w = Mathf::Clamp01(flRpm / 50);
    return maxBrake * Mathf::Clamp01(b * w);
}
