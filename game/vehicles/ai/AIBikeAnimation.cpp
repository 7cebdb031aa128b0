/*
 * Dresses an AI bike with a rider, animates him from the bike's state and switches him between a
 * riding pose and a loose ragdoll. Awake picks the model first and then caches its bodies,
 * colliders and resting pose; Start sets the IK targets and subscribes to the crash event. Each
 * frame Update feeds the animator, and OnAnimatorIK places hands, feet and the tuck. LeaveBike and
 * ResetCharacter are the two transitions, and whether the rider's transform has a parent tells
 * which state he is in.
 */
#include "game/vehicles/ai/AIBikeAnimation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/math/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAsset.h"
#include "game/bike/rider/RagdollInertia.h"
#include "game/bike/rider/RiderSetupAsset.h"
#include "game/vehicles/framework/BikeController.h"
#include "kits/fullbodyik/FullBodyBipedIK.h"

using namespace eng;

ENG_COMPONENT(AIBikeAnimation, eng::Behaviour);

void AIBikeAnimation::Describe(TypeBuilder<AIBikeAnimation>& t) {
    using C = AIBikeAnimation;
    t.Field("animator", &C::animator)
        .Field("ikActive", &C::ikActive)
        .Field("RestTime", &C::RestTime)
        .Field("IKPoints", &C::IKPoints)
        .Field("myBike", &C::myBike)
        .Field("player", &C::player)
        .Field("IKmanager", &C::IKmanager)
        .Field("rigidbodiesRagdoll", &C::rigidbodiesRagdoll)
        .Field("riderSetup", &C::riderSetup)
        .Field("crashRestartDelay", &C::crashRestartDelay)
        .Field("Normal_Root", &C::Normal_Root)
        .Field("Normal_LeftShoulder", &C::Normal_LeftShoulder)
        .Field("Normal_RightShoulder", &C::Normal_RightShoulder)
        .Field("Speed_Root", &C::Speed_Root)
        .Field("Speed_LeftShoulder", &C::Speed_LeftShoulder)
        .Field("Speed_RightShoulder", &C::Speed_RightShoulder)
        .Field("Jump_Root", &C::Jump_Root)
        .Field("Jump_LeftShoulder", &C::Jump_LeftShoulder)
        .Field("Jump_RightShoulder", &C::Jump_RightShoulder)
        .Method("ResetCharacter", &C::ResetCharacter)
        .Method("Freeze", &C::Freeze);
}

