// The rider on the generated bikes: the model and textures by the saved "character", the
// animator feed, the IK on grips and pegs, the crash with its ragdoll fall and the reset.
#include <cstdlib>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "BikeFixture.h"
#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAsset.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/bike/rider/RagdollInertia.h"
#include "game/bike/rider/RiderSetupAsset.h"
#include "kits/fullbodyik/FullBodyBipedIK.h"

using namespace eng;

namespace {
std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : ".") + "/content";
}
MeshRenderer* RendererNamed(GameObject* root, const std::string& name) {
    for (auto* r : root->GetComponentsInChildren<MeshRenderer>(true))
        if (r->gameObject()->name() == name) return r;
    return nullptr;
}
}  // namespace

class RiderTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        Resources::SetRoot(ContentRoot());
        Ground();
    }
    /// Bike `index` from its template, standing at the origin; its rider.
    BikeAnimation* Spawn(int index = 0, int character = 0) {
        Prefs::SetInt("character", character);
        auto t = Resources::Load<Template>("bikes/Bike" + std::to_string(index));
        if (!t) return nullptr;
        bike_ = Instantiate(*t, {0, 0.75f, 0}, Quaternion::identity);
        control_ = bike_->GetComponent<BikeControl>();
        auto* rider = dynamic_cast<BikeAnimation*>(control_->playerScript.get());
        // Off from rest with the throttle open: the gearbox leaves gear 0 (reverse) for first.
        Input::SetScriptedAxis("Vertical", 1);
        Seconds(0.6f);
        return rider;
    }
    /// Rides straight on at `kmh` (kmHora) for `seconds`, throttle open (in neutral the rider
    /// reads a coasting bike as reversing).
    void Hold(float kmh, float seconds) {
        auto* rb = control_->myRigidbody.get();
        Input::SetScriptedAxis("Vertical", 1);
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) {
            Vector3 f = bike_->transform()->forward();
            f.y = 0;
            rb->SetVelocity(f.normalized() * (kmh / 2.7f) + Vector3(0, rb->velocity().y, 0));
            Steps(1);
        }
    }
    GameObject* bike_ = nullptr;
    BikeControl* control_ = nullptr;
};

TEST_F(RiderTest, CharacterChoosesTheModelAvatarAndTextures) {
    struct Case {
        int character;
        const char* model;
        const char* body;    // expected main texture of the torso, "" = the template's own
        const char* helmet;
    };
    const Case cases[] = {{2, "RiderMotoGP(Clone)", "textures/rider_male_body_2.json", "textures/rider_male_helmet_2.json"},
                          {4, "RiderElegant(Clone)", "", ""},
                          {6, "RiderFemaleMotoGP(Clone)", "textures/rider_female_body_0.json", "textures/rider_female_helmet_0.json"},
                          {9, "RiderMotoGP(Clone)", "textures/rider_male_body_0.json", "textures/rider_male_helmet_0.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        BikeAnimation* rider = Spawn(0, c.character);
        ASSERT_NE(rider, nullptr);
        GameObject* model = rider->currentDriverObject();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), c.model);
        EXPECT_EQ(model->transform()->parent(), rider->transform());
        EXPECT_TRUE(Vector3::Approximately(model->transform()->localPosition(), Vector3::zero, 1e-6f));
        Animator* a = rider->riderAnimator();
        ASSERT_TRUE(a && a->isHuman());
        EXPECT_EQ(a->GetBoneTransform(HumanBodyBones::Hips)->gameObject()->name(), "Bip01 Pelvis");
        auto* torso = RendererNamed(model, "Torso");
        ASSERT_TRUE(torso && torso->sharedMaterial());
        if (*c.body) {
            EXPECT_EQ(torso->sharedMaterial()->mainTexture(), TextureAsset::Load(c.body));
            EXPECT_EQ(RendererNamed(model, "Helmet")->sharedMaterial()->mainTexture(), TextureAsset::Load(c.helmet));
            // "HelmetVisor" holds both an excluded word and "helmet": it keeps its own look.
            EXPECT_EQ(RendererNamed(model, "HelmetVisor")->sharedMaterial()->mainTexture(), nullptr);
        } else {
            EXPECT_EQ(torso->sharedMaterial()->mainTexture(), nullptr);
        }
        Destroy(bike_);
        Destroy(rider->gameObject());
        Steps(1);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RiderTest, AMissingTemplateKeepsThePreviousModelWithTheErrorLine) {
    BikeAnimation* rider = Spawn(0, 0);
    ASSERT_NE(rider, nullptr);
    GameObject* before = rider->currentDriverObject();
    auto setup = Resources::Load<RiderSetupAsset>("settings/RiderSetupAsset");
    ASSERT_NE(setup, nullptr);
    setup->prefabStreet.path = "riders/NoSuchRider";
    Prefs::SetInt("character", 3);
    rider->ReloadRiderFromPrefs();
    Steps(2);
    EXPECT_EQ(rider->currentDriverObject(), before);
    EXPECT_TRUE(before->activeSelf());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_NE(Log::History().back().text.find("[BikeAnimation] No hay prefab asignado para character 3"), std::string::npos)
        << Log::History().back().text;
}

