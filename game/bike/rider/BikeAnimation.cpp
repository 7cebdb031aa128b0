// The rider's model, animator feed, IK pass and first-person arms. The crash half is in
// BikeAnimationCrash.cpp.
#include "game/bike/rider/BikeAnimation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAsset.h"
#include "game/bike/BikeCamera.h"
#include "game/bike/BikeControl.h"
#include "game/bike/RiderFirstPersonParts.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/bike/camera/FirstPersonBikeCamera.h"
#include "game/bike/rider/RagdollInertia.h"
#include "game/bike/rider/RiderContactWeights.h"
#include "game/bike/rider/RiderSetupAsset.h"
#include "game/bike/tricks/RiderTrickModels.h"
#include "game/garage/SavedKeys.h"
#include "kits/fullbodyik/FullBodyBipedIK.h"
#include "kits/fullbodyik/TwoBoneIK.h"

using namespace eng;

// Runs a rider model as a chain of steps within a frame. Awake builds the model and caches handles
// into it, and Start gives the solver its targets. Update then smooths bike state into fields such
// as speed, grounded and throttleTwist, OnAnimatorIK turns those fields into limb goals and
// weights, and LateUpdate reads the finished pose. What LateUpdate measures (grip pivots, reach)
// feeds a later IK pass, so the two form a loop across frames. Swapping the model replaces the
// cached handles and discards the pivots, while ragdollActive and firstPersonView decide whether
// the solver runs and which meshes show.
ENG_COMPONENT(BikeAnimation, eng::Behaviour);

// Entries must be lower case: SetBodyHelmetTextures lowers the object's name before it searches
// for them as substrings.
const std::vector<std::string>& BikeAnimation::excludedNames() {
    static const std::vector<std::string> names{"head", "visor"};
    return names;
}

void BikeAnimation::Describe(TypeBuilder<BikeAnimation>& t) {
    using A = BikeAnimation;
    // After the bike's frame update: the crash hold-off then sees the crashed bike's damping of
    // 0.3, never the 1 of the physics step, so a crash always throws the rider.
    t.ExecutionOrder(10);
    t.Field("myBike", &A::myBike)
        .Field("player", &A::player)
        .Field("riderParent", &A::riderParent)
        .Field("RiderSetup", &A::RiderSetup)
        .Field("IKPoints", &A::IKPoints)
        .Field("crashSound", &A::crashSound)
        .Field("TestColl", &A::TestColl)
        .Field("Normal_Root", &A::Normal_Root)
        .Field("Normal_LeftShoulder", &A::Normal_LeftShoulder)
        .Field("Normal_RightShoulder", &A::Normal_RightShoulder)
        .Field("Speed_Root", &A::Speed_Root)
        .Field("Speed_LeftShoulder", &A::Speed_LeftShoulder)
        .Field("Speed_RightShoulder", &A::Speed_RightShoulder)
        .Field("Jump_Root", &A::Jump_Root)
        .Field("Jump_LeftShoulder", &A::Jump_LeftShoulder)
        .Field("Jump_RightShoulder", &A::Jump_RightShoulder)
        .Field("ikActive", &A::ikActive)
        .Field("clipDrivenRiderPose", &A::clipDrivenRiderPose)
        .Field("RestTime", &A::RestTime)
        .Field("ikBlendInSpeed", &A::ikBlendInSpeed)
        .Field("firstPersonArmsOnly", &A::firstPersonArmsOnly)
        .Field("fpvArmsOrigin", &A::fpvArmsOrigin)
        .Field("fpvArmReach", &A::fpvArmReach)
        .Field("fpvElbowPole", &A::fpvElbowPole)
        .Field("throttleTwistDegrees", &A::throttleTwistDegrees)
        .Field("throttleGripAxis", &A::throttleGripAxis)
        .Field("throttleGripCenterAuto", &A::throttleGripCenterAuto)
        .Field("throttleGripCenter", &A::throttleGripCenter)
        .Field("throttleTwistSpeed", &A::throttleTwistSpeed)
        .Field("crash", &A::crash)
        .Field("speedColl", &A::speedColl)
        .Field("timer", &A::timer)
        .Field("Timer", &A::Timer)
        .Field("StartTimer", &A::StartTimer)
        .Field("CollInt", &A::CollInt)
        .Field("oneTimeRigidbody", &A::oneTimeRigidbody)
        .Field("ragdollActive", &A::ragdollActive)
        .Field("character", &A::character)
        .Field("intUnits", &A::intUnits)
        .Field("steer", &A::steer)
        .Field("speed", &A::speed)
        .Field("grounded", &A::grounded)
        .Field("groundedTime", &A::groundedTime)
        .Field("riderLateralShift", &A::riderLateralShift)
        .Field("throttleTwist", &A::throttleTwist)
        .Field("firstPersonView", &A::firstPersonView)
        .Field("ikBlend", &A::ikBlend)
        .Field("valorNormalizado", &A::valorNormalizado)
        .Field("rightHandIKApplied", &A::rightHandIKApplied)
        .Field("leftHandIKApplied", &A::leftHandIKApplied)
        .Field("rightHandGoal", &A::rightHandGoal)
        .Field("leftHandGoal", &A::leftHandGoal)
        .Field("throttleAutoPivotValid", &A::throttleAutoPivotValid)
        .Field("throttleAutoPivotLocal", &A::throttleAutoPivotLocal);
    t.Method("ResetBike", &A::ResetBike);
    t.Method("ReloadRiderFromPrefs", &A::ReloadRiderFromPrefs);
}

