#pragma once
// The player bike's rider, on the bike's child "Player": builds the rider model chosen in the
// garage, feeds the rider animator (speed, steering, grounded), shifts the rider in corners,
// twists the throttle, puts hands and feet on grips and pegs in the IK pass, poses the visible
// arms in the first-person view, and throws the rider off as a ragdoll in a crash until ResetBike.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "game/bike/NestedFields.h"
#include "game/world/ResourcesRef.h"

class AdmobManagerInterstitial;
class BikeControl;
class FullBodyBipedIK;
class RagdollInertia;
class RiderContactWeights;
class RiderFirstPersonParts;
class RiderReachAssist;
class RiderSetupAsset;
class TestCollision;

/// The grips and pegs the rider's hands and feet hold.
struct IKPointsClass {
    eng::Handle<eng::Transform> rightHand, leftHand, rightFoot, leftFoot;
};
template <> struct NestedFields<IKPointsClass> {
    static constexpr const char* kName = "IKPointsClass";
    template <typename F> static void Each(IKPointsClass& v, F&& f) {
        f("rightHand", v.rightHand); f("leftHand", v.leftHand); f("rightFoot", v.rightFoot); f("leftFoot", v.leftFoot);
    }
};

class BikeAnimation : public eng::Behaviour {
public:
    static constexpr float MaxRiderLateralShift = 0.3f;
    static const std::vector<std::string>& excludedNames();  ///< {"head", "visor"}

    // --- scene fields
    eng::Handle<eng::Transform> myBike;       ///< the bike, carrying BikeControl
    eng::Handle<eng::Transform> player;       ///< the rider transform with the animator, on MainBody
    eng::Handle<eng::Transform> riderParent;  ///< where the model is made; this object when unset
    ResourcesRef RiderSetup;                  ///< the RiderSetupAsset
    IKPointsClass IKPoints;
    eng::Handle<eng::AudioSource> crashSound;
    eng::Handle<TestCollision> TestColl;
    eng::Handle<eng::Transform> Normal_Root, Normal_LeftShoulder, Normal_RightShoulder;
    eng::Handle<eng::Transform> Speed_Root, Speed_LeftShoulder, Speed_RightShoulder;
    eng::Handle<eng::Transform> Jump_Root, Jump_LeftShoulder, Jump_RightShoulder;
    bool ikActive = true;
    bool clipDrivenRiderPose = false;  ///< the trick animator drives the pose from clips

    // --- tuning
    float RestTime = 9999;
    float ikBlendInSpeed = 3;
    bool firstPersonArmsOnly = true;
    eng::Vector3 fpvArmsOrigin{0.18f, -0.35f, -0.25f};  ///< right shoulder in camera space; x mirrored for the left
    float fpvArmReach = 0.92f;
    eng::Vector3 fpvElbowPole{0.6f, -1, 0};
    float throttleTwistDegrees = 25;
    eng::Vector3 throttleGripAxis{1, 0, 0};
    bool throttleGripCenterAuto = true;
    eng::Vector3 throttleGripCenter{0, 0, 0};
    float throttleTwistSpeed = 10;

    // --- crash state
    int crash = 0;              ///< 1: the bike has crashed (set by BikeControl, cleared by ResetBike)
    float speedColl = 50;       ///< display speed above which a pending collision throws the rider
    float timer = 0;
    float Timer = 0;
    int StartTimer = 0;
    int CollInt = 0;
    bool oneTimeRigidbody = false;
    bool ragdollActive = false;
    eng::Handle<AdmobManagerInterstitial> interstitial;

    // --- state
    int character = 0;
    int intUnits = 0;
    float steer = 0, speed = 0;
    bool grounded = true;
    float groundedTime = 0;
    float riderLateralShift = 0;
    float throttleTwist = 0;
    bool firstPersonView = false;
    float ikBlend = 1;
    float valorNormalizado = 0;
    eng::Vector3 myPosition, initPlayerPos;
    eng::Quaternion myRotation = eng::Quaternion::identity;
    float divisor = 20;

    /// Raised at the end of every ResetBike.
    eng::Event<> RiderReset;

    static void Describe(eng::TypeBuilder<BikeAnimation>& t);
    BikeAnimation();
    ~BikeAnimation() override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnAnimatorIK(int layer) override;
    void LateUpdate() override;

