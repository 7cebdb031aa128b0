#pragma once
// The exhaust flame of a vehicle template, set up to follow the player bike: at 4000 rpm or more
// it flames for at most half a second (again whenever the touch throttle is pressed), with a
// clip and a lens flare.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"

class BikeControl;
class Kadrel_Settings;

class Kadrel_Exhaust : public eng::Behaviour {
public:
    Kadrel_Settings* KadrelSettingsInstance = nullptr;
    eng::Handle<BikeControl> bikeController;  ///< the player bike, found at start
    eng::Handle<eng::ParticleSystem> flame;
    eng::Handle<eng::LensFlare> lensFlare;    ///< the first below the exhaust, taken at start
    float flareBrightness = 1;
    float finalFlareBrightness = 0;           ///< from the camera's angle and distance
    float flameTime = 0;                      ///< s the present flame has lasted
    eng::Handle<eng::AudioSource> flameSource;
    eng::Color flameColor{1, 0, 0, 1};
    eng::Color boostFlameColor{0, 0, 1, 1};
    bool previewFlames = false;
    float minEmission = 5, maxEmission = 50, minSize = 2.5f, maxSize = 5, minSpeed = 0.5f, maxSpeed = 5;

    static void Describe(eng::TypeBuilder<Kadrel_Exhaust>& t);
    /// Removes the exhaust when the settings say no particle effects; else finds the bike and makes the sound.
    void Start() override;
    void Update() override;

private:
    void Flame(float dt);
    void Flare();
};