// Constructor and destructor are defined here, not in the header, because the unique_ptr members
// point to types that are only forward-declared there and need complete types to be destroyed.
BikeAnimation::BikeAnimation() = default;
BikeAnimation::~BikeAnimation() = default;

// Null when Awake found no BikeControl, so callers have to check the result.
Transform* BikeAnimation::MainBody() const {
    BikeControl* b = BikeScript.get();
    return b ? b->bikeSetting.MainBody.get() : nullptr;
}

FullBodyBipedIK* BikeAnimation::ikManager() const { return IKmanager.get(); }

// ---------------------------------------------------------------- creation

void BikeAnimation::Awake() {
    Transform* bikeT = myBike.get();
    BikeScript = Handle<BikeControl>(bikeT ? bikeT->GetComponent<BikeControl>() : nullptr);
    Transform* p = player.get();
    animator = Handle<Animator>(p ? p->GetComponent<Animator>() : nullptr);
    // Both helpers exist only in clip-driven mode. Elsewhere a null contactWeights means full
    // contact and no grip roll, and a null reachAssist means no body offset.
    if (clipDrivenRiderPose) {
        contactWeights = std::make_unique<RiderContactWeights>(animator.get());
        reachAssist = std::make_unique<RiderReachAssist>(p);
    }
    // The parent's default before the first model: otherwise that model is made at the origin.
    if (!riderParent.get()) riderParent = Handle<Transform>(transform());
    setup_ = RiderSetup.Load<RiderSetupAsset>();
    if (!setup_) Log::ErrorF("[BikeAnimation] no RiderSetupAsset at \"{}\"", RiderSetup.ToString());
    character = Prefs::GetInt(saved::kCharacter, 0);
    SpawnRider(character);
    if (p) {
        // The local pose is recorded before the ragdoll is switched on below, while the rider
        // still has its starting placement.
        myPosition = p->localPosition();
        myRotation = p->localRotation();
    }
    // The bike's body is looked up only after this: no fall impulse at creation.
    DisableRagdoll(true);
    bikeRigidbody = Handle<Rigidbody>(bikeT ? bikeT->GetComponent<Rigidbody>() : nullptr);
    intUnits = BikeControl::SavedUnits("[BikeAnimation] ");
    // speedColl is compared with the display speed, so it has to follow the saved unit: 50 for
    // unit 0, 31 for any other value.
    speedColl = intUnits == 0 ? 50.0f : 31.0f;
    if (auto* r = rigidbodiesRagdoll.get()) rigidbodiesDelRagdoll = r->rigidbodiesDelRagdoll;
}

void BikeAnimation::Start() {
    // RiderFrame rewrites the local position each time it runs and varies only x; y and z keep
    // coming from this starting value.
    initPlayerPos = transform()->localPosition();
    Transform* bikeT = myBike.get();
    // Divides the bike's lean into a sideways shift. At scale 1 the divisor is 20, so a
    // bikeRotation of 4 shifts the rider by 0.2, and 8 would give 0.4 but is clamped to 0.3.
    divisor = 20 * (bikeT ? bikeT->localScale().x : 1.0f);
    // The ragdoll switched on at creation goes back to kinematic before any physics step can see
    // it under the bike (its colliders would kick the bike at the spawn).
    if (timer == 0 && crash == 0) DisableRagdoll(false);
    // The Normal_ transforms serve as moving targets: MoveTowardPose drags them towards the speed
    // or jump pose, and the solver's effectors follow.
    if (auto* ik = IKmanager.get()) {
        ik->AutoDetectReferences();
        ik->bodyEffector.target = Normal_Root;
        ik->leftShoulderEffector.target = Normal_LeftShoulder;
        ik->rightShoulderEffector.target = Normal_RightShoulder;
    }
}

void BikeAnimation::OnEnable() {
    if (!subscribed_) {
        // The callback holds a handle instead of a raw this, so an event that arrives after the
        // component is destroyed finds null and does nothing.
        Handle<BikeAnimation> self(this);
        firstPersonSub_ = CameraSwitch::FirstPersonChanged.Subscribe([self](bool on) {
            if (auto* a = self.get()) a->SetFirstPersonView(on);
        });
        subscribed_ = true;
    }
    // The camera may have switched while this component was disabled and unsubscribed, so the
    // current state is read once here.
    SetFirstPersonView(CameraSwitch::IsFirstPersonActive);
}

void BikeAnimation::OnDisable() {
    if (subscribed_) CameraSwitch::FirstPersonChanged.Unsubscribe(firstPersonSub_);
    // Cleared so that the next OnEnable subscribes again; the flag also keeps a repeated enable
    // from subscribing twice.
    subscribed_ = false;
}

void BikeAnimation::SetFirstPersonView(bool active) {
    if (active != firstPersonView) {
        firstPersonView = active;
        // Leaving first person restarts the solver's weight from zero, which avoids a jump in the
        // pose. At the default speed of 3 per second the blend is full after about a third of a
        // second.
        if (!active) ikBlend = 0;
    }
    // Runs even when the view did not change, because OnEnable relies on this call to bring the
    // solver and the meshes into line.
    RefreshIKManagerEnabled();
}

