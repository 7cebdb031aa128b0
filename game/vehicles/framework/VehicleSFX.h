#pragma once
// The sound of a framework vehicle. `VehicleSFX` plays the tyres per ground type, suspension
// knocks, collision hits, scraping while in contact and glass shards; `CarSFX` adds the engine
// (one to three loops cross-faded by rpm), start and stop, turbo and blow-off, boost, back-fire
// and speed wind. Sources and clips are set up on the vehicle's template.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/DamageableObject.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/GroundDetection.h"

class VehicleController;
class CarController;

class VehicleSFX : public eng::Behaviour {
public:
    using GlassShardsType = ::GlassShardsType;
    using Clip = std::shared_ptr<eng::AudioClip>;

    /// A hit or scrape clip for layers and a strength range [min, max).
    struct ColissionEvent {
        Clip AudioClip;
        int CollisionMask = ~0;
        float MinMagnitudeCollision = 0;
        float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();
    };
    struct GroundSound {
        ::GroundType GroundType = ::GroundType::Default;
        Clip IdleGroundClip, SlipGroundClip;
        eng::Handle<eng::AudioSource> Source;
        float Slip = 0;
        int WheelsCount = 0;
    };
    struct FrictionSoundData {
        eng::Handle<eng::AudioSource> Source;
        float LastFrictionTime = 0;
    };

    float LowSuspensionForce = 0.2f, MediumSuspensionForce = 0.4f, HighSuspensionForce = 0.6f;
    Clip LowSuspensionClip, MediumSuspensionClip, HighSuspensionClip;
    float MinTimeBetweenSuspensionSounds = 0.2f;
    eng::Handle<eng::AudioSource> WheelsEffectSourceRef;
    std::vector<GroundSound> GroundSounds;
    float MinTimeBetweenCollisions = 0.1f;
    float DefaultMagnitudeDivider = 20;
    Clip DefaultCollisionClip;
    std::vector<ColissionEvent> CollisionEvents;
    eng::Handle<eng::AudioSource> FrictionEffectSourceRef;
    float PlayFrictionTime = 0.5f;
    Clip DefaultFrictionClip;
    std::vector<ColissionEvent> FrictionEvents;
    Clip EasyShardsClip, MediumShardsClip, HardShardsClip;
    eng::Handle<eng::AudioSource> OtherEffectsSource;

    static void Describe(eng::TypeBuilder<VehicleSFX>& t);
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    /// Called by glass parts when they break; each kind at most once per 0.5 s of real time.
    void PlayGlassShards(GlassShardsType type, const eng::Vector3& position);
    void AddStudioListiner();
    void RemoveStudioListiner();
    VehicleController* Vehicle() const { return vehicle_.get(); }

    /// The live tyre sound of a ground type, or null.
    const GroundSound* WheelSound(::GroundType t) const;
    const std::map<const eng::AudioClip*, FrictionSoundData>& FrictionSounds() const { return frictionSounds_; }
    /// The scrape volume e seconds after its last contact, at a speed factor s.
    float FrictionVolume(float sinceContact, float speedFactor) const;
    /// The knock clip a strength picks (null: none).
    Clip KnockClip(float strength) const;
    void PlayCollisionSound(VehicleController* v, const eng::Collision& c);
    void PlayFrictionSound(const eng::Collision& c, float strength);

protected:
    void UpdateWheels();
    void UpdateFrictions();
    /// The per-frame updates registered at start, in their order.
    std::vector<void (VehicleSFX::*)()> updates_;
    eng::Handle<VehicleController> vehicle_;
    std::map<::GroundType, GroundSound> wheelSounds_;
    std::map<const eng::AudioClip*, FrictionSoundData> frictionSounds_;
    Clip currentFrictionClip_;
    float lastCollisionTime_ = -1e9f;
    std::map<const eng::AudioClip*, float> lastPlaySoundTime_;
    float easyLast_ = -1e9f, mediumLast_ = -1e9f, hardLast_ = -1e9f;
    int collisionSub_ = 0, staySub_ = 0;
    bool started_ = false;
};

class CarSFX : public VehicleSFX {
public:
    eng::Handle<eng::AudioSource> EngineSourceRef;
    Clip StartEngineClip, StopEngineClip;
    Clip LowEngineClip, MediumEngineClip, HighEngineClip;
    float MinEnginePitch = 0.5f, MaxEnginePitch = 1.5f;
    eng::Handle<eng::AudioSource> TurboSource;
    Clip TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;
    float MinTimeBetweenBlowOffSounds = 1;  ///< s of real time
    float MaxTurboVolume = 0.5f;
    float MinTurboPith = 0.5f, MaxTurboPith = 1.5f;
    eng::Handle<eng::AudioSource> BoostSource;
    std::vector<Clip> BackFireClips;
    eng::Handle<eng::AudioSource> SpeedWindSource;
    float WindSoundStartSpeed = 20, WindSoundMaxSpeed = 100;  ///< m/s
    float WindSoundStartPitch = 0.4f, WindSoundMaxPitch = 1.5f;
    std::vector<float> EngineSourcesRanges{1};
    std::vector<eng::Handle<eng::AudioSource>> EngineSources;

    static void Describe(eng::TypeBuilder<CarSFX>& t);
    void Start() override;

    /// Loop i's volume at the normalised rpm r for these band edges.
    static float EngineLoopVolume(int i, float r, const std::vector<float>& bands);
    CarController* Car() const { return car_.get(); }

private:
    void UpdateEngine();
    void UpdateTurbo();
    void UpdateBoost();
    void UpdateWindEffect();
    eng::Handle<CarController> car_;
    float lastBlowOffTime_ = -1e9f;
    int backFireSub_ = 0, startSub_ = 0, stopSub_ = 0;
};

template <> struct NestedFields<VehicleSFX::ColissionEvent> {
    static constexpr const char* kName = "ColissionEvent";
    template <typename F> static void Each(VehicleSFX::ColissionEvent& e, F f) {
        f("AudioClip", e.AudioClip);
        f("CollisionMask", e.CollisionMask);
        f("MinMagnitudeCollision", e.MinMagnitudeCollision);
        f("MaxMagnitudeCollision", e.MaxMagnitudeCollision);
    }
};
template <> struct NestedFields<VehicleSFX::GroundSound> {
    static constexpr const char* kName = "GroundSound";
    template <typename F> static void Each(VehicleSFX::GroundSound& g, F f) {
        f("GroundType", g.GroundType);
        f("IdleGroundClip", g.IdleGroundClip);
        f("SlipGroundClip", g.SlipGroundClip);
    }
};

/// Static sound helpers of the framework's scene controller.
namespace SoundHelper {
constexpr bool SoundSupportSplitScreen = false;
inline void ChangeSoundTimeScale(float) {}
void TryAddAudioListiner(eng::GameObject* go);
}  // namespace SoundHelper
