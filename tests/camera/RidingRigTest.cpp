// The rig and the bike as the game builds them: the riding base scene with "MyCity", the saved bike
// spawned by the scene, the keyboard and the HUD.
#include <cmath>
#include <cstdlib>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiScreen.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "game/vehicles/kadrel/Kadrel_WheelCamera.h"

using namespace eng;

namespace {

// Rides a bike through the real content, from the loaded scenes and spawned player to keyboard
// axes, pointer events and physics. Ride loads everything, lets the bike settle and fills in the
// bike and rig pointers that the measuring helpers read, so it comes first in each test. Tests
// that need exact rest distances then call HoldStill, while driving tests leave the body free.
// Input is scripted and time advances in fixed 0.02 s frames, so expectations are worked out from
// the speed actually reached. The content directory comes from MOTOCITY_SOURCE, or the working
// directory when that is unset.
std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : ".") + "/content";
}

class RidingRigTest : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    static void Steps(int n) { Runtime::AdvanceFrames(n, kDt); }
    // Adding 0.5 rounds to the nearest frame: 1 / 0.02 may come out just under 50, and plain
    // truncation would then run 49.
    static void Seconds(float s) { Steps(static_cast<int>(s / kDt + 0.5f)); }

    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(ContentRoot());
    }

    // Not part of SetUp, because the units must be chosen per test and stored before the scenes
    // load. It returns void since ASSERT_NE needs that, so its results are left in bike and rig.
    void Ride(int units = 0) {
        Prefs::SetInt("CarSelected", 0);
        Prefs::SetInt("intUnits", units);
        SceneManager::LoadScene(2);
        // Additive keeps scene 2 loaded beside scene 3. The flush completes both loads before any
        // frame is run.
        SceneManager::LoadScene(3, LoadSceneMode::Additive);
        SceneManager::FlushPendingLoads();
        Seconds(1);  // settled on its wheels
        auto* go = GameObject::Find("Player(Clone)");
        ASSERT_NE(go, nullptr);
        bike = go->GetComponent<BikeControl>();
        auto* rigGo = GameObject::Find("KadrelCamera");
        ASSERT_NE(rigGo, nullptr);
        rig = rigGo->GetComponent<Kadrel_Camera>();
        ASSERT_NE(rig, nullptr);
    }

    Vector3 Offset() const { return rig->transform()->position() - bike->transform()->position(); }
    /// Horizontal distance of the rig behind the bike, along the bike's flattened heading.
    float Behind() const {
        Vector3 f = bike->transform()->forward();
        f.y = 0;
        Vector3 o = Offset();
        o.y = 0;
        // The offset of a rig behind points against the heading, so the dot product is negated.
        // With the bike facing +z and the rig at z = -6 this gives 6, and a rig in front gives a
        // negative value.
        return -Vector3::Dot(o, f.normalized());
    }
    float Above() const { return Offset().y; }
    // Euler angles may be reported from 0 to 360. Folding them around 0 turns 353 into -7, so
    // small tilts compare correctly.
    float Pitch() const { return Mathf::DeltaAngle(0, rig->transform()->eulerAngles().x); }
    /// The spawned bike still rocks on its suspension for a while, and any roll back in gear 0
    /// shows reverse on the dash; held still it is truly at rest.
    void HoldStill() {
        // The body stays kinematic for the rest of the test, so the throttle could no longer move
        // it. The two seconds let the rig settle.
        bike->myRigidbody->isKinematic = true;
        Seconds(2);
    }

    BikeControl* bike = nullptr;
    Kadrel_Camera* rig = nullptr;
};

}  // namespace

TEST_F(RidingRigTest, RigFollowsTheSpawnedBikeFromBehindAndAboveAtRest) {
    Ride();
    HoldStill();
    EXPECT_EQ(rig->playerCar.get(), bike);
    EXPECT_TRUE(rig->wheelCam) << "every bike template carries a wheel camera";
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_NEAR(Behind(), 6, 0.05f);
    EXPECT_NEAR(Above(), 2, 0.02f);
    EXPECT_NEAR(Pitch(), 7, 0.05f) << "the chase heading keeps only the bike's yaw";
    ASSERT_NE(Camera::main(), nullptr);
    // The camera sits two levels below the rig, under the pivot.
    EXPECT_EQ(Camera::main()->gameObject()->transform()->parent()->parent(), rig->transform());
    EXPECT_EQ(Log::Count(LogLevel::Error, "registered twice"), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error, "Animator controller"), 0);
}