// The order matters: SpawnRider replaces the handles first, then the new solver is set up, and
// last the ragdoll state is applied to the new bodies.
void BikeAnimation::ReloadRiderFromPrefs() {
    character = Prefs::GetInt(saved::kCharacter, 0);
    SpawnRider(character);
    if (auto* r = rigidbodiesRagdoll.get()) rigidbodiesDelRagdoll = r->rigidbodiesDelRagdoll;
    // The new model's solver needs its bones and targets as the first one got them.
    if (auto* ik = IKmanager.get()) {
        ik->AutoDetectReferences();
        ik->bodyEffector.target = Normal_Root;
        ik->leftShoulderEffector.target = Normal_LeftShoulder;
        ik->rightShoulderEffector.target = Normal_RightShoulder;
    }
    // Passing the current state, not a fixed value, lets a model swapped in during a crash come up
    // as a ragdoll too.
    DisableRagdoll(ragdollActive);
}

// Numbers 0 to 2, and any unknown number, fall to the default model; 6 and 7 share one model and
// differ only in their textures. Without a setup asset the reference is empty.
ResourcesRef BikeAnimation::GetPrefabForCharacter(int c) const {
    if (!setup_) return {};
    switch (c) {
    case 3: return setup_->prefabStreet;
    case 4: return setup_->prefabElegant;
    case 5: return setup_->prefabHarley;
    case 6:
    case 7: return setup_->prefabFemaleMotoGP;
    default: return setup_->prefabMotoGP;
    }
}

// The cases must match GetPrefabForCharacter, since the avatar has to describe the skeleton of the
// model chosen there. An empty path makes SpawnRider set no avatar, without a warning.
std::string BikeAnimation::GetAvatarForCharacter(int c) const {
    if (!setup_) return {};
    switch (c) {
    case 3: return setup_->avatarStreet;
    case 4: return setup_->avatarElegant;
    case 5: return setup_->avatarHarley;
    case 6:
    case 7: return setup_->avatarFemaleMotoGP;
    default: return setup_->avatarMotoGP;
    }
}

void BikeAnimation::SpawnRider(int charIndex) {
    // Loaded before the old model is touched, so a missing prefab leaves the present rider and its
    // handles in place.
    std::shared_ptr<Template> prefab = GetPrefabForCharacter(charIndex).Load<Template>();
    if (!prefab) {
        Log::ErrorF("[BikeAnimation] No hay prefab asignado para character {}", charIndex);
        return;
    }
    if (GameObject* old = currentDriver.get()) {
        // Out of the way now: the destroy waits for the end of the frame.
        old->SetActive(false);
        Destroy(old);
    }
    Transform* parent = riderParent.get() ? riderParent.get() : transform();
    GameObject* model = Instantiate(*prefab, parent);
    if (!model) return;
    { model->transform()->SetLocalPosition(Vector3::zero); model->transform()->SetLocalRotation(Quaternion::identity); }
    currentDriver = Handle<GameObject>(model);
    // The avatar goes in before ResolveArmBones, which may ask the animator for bones by their
    // human role.
    if (Animator* a = animator.get()) {
        std::string path = GetAvatarForCharacter(charIndex);
        std::shared_ptr<Avatar> avatar = path.empty() ? nullptr : Resources::Load<Avatar>(path);
        if (!avatar && !path.empty()) Log::WarningF("[BikeAnimation] no avatar \"{}\"", path);
        a->SetAvatar(avatar);
    }
    // These handles still point into the old model until they are replaced here. A model without
    // one of the components leaves a null handle, which the users of that handle check.
    IKmanager = Handle<FullBodyBipedIK>(model->GetComponentInChildren<FullBodyBipedIK>(true));
    rigidbodiesRagdoll = Handle<RagdollInertia>(model->GetComponentInChildren<RagdollInertia>(true));
    riderParts = Handle<RiderFirstPersonParts>(model->GetComponentInChildren<RiderFirstPersonParts>(true));
    // Emptied first, or the lists would keep bodies and colliders of the model that is about to be
    // destroyed.
    ragdollBodies_.clear();
    ragdollColliders_.clear();
    for (auto* rb : model->GetComponentsInChildren<Rigidbody>(true)) ragdollBodies_.emplace_back(rb);
    for (auto* c : model->GetComponentsInChildren<Collider>(true)) ragdollColliders_.emplace_back(c);
    ResolveArmBones();
    // Comes after the lookups above because it acts on the new solver and on the new first-person
    // parts.
    RefreshIKManagerEnabled();
    if (auto* r = rigidbodiesRagdoll.get()) rigidbodiesDelRagdoll = r->rigidbodiesDelRagdoll;
    ApplyVariantTextures(charIndex);
}