TEST_F(RiderTest, ReloadBuildsANewModelWithItsIKSolverSetUp) {
    BikeAnimation* rider = Spawn(0, 0);
    Prefs::SetInt("character", 5);
    rider->ReloadRiderFromPrefs();
    Steps(3);
    ASSERT_EQ(rider->currentDriverObject()->name(), "RiderHarley(Clone)");
    FullBodyBipedIK* ik = rider->ikManager();
    ASSERT_NE(ik, nullptr);
    EXPECT_TRUE(ik->referencesDetected);
    EXPECT_EQ(ik->bodyEffector.target.get(), rider->Normal_Root.get());
    EXPECT_NE(rider->rHand.get(), nullptr);
    Hold(60, 1);
    EXPECT_LT(Vector3::Distance(rider->rHand->position(), rider->IKPoints.rightHand->position()), 0.02f);
}

TEST_F(RiderTest, AnimatorFollowsSpeedSteeringAndGrounded) {
    BikeAnimation* rider = Spawn(0, 0);
    Animator* a = rider->riderAnimator();
    Hold(80, 0.5f);
    EXPECT_NEAR(a->GetFloat("speed"), control_->speed, 0.5f);
    EXPECT_TRUE(a->GetBool("grounded"));
    // Off the ground: still grounded for 0.2 s, then not.
    bike_->GetComponent<Rigidbody>()->SetPosition({0, 30, bike_->transform()->position().z});
    Steps(2);
    ASSERT_FALSE(control_->grounded);
    EXPECT_TRUE(a->GetBool("grounded"));
    Steps(10);
    EXPECT_FALSE(a->GetBool("grounded"));
    EXPECT_NEAR(a->GetFloat("right"), 0, 1e-6f);
}