struct UnitsCase {
    const char* name;
    int units;
    float factor;  // display speed per m/s
};
class RidingUnitsTest : public RidingRigTest, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(RidingUnitsTest, AtSpeedTheRigClosesInAndWidensTheViewByTheShownSpeed) {
    const auto& c = GetParam();
    Ride(c.units);
    Input::SetScriptedAxis("Vertical", 1);
    Seconds(5);
    float k = bike->myRigidbody->velocity().magnitude() * 3.6f;
    // Guards the checks below: near standstill the scaled distances hardly differ from the rest
    // values, and a rig ignoring speed would pass.
    ASSERT_GT(k, 30);
    EXPECT_NEAR(bike->speed, k / 3.6f * c.factor, 1.0f);
    // Distance, height and pitch shrink over different speed ranges. At k = 100 they are 6 * 0.875
    // = 5.25, 2 * 0.9375 = 1.875 and 7 * 0.75 = 5.25.
    EXPECT_NEAR(Behind(), 6 * Mathf::Lerp(1, 0.75f, k / 200), 0.15f);
    EXPECT_NEAR(Above(), 2 * Mathf::Lerp(1, 0.75f, k / 400), 0.03f);
    EXPECT_NEAR(Pitch(), 7 * Mathf::Lerp(1, 0.75f, k / 100), 0.05f);
    // Speed and index are read from the rig itself, because the cosine term shifts the view by up
    // to 5 either way. At a playerSpeed of 75 the base is 60.
    EXPECT_NEAR(rig->targetFieldOfView, Mathf::Lerp(50, 70, std::fabs(rig->playerSpeed) / 150) + 5 * std::cos(rig->index), 0.01f);
    EXPECT_FALSE(bike->crash);
}