// Riders 0 to 2 index the male lists directly, and 6 and 7 index the female lists from zero, so
// rider 7 takes entry 1. Other riders get two null textures and keep what their model came with.
void BikeAnimation::ApplyVariantTextures(int c) {
    if (!setup_) return;
    const ResourcesRef* body = nullptr;
    const ResourcesRef* helmet = nullptr;
    // Bound to the lists' real lengths: a shorter list in the asset gives no texture.
    auto at = [](const std::vector<ResourcesRef>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? &v[i] : nullptr; };
    if (c >= 0 && c <= 2) {
        body = at(setup_->maleBody, c);
        helmet = at(setup_->maleHelmet, c);
    } else if (c == 6 || c == 7) {
        body = at(setup_->femaleBody, c - 6);
        helmet = at(setup_->femaleHelmet, c - 6);
    }
    auto load = [](const ResourcesRef* r) { return r && r->IsSet() ? TextureAsset::Load(r->path) : nullptr; };
    if (GameObject* m = currentDriver.get()) SetBodyHelmetTextures(m->transform(), load(body), load(helmet));
}

void BikeAnimation::SetBodyHelmetTextures(Transform* root, const std::shared_ptr<Texture2D>& bodyTex,
                                          const std::shared_ptr<Texture2D>& helmetTex) {
    if (!root) return;
    for (auto* r : root->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        if (!r->sharedMaterial()) continue;
        std::string name = r->gameObject()->name();
        // The unsigned char parameter is needed: std::tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII letters.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // The exclusion is tested before the helmet check, so a name that contains both "helmet"
        // and "visor" is left alone.
        bool excluded = std::any_of(excludedNames().begin(), excludedNames().end(),
                                    [&](const std::string& e) { return name.find(e) != std::string::npos; });
        if (excluded) continue;
        // A renderer that is neither excluded nor named as a helmet counts as body.
        const auto& tex = name.find("helmet") != std::string::npos ? helmetTex : bodyTex;
        // This writes to the shared material, so other renderers using the same material change as
        // well. A null texture keeps the current one.
        if (tex) r->sharedMaterial()->SetMainTexture(tex);
    }
}

// Depth-first search that tests a node before its children and stops at the first match, so the
// hierarchy's order decides between duplicates. Matching is case-sensitive.
Transform* BikeAnimation::FindBoneEndingWith(Transform* root, const std::string& suffix) {
    if (!root) return nullptr;
    const std::string& n = root->gameObject()->name();
    // The size test must come first, because the unsigned subtraction would wrap round for a name
    // shorter than the suffix.
    if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) return root;
    for (Transform* c : root->children())
        if (Transform* t = FindBoneEndingWith(c, suffix)) return t;
    return nullptr;
}

