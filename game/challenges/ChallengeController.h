#pragma once
// The component on the root of a challenge map: it owns one running challenge from preparation
// to end. It finds the player bike, places it at the start, holds and releases it through the
// bike's control gate, shows the checkpoints one at a time and hands each to the mode beside it,
// keeps the player near the course, thins the traffic while the challenge runs and ends it by
// giving control back and destroying the map. Its statics are what the rest of the game reads of
// challenges: whether one runs, and the events at its start and end.
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

class BaseChallengeMode;
class BikeControl;
class ChallengeData;
class ChallengeSequencer;
class ChallengeSpot;
class Checkpoint;

class ChallengeController : public eng::Behaviour {
public:
    // --- process-wide state

    /// Raised once per challenge map when it is first prepared, right after IsInChallenge turns
    /// true; the argument is true when the running mode is the pick-up challenge.
    static eng::Event<bool> OnAnyChallengeStarted;
    /// Raised when a challenge ends, right after IsInChallenge turns false.
    static eng::Event<> OnAnyChallengeFinished;
    /// True from the first preparation of a challenge until it ends; false at start.
    static bool IsInChallenge();
    /// Clears the flag, both events and the shared course props; runs before the first scene loads.
    static void ResetStaticState();
    /// Stands for a running challenge in other subsystems' tests; the game writes the flag only
    /// through the controller.
    static void SetIsInChallengeForTests(bool on);
    /// The props object shared by consecutive maps, or none.
    static eng::GameObject* currentPhysicalProps();
    static const std::string& currentPhysicalPropsId();

    // --- fields, as the map's template sets them

    eng::Event<> OnChallengeStarted;   ///< the countdown ended and the mode started
    eng::Event<> OnChallengeFinished;  ///< the mode reported its end
    eng::Handle<eng::Transform> startingPosition;
    std::vector<eng::Handle<eng::Transform>> checkpoints;  ///< course poses in order; index = checkpoint index
    eng::Handle<BaseChallengeMode> challengeMode;           ///< looked up on this object when empty
    eng::Handle<ChallengeSequencer> challengeSequencer;     ///< optional intro and finish presentation
    eng::Handle<eng::GameObject> checkpointPassedEffect;    ///< optional, shown 0.2 s at each checkpoint
    float maxDistanceFromMap = 100;      ///< metres from the last checkpoint before a respawn
    int rewardAmount = 1000;             ///< coins when the data gives no reward table
    bool useTrafficManager = true;
    eng::Handle<eng::Transform> trafficCenterOverride;
    float trafficClearRadius = 200;      ///< metres; 0 clears nothing
    int trafficDensityDuringChallenge = 0;
    int trafficDensityAfterChallenge = 20;  ///< when the saved quality is none of 0, 1, 2
    eng::Handle<BikeControl> playerBike;
    eng::Handle<eng::Rigidbody> playerRigidbody;
    bool trafficSuppressed = false;
    std::vector<eng::Handle<Checkpoint>> checkpointScripts;
    bool waitingForSceneReload = false;
    bool hasStarted = false;
    bool hasBroadcastChallengeStarted = false;
    bool hasInitialized = false;
    bool hasSubscribedModeEvents = false;
    eng::Handle<ChallengeSpot> challengeSpot;
    eng::AssetRef<eng::Template> physicalPropsTemplate;
    std::string physicalPropsId;         ///< empty: the template's name
    std::string launchSource = "unknown";
    int finalPosition = -1;
    std::shared_ptr<ChallengeData> activeChallengeData;  ///< none for pick-up challenges
    int earnedStars = 0;

    static void Describe(eng::TypeBuilder<ChallengeController>& t);
    void OnEnable() override;
    void OnDisable() override;
    /// The map's first frame: starts by itself unless a launcher already did or reloads the world first.
    void Start() override;
    /// The running checks and the mode's frame, while the mode is active and started.
    void Update() override;
    void OnDestroy() override;

    // --- launch
    void PrepareChallengeForIntro();
    void BeginChallengeIntro();
    void StartChallenge();
    /// Without intro (the pick-up offer).
    void StartChallengeImmediate();
    void SetWaitingForSceneReload(bool waiting);
    void SetLaunchSource(const std::string& source);
    const std::string& GetLaunchSource() const { return launchSource; }
    void SetChallengeData(std::shared_ptr<ChallengeData> data) { activeChallengeData = std::move(data); }
    ChallengeData* GetActiveChallengeData() const { return activeChallengeData.get(); }
    void SetChallengeSpot(ChallengeSpot* spot);

    // --- the run
    void OnCountdownFinished();
    void OnGoDisplayed();
    void ReachCheckpoint(int checkpointIndex);
    bool CanActivateCheckpoint(int checkpointIndex);
    void RestartChallenge();
    void EndChallenge();
    void StopPlayerBike();
    void PauseChallenge();
    void ResumeChallenge();
    /// Places the bike at the pose with both velocities zero; input back on once the mode started.
    void RespawnPlayerAt(const eng::Vector3& position, const eng::Quaternion& rotation);
    /// After the rider was reset: puts the bike on the route's respawn pose when the running mode
    /// can give one; otherwise leaves the bike where the reset put it.
    void RespawnPlayerAfterFallReset();

    int GetRewardAmount() const;
    int GetEarnedStars() const { return earnedStars; }
    void SetEarnedStars(int stars) { earnedStars = stars; }
    int GetFinalPosition() const { return finalPosition; }
    void SetFinalPosition(int position) { finalPosition = position; }
    void UpdatePositionDisplay(int) {}
    /// The localisation code of the intro's objective banner.
    std::string GetMissionCode() const;

    /// Back to the traffic density of the quality level, when the challenge had thinned it.
    void RestoreTraffic();
    /// The traffic density after a challenge by the saved quality: 10, 15, 20; else the fallback.
    int GetTrafficDensityFromQualitySettings() const;
    /// The mode's last accepted checkpoint (its start pose before any), or none.
    eng::Transform* GetLastCheckpointFromMode() const;

private:
    bool EnsureInitialized();
    void EnsurePhysicalProps();
    static void ClearPhysicalProps();
    void CheckPlayerStatus();
    void RespawnPlayer(eng::Transform* point);
    void TeleportPlayerToPosition(eng::Transform* target);
    void ResetPlayerCrashState();
    void ShowCheckpoint(int index);
    void HideAllCheckpoints();
    void ResetAllCheckpoints();
    void PlayCheckpointPassedEffect();
    void HandleChallengeFinished();
    void SuppressTraffic();
    bool ModeIsPickUp() const;
    bool ModeActive() const;

    eng::Subscription modeFinished_;
    eng::Subscription restartRequested_, exitRequested_, fadeStarted_;
    eng::Handle<BaseChallengeMode> subscribedMode_;
    bool hasWarnedNoCheckpoints_ = false;
};