// Draws one of the rider models that are set, puts it in place of the template's rider and, for
// two of the models, draws a suit too. Each early return before the old rider is removed leaves
// him in use, so a missing setup or a failed load still gives a bike with its original rider.
void AIBikeAnimation::SetupRandomRider() {
    RiderSetupAsset* s = riderSetup.get();
    if (!s) {
        if (!riderSetup.path.empty())
            Log::WarningF("[AIBikeAnimation] {}: rider setup \"{}\" not found; the template's rider stays", gameObject()->name(), riderSetup.path);
        return;
    }
    // The position in these two arrays is the stored RiderIndex, and the suit code below tests for
    // 0 and 4, so both arrays must keep this same order.
    const ResourcesRef* refs[5] = {&s->prefabMotoGP, &s->prefabStreet, &s->prefabElegant, &s->prefabHarley, &s->prefabFemaleMotoGP};
    const std::string* avatars[5] = {&s->avatarMotoGP, &s->avatarStreet, &s->avatarElegant, &s->avatarHarley, &s->avatarFemaleMotoGP};
    std::vector<int> candidates;
    for (int i = 0; i < 5; ++i)
        if (refs[i]->IsSet()) candidates.push_back(i);
    if (candidates.empty()) return;
    Random& rnd = Random::Global();
    const int a = candidates[rnd.Range(0, static_cast<int>(candidates.size()))];
    // The suit number comes from the body list's size. An empty list still gives the valid range 0
    // to 1, hence suit 0, and the other models keep 0.
    int b = 0;
    if (a == 0) b = rnd.Range(0, std::max<int>(1, static_cast<int>(s->maleBody.size())));
    if (a == 4) b = rnd.Range(0, std::max<int>(1, static_cast<int>(s->femaleBody.size())));
    std::shared_ptr<Template> prefab = refs[a]->Load<Template>();
    if (!prefab) {
        Log::WarningF("[AIBikeAnimation] {}: rider model \"{}\" failed to load; the template's rider stays", gameObject()->name(), refs[a]->path);
        return;
    }
    GameObject* model = Instantiate(*prefab, transform());
    if (!model) return;
    model->transform()->SetLocalPosition(Vector3::zero);
    model->transform()->SetLocalRotation(Quaternion::identity);
    // The rider is driven by this component's own animator; a second one on the model would
    // compete for the same pose.
    if (auto* own = model->GetComponent<Animator>()) own->SetEnabled(false);
    if (Animator* an = animator.get(); an && !avatars[a]->empty())
        if (auto av = Resources::Load<Avatar>(*avatars[a])) an->SetAvatar(av);
    // The template's own rider makes way for the drawn one.
    if (Transform* old = player.get(); old && old != model->transform()) {
        old->gameObject()->SetActive(false);
        Destroy(old->gameObject());
    }
    // These three handles must point into the new model before Awake goes on, because it gathers
    // the ragdoll parts through them. They come out empty if the model lacks the component.
    player = Handle<Transform>(model->transform());
    IKmanager = Handle<FullBodyBipedIK>(model->GetComponentInChildren<FullBodyBipedIK>(true));
    rigidbodiesRagdoll = Handle<RagdollInertia>(model->GetComponentInChildren<RagdollInertia>(true));
    RiderIndex = a;
    SuitVariant = b;
    if (a != 0 && a != 4) return;
    const auto& bodies = a == 0 ? s->maleBody : s->femaleBody;
    const auto& helmets = a == 0 ? s->maleHelmet : s->femaleHelmet;
    if (bodies.empty() || helmets.empty()) return;
    MeshRenderer* bodyR = nullptr;
    MeshRenderer* helmetR = nullptr;
    for (auto* r : model->GetComponentsInChildren<MeshRenderer>(true)) {
        // Renderers are told apart by lower-cased object name: "helmet" or "casco" marks the
        // helmet, and any other name counts as the body. If several match, the last one found is
        // used.
        std::string n = r->gameObject()->name();
        std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
        (n.find("helmet") != std::string::npos || n.find("casco") != std::string::npos ? helmetR : bodyR) = r;
    }
    // Skips a missing renderer, an index outside the list, an unset entry or a renderer without
    // materials. With 5 body and 3 helmet textures and suit 4, the body is textured and the helmet
    // keeps its own look.
    auto apply = [](MeshRenderer* r, const std::vector<ResourcesRef>& list, int i) {
        if (!r || i < 0 || i >= static_cast<int>(list.size()) || !list[i].IsSet() || r->sharedMaterials.empty()) return;
        if (auto tex = TextureAsset::Load(list[i].path)) r->material()->SetMainTexture(tex);
    };
    apply(bodyR, bodies, b);
    apply(helmetR, helmets, b);
}

// The order matters: the random rider has to replace the template's before the resting pose,
// bodies and colliders are cached, or the caches would describe the removed rider.
void AIBikeAnimation::Awake() {
    if (!animator.get()) animator = Handle<Animator>(GetComponent<Animator>());
    SetupRandomRider();
    if (!myBike.get()) {
        // Without an assigned bike, the nearest ancestor carrying a BikeController is taken.
        for (Transform* t = transform()->parent(); t; t = t->parent())
            if (t->gameObject()->GetComponent<BikeController>()) {
                myBike = Handle<Transform>(t);
                break;
            }
    }
    if (Transform* b = myBike.get()) {
        BikeScript = Handle<BikeController>(b->gameObject()->GetComponent<BikeController>());
        bikeRigidbody = Handle<Rigidbody>(b->gameObject()->GetComponent<Rigidbody>());
    }
    if (!player.get()) Log::WarningF("[AIBikeAnimation] {}: no rider body; the bike rides without one", gameObject()->name());
    if (Transform* p = player.get()) {
        // ResetCharacter puts the rider back to this local pose, so it is read while he still sits
        // on the bike.
        myPosition = p->localPosition();
        myRotation = p->localRotation();
        for (auto* rb : p->gameObject()->GetComponentsInChildren<Rigidbody>(true)) bodies_.emplace_back(rb);
        for (auto* c : p->gameObject()->GetComponentsInChildren<Collider>(true)) colliders_.emplace_back(c);
    }
    if (RagdollInertia* r = rigidbodiesRagdoll.get()) rigidbodiesDelRagdoll = r->rigidbodiesDelRagdoll;
    DisableRagdoll(false);
    // Seeding from the current state keeps the first Update from seeing a change that did not
    // happen.
    wasCrashed = BikeScript.get() && BikeScript->InCrash;
}