// Collects the descendants of the hand at any depth, parents before children, without the hand
// itself. An explicit stack replaces recursion, and children are pushed in reverse so that they
// come off in their hierarchy order.
std::vector<Handle<Transform>> BikeAnimation::ChildBones(Transform* hand) {
    std::vector<Handle<Transform>> out;
    if (!hand) return out;
    std::vector<Transform*> stack(hand->children().rbegin(), hand->children().rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        out.emplace_back(t);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void BikeAnimation::ResolveArmBones() {
    lUpperArm = lForearm = lHand = rUpperArm = rForearm = rHand = pelvis = nullptr;
    Transform* root = currentDriver.get() ? currentDriver->transform() : nullptr;
    struct Slot {
        Handle<Transform>* bone;
        const char* suffix;
        HumanBodyBones role;
    };
    // The leading space is part of each suffix: "Rig L Hand" matches " L Hand", but a bone named
    // just "L Hand" does not.
    const Slot slots[] = {{&lUpperArm, " L UpperArm", HumanBodyBones::LeftUpperArm},
                          {&lForearm, " L Forearm", HumanBodyBones::LeftLowerArm},
                          {&lHand, " L Hand", HumanBodyBones::LeftHand},
                          {&rUpperArm, " R UpperArm", HumanBodyBones::RightUpperArm},
                          {&rForearm, " R Forearm", HumanBodyBones::RightLowerArm},
                          {&rHand, " R Hand", HumanBodyBones::RightHand},
                          {&pelvis, " Pelvis", HumanBodyBones::Hips}};
    Animator* a = animator.get();
    for (const Slot& s : slots) {
        Transform* t = FindBoneEndingWith(root, s.suffix);
        // The name search comes first; the avatar's role is only a fallback and needs a human
        // avatar. A bone found neither way stays null, and the arm code then skips its work.
        if (!t && a && a->isHuman()) t = a->GetBoneTransform(s.role);
        *s.bone = Handle<Transform>(t);
    }
    rFingerBones = ChildBones(rHand.get());
    lFingerBones = ChildBones(lHand.get());
    // The pivots were measured from the previous model's fingers, so they are dropped until
    // LateUpdate measures this hand on the grip.
    throttleAutoPivotValid = leftGripPivotValid = false;
}

void BikeAnimation::RefreshIKManagerEnabled() {
    // Called ahead of the null check so that the meshes are updated even on a model without a
    // solver.
    RefreshRiderVisibility();
    FullBodyBipedIK* ik = IKmanager.get();
    if (!ik) return;
    // The solver gives way to clips, to the physical ragdoll and to the first-person view. A
    // change to any of these three flags needs a call to this method to take effect.
    bool on = !clipDrivenRiderPose && !ragdollActive && !firstPersonView;
    if (ik->enabled() != on) ik->SetEnabled(on);
    if (!on) SetEffectorWeights(0);
}

void BikeAnimation::SetEffectorWeights(float w) {
    if (auto* ik = IKmanager.get()) {
        ik->bodyEffector.positionWeight = w;
        ik->leftShoulderEffector.positionWeight = w;
        ik->rightShoulderEffector.positionWeight = w;
    }
}

void BikeAnimation::RefreshRiderVisibility() {
    // A ragdoll overrides first person, so the full body is shown while the rider is thrown.
    bool armsOnly = firstPersonArmsOnly && firstPersonView && !ragdollActive;
    RiderFirstPersonParts* parts = riderParts.get();
    // Told whenever it exists: what hides in first person hides even without the arm meshes.
    if (parts) parts->SetFirstPerson(armsOnly);
    // The flag limits the message to once per component, since this method runs on each view or
    // solver refresh.
    if ((!parts || !parts->IsBaked()) && armsOnly && !riderPartsWarned) {
        riderPartsWarned = true;
        Log::Warning("[BikeAnimation] El piloto no tiene la máscara de brazos horneada. Ejecuta Tools > Motos > Primera "
                     "Persona - Hornear máscara de brazos (pilotos).");
    }
}

// ---------------------------------------------------------------- frame

void BikeAnimation::Update() {
    const float dt = Time::deltaTime();
    // The crash step goes first, so RiderFrame works with this frame's crash state. It also runs
    // with the animator disabled, when RiderFrame is skipped.
    CrashFrame(dt);
    Animator* a = animator.get();
    if (a && a->enabled()) RiderFrame(dt);
}

void BikeAnimation::RiderFrame(float dt) {
    BikeControl* b = BikeScript.get();
    if (!b) return;
    float input = crash != 0 ? 0.0f : b->ThrottleInput();
    // Exponential smoothing keeps the twist independent of the frame rate. With speed 10 and dt
    // 0.02 the step is 1 - e^-0.2, about 18% of the remaining gap, and two steps of 0.01 end at
    // the same value.
    throttleTwist += (input - throttleTwist) * Mathf::Clamp01(1 - std::exp(-throttleTwistSpeed * dt));
    // This reads grounded as the previous frame left it, because it is updated further down. At 50
    // or less, or in the air, the lean returns to zero by 10 units a second.
    if (b->speed > 50 && grounded) steer = b->steer;
    else steer = Mathf::MoveTowards(steer, 0, 10 * dt);
    if (b->grounded) {
        grounded = true;
        // Short hops should not trigger the jump pose: 2 units falling by 10 a second keep
        // grounded true for about 0.2 seconds after the wheels leave the ground. Touching down
        // sets it back at once.
        groundedTime = 2;
    } else {
        groundedTime = Mathf::MoveTowards(groundedTime, 0, 10 * dt);
        if (groundedTime <= 0) grounded = false;
    }
    // The sign carries the direction. Reversing at 5 gives -5, which the IK pass tests when it
    // decides whether to release the right hand and the feet.
    speed = b->currentGear <= 0 && b->Backward ? -b->speed : b->speed;
    if (Animator* a = animator.get()) {
        a->SetFloat("speed", speed);
        a->SetFloat("right", steer);
        a->SetBool("grounded", grounded);
    }
    riderLateralShift = Mathf::Clamp(b->bikeRotation / divisor, -MaxRiderLateralShift, MaxRiderLateralShift);
    transform()->SetLocalPosition({riderLateralShift, initPlayerPos.y, initPlayerPos.z});
}

float BikeAnimation::ContactWeight(AvatarIKGoal goal) const { return contactWeights ? contactWeights->Get(goal) : 1.0f; }
float BikeAnimation::GripRoll(AvatarIKGoal hand) const { return contactWeights ? contactWeights->GripRoll(hand) : 0.0f; }

// An axis of almost zero length cannot be normalised to a direction, so it falls back to the
// grip's local X.
Vector3 BikeAnimation::GripAxisLocal() const {
    return throttleGripAxis.sqrMagnitude() <= 1e-6f ? Vector3(1, 0, 0) : throttleGripAxis.normalized();
}

// Axis and pivot are given in the grip's space and the angle in degrees. The position orbits the
// pivot: with the pivot at the origin and an X axis, a grip at (0, 1, 0) turned by 180 goes to (0,
// -1, 0).
BikeAnimation::GripTarget BikeAnimation::RollAroundGrip(const Transform* grip, const Vector3& axisLocal, const Vector3& pivotLocal,
                                                        float angle) {
    GripTarget g{grip->position(), grip->rotation()};
    if (std::fabs(angle) < 0.01f) return g;
    Vector3 axis = grip->TransformDirection(axisLocal).normalized();
    Vector3 pivot = grip->TransformPoint(pivotLocal);
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    g.position = pivot + q * (g.position - pivot);
    // The turn is built from a world-space axis, so it multiplies from the left; the other order
    // would apply it about the grip's own axes.
    g.rotation = q * g.rotation;
    return g;
}

BikeAnimation::GripTarget BikeAnimation::GetRightHandTarget() const {
    const Transform* grip = IKPoints.rightHand.get();
    if (!grip) return {};
    // Throttle twist works against the clip's grip roll. Half throttle with the default 25 degrees
    // and no roll gives -12.5.
    float angle = GripRoll(AvatarIKGoal::RightHand) - throttleTwistDegrees * throttleTwist;
    Vector3 pivot = throttleGripCenter;
    // The hand-tuned centre is added to the measured one, so with automatic centring it acts as a
    // correction.
    if (throttleGripCenterAuto && throttleAutoPivotValid) pivot += throttleAutoPivotLocal;
    return RollAroundGrip(grip, GripAxisLocal(), pivot, angle);
}

BikeAnimation::GripTarget BikeAnimation::GetLeftHandTarget() const {
    const Transform* grip = IKPoints.leftHand.get();
    if (!grip) return {};
    Vector3 axis = GripAxisLocal();
    // Mirrors the configured axis for the other side of the bar: (0.6, 0.8, 0) becomes (0.6, -0.8,
    // 0), while the default X axis is unchanged. The left grip has no throttle term, and it rolls
    // about its own origin until a pivot is measured.
    axis.y = -axis.y;
    axis.z = -axis.z;
    return RollAroundGrip(grip, axis, leftGripPivotValid ? leftGripPivotLocal : Vector3::zero, GripRoll(AvatarIKGoal::LeftHand));
}

void BikeAnimation::OnAnimatorIK(int layer) {
    // Only the base layer sets goals; a pass for another layer must not clear the flags below.
    if (layer != 0) return;
    // Cleared before the early returns, so that LateUpdate cannot take last frame's goals for
    // fresh ones.
    rightHandIKApplied = leftHandIKApplied = false;
    leftHandGoalSet = rightHandGoalSet = false;
    Animator* a = animator.get();
    if (!a || !a->isActiveAndEnabled()) return;
    if (!ikActive) {
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
        return;
    }
    BikeControl* b = BikeScript.get();
    const float dt = Time::deltaTime();
    // The offset rests on what Measure saw in an earlier LateUpdate, so the body's correction
    // trails the pose by a frame.
    if (reachAssist && !firstPersonView) a->SetBodyPosition(a->bodyPosition() + reachAssist->BodyOffset());

    const AvatarIKGoal goals[] = {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot};
    // Gives the four limbs their contact weight up front; the branches below then set a goal,
    // replace the weight or drop it to zero.
    for (AvatarIKGoal g : goals) {
        float w = ContactWeight(g);
        a->SetIKPositionWeight(g, w);
        a->SetIKRotationWeight(g, w);
    }
    if (IKPoints.leftHand.get()) {
        GripTarget t = GetLeftHandTarget();
        a->SetIKPosition(AvatarIKGoal::LeftHand, t.position);
        a->SetIKRotation(AvatarIKGoal::LeftHand, t.rotation);
        leftHandGoal = t.position;
        leftHandGoalSet = true;
        // True only when the hand is fully on the grip and barely rolled, which is when LateUpdate
        // may trust the finger positions as a measure of the grip's centre.
        leftHandIKApplied = !contactWeights ||
                            (ContactWeight(AvatarIKGoal::LeftHand) >= 0.99f && std::fabs(GripRoll(AvatarIKGoal::LeftHand)) < 0.5f);
    } else {
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0);
        a->SetIKRotationWeight(AvatarIKGoal::LeftHand, 0);
    }
    // A goal left unplaced this frame has no weight: the pose keeps that limb.
    auto drop = [a](AvatarIKGoal g) {
        a->SetIKPositionWeight(g, 0);
        a->SetIKRotationWeight(g, 0);
    };
    // Slight backward rolling down to -1 still counts as riding. Below that the right hand and
    // both feet are left to the animation, while the left hand, handled above, stays on its grip.
    if (speed > -1) {
        if (IKPoints.rightHand.get()) {
            GripTarget t = GetRightHandTarget();
            a->SetIKPosition(AvatarIKGoal::RightHand, t.position);
            a->SetIKRotation(AvatarIKGoal::RightHand, t.rotation);
            rightHandGoal = t.position;
            rightHandGoalSet = true;
            rightHandIKApplied =
                ContactWeight(AvatarIKGoal::RightHand) >= 0.99f && std::fabs(GripRoll(AvatarIKGoal::RightHand)) < 0.5f;
        } else {
            drop(AvatarIKGoal::RightHand);
        }
        if (Transform* peg = IKPoints.rightFoot.get()) {
            a->SetIKPosition(AvatarIKGoal::RightFoot, peg->position());
            a->SetIKRotation(AvatarIKGoal::RightFoot, peg->rotation());
        } else {
            drop(AvatarIKGoal::RightFoot);
        }
        // Clip-driven riders fade the left foot with speed. The others switch: on the peg above 30
        // or in the air, otherwise left to the animation.
        if (contactWeights) {
            PlaceLeftFootClipDriven(a);
        } else if (Transform* peg = IKPoints.leftFoot.get(); peg && b && (b->speed > 30 || !grounded)) {
            a->SetIKPosition(AvatarIKGoal::LeftFoot, peg->position());
            a->SetIKRotation(AvatarIKGoal::LeftFoot, peg->rotation());
        } else {
            drop(AvatarIKGoal::LeftFoot);
        }
    } else {
        drop(AvatarIKGoal::RightHand);
        drop(AvatarIKGoal::RightFoot);
        drop(AvatarIKGoal::LeftFoot);
    }

    // The rest only feeds the full-body solver, which RefreshIKManagerEnabled keeps off in these
    // two modes.
    if (firstPersonView || clipDrivenRiderPose) return;
    ikBlend = Mathf::MoveTowards(ikBlend, 1, ikBlendInSpeed * dt);
    if (!grounded) {
        MoveTowardPose(Normal_Root.get(), Normal_LeftShoulder.get(), Normal_RightShoulder.get(), Jump_Root.get(),
                       Jump_LeftShoulder.get(), Jump_RightShoulder.get(), dt);
    } else {
        MoveTowardPose(Normal_Root.get(), Normal_LeftShoulder.get(), Normal_RightShoulder.get(), Speed_Root.get(),
                       Speed_LeftShoulder.get(), Speed_RightShoulder.get(), dt);
        // The solver's share grows with speed from 0 at 50 to one third at 150 and stays there. In
        // the air this line is not reached, so a jump keeps the weight it took off with.
        valorNormalizado = Mathf::Clamp01(((b ? b->kmHora : 0) - 50) / 100) / 3;
    }
    SetEffectorWeights(valorNormalizado * ikBlend);
}

// Closes a share of the remaining gap on each call, 10% at dt 0.02, and writes the result into the
// source transforms themselves. The pose therefore carries over between frames and eases from jump
// to speed and back. A pair with a missing end is skipped.
void BikeAnimation::MoveTowardPose(Transform* root, Transform* ls, Transform* rs, Transform* toRoot, Transform* toLs,
                                   Transform* toRs, float dt) {
    Transform* from[] = {root, ls, rs};
    Transform* to[] = {toRoot, toLs, toRs};
    for (int i = 0; i < 3; ++i) {
        if (!from[i] || !to[i]) continue;
        from[i]->SetPositionAndRotation(Vector3::Lerp(from[i]->position(), to[i]->position(), Mathf::Clamp01(5 * dt)),
                                        Quaternion::Lerp(from[i]->rotation(), to[i]->rotation(), 5 * dt));
    }
}

// Needs contactWeights to be set, which the caller has checked.
void BikeAnimation::PlaceLeftFootClipDriven(Animator* a) {
    BikeControl* b = BikeScript.get();
    float kmh = b ? b->kmHora : 0;
    float trick = contactWeights->TrickPoseWeight();
    float w = 1;
    if (grounded) {
        // A smooth ramp from 25 to 35 on the ground: at 27.5, t is 0.25 and the weight about 0.16;
        // at 30 it is 0.5. A trick pose can raise the weight above the ramp, and in the air it
        // starts at 1.
        float t = Mathf::Clamp01((kmh - 25) / 10);
        w = std::max(trick, t * t * (3 - 2 * t));
    }
    w *= ContactWeight(AvatarIKGoal::LeftFoot);
    Transform* peg = IKPoints.leftFoot.get();
    if (peg) {
        a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, w);
        a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, w);
        a->SetIKPosition(AvatarIKGoal::LeftFoot, peg->position());
        a->SetIKRotation(AvatarIKGoal::LeftFoot, peg->rotation());
    } else {
        a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 0);
        a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, 0);
    }
    const Transform* frame = player.get();
    for (bool right : {false, true}) {
        Transform* knee = right ? IKPoints.rightFoot.get() : IKPoints.leftFoot.get();
        AvatarIKHint hint = right ? AvatarIKHint::RightKnee : AvatarIKHint::LeftKnee;
        // The shift passed in lies between -1 and 1, because RiderFrame clamps it. The hint fades
        // as a trick pose takes over, and without a peg there is no place to measure the knee
        // from.
        float hw = knee ? OutsideKneeHint::Weight(RiderLateralShift01(), right) * (1 - trick) : 0;
        a->SetIKHintPositionWeight(hint, hw);
        if (hw > 0) a->SetIKHintPosition(hint, OutsideKneeHint::Position(knee->position(), frame, right));
    }
}

