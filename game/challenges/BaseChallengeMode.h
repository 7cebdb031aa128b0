#pragma once
// What every challenge mode shares: the references the controller hands it, the active and started
// flags the controller polls, and the wrong-way test with its timed respawn onto the course's route.
// It sits on the map root beside ChallengeController; the modes override the virtual slots.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicles/ai/AIPath.h"

class BikeControl;
class ChallengeController;

class BaseChallengeMode : public eng::Behaviour {
public:
    /// Raised by TriggerChallengeFinished; the controller subscribes.
    eng::Event<> OnChallengeFinished;
    /// Wrong-way riding began; the argument is the seconds until the respawn. One list for all modes.
    static eng::Event<float> OnWrongWayStarted;
    /// Wrong-way riding ended, or led to a respawn; only ever after a start.
    static eng::Event<> OnWrongWayCleared;

    eng::Handle<AIPath> aiPath;              ///< the course's route; without it no wrong-way test or route respawn
    float wrongDirectionRespawnTime = 2;     ///< seconds of wrong-way riding before the respawn
    float wrongDirectionMinSpeed = 2;        ///< m/s; slower never counts as wrong way
    float wrongDirectionDotThreshold = -0.5f;///< route direction · bike forward below this is wrong way (> 120°)

    eng::Handle<ChallengeController> controller;
    eng::Handle<BikeControl> playerBike;
    eng::Handle<eng::Rigidbody> playerRigidbody;
    std::vector<eng::Handle<eng::Transform>> checkpoints;
    eng::Handle<eng::Transform> startingPosition;

    bool isActive = false;    ///< prepared and not finished
    bool isStarted = false;   ///< the countdown is over and the mode runs
    float wrongDirectionTimer = 0;  ///< seconds of the wrong-way episode so far
    bool wasGoingWrongWay = false;

    static void Describe(eng::TypeBuilder<BaseChallengeMode>& t);

    // --- the slots the controller calls
    virtual void Initialize(ChallengeController* controller, BikeControl* playerBike, eng::Rigidbody* playerRigidbody,
                            const std::vector<eng::Handle<eng::Transform>>& checkpoints,
                            eng::Transform* startingPosition);
    virtual void PrepareChallenge() = 0;
    virtual void StartChallenge() = 0;
    virtual void OnCheckpointReached(int checkpointIndex) = 0;
    virtual bool CanActivateCheckpoint(int checkpointIndex) = 0;
    /// Each frame while the mode is active and started.
    virtual void UpdateChallenge() = 0;
    /// Time scale 0 and no input.
    virtual void PauseChallenge();
    /// Time scale 1; input again once the mode has started.
    virtual void ResumeChallenge();
    virtual void RestartChallenge() = 0;
    /// Clears the wrong-way state and both flags.
    virtual void Cleanup();

    bool IsActive() const { return isActive; }
    bool IsStarted() const { return isStarted; }
    /// The controller calls this each frame before UpdateChallenge while the mode is active and started.
    void CheckWrongDirection();
    void ClearWrongWayState();
    /// The pose on the route closest to the bike, facing along the route on the level; false
    /// without a route or a bike.
    bool TryGetPlayerRouteRespawn(eng::Vector3& position, eng::Quaternion& rotation);

    /// Number of route samples of the closest-point search.
    static constexpr int kRouteSamples = 200;

protected:
    /// The route point nearest the bike among kRouteSamples samples; all zero without a route.
    virtual AIPath::RoutePoint GetClosestRoutePointToPlayer();
    /// Called after a route respawn pose was chosen; the race mode adds to it.
    virtual void OnPlayerRespawnedOnPath() {}
    void TriggerChallengeFinished();
    /// Checkpoint i's transform, or none.
    eng::Transform* CheckpointAt(int i) const;
    /// Bike input off and brake held: the modes' own finish.
    void HoldBike();
};