TEST_F(RiderTest, HandsAndFeetHoldGripsAndPegsOnEveryBike) {
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        BikeAnimation* rider = Spawn(i, i % 8);
        ASSERT_NE(rider, nullptr);
        Hold(45, 1);
        GameObject* model = rider->currentDriverObject();
        auto bone = [&](const char* suffix) { return BikeAnimation::FindBoneEndingWith(model->transform(), suffix); };
        // The right hand's goal is the grip turned by the throttle twist around the fist.
        EXPECT_LT(Vector3::Distance(bone(" R Hand")->position(), rider->GetRightHandTarget().position), 0.002f);
        EXPECT_LT(Vector3::Distance(bone(" R Hand")->position(), rider->IKPoints.rightHand->position()), 0.02f);
        EXPECT_LT(Vector3::Distance(bone(" L Hand")->position(), rider->IKPoints.leftHand->position()), 0.02f);
        EXPECT_LT(Vector3::Distance(bone(" R Foot")->position(), rider->IKPoints.rightFoot->position()), 0.02f);
        EXPECT_LT(Vector3::Distance(bone(" L Foot")->position(), rider->IKPoints.leftFoot->position()), 0.02f) << "above 30 km/h";
        Destroy(bike_);
        Destroy(rider->gameObject());
        Steps(1);
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RiderTest, ACollisionFlagAboveTheLimitThrowsTheRiderOffWithOneImpulse) {
    struct Case {
        int units;
        float display;  // the display speed ridden at
        bool falls;
    };
    for (const Case& c : {Case{0, 49, false}, Case{0, 51, true}, Case{1, 30, false}, Case{1, 32, true}}) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.display);
        Prefs::SetInt("intUnits", c.units);
        BikeAnimation* rider = Spawn(0, 0);
        EXPECT_FLOAT_EQ(rider->speedColl, c.units ? 31 : 50);
        float kmh = c.units ? c.display / 1.68f * 2.7f : c.display;
        Hold(kmh, 0.5f);
        rider->TestColl->collisionint = 1;
        Hold(kmh, 0.04f);
        EXPECT_EQ(rider->ragdollActive, c.falls);
        EXPECT_EQ(control_->crash, c.falls);
        EXPECT_EQ(rider->transform()->parent() == nullptr, c.falls);
        EXPECT_EQ(!rider->riderAnimator()->enabled(), c.falls);
        if (c.falls) {
            EXPECT_TRUE(rider->oneTimeRigidbody);
            EXPECT_FLOAT_EQ(rider->timer, rider->RestTime);
        }
        Destroy(bike_);
        Destroy(rider->gameObject());
        Steps(1);
    }
}

TEST_F(RiderTest, TheFallImpulseComesOncePerFall) {
    BikeAnimation* rider = Spawn(0, 0);
    Hold(90, 0.5f);
    auto* ragdoll = rider->currentDriverObject()->GetComponent<RagdollInertia>();
    ASSERT_EQ(ragdoll->rigidbodiesDelRagdoll.size(), 11u);
    control_->Crash(150);
    Steps(2);  // the fall in a frame update, the impulse at the next physics step
    ASSERT_TRUE(rider->ragdollActive);
    // Each 3.6 kg part gets forward x 90 N s, 25 m/s: the bike's own speed.
    Rigidbody* pelvis = ragdoll->rigidbodiesDelRagdoll[0].get();
    float first = Vector3::Dot(pelvis->velocity(), Vector3::forward);
    EXPECT_NEAR(first, 25, 2);
    Steps(10);
    float later = Vector3::Dot(pelvis->velocity(), Vector3::forward);
    EXPECT_LT(later, first + 5) << "no second kick (another 25 m/s) while the fall runs";
    // The rider lands on the road and stays on it, ahead of the bike.
    Seconds(2);
    for (int i = 0; i < 3; ++i)  // hips, chest, head
        EXPECT_GT(ragdoll->rigidbodiesDelRagdoll[i]->transform()->position().y, 0) << ragdoll->rigidbodiesDelRagdoll[i]->gameObject()->name();
    EXPECT_GT(pelvis->transform()->position().z, 5);
    EXPECT_EQ(rider->crash, 1);
}

// Open: the parts settle to a few cm/s but their stillness timers keep restarting within a second,
// so the island never sleeps; enable once it does.
TEST_F(RiderTest, DISABLED_AThrownRiderSettlesAndSleepsOnTheRoad) {
    // A rider left lying (the reset waits for the player) must cost the physics step nothing.
    BikeAnimation* rider = Spawn(0, 0);
    Hold(60, 0.5f);
    control_->Crash(150);
    Seconds(8);
    ASSERT_TRUE(rider->ragdollActive);
    auto& parts = rider->currentDriverObject()->GetComponent<RagdollInertia>()->rigidbodiesDelRagdoll;
    ASSERT_EQ(parts.size(), 11u);
    int awake = 0;
    std::string names;
    for (auto& h : parts)
        if (!h->IsSleeping()) {
            ++awake;
            names += h->gameObject()->name() + " (" + std::to_string(h->velocity().magnitude()) + " m/s, " +
                     std::to_string(h->angularVelocity().magnitude()) + " rad/s, still for " + std::to_string(h->bt()->getDeactivationTime()) + " s) ";
        }
    EXPECT_EQ(awake, 0) << names;
    for (auto& h : parts) EXPECT_GT(h->transform()->position().y, -0.05f) << h->gameObject()->name() << " sank into the road";
}