void AIBikeAnimation::Start() {
    initPlayerPos = transform()->localPosition();
    currentBodyPosX = initPlayerPos.x;
    if (FullBodyBipedIK* ik = IKmanager.get()) {
        ik->AutoDetectReferences();
        // The effectors follow the Normal_ transforms, which OnAnimatorIK then moves towards the
        // Speed_ or Jump_ ones; switching pose therefore glides instead of swapping targets.
        ik->bodyEffector.target = Normal_Root;
        ik->leftShoulderEffector.target = Normal_LeftShoulder;
        ik->rightShoulderEffector.target = Normal_RightShoulder;
    }
    if (BikeController* b = BikeScript.get()) crashSubscription_ = b->OnCrashAction.Subscribe([this] { OnBikeCrash(); });
}

// The subscribed lambda captures this, so it must not outlive the component.
void AIBikeAnimation::OnDestroy() {
    if (BikeController* b = BikeScript.get(); b && crashSubscription_) b->OnCrashAction.Unsubscribe(crashSubscription_);
    crashSubscription_ = 0;
}

// Passing true turns the ragdoll on and false turns it off, despite the name. On means dynamic
// bodies, live colliders and the IK solver stopped, so that it does not overwrite the pose physics
// gives; off is the reverse.
void AIBikeAnimation::DisableRagdoll(bool active) {
    for (auto& h : bodies_)
        if (Rigidbody* r = h.get()) {
            r->isKinematic = !active;
            // A kinematic ragdoll riding along would be teleported every step: off the world too.
            if (r->enabled() != active) r->SetEnabled(active);
        }
    for (auto& h : colliders_)
        if (Collider* c = h.get(); c && c->enabled() != active) c->SetEnabled(active);
    if (!active) {
        if (FullBodyBipedIK* ik = IKmanager.get()) ik->SetEnabled(true);
        oneTimeRigidbody = false;
        return;
    }
    if (FullBodyBipedIK* ik = IKmanager.get()) ik->SetEnabled(false);
    Rigidbody* bikeRb = bikeRigidbody.get();
    // The flag limits the throw to one per crash; switching the ragdoll off clears it again. The
    // push follows the bike's forward axis and has a floor: speed 30 gives 50, speed 80 gives 80.
    // It comes after the loop above because kinematic bodies do not react to forces.
    if (bikeRb && !oneTimeRigidbody) {
        const float speed = BikeScript.get() ? BikeScript->CurrentSpeed : bikeRb->velocity().magnitude();
        const Vector3 impulse = bikeRb->transform()->forward() * CrashImpulse(speed);
        for (auto& h : rigidbodiesDelRagdoll)
            if (Rigidbody* r = h.get()) r->AddForce(impulse, ForceMode::Impulse);
        oneTimeRigidbody = true;
    }
}

void AIBikeAnimation::SetEffectorWeights(float w) {
    if (FullBodyBipedIK* ik = IKmanager.get()) {
        ik->bodyEffector.positionWeight = w;
        ik->leftShoulderEffector.positionWeight = w;
        ik->rightShoulderEffector.positionWeight = w;
    }
}

// Zeroes the smoothed values along with their velocities, since a leftover SmoothDamp velocity
// would swing the rider as soon as he is animated again.
void AIBikeAnimation::ClearMotion() {
    steer = 0;
    steerVelocity = 0;
    currentBodyPosX = 0;
    bodyPosXVelocity = 0;
    currentSpeedAnim = 0;
    valorNormalizado = 0;
    SetEffectorWeights(0);
}