// ---------------------------------------------------------------- after animation

bool BikeAnimation::TryMeasureFistCenter(const Transform* hand, const std::vector<Handle<Transform>>& fingers, const Transform* grip,
                                         Vector3& localCenter) {
    if (!hand || !grip || fingers.empty()) return false;
    // The limit is 0.05 squared, which saves the square root. A hand still on its way to the bar
    // would give a false centre.
    if ((hand->position() - grip->position()).sqrMagnitude() > 0.0025f) return false;
    Vector3 sum = Vector3::zero;
    int n = 0;
    for (const auto& f : fingers)
        if (const Transform* t = f.get()) {
            sum += t->position();
            ++n;
        }
    // Handles to destroyed bones are skipped above, so the count can be zero even for a non-empty
    // list, and the mean would divide by it.
    if (n == 0) return false;
    // Kept in the grip's space, so the centre stays right as the bike moves and the bar turns.
    localCenter = grip->InverseTransformPoint(sum / static_cast<float>(n));
    return true;
}

void BikeAnimation::AimBone(Transform* bone, Transform* child, const Vector3& targetChildPos) {
    if (!bone || !child) return;
    ik::AimBone(bone, child->position(), targetChildPos);
}

// Solves the arm backwards: the hand's target is fixed, and the shoulder is placed at a chosen
// distance from it towards a camera anchor. The elbow then follows from the triangle of the two
// bone lengths and that distance. The side is 1 for right and -1 for left and mirrors x.
void BikeAnimation::PoseFirstPersonArm(const Transform* camera, const Vector3& target, Transform* upper, Transform* fore,
                                       Transform* hand, float side) const {
    if (!camera || !upper || !fore || !hand) return;
    float a = Vector3::Distance(upper->position(), fore->position());
    float c = Vector3::Distance(fore->position(), hand->position());
    // Both lengths serve as sides of the triangle, and a and r are divisors below, so collapsed
    // bones end the solve here.
    if (a < 0.0001f || c < 0.0001f) return;
    // Aiming the parent bones also turns the hand, so its rotation is saved here and put back at
    // the end.
    Quaternion handRot = hand->rotation();
    Vector3 anchor = camera->TransformPoint({fpvArmsOrigin.x * side, fpvArmsOrigin.y, fpvArmsOrigin.z});
    Vector3 d = anchor - target;
    if (d.magnitude() < 0.0001f) return;
    Vector3 n = d / d.magnitude();
    // The reach stays at or below the full arm length so that the elbow can close the triangle.
    // Two bones of 0.3 at 0.92 give 0.552.
    float r = (a + c) * Mathf::Clamp(fpvArmReach, 0.6f, 1.0f);
    Vector3 shoulder = target + n * r;
    // Law of cosines for the angle at the shoulder. With those bones the cosine is 0.92, about 23
    // degrees, which puts the elbow 0.276 along the arm and 0.118 to the side. The clamp keeps
    // acos defined for rounding errors and very unequal bones.
    float theta = std::acos(Mathf::Clamp((a * a + r * r - c * c) / (2 * a * r), -1.0f, 1.0f));
    Vector3 bend = camera->TransformDirection({fpvElbowPole.x * side, fpvElbowPole.y, fpvElbowPole.z});
    // Only the part of the pole at right angles to the arm can bend the elbow. If the pole lies
    // along the arm nothing is left, and a direction derived from the camera's right takes its
    // place.
    bend = bend - n * Vector3::Dot(bend, n);
    if (bend.sqrMagnitude() < 1e-6f) bend = Vector3::Cross(n, camera->right());
    bend = bend.normalized();
    Vector3 elbow = shoulder - n * (a * std::cos(theta)) + bend * (a * std::sin(theta));
    // Shoulder, then upper arm, then forearm: each step moves the bones below it, and AimBone
    // reads the child's position at the time of its call.
    upper->SetPosition(shoulder);
    AimBone(upper, fore, elbow);
    AimBone(fore, hand, target);
    hand->SetRotation(handRot);
}