TEST_F(RiderTest, ResetBikePutsRiderAndBikeBackAndRaisesRiderResetOnce) {
    BikeAnimation* rider = Spawn(0, 0);
    int resets = 0;
    rider->RiderReset.Subscribe([&] { ++resets; });
    Hold(70, 0.5f);
    control_->Crash(150);
    Seconds(2);
    ASSERT_TRUE(rider->ragdollActive);
    rider->ResetBike();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rider->crash, 0);
    EXPECT_FALSE(control_->crash);
    EXPECT_FALSE(rider->ragdollActive);
    EXPECT_EQ(rider->transform()->parent(), control_->bikeSetting.MainBody.get());
    EXPECT_EQ(rider->TestColl->collisionint, 0);
    Steps(3);
    EXPECT_LT(control_->Tilt(), 5);
    EXPECT_TRUE(rider->riderAnimator()->enabled());
    for (auto& h : rider->currentDriverObject()->GetComponent<RagdollInertia>()->rigidbodiesDelRagdoll) EXPECT_TRUE(h->isKinematic);
    // The rider rides on: hands on the grips again.
    Hold(50, 1);
    EXPECT_LT(Vector3::Distance(rider->rHand->position(), rider->IKPoints.rightHand->position()), 0.02f);
    // A reset of a bike that is not down raises the event and leaves the bike's motion alone.
    Vector3 v = control_->myRigidbody->velocity();
    rider->ResetBike();
    EXPECT_EQ(resets, 2);
    EXPECT_TRUE(Vector3::Approximately(control_->myRigidbody->velocity(), v, 1e-4f));
}

TEST_F(RiderTest, KeyResetBringsTheRiderBackAfterACrash) {
    BikeAnimation* rider = Spawn(0, 0);
    // The HUD's reset without the HUD: the relay's own method.
    auto* relay = GameObject::Create("THE MANAGER")->AddComponent<BikeCamera>();
    Steps(2);
    Hold(70, 0.5f);
    control_->Crash(150);
    Seconds(1);
    ASSERT_TRUE(rider->ragdollActive);
    relay->RestBike();
    Steps(2);
    EXPECT_FALSE(control_->crash);
    EXPECT_EQ(rider->crash, 0);
    EXPECT_FALSE(rider->ragdollActive);
    EXPECT_EQ(rider->transform()->parent(), control_->bikeSetting.MainBody.get());
}

TEST_F(RiderTest, ATiltCrashThrowsTheRiderWithoutTheRiderKick) {
    BikeAnimation* rider = Spawn(0, 0);
    Hold(40, 0.5f);
    control_->myRigidbody->SetRotation(Quaternion::Euler(0, 0, 70));
    Steps(2);
    EXPECT_TRUE(control_->crash);
    EXPECT_EQ(rider->crash, 1);
    EXPECT_TRUE(rider->ragdollActive);
}

TEST_F(RiderTest, AModelWithoutAHandBoneRidesOnWithoutThatHandsIK) {
    BikeAnimation* rider = Spawn(0, 0);
    Transform* hand = BikeAnimation::FindBoneEndingWith(rider->currentDriverObject()->transform(), " R Hand");
    ASSERT_NE(hand, nullptr);
    Destroy(hand->gameObject());
    Steps(1);
    rider->ResolveArmBones();
    EXPECT_EQ(rider->rHand.get(), nullptr);
    EXPECT_TRUE(rider->rFingerBones.empty());
    Hold(60, 1);
    control_->Crash(150);
    Seconds(1);
    rider->ResetBike();
    Hold(60, 0.5f);
    EXPECT_FALSE(rider->throttleAutoPivotValid);
    EXPECT_LT(Vector3::Distance(rider->lHand->position(), rider->IKPoints.leftHand->position()), 0.02f);
    EXPECT_EQ(Errors(), 0);
}