// Does nothing once the rider has no parent. The crash event and Update can therefore both call it
// for the same crash, and he is thrown only once.
void AIBikeAnimation::LeaveBike() {
    Transform* p = player.get();
    if (!p || !p->parent()) return;
    SetEffectorWeights(0);
    // Detaching with the world pose kept lets the body fly on from where it was, no longer carried
    // along by the bike.
    p->SetParent(nullptr, true);
    DisableRagdoll(true);
    if (Animator* a = animator.get()) a->SetEnabled(false);
    ClearMotion();
    // Starts the fallback countdown: if nothing else has put the rider back when it reaches zero,
    // Update does.
    timer = RestTime;
}

Routine AIBikeAnimation::CrashRestart() {
    co_await WaitForSeconds{crashRestartDelay};
    // The bike may have been reset during the wait, so the crash is checked again. The rider
    // himself is put back by Update, when it sees InCrash drop.
    if (BikeController* b = BikeScript.get(); b && b->InCrash) b->ResetVehicle();
    crashRestartRoutine = {};
}

void AIBikeAnimation::OnBikeCrash() {
    if (isFrozen) return;
    LeaveBike();
    // A new crash restarts the delay, so two waits never run side by side.
    if (crashRestartRoutine.running()) StopRoutine(crashRestartRoutine);
    crashRestartRoutine = StartRoutine(CrashRestart());
}

// Undoes LeaveBike and may also be called while the rider is seated. It drops the pending restart
// first, so that an old wait cannot reset the bike later.
void AIBikeAnimation::ResetCharacter() {
    if (crashRestartRoutine.running()) StopRoutine(crashRestartRoutine);
    crashRestartRoutine = {};
    // Speeds are cleared while the bodies are still dynamic; DisableRagdoll(false) below makes
    // them kinematic, and this check would then skip them.
    for (auto& h : rigidbodiesDelRagdoll)
        if (Rigidbody* r = h.get(); r && !r->isKinematic) {
            r->SetVelocity(Vector3::zero);
            r->SetAngularVelocity(Vector3::zero);
        }
    if (Animator* a = animator.get()) a->SetEnabled(true);
    DisableRagdoll(false);
    if (FullBodyBipedIK* ik = IKmanager.get()) ik->SetEnabled(true);
    if (Transform* p = player.get()) {
        p->SetParent(transform(), false);
        p->SetLocalPosition(myPosition);
        p->SetLocalRotation(myRotation);
    }
    timer = 0;
    ClearMotion();
}

// Seats the rider first and then sets the flag, after which Update and OnBikeCrash return at once.
// A later crash therefore no longer throws him off.
void AIBikeAnimation::Freeze() {
    if (isFrozen) return;
    ResetCharacter();
    isFrozen = true;
}