void BikeAnimation::LateUpdate() {
    Animator* a = animator.get();
    if (ragdollActive || !a || !a->isActiveAndEnabled()) return;
    // Measured only with the throttle nearly closed, where 0.02 of 25 degrees is half a degree; a
    // twisted hand would shift the pivot that the twist itself turns about.
    if (throttleGripCenterAuto && ikActive && throttleTwist <= 0.02f && rightHandIKApplied) {
        Vector3 c;
        if (TryMeasureFistCenter(rHand.get(), rFingerBones, IKPoints.rightHand.get(), c)) {
            throttleAutoPivotLocal = c;
            throttleAutoPivotValid = true;
        }
    }
    // No throttle condition here, since the left hand's target does not include the twist.
    if (ikActive && leftHandIKApplied) {
        Vector3 c;
        if (TryMeasureFistCenter(lHand.get(), lFingerBones, IKPoints.leftHand.get(), c)) {
            leftGripPivotLocal = c;
            leftGripPivotValid = true;
        }
    }
    // Runs on the finished pose and supplies the offset for a later IK pass. A hand without a goal
    // this frame goes in as a default Arm.
    if (reachAssist && ikActive && !firstPersonView && pelvis.get()) {
        RiderReachAssist::Arm left, right;
        if (leftHandGoalSet) left = {lUpperArm.get(), lForearm.get(), lHand.get(), leftHandGoal, ContactWeight(AvatarIKGoal::LeftHand)};
        if (rightHandGoalSet)
            right = {rUpperArm.get(), rForearm.get(), rHand.get(), rightHandGoal, ContactWeight(AvatarIKGoal::RightHand)};
        reachAssist->Measure(left, right, pelvis.get(), Time::deltaTime());
    }
    RiderFirstPersonParts* parts = riderParts.get();
    Transform* cam = FirstPersonBikeCamera::ActiveTransform.get();
    if (firstPersonArmsOnly && firstPersonView && parts && parts->IsBaked() && cam) {
        if (Transform* lg = IKPoints.leftHand.get()) PoseFirstPersonArm(cam, lg->position(), lUpperArm.get(), lForearm.get(), lHand.get(), -1);
        // On the grip the arm follows the twisting target; otherwise it keeps the hand where the
        // animation put it. The zero is never used, because the next line needs the hand bone too.
        Vector3 rt = rightHandIKApplied ? GetRightHandTarget().position : (rHand.get() ? rHand->position() : Vector3::zero);
        if (rHand.get()) PoseFirstPersonArm(cam, rt, rUpperArm.get(), rForearm.get(), rHand.get(), 1);
    }
}