// At 20 m/s the dash shows 54 with the first factor and 33.6 with the second.
INSTANTIATE_TEST_SUITE_P(Units, RidingUnitsTest,
                         ::testing::Values(UnitsCase{"Kmh", 0, 2.7f}, UnitsCase{"Mph", 1, 1.68f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RidingRigTest, ReversingSwapsTheRigToTheFront) {
    Ride();
    Input::SetScriptedAxis("Vertical", -1);
    Seconds(3);
    ASSERT_EQ(bike->currentGear, 0);
    EXPECT_EQ(bike->direction, -1);
    EXPECT_EQ(rig->direction, -1);
    // Behind is measured along the bike's heading, which does not turn in reverse, so a rig at the
    // front reads negative. At 20 km/h that is -6 * 0.975 = -5.85.
    EXPECT_NEAR(Behind(), -6 * Mathf::Lerp(1, 0.75f, bike->myRigidbody->velocity().magnitude() * 3.6f / 200), 0.3f);
}

TEST_F(RidingRigTest, KeyButtonAndFinalViewSwitchModesAndTheIntroLockHoldsOnlyTheCycle) {
    Ride();
    Input::SetScriptedKey(KeyCode::C, true);
    Steps(2);
    // The key was down for two frames but must count once: a second step would go on from WHEEL to
    // TPS.
    Input::SetScriptedKey(KeyCode::C, false);
    Steps(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL) << "no hood camera in the scene: the cycle skips it";
    EXPECT_EQ(rig->transform()->parent(), rig->wheelCam->transform());

    // The HUD's change-camera button, top right.
    ui::UiScreen::Set(1280, 720);
    // Pointer coordinates grow upwards, so y = 650 of 720 is near the top edge.
    Vector2 button{1200, 650};
    ui::EventSystem::InjectPointer(button, ui::PointerAction::Down);
    // A frame between press and release lets the event system see both halves of the click.
    Steps(1);
    ui::EventSystem::InjectPointer(button, ui::PointerAction::Up);
    Steps(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->transform()->parent(), nullptr);

    rig->introLock = true;
    // FinalView is a direct request and gets through the lock. ChangeCamera and the key, tried
    // next, do not.
    rig->FinalView();
    Steps(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
    auto* anim = rig->wheelCam->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("AnimationRound"));
    rig->ChangeCamera();
    Input::SetScriptedKey(KeyCode::C, true);
    Steps(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL) << "the lock holds the cycle";
    rig->introLock = false;
    rig->NormalView();
    Steps(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
}

TEST_F(RidingRigTest, DraggingTheScreenOrbitsTheChaseView) {
    Ride();
    ui::UiScreen::Set(1280, 720);
    Vector2 at{640, 400};
    ui::EventSystem::InjectPointer(at, ui::PointerAction::Down);
    for (int i = 1; i <= 10; ++i) {
        // Ten moves of 10 with a frame after each add up to a drag of 100, delivered piece by
        // piece as a finger would.
        ui::EventSystem::InjectPointer({at.x + 10.0f * i, at.y}, ui::PointerAction::Move, {10, 0});
        Steps(1);
    }
    ui::EventSystem::InjectPointer({at.x + 100, at.y}, ui::PointerAction::Up);
    EXPECT_GT(rig->orbitX, 5);
    Steps(10);
    // The y part of this cross product is 0 while the rig is straight behind, whatever its height,
    // and grows as it swings sideways.
    EXPECT_GT(std::fabs(Vector3::Cross(Offset().normalized(), bike->transform()->forward()).y), 0.1f)
        << "the rig has swung off the bike's axis";
}

TEST_F(RidingRigTest, WallBehindTheBikePutsTheRigInFrontOfIt) {
    Ride();
    HoldStill();
    Vector3 back = bike->transform()->forward() * -1.0f;
    back.y = 0;
    back = back.normalized();
    auto* wall = GameObject::Create("TestWall");
    wall->SetLayer(Layers::NameToLayer("Buildings"));
    wall->transform()->SetPosition(bike->transform()->position() + back * 3 + Vector3::up);
    // Turns the wall's thin side towards the bike, so its near face lies at 3 - 0.2 = 2.8 behind.
    // The rig would otherwise rest at 6.
    wall->transform()->SetRotation(Quaternion::LookRotation(back));
    wall->AddComponent<BoxCollider>()->size = {8, 6, 0.4f};
    Steps(3);
    EXPECT_LT(Behind(), 2.9f);
    EXPECT_GT(Behind(), 2.0f);
}

TEST_F(RidingRigTest, BikeLeansIntoATurn) {
    Ride();
    Input::SetScriptedAxis("Vertical", 1);
    // Builds up speed in a straight line before the steering goes in.
    Seconds(3);
    Input::SetScriptedAxis("Horizontal", 1);
    Seconds(1);
    EXPECT_LT(bike->MotorRotation, -3) << "right turn, lean to the right";
    // The lean is held in MotorRotation while the body itself stays upright. DeltaAngle makes a
    // roll of 359 count as 1.
    EXPECT_LT(std::fabs(Mathf::DeltaAngle(0, bike->transform()->eulerAngles().z)), 2);
    EXPECT_FALSE(bike->crash);
}

TEST_F(RidingRigTest, TippedOverTheBikeCrashesAndSwapsItsColliderLayer) {
    Ride();
    auto* coll = bike->colliderObject.get();
    ASSERT_NE(coll, nullptr);
    EXPECT_EQ(coll->layer(), Layers::NameToLayer("BikeCollXRoad"));
    // Multiplying on the right tips the bike about its own x axis, whichever way it was spawned
    // facing.
    bike->myRigidbody->SetRotation(bike->transform()->rotation() * Quaternion::Euler(-70, 0, 0));
    Steps(2);
    EXPECT_TRUE(bike->crash);
    EXPECT_EQ(coll->layer(), Layers::NameToLayer("Coche"));
    EXPECT_TRUE(bike->colliderFrontCrash->gameObject()->activeSelf());
}

TEST_F(RidingRigTest, BurnoutKeyAtRestSpinsTheRearWithSmokeAndRpm) {
    Ride();
    Vector3 start = bike->transform()->position();
    // The burnout key goes down before the throttle opens. In the other order the bike could pull
    // away and fail the 1 m check.
    Input::SetScriptedKey(KeyCode::V, true);
    Steps(2);
    Input::SetScriptedAxis("Vertical", 1);  // on the keyboard the throttle revs it (the axis takes 0.3 s to open)
    Seconds(0.75f);
    EXPECT_TRUE(bike->burnout);
    EXPECT_TRUE(bike->isBurningOut);
    EXPECT_LT((bike->transform()->position() - start).magnitude(), 1.0f);
    EXPECT_GT(bike->motorRPM, 1500);
    auto* smoke = bike->Particle[1].get();
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->GetComponent<ParticleSystem>()->isEmitting());
    // The throttle stays open, so releasing the key alone has to end the burnout.
    Input::SetScriptedKey(KeyCode::V, false);
    Steps(2);
    EXPECT_FALSE(bike->isBurningOut);
}

TEST_F(RidingRigTest, ThinPolesAndPackageCarsBehindTheBikeDoNotPullTheRigIn) {
    Ride();
    HoldStill();
    // The rest distance is measured and not assumed, so each obstacle is compared with this very
    // bike.
    float rest = Behind();
    ASSERT_GE(Layers::NameToLayer("KadrelVehicle"), 0) << "the package's vehicle layer is in the layer set";
    // The city's lamps stand on a layer the occlusion mask leaves out.
    auto lamps = GameObject::FindGameObjectsWithTag("StreetLight");
    // An empty list would make the mask check below pass without testing anything, and front()
    // needs at least one lamp.
    ASSERT_FALSE(lamps.empty());
    // Each layer is one bit of the mask, so layer 25 is tested with 1 << 25. A result of 0 means
    // the layer is left out.
    for (auto* lamp : lamps) ASSERT_EQ(rig->occlusionLayerMask & (1 << lamp->layer()), 0) << lamp->name();
    Vector3 back = bike->transform()->forward() * -1.0f;
    back.y = 0;
    back = back.normalized();
    struct Case { const char* name; int layer; };
    for (const Case& c : {Case{"lamp post", lamps.front()->layer()}, Case{"package car", Layers::NameToLayer("KadrelVehicle")}}) {
        auto* thing = GameObject::Create(c.name);
        thing->SetLayer(c.layer);
        // The same spot as the wall in the test above, where a Buildings layer does pull the rig
        // in.
        thing->transform()->SetPosition(bike->transform()->position() + back * 3 + Vector3::up);
        thing->AddComponent<BoxCollider>()->size = {3, 3, 0.4f};
        Steps(3);
        EXPECT_NEAR(Behind(), rest, 0.1f) << c.name;
        Destroy(thing);
        // One frame lets the destruction take effect, so the next case meets only its own
        // obstacle.
        Steps(1);
    }
}

TEST_F(RidingRigTest, RigMountedOnTheBikeSurvivesItsDestructionInTheChaseView) {
    Ride();
    rig->FinalView();
    Steps(3);
    ASSERT_EQ(rig->cameraMode, CameraMode::WHEEL);
    ASSERT_NE(rig->transform()->parent(), nullptr) << "mounted on the wheel camera";
    // Children are destroyed with their parent, so the rig has to leave the wheel mount before the
    // bike is gone.
    Destroy(bike->gameObject());
    Steps(1);
    // Looked up by name again, because the stored rig pointer would dangle if the rig had been
    // destroyed too.
    auto* rigGo = GameObject::Find("KadrelCamera");
    ASSERT_NE(rigGo, nullptr) << "destroyed with the bike";
    EXPECT_EQ(rigGo->transform()->parent(), nullptr);
    EXPECT_EQ(rigGo->GetComponent<Kadrel_Camera>()->cameraMode, CameraMode::TPS);
    Steps(10);  // and idles without a bike
    EXPECT_NE(GameObject::Find("KadrelCamera"), nullptr);
}