void AIBikeAnimation::Update() {
    const float dt = Time::deltaTime();
    if (isFrozen || dt <= 0) return;
    BikeController* bike = BikeScript.get();
    Transform* p = player.get();
    timer = Mathf::MoveTowards(timer, 0, dt);
    const bool crashed = bike && bike->InCrash;
    // Handles the transitions before any animation: the end of a crash seats the rider, a running
    // crash with him still seated throws him off, and an expired timer seats him as a last resort.
    // The exact comparison with 0 works because MoveTowards stops on its target.
    if (wasCrashed && !crashed) ResetCharacter();
    wasCrashed = crashed;
    if (crashed && p && p->parent()) LeaveBike();
    if (timer == 0 && p && !p->parent()) ResetCharacter();
    Animator* an = animator.get();
    // LeaveBike disables the animator, so this also ends the update while the rider is a ragdoll.
    if (!an || !an->enabled() || !bike) return;
    if (bike->VehicleIsGrounded) {
        grounded = true;
        groundedTime = 2;
    } else {
        // Small hops do not count as airborne: 2 falling by 10 per second gives 0.2 s without
        // ground contact before grounded turns false.
        groundedTime = Mathf::MoveTowards(groundedTime, 0, 10 * dt);
        if (groundedTime == 0) grounded = false;
    }
    ICarControl* ctl = bike->CarControl();
    const float h = ctl && std::isfinite(ctl->Horizontal()) ? ctl->Horizontal() : 0;
    // With the default multiplier of 2.5 the lean is already full at a steering input of 0.4. At
    // low speed or in the air the target is 0 and the rider straightens up.
    const float lean = bike->CurrentSpeed > minSpeedForLean && grounded ? Mathf::Clamp(h * leanAnimationMultiplier, -1.0f, 1.0f) : 0;
    steer = Mathf::SmoothDamp(steer, lean, steerVelocity, steerSmoothTime, Mathf::Infinity, dt);
    // One non-finite value would feed into every later smoothing step, so value and velocity are
    // both restarted.
    if (!std::isfinite(steer)) steer = steerVelocity = 0;
    currentSpeedAnim += (bike->CurrentSpeed - currentSpeedAnim) * Mathf::Clamp01(dt * speedAnimationSpeed);
    an->SetFloat("speed", currentSpeedAnim);
    an->SetFloat("right", steer);
    an->SetBool("grounded", grounded);
    currentBodyPosX = Mathf::SmoothDamp(currentBodyPosX, h * maxBodyShift, bodyPosXVelocity, bodyPositionSmoothTime, Mathf::Infinity, dt);
    if (!std::isfinite(currentBodyPosX)) currentBodyPosX = bodyPosXVelocity = 0;
    // Only the sideways shift is animated; height and depth stay as they were in Start.
    transform()->SetLocalPosition({currentBodyPosX, initPlayerPos.y, initPlayerPos.z});
}

void AIBikeAnimation::MoveTowardsPose(Transform* current, Transform* target, float dt) {
    if (!current || !target) return;
    // Covers a share of the remaining way per frame: at 0.02 s that is a tenth. The clamp stops a
    // long frame from overshooting the target.
    const float k = Mathf::Clamp01(dt * 5);
    current->SetPosition(current->position() + (target->position() - current->position()) * k);
    current->SetRotation(Quaternion::Lerp(current->rotation(), target->rotation(), dt * 5));
}

void AIBikeAnimation::OnAnimatorIK(int) {
    Animator* an = animator.get();
    if (!an || !an->enabled()) return;
    if (!ikActive) {
        an->SetIKPositionWeight(AvatarIKGoal::RightHand, 0);
        an->SetIKRotationWeight(AvatarIKGoal::RightHand, 0);
        return;
    }
    BikeController* bike = BikeScript.get();
    const float speed = bike ? bike->CurrentSpeed : 0;
    // Below this speed the left foot's weight is 0, which leaves that foot to the animation.
    const bool leftFoot = speed > minSpeedForLeftFootIK;
    auto goal = [&](AvatarIKGoal g, Transform* point, float w) {
        an->SetIKPositionWeight(g, w);
        an->SetIKRotationWeight(g, w);
        if (point && w > 0) {
            an->SetIKPosition(g, point->position());
            an->SetIKRotation(g, point->rotation());
        }
    };
    goal(AvatarIKGoal::RightHand, IKPoints.rightHand.get(), 1);
    goal(AvatarIKGoal::LeftHand, IKPoints.leftHand.get(), 1);
    goal(AvatarIKGoal::RightFoot, IKPoints.rightFoot.get(), 1);
    goal(AvatarIKGoal::LeftFoot, IKPoints.leftFoot.get(), leftFoot ? 1.0f : 0.0f);
    const float dt = Time::deltaTime();
    const bool air = !grounded;
    MoveTowardsPose(Normal_Root.get(), (air ? Jump_Root : Speed_Root).get(), dt);
    MoveTowardsPose(Normal_LeftShoulder.get(), (air ? Jump_LeftShoulder : Speed_LeftShoulder).get(), dt);
    MoveTowardsPose(Normal_RightShoulder.get(), (air ? Jump_RightShoulder : Speed_RightShoulder).get(), dt);
    // The tuck grows from speed 50 to 150 and ends at a third: 50 gives 0, 110 gives 0.2, 150
    // gives 0.33. In the air the last grounded value is kept.
    if (grounded) valorNormalizado = Mathf::Clamp01((speed - 50) / 100) / 3;
    SetEffectorWeights(valorNormalizado);
}