    // --- operations
    /// Ends a crash: the rider back on the bike, the bike upright; raises RiderReset.
    void ResetBike();
    /// true: the ragdoll is physical (and gets the fall impulse once); false: kinematic again.
    void DisableRagdoll(bool active);
    void SetFirstPersonView(bool active);
    /// Reads the saved rider again and rebuilds the model.
    void ReloadRiderFromPrefs();
    void SpawnRider(int charIndex);
    ResourcesRef GetPrefabForCharacter(int c) const;
    std::string GetAvatarForCharacter(int c) const;
    void ApplyVariantTextures(int c);
    static void SetBodyHelmetTextures(eng::Transform* root, const std::shared_ptr<eng::Texture2D>& bodyTex,
                                      const std::shared_ptr<eng::Texture2D>& helmetTex);
    void ResolveArmBones();
    static eng::Transform* FindBoneEndingWith(eng::Transform* root, const std::string& suffix);
    static std::vector<eng::Handle<eng::Transform>> ChildBones(eng::Transform* hand);
    void RefreshIKManagerEnabled();
    void RefreshRiderVisibility();

    struct GripTarget {
        eng::Vector3 position;
        eng::Quaternion rotation = eng::Quaternion::identity;
    };
    GripTarget GetRightHandTarget() const;
    GripTarget GetLeftHandTarget() const;
    static GripTarget RollAroundGrip(const eng::Transform* grip, const eng::Vector3& axisLocal, const eng::Vector3& pivotLocal,
                                     float angle);
    eng::Vector3 GripAxisLocal() const;
    /// The fingers' middle in the grip's space; false when the hand is more than 5 cm off.
    static bool TryMeasureFistCenter(const eng::Transform* hand, const std::vector<eng::Handle<eng::Transform>>& fingers,
                                     const eng::Transform* grip, eng::Vector3& localCenter);
    static void AimBone(eng::Transform* bone, eng::Transform* child, const eng::Vector3& targetChildPos);
    void PoseFirstPersonArm(const eng::Transform* camera, const eng::Vector3& target, eng::Transform* upper,
                            eng::Transform* fore, eng::Transform* hand, float side) const;

    // --- reads
    bool ClipDrivenRiderPose() const { return clipDrivenRiderPose; }
    float RiderLateralShift01() const { return riderLateralShift / MaxRiderLateralShift; }
    float ContactWeight(eng::AvatarIKGoal goal) const;
    float GripRoll(eng::AvatarIKGoal hand) const;
    eng::GameObject* currentDriverObject() const { return currentDriver.get(); }
    FullBodyBipedIK* ikManager() const;
    eng::Animator* riderAnimator() const { return animator.get(); }
    BikeControl* bike() const { return BikeScript.get(); }
    RiderReachAssist* reachAssistModel() const { return reachAssist.get(); }
    RiderContactWeights* contactWeightsModel() const { return contactWeights.get(); }
    /// The last hand goals the IK pass set (and whether it set them this frame).
    bool leftHandGoalSet = false, rightHandGoalSet = false;
    eng::Vector3 leftHandGoal, rightHandGoal;
    bool rightHandIKApplied = false, leftHandIKApplied = false;
    eng::Vector3 throttleAutoPivotLocal, leftGripPivotLocal;
    bool throttleAutoPivotValid = false, leftGripPivotValid = false;
    eng::Handle<eng::Transform> lUpperArm, lForearm, lHand, rUpperArm, rForearm, rHand, pelvis;
    std::vector<eng::Handle<eng::Transform>> rFingerBones, lFingerBones;

private:
    void PutBack();
    void CrashFrame(float dt);
    void RiderFrame(float dt);
    void MoveTowardPose(eng::Transform* root, eng::Transform* ls, eng::Transform* rs, eng::Transform* toRoot,
                        eng::Transform* toLs, eng::Transform* toRs, float dt);
    void SetEffectorWeights(float w);
    void PlaceLeftFootClipDriven(eng::Animator* a);
    void ParentToMainBody();
    eng::Transform* MainBody() const;

    eng::Handle<eng::Animator> animator;
    eng::Handle<BikeControl> BikeScript;
    eng::Handle<eng::Rigidbody> bikeRigidbody;
    eng::Handle<eng::GameObject> currentDriver;
    eng::Handle<FullBodyBipedIK> IKmanager;
    eng::Handle<RagdollInertia> rigidbodiesRagdoll;
    eng::Handle<RiderFirstPersonParts> riderParts;
    std::vector<eng::Handle<eng::Rigidbody>> rigidbodiesDelRagdoll;
    std::vector<eng::Handle<eng::Rigidbody>> ragdollBodies_;    // every body under the rider, for the switch
    std::vector<eng::Handle<eng::Collider>> ragdollColliders_;  // every collider under the rider
    std::shared_ptr<RiderSetupAsset> setup_;
    std::unique_ptr<RiderContactWeights> contactWeights;
    std::unique_ptr<RiderReachAssist> reachAssist;
    bool riderPartsWarned = false;
    eng::Subscription firstPersonSub_;
    bool subscribed_ = false;
};
