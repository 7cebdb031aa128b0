#pragma once
// The package's waypoint driver: beside a Kadrel_CarControllerV3, it follows a waypoint route (or
// chases the nearest tagged car), slows in brake zones, steers round obstacles with six rays,
// backs up when stuck and counts waypoints and laps. In guide mode it also waits for the player's
// bike, counts down while the player is too far and damps the bike when it rides up close.
// The route containers, brake zones and the "too far" sign are in Kadrel_AIWaypoints.h.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Graphic.h"
#include "kits/navigation/NavMesh.h"

class BikeControl;
class Kadrel_AIWaypointsContainer;
class Kadrel_CarControllerV3;
class Tutorial;

class Kadrel_AICarController : public eng::Behaviour {
public:
    enum class AIType { FollowWaypoints = 0, ChaseTarget = 1 };

    eng::Vector3 StartPos;
    eng::Quaternion StartRot;
    eng::Handle<eng::Rigidbody> rb;
    bool tutorial = false;  ///< guide mode
    bool stopMoto = false;  ///< the guide stops watching the player
    eng::Handle<Kadrel_CarControllerV3> carController;
    eng::Handle<eng::Rigidbody> rigid;
    eng::Handle<Kadrel_AIWaypointsContainer> waypointsContainer;
    int currentWaypoint = 0;
    eng::Handle<eng::Transform> targetChase;
    std::string targetTag = "Player";
    AIType _AIType = AIType::FollowWaypoints;
    int wideRayLength = 20, tightRayLength = 20, sideRayLength = 3;  ///< metres
    int obstacleLayers = ~0;
    float rayInput = 0;
    bool raycasting = false;
    float resetTime = 0;  ///< stuck clock, s
    float steerInput = 0, gasInput = 0, brakeInput = 0;
    bool limitSpeed = false;
    float maximumSpeed = 100;  ///< km/h, with limitSpeed
    bool smoothedSteer = true;
    float maximumSpeedInBrakeZone = 0;  ///< km/h
    bool inBrakeZone = false;
    int lap = 0;
    int totalWaypointPassed = 0;
    int nextWaypointPassRadius = 40;  ///< metres
    int backWaypointPassRadius = 40;
    bool ignoreWaypointNow = false;
    int TheWaypointAI = 0;
    eng::Handle<kits::NavMeshAgent> navigator;
    eng::Handle<eng::GameObject> detector;
    float detectorRadius = 100;
    std::vector<eng::Handle<Kadrel_CarControllerV3>> targetsInZone;
    float lowerUpdate = 0;
    // guide mode
    eng::Handle<eng::GameObject> moto;
    eng::Handle<BikeControl> bikeScript;
    float distance = 0;
    eng::Handle<eng::Rigidbody> bikeRigid;
    eng::Handle<eng::GameObject> PanelLejano;
    eng::Handle<eng::ui::Text> TextTimerAcercate;
    eng::Handle<eng::GameObject> RespawnPlayer;
    bool lejos = false;
    eng::Handle<Tutorial> tutorialScript;
    float timerLejos = 0;

    static inline eng::Event<Kadrel_AICarController*> OnKadrelAISpawned;
    static inline eng::Event<Kadrel_AICarController*> OnKadrelAIDestroyed;

    static void Describe(eng::TypeBuilder<Kadrel_AICarController>& t);
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;
    /// The driving step, once per 0.06 s of physics time.
    void FixedUpdate() override;
    void OnTriggerEnter(eng::Collider* other) override;
    void OnTriggerExit(eng::Collider* other) override;

    void ResetCars();
    void Stop();
    eng::Transform* GetClosestEnemy(const std::vector<eng::Handle<Kadrel_CarControllerV3>>& cars) const;

    /// Gas, steer and brake from the navigation input and the car's speed (km/h).
    void DriveInputs(float navInput, float speedKmh, int carDirection, bool carChangingGear);
    /// The speed-cap multiplier of the throttle: 1 up to 90 % of the cap, 0 at it (and for no cap).
    static float SpeedCapFactor(float speedKmh, float cap);

private:
    void Navigation();
    void FixedRaycasts();
    void FeedKadrel(float dt);
    void Resetting(float dt);
    void GuideWatch(float dt);
    void FindHud();
    eng::Vector3 FrontPoint() const;
};

template <> struct eng::EnumNames<Kadrel_AICarController::AIType> {
    static constexpr std::array names{"FollowWaypoints", "ChaseTarget"};
};
