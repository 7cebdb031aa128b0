#pragma once
// The effects of a framework vehicle. `VehicleVFX` emits ground particles under each wheel by the
// ground it stands on, lays pooled skid trails while a wheel slips and plays impact particles;
// `CarVFX` adds exhaust by engine load, puffs during the engine start, boost, back-fire and engine
// smoke by the engine part's health.
#include <deque>
#include <map>
#include <vector>

#include "engine/render/Effects.h"
#include "game/bike/NestedFields.h"
#include "game/vehicles/framework/CarController.h"

class Wheel;

class VehicleVFX : public eng::Behaviour {
public:
    static constexpr float OffsetHitHeightForTrail = 0.05f;  ///< m above the wheel's lowest point

    struct CollissionParticles {
        eng::Handle<eng::ParticleSystem> Particles;
        int CollisionLayer = ~0;
        float MinMagnitudeCollision = 0;
        float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();
    };

    float MinTimeBetweenCollisions = 0.1f;
    eng::Handle<eng::ParticleSystem> DefaultCollisionParticles;
    std::vector<CollissionParticles> CollisionParticlesList;
    eng::Handle<eng::TrailRenderer> TrailRef;

    static void Describe(eng::TypeBuilder<VehicleVFX>& t);
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void UpdateTrail(Wheel* wheel, bool hasSlip);
    eng::TrailRenderer* GetTrail(const eng::Vector3& startPos);
    void SetTrailAsFree(eng::TrailRenderer* trail);
    void ResetAllTrails();
    void CollisionStay(VehicleController* v, const eng::Collision& c);
    void PlayCollisionParticles(VehicleController* v, const eng::Collision& c);
    eng::ParticleSystem* GetParticlesForCollision(int layer, float strength) const;
    /// The speed along the first contact's normal.
    static float ImpactStrength(const eng::Collision& c);

    eng::TrailRenderer* ActiveTrail(const Wheel* w) const;
    size_t FreeTrailCount() const { return freeTrails_.size(); }
    eng::Transform* ParentForEffects() const { return parentForEffects_.get(); }
    VehicleController* Vehicle() const { return vehicle_.get(); }

protected:
    /// The base frame (subclasses call it first).
    void VehicleFrame();
    eng::Routine WaitVisibleTrail(eng::Handle<eng::TrailRenderer> trail);
    eng::Handle<VehicleController> vehicle_;
    std::vector<std::pair<eng::Handle<Wheel>, eng::Handle<eng::TrailRenderer>>> activeTrails_;
    std::deque<eng::Handle<eng::TrailRenderer>> freeTrails_;
    eng::Handle<eng::Transform> parentForEffects_;
    float lastCollisionTime_ = -1e9f;
    int resetSub_ = 0, collisionSub_ = 0, staySub_ = 0;
    bool ok_ = false;
};

template <> struct NestedFields<VehicleVFX::CollissionParticles> {
    static constexpr const char* kName = "CollissionParticles";
    template <typename F> static void Each(VehicleVFX::CollissionParticles& c, F f) {
        f("Particles", c.Particles);
        f("CollisionLayer", c.CollisionLayer);
        f("MinMagnitudeCollision", c.MinMagnitudeCollision);
        f("MaxMagnitudeCollision", c.MaxMagnitudeCollision);
    }
};

class CarVFX : public VehicleVFX {
public:
    std::vector<eng::Handle<eng::ParticleSystem>> ExhaustParticles, BackFireParticles, BoostParticles;
    eng::Handle<eng::ParticleSystem> EngineHealth75Particles, EngineHealth50Particles, EngineHealth25Particles;

    static void Describe(eng::TypeBuilder<CarVFX>& t);
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnChangeHealthEngine(float change);
    void OnBackFire();
    void OnStartEngine(float delay);
    CarController* Car() const { return car_.get(); }

private:
    eng::Routine StartPuffs(float delay);
    eng::Handle<CarController> car_;
    int healthSub_ = 0, backFireSub_ = 0, startSub_ = 0;
};
