#pragma once
// The rider on an AI opponent's framework bike: a random rider model from the riders' setup, the
// animation driven from the bike (speed, lean into the steering, airborne), hands and feet held on
// the grips and pegs, a tuck at high speed. On a crash the rider leaves the bike as a ragdoll
// thrown forward; 1.5 s later the bike is reset onto its path and the rider put back on it.
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ContentFields.h"
#include "engine/physics/Collider.h"
#include "engine/core/Routine.h"
#include "engine/physics/Rigidbody.h"
#include "game/bike/NestedFields.h"

class BikeController;
class FullBodyBipedIK;
class RagdollInertia;
class RiderSetupAsset;

class AIBikeAnimation : public eng::Behaviour {
public:
    struct IKPointsClass {
        eng::Handle<eng::Transform> rightHand, leftHand, rightFoot, leftFoot;
    };

    eng::Handle<eng::Animator> animator;
    bool ikActive = true;
    float RestTime = 9999;
    IKPointsClass IKPoints;
    eng::Handle<eng::Transform> myBike;
    eng::Handle<eng::Transform> player;
    eng::Handle<eng::Rigidbody> bikeRigidbody;
    eng::Handle<BikeController> BikeScript;
    eng::Vector3 myPosition;
    eng::Quaternion myRotation;
    float timer = 0;
    float steer = 0;
    float groundedTime = 0;
    bool grounded = true;
    float steerSmoothTime = 0.3f;
    float speedAnimationSpeed = 5;
    float bodyPositionSmoothTime = 0.2f;
    float minSpeedForLeftFootIK = 1;
    float minSpeedForLean = 10;
    float leanAnimationMultiplier = 2.5f;
    float maxBodyShift = 0.25f;
    float currentSpeedAnim = 0;
    float steerVelocity = 0, bodyPosXVelocity = 0;
    float currentBodyPosX = 0;
    bool wasCrashed = false;
    bool isFrozen = false;
    float crashRestartDelay = 1.5f;
    eng::RoutineHandle crashRestartRoutine;
    eng::Vector3 initPlayerPos;
    eng::Handle<FullBodyBipedIK> IKmanager;
    eng::Handle<eng::Transform> Normal_Root, Normal_LeftShoulder, Normal_RightShoulder;
    eng::Handle<eng::Transform> Speed_Root, Speed_LeftShoulder, Speed_RightShoulder;
    float valorNormalizado = 0;
    eng::Handle<eng::Transform> Jump_Root, Jump_LeftShoulder, Jump_RightShoulder;
    std::vector<eng::Handle<eng::Rigidbody>> rigidbodiesDelRagdoll;
    eng::Handle<RagdollInertia> rigidbodiesRagdoll;
    eng::AssetRef<RiderSetupAsset> riderSetup;
    bool oneTimeRigidbody = false;

    /// The rider model index drawn by SetupRandomRider (0 racing .. 4 female racing), -1 none.
    int RiderIndex = -1;
    int SuitVariant = 0;

    static void Describe(eng::TypeBuilder<AIBikeAnimation>& t);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layer) override;
    void OnDestroy() override;

    void ResetCharacter();
    void ResetBike() { ResetCharacter(); }
    void Freeze();
    void SetupRandomRider();
    void DisableRagdoll(bool active);
    void OnBikeCrash();
    /// The forward impulse each ragdoll body gets for a bike speed.
    static float CrashImpulse(float bikeSpeed) { return std::fmax(bikeSpeed, 50.0f); }

private:
    void LeaveBike();
    void ClearMotion();
    void SetEffectorWeights(float w);
    eng::Routine CrashRestart();
    void MoveTowardsPose(eng::Transform* current, eng::Transform* target, float dt);
    std::vector<eng::Handle<eng::Rigidbody>> bodies_;
    std::vector<eng::Handle<eng::Collider>> colliders_;
    int crashSubscription_ = 0;
};

template <> struct NestedFields<AIBikeAnimation::IKPointsClass> {
    static constexpr const char* kName = "IKPointsClass";
    template <typename F> static void Each(AIBikeAnimation::IKPointsClass& v, F&& f) {
        f("rightHand", v.rightHand);
        f("leftHand", v.leftHand);
        f("rightFoot", v.rightFoot);
        f("leftFoot", v.leftFoot);
    }
};
