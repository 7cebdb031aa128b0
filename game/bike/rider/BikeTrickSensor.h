#pragma once
// The trick library's two adapters to the bike: the sensor turns the bike and rider into the
// frame's trick signals and notices teleports; the landing predictor estimates how long a jump
// has left before the rear tyre meets the ground.
#include <limits>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/bike/tricks/TrickSequencer.h"

class BikeControl;
class BikeAnimation;

class BikeTrickSensor {
public:
    static constexpr float kTeleportDistance = 1;
    BikeTrickSensor(BikeControl* bike, eng::Rigidbody* body, BikeAnimation* bikeAnimation, eng::Animator* animator);
    /// Each physics step: a jump of the body beyond what its velocity explains is a reset.
    void SampleFixed();
    BikeTrickSignals Sample(float deltaTime, float timeToLand);
    void NotifyReset() { resetPending = true; }

    eng::Vector3 previousPosition;
    bool hasPreviousPosition = false;
    bool resetPending = false;

private:
    eng::Handle<BikeControl> bike_;
    eng::Handle<eng::Rigidbody> body_;
    eng::Handle<BikeAnimation> bikeAnimation_;
    eng::Handle<eng::Animator> animator_;
};

class LandingPredictor {
public:
    static constexpr float kStep = 0.05f, kHorizon = 3, kRefresh = 0.1f, kExtraGravity = 4;
    LandingPredictor(BikeControl* bike, eng::Rigidbody* body);
    /// Seconds until the rear tyre meets ground; infinity when not both wheels are off the ground
    /// or nothing is met within 3 s. Sweeps at most once per 0.1 s; between sweeps it counts down.
    float TimeToLand(float now, bool bothWheelsAirborne);
    /// The bike's own colliders the landing ray would hit ("Name (Layer)", ", " between).
    std::string SelfHitLayers(eng::Transform* bikeRoot) const;

    int mask = ~(1 << 2);
    float effectiveGravity = 0;
    float cachedTimeToLand = std::numeric_limits<float>::infinity();
    float cachedAt = 0;
    bool hasCache = false;
    int raysCast = 0;  ///< rays of all sweeps so far

private:
    float Sweep();
    eng::Handle<eng::WheelCollider> rearWheel_;
    eng::Handle<eng::Rigidbody> body_;
};
