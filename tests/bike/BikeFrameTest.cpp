// The bike's frame work: lean, crash tests and the collider layer, burnout, keys, brake glow.
#include <cmath>

#include "BikeFixture.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/bike/camera/Kadrel_Camera.h"

using namespace eng;

namespace {
// The numbers are the tests' own choice. The names given to them in `SetUp` are what the bike goes
// by: clearing "Coche" is enough to stop the layer swap.
constexpr int kBuildings = 9, kRacingProps = 10, kTraffic = 11, kRamp = 12, kCoche = 13, kBikeColl = 14;

/// Signed roll of a rotation, degrees in -180..180.
float Roll(const Quaternion& q) { return Mathf::DeltaAngle(0, q.eulerAngles().z); }
}  // namespace

// Adds named layers and a separate collider object to the plain bike fixture, so that crash tests
// can watch the object's layer change. The layers are named after the engine is set up and before
// a bike exists.
class BikeFrameTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        Layers::SetName(kBuildings, "Buildings");
        Layers::SetName(kRacingProps, "RacingProps");
        Layers::SetName(kTraffic, "Traffic");
        Layers::SetName(kRamp, "Ramp");
        Layers::SetName(kCoche, "Coche");
        Layers::SetName(kBikeColl, "BikeCollXRoad");
    }

    /// A touch bike on the ground with its collider object, settled.
    BikeControl* Ready() {
        Ground();
        auto* b = Bike();
        b->controlMode = ControlMode::touch;
        // The collider object is made and assigned before `Activate`, and the test keeps a pointer
        // to it for later checks of its layer.
        colliders = Child(b->transform(), "Colliders", {})->gameObject();
        colliders->SetLayer(kBikeColl);
        b->colliderObject = Handle<GameObject>(colliders);
        Activate(b);
        Seconds(1);
        return b;
    }

    // Null until `Ready` has run. The scene owns the object and this only points to it.
    GameObject* colliders = nullptr;
};

// ---------------------------------------------------------------- lean

TEST_F(BikeFrameTest, LeansTheBodyVisualIntoTurnsWhileTheBodyStaysUpright) {
    for (float steer : {1.0f, -1.0f}) {
        // Both directions run in one test, so the engine is reset and a new scene made first.
        // Otherwise the second bike would share the world with the first one and its ground.
        StaticReset::ResetAll();
        scene = Scenes::Create("Test");
        auto* b = Ready();
        b->accelFwd = 1;
        Seconds(4);
        // The lean grows with speed, so the checks below mean nothing on a slow bike.
        ASSERT_GT(b->speed, 20) << steer;
        b->steerAmount = steer;
        Seconds(1.5f);
        // Steering right (positive) turns the handlebar and leans the body to the right, negative roll.
        EXPECT_LT(b->steer2 * steer, -10) << steer;
        // Multiplying by `steer`, which is 1 or -1, lets one comparison serve both directions: the
        // lean must go against the sign of the input by more than 3 degrees.
        EXPECT_LT(b->MotorRotation * steer, -3) << steer;
        // The expected lean is the handlebar angle times `maxTurn`, scaled by speed up to 100: at
        // speed 50 it is half, and from 100 on it grows no further.
        EXPECT_NEAR(b->MotorRotation, b->steer2 * b->bikeSetting.maxTurn * Mathf::Clamp01(b->speed / 100), 3) << steer;
        // The visual shows the lean on top of whatever roll the body still has.
        float shown = Roll(b->bikeSetting.MainBody->localRotation()) + Roll(b->transform()->rotation());
        EXPECT_NEAR(shown, b->MotorRotation, 0.1f) << steer;
        // The physics body must stay within 1 degree of upright, so the lean seen above belongs to
        // the visual.
        EXPECT_LT(std::fabs(Roll(b->transform()->rotation())), 1) << "the body keeps its roll, steer " << steer;
        EXPECT_FALSE(b->crash) << steer;
    }
}

TEST_F(BikeFrameTest, StandingStillTheBikeDoesNotLean) {
    auto* b = Ready();
    b->steerAmount = 1;
    Seconds(1);
    // With a speed near 0 the speed factor is near 0 as well, so a turned handlebar gives no lean.
    EXPECT_NEAR(b->MotorRotation, 0, 0.5f);
    EXPECT_LT(b->steer2, -20);  // the handlebar still turns
}

// ---------------------------------------------------------------- tilt crash

struct TiltCase {
    const char* name;
    float pitch;
    int flying;
    bool crashes;
};
// The limit lies between 54 and 56 degrees: the first rides on, the second crashes. The same 56
// degrees with `flying` at 1 does not crash, so the test applies to a bike on the ground.
class TiltCrashTest : public BikeFrameTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(TiltCrashTest, CrashesOnlyPastTheLimitOnTheGround) {
    const auto& c = GetParam();
    auto* b = Ready();
    b->transform()->SetRotation(Quaternion::Euler(-c.pitch, 0, 0));
    b->flying = c.flying;
    // Called directly and not through a step, since physics would first move the pose and could
    // change `flying`.
    b->Update();  // the frame test, on the pose just set
    EXPECT_EQ(b->crash, c.crashes);
    EXPECT_FALSE(b->shifting);
}

INSTANTIATE_TEST_SUITE_P(Tilts, TiltCrashTest,
                         ::testing::Values(TiltCase{"Upright", 0, 0, false}, TiltCase{"JustBelow", 54, 0, false},
                                           TiltCase{"JustPast", 56, 0, true}, TiltCase{"PastInTheAir", 56, 1, false},
                                           TiltCase{"UpsideDown", 170, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BikeFrameTest, CrashSwapsTheColliderLayerAndWakesTheCrashCollidersUntilTheReset) {
    auto* b = Ready();
    // The fixture does not assign these two fields; the bike has filled them in by the time it is
    // ready. Both objects must be asleep then, although the fixture left the rear one active.
    auto* front = b->colliderFrontCrash->gameObject();
    auto* back = b->colliderBackCrash->gameObject();
    EXPECT_FALSE(front->activeSelf());
    EXPECT_FALSE(back->activeSelf());
    EXPECT_EQ(colliders->layer(), kBikeColl);
    // Set by hand, without a collision, so the test sees just what the bike does in the step after
    // a crash.
    b->crash = true;
    Steps(1);
    EXPECT_EQ(colliders->layer(), kCoche);
    EXPECT_TRUE(front->activeSelf());
    EXPECT_TRUE(back->activeSelf());
    EXPECT_EQ(b->Wheelie, 0);
    EXPECT_FLOAT_EQ(Body(b)->angularDrag, 0.3f);
    b->crash = false;  // what the rider's reset does
    // Upright again before the step, because a bike still tilted past the limit would count as
    // crashed once more.
    b->transform()->SetRotation(Quaternion::identity);
    Steps(1);
    EXPECT_EQ(colliders->layer(), kBikeColl);
    EXPECT_FALSE(front->activeSelf());
}

TEST_F(BikeFrameTest, MissingCrashLayerLeavesTheColliderLayerAndSaysSo) {
    // The name is cleared before the bike is built. Without a layer to swap to, the collider
    // object must keep the one it has, and the bike warns once.
    Layers::SetName(kCoche, "");
    auto* b = Ready();
    b->crash = true;
    Steps(1);
    EXPECT_EQ(colliders->layer(), kBikeColl);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Coche\""), 1);
}

// ---------------------------------------------------------------- contact crashes

struct ImpactCase {
    const char* name;
    int layer;
    float speed;       // closing speed, m/s, straight at the bike's nose
    float resistance;  // impactResistance
    Vector3 normal;    // first contact normal
    bool crashes;
};
// The impact is closing speed along the contact normal times 250 kg, and must be greater than 5000
// times the resistance. So 20 m/s gives exactly 5000 and holds, while 21 gives 5250 and crashes;
// at resistance 2 the limit is 10000, which 41 beats with 10250. A prop hit head-on crashes at
// 5250 even with resistance 5. A grazed prop has a normal across the motion, so its impact is 0.
// The ordinary layer does not crash the bike even at 60 m/s.
class ImpactTest : public BikeFrameTest, public ::testing::WithParamInterface<ImpactCase> {};

TEST_P(ImpactTest, CrashesWhenTheImpactBeatsTheResistance) {
    const auto& c = GetParam();
    auto* b = Ready();
    b->impactResistance = c.resistance;
    auto* other = GameObject::Create("Other");
    other->SetLayer(c.layer);
    // The collision is filled in by hand and passed straight to the handler, so speed and normal
    // are exact and no physics step blurs the limit.
    Collision hit;
    hit.gameObject = other;
    // The settled bike faces +z, so a velocity along -z comes straight at its nose.
    hit.relativeVelocity = {0, 0, -c.speed};
    hit.contacts.push_back(ContactPoint{b->transform()->position(), c.normal});
    b->OnCollisionEnter(hit);
    EXPECT_EQ(b->crash, c.crashes);
}

// 250 kg: 20 m/s is an impulse of 5000, the resistance at the default.
INSTANTIATE_TEST_SUITE_P(
    Contacts, ImpactTest,
    ::testing::Values(ImpactCase{"BuildingAt20", kBuildings, 20, 1, {0, 0, -1}, false},
                      ImpactCase{"BuildingAt21", kBuildings, 21, 1, {0, 0, -1}, true},
                      ImpactCase{"BuildingAt21Resistance2", kBuildings, 21, 2, {0, 0, -1}, false},
                      ImpactCase{"BuildingAt41Resistance2", kBuildings, 41, 2, {0, 0, -1}, true},
                      ImpactCase{"TrafficAt21", kTraffic, 21, 1, {0, 0, -1}, true},
                      ImpactCase{"PropHeadOn", kRacingProps, 21, 5, {0, 0, -1}, true},
                      ImpactCase{"PropGrazed", kRacingProps, 21, 1, {1, 0, 0}, false},
                      ImpactCase{"RampFromTheFront", kRamp, 25, 1, {0, 0, -1}, true},
                      ImpactCase{"RampRiddenUp", kRamp, 25, 1, {0, 0.9f, -0.44f}, false},
                      ImpactCase{"OtherLayer", 0, 60, 1, {0, 0, -1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BikeFrameTest, NormalImpactForceUsesTheFirstContactOrTheWholeVelocity) {
    auto* b = Ready();
    Collision hit;
    // With no contact the length of the whole vector counts: (3, 0, -4) is 5 m/s, times 250 kg is
    // 1250.
    hit.relativeVelocity = {3, 0, -4};
    EXPECT_FLOAT_EQ(b->GetNormalImpactForce(hit), 5 * 250);
    // With a contact, just the part along its normal counts: 3 m/s along x, which gives 750.
    hit.contacts.push_back(ContactPoint{{}, {1, 0, 0}});
    EXPECT_FLOAT_EQ(b->GetNormalImpactForce(hit), 3 * 250);
}

TEST_F(BikeFrameTest, RidingIntoABuildingCrashesAndKicksTheBike) {
    auto* b = Ready();
    auto* wall = GameObject::Create("Wall");
    wall->SetLayer(kBuildings);
    // The wall is 1 deep, so its near face is at z = 5.5. At 25 m/s the bike gets there in about
    // 0.2 s, well within the second that follows. Unlike the table above, this hit goes through
    // the physics.
    wall->transform()->SetPosition({0, 1, 6});
    wall->AddComponent<BoxCollider>()->size = {10, 4, 1};
    Body(b)->SetVelocity({0, 0, 25});
    Seconds(1);
    EXPECT_TRUE(b->crash);
    EXPECT_EQ(colliders->layer(), kCoche);
}

TEST_F(BikeFrameTest, AlreadyCrashedIgnoresFurtherHits) {
    auto* b = Ready();
    b->crash = true;
    // Noted before the hit. 50 m/s against traffic is far above the limit, so a handler that did
    // not stop at `crash` would show up as a jump in this velocity.
    Vector3 v = Body(b)->velocity();
    auto* other = GameObject::Create("Other");
    other->SetLayer(kTraffic);
    Collision hit;
    hit.gameObject = other;
    hit.relativeVelocity = {0, 0, -50};
    b->OnCollisionEnter(hit);
    Steps(1);
    EXPECT_LT((Body(b)->velocity() - v).magnitude(), 1) << "no second kick";
}

// ---------------------------------------------------------------- burnout

class BurnoutTest : public BikeFrameTest {
protected:
    // Like `Ready`, but with a smoke prefab in place of the collider object, so `colliders` stays
    // null in these tests. The prefab must be assigned before `Activate`, and it is inactive so
    // that the template itself gives no smoke.
    BikeControl* ReadyWithSmoke() {
        auto* prefab = GameObject::Create("Smoke");
        prefab->SetActive(false);
        prefab->AddComponent<ParticleSystem>();
        Ground();
        auto* b = Bike();
        b->controlMode = ControlMode::touch;
        b->bikeParticles.brakeParticlePrefab = Handle<GameObject>(prefab);
        Activate(b);
        Seconds(1);
        return b;
    }
    static ParticleSystem* RearSmoke(BikeControl* b) {
        // Slot 1 belongs to the rear wheel. The result is null when that slot holds no object.
        auto* go = b->Particle[1].get();
        return go ? go->GetComponent<ParticleSystem>() : nullptr;
    }
};

TEST_F(BurnoutTest, StandingBurnoutSpinsTheRearInPlaceWithSmokeAndRpmAndReleaseRestoresTheGrips) {
    auto* b = ReadyWithSmoke();
    // Noted before the burnout changes them, in the order front forward, front sideways, rear
    // forward, rear sideways, as the checks at the end read them.
    auto grips = b->wheelFrictionDatas;
    Vector3 start = b->transform()->position();
    b->burnout = true;
    Seconds(0.6f);
    EXPECT_TRUE(b->isBurningOut);
    // The drift push creeps it forward; the rear wheel does the work on the spot.
    EXPECT_LT((b->transform()->position() - start).magnitude(), 1.0f);
    // Turns rpm into tread speed in m/s: with radius 0.3, 300 rpm is 5 turns a second of 1.885 m,
    // about 9.4 m/s. The tread must run at more than three times the bike's own speed plus 1,
    // which a rolling wheel cannot do.
    float rearSurface = std::fabs(b->ruedaTrasera->rpm()) * 2 * Mathf::PI * b->ruedaTrasera->radius / 60;
    EXPECT_GT(rearSurface, 3 * Body(b)->velocity().magnitude() + 1) << "the rear wheel spins on the spot";
    ASSERT_NE(RearSmoke(b), nullptr);
    EXPECT_TRUE(RearSmoke(b)->isEmitting());
    EXPECT_GT(b->motorRPM, 1500);
    // The burnout cuts the rear's forward grip so that it can spin, and sets the front's sideways
    // grip to 0.5. Both must return to the noted values one step after the release.
    EXPECT_FLOAT_EQ(b->ruedaTrasera->forwardFriction.stiffness, 0.1f);
    EXPECT_FLOAT_EQ(b->ruedaDelantera->sidewaysFriction.stiffness, 0.5f);
    EXPECT_FLOAT_EQ(b->accel, 1);

    b->burnout = false;
    Steps(1);
    EXPECT_FALSE(b->isBurningOut);
    EXPECT_FLOAT_EQ(b->ruedaDelantera->forwardFriction.stiffness, grips[0]);
    EXPECT_FLOAT_EQ(b->ruedaDelantera->sidewaysFriction.stiffness, grips[1]);
    EXPECT_FLOAT_EQ(b->ruedaTrasera->forwardFriction.stiffness, grips[2]);
    EXPECT_FLOAT_EQ(b->ruedaTrasera->sidewaysFriction.stiffness, grips[3]);
}

TEST_F(BurnoutTest, BurnoutInputAtSpeedBrakesInsteadOfStarting) {
    auto* b = ReadyWithSmoke();
    b->accelFwd = 1;
    Seconds(3);
    ASSERT_GT(b->kmHora, 2);
    b->accelFwd = 0;
    // The throttle is let go first, so the test sees the burnout input alone. Above 2 km/h it
    // works as a brake, with full power on the front wheel and half on the rear. The input stays
    // held, which is why the burnout starts once the bike has slowed down.
    b->burnout = true;
    Steps(1);
    EXPECT_FALSE(b->isBurningOut);
    EXPECT_FLOAT_EQ(b->ruedaDelantera->brakeTorque, b->bikeSetting.brakePower);
    EXPECT_FLOAT_EQ(b->ruedaTrasera->brakeTorque, 0.5f * b->bikeSetting.brakePower);
    Seconds(4);  // braked down to a stand, it turns into a burnout
    EXPECT_TRUE(b->isBurningOut);
}

// ---------------------------------------------------------------- keys

TEST_F(BikeFrameTest, ZAndVHoldTheStoppieAndBurnoutInputs) {
    auto* b = Ready();
    // Each key is paired with a pointer to the flag it drives, so both go through the same steps:
    // set while the key is down, still set three steps later, and cleared one step after the
    // release.
    for (auto [key, flag] : {std::pair{KeyCode::Z, &BikeControl::stoppie}, std::pair{KeyCode::V, &BikeControl::burnout}}) {
        Input::SetScriptedKey(key, true);
        Steps(1);
        EXPECT_TRUE(b->*flag);
        Steps(3);
        EXPECT_TRUE(b->*flag) << "held";
        Input::SetScriptedKey(key, false);
        Steps(1);
        EXPECT_FALSE(b->*flag);
    }
}

TEST_F(BikeFrameTest, PageKeysShiftTheManualGearboxOnlyWithControl) {
    Ground();
    auto* b = Bike();
    // Switched off before waking. The bike then starts in neutral, and the first shift up leads to
    // gear 1.
    b->bikeSetting.automaticGear = false;
    Activate(b);
    Seconds(1.1f);
    ASSERT_TRUE(b->NeutralGear);
    // Holds the key for one step and releases it for one, so that two calls count as two separate
    // presses.
    auto press = [&](KeyCode k) {
        Input::SetScriptedKey(k, true);
        Steps(1);
        Input::SetScriptedKey(k, false);
        Steps(1);
    };
    press(KeyCode::PageUp);
    EXPECT_EQ(b->currentGear, 1);
    EXPECT_FALSE(b->NeutralGear);
    Seconds(1.1f);
    press(KeyCode::PageUp);
    EXPECT_EQ(b->currentGear, 2);
    Seconds(1.1f);
    press(KeyCode::PageDown);
    EXPECT_EQ(b->currentGear, 1);
    Seconds(1.1f);
    // The same press shifted up before, so an unchanged gear here comes from the lost control.
    b->activeControl = false;
    press(KeyCode::PageUp);
    EXPECT_EQ(b->currentGear, 1) << "no control, no shifting";
}

TEST_F(BikeFrameTest, PageKeysLeaveTheAutomaticGearboxAlone) {
    auto* b = Ready();
    Seconds(1.1f);
    // Whatever gear the automatic has chosen is the reference. The key is then held for two steps
    // and must not change it.
    int gear = b->currentGear;
    Input::SetScriptedKey(KeyCode::PageUp, true);
    Steps(2);
    EXPECT_EQ(b->currentGear, gear);
}

// ---------------------------------------------------------------- brake glow

TEST_F(BikeFrameTest, BrakeGlowFadesInAndOutAtItsRateOnEveryLampRenderer) {
    Ground();
    auto* b = Bike();
    b->controlMode = ControlMode::touch;
    auto* lamp = Child(b->transform(), "Lamp", {0, 0.5f, -0.8f})->gameObject();
    auto* r = lamp->AddComponent<MeshRenderer>();
    // Two material slots, and the lamp uses the second. The child renderer has a single one, so
    // its glow is read from slot 0.
    r->SetMaterials({std::make_shared<Material>(), std::make_shared<Material>()});
    auto* inner = Child(lamp->transform(), "Inner", {})->gameObject()->AddComponent<MeshRenderer>();
    inner->SetMaterials({std::make_shared<Material>()});
    b->brakeRenderer = Handle<Renderer>(r);
    b->brakeMaterialIndex = 1;
    b->brakeEmissionColor = {1, 0.5f, 0.25f, 1};
    Activate(b);
    Seconds(0.5f);
    // Reads the emission colour from the renderer's property block for one slot. A slot without a
    // block counts as no glow.
    auto glow = [&](Renderer* rr, int slot) {
        auto* block = rr->PropertyBlockFor(slot);
        return block ? block->GetColor(BikeControl::EmissionColorID()) : Color(0, 0, 0, 0);
    };
    EXPECT_FLOAT_EQ(glow(r, 1).r, 0);

    b->forceBrake = true;
    Steps(1);  // the step sees the brake, the frame fades: 15/s x 0.02 s
    EXPECT_NEAR(b->brakeEmissionCurrent, 0.3f, 0.01f);
    // Ten steps of 0.3 would add 3, but the value stops at 1.
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(b->brakeEmissionCurrent, 1);
    Color c = glow(r, 1);
    // At full brightness each part of the colour is scaled by 0.9, alpha included: 1, 0.5 and 0.25
    // become 0.9, 0.45 and 0.225.
    EXPECT_NEAR(c.r, 0.9f, 1e-4f);
    EXPECT_NEAR(c.g, 0.45f, 1e-4f);
    EXPECT_NEAR(c.b, 0.225f, 1e-4f);
    EXPECT_NEAR(c.a, 0.9f, 1e-4f);
    EXPECT_NEAR(glow(inner, 0).r, 0.9f, 1e-4f) << "the lamp's children glow on their first material";

    b->forceBrake = false;
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(b->brakeEmissionCurrent, 0);
    EXPECT_FLOAT_EQ(glow(r, 1).a, 0);
}

// ---------------------------------------------------------------- chase height

TEST_F(BikeFrameTest, WheelieLowersTheChaseCameraAndLetsItBackUp) {
    // The camera rig exists before the bike, so it is there when the bike first looks for it.
    auto* rigGo = GameObject::Create("KadrelCamera");
    auto* rig = rigGo->AddComponent<Kadrel_Camera>();
    auto* b = Ready();
    b->shifting = true;  // as the physics step holds it during a wheelie
    b->Update();         // first wheelie frame: the rig is found and its height noted
    ASSERT_EQ(b->cameraKadrel.get(), rig);
    EXPECT_FLOAT_EQ(b->cameraHeightDefault, 2);
    EXPECT_FLOAT_EQ(b->cameraHeightWheelie, 1.65f);
    // The first frame notes the height but does not move the camera yet, so the calculation below
    // can start from 2.
    EXPECT_FLOAT_EQ(rig->TPSHeight, 2);
    float velocity = 0;
    // Runs the same smoothing beside the bike, with its own velocity and the same number of
    // frames. Comparing the two checks the path taken and not just where it ends.
    float expected = 2;
    for (int i = 0; i < 100; ++i) {
        // Set again before each update, so the wheelie lasts the whole loop whatever happens to
        // the flag in between.
        b->shifting = true;
        b->Update();
        expected = Mathf::SmoothDamp(expected, 1.65f, velocity, 0.5f, Time::deltaTime());
    }
    EXPECT_NEAR(rig->TPSHeight, expected, 1e-4f);
    EXPECT_NEAR(rig->TPSHeight, 1.65f, 0.01f);
    b->shifting = false;
    // `Update` is called without physics steps, with the delta time of the last frame. 150 calls
    // at 0.02 s are 3 s, six times the smoothing time, enough to come back within 0.01.
    for (int i = 0; i < 150; ++i) b->Update();
    EXPECT_NEAR(rig->TPSHeight, 2, 0.01f);
}

// ---------------------------------------------------------------- touch throttle after forced throttle

struct ForcedThrottleCase {
    // Also the name of the generated test, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool stoppie;      // else a standing burnout
    float held;        // the forward button when the trick ends
};

// Builds on the burnout fixture for its bike with smoke. The cases pair both tricks with the gas
// released and with the gas held.
class TouchThrottleAfterTrickTest : public BurnoutTest, public ::testing::WithParamInterface<ForcedThrottleCase> {};

TEST_P(TouchThrottleAfterTrickTest, ReleasingTheTrickRestoresTheThrottleThePlayerHolds) {
    const auto& c = GetParam();
    auto* cam = Manager();
    auto* b = ReadyWithSmoke();
    if (c.stoppie) {
        // A stoppie needs a moving bike, so this branch drives first; the burnout branch starts
        // from a stand.
        cam->BikeAccelForward(1);
        Seconds(3);
        ASSERT_GT(b->kmHora, 5);
        // The button is set to its final state before the trick begins. The trick then overrides
        // the throttle, and this is the value that must come back.
        cam->BikeAccelForward(c.held);
        cam->BikeStoppie(true);
        Steps(5);
        ASSERT_FLOAT_EQ(b->accelFwd, -1) << "the stoppie holds the throttle";
        cam->BikeStoppie(false);
    } else {
        cam->BikeAccelForward(c.held);
        cam->BikeBurnout(true);
        Seconds(0.6f);
        ASSERT_TRUE(b->isBurningOut);
        // With no gas the burnout supplies a full throttle of 1 itself, and with gas it keeps the
        // player's value.
        ASSERT_FLOAT_EQ(b->accelFwd, c.held == 0 ? 1.0f : c.held) << "the burnout holds the throttle";
        cam->BikeBurnout(false);
    }
    Steps(2);
    // Two steps after the release the throttle must equal the button again. A forced 1 or -1 left
    // behind would keep driving the bike.
    EXPECT_FLOAT_EQ(b->accelFwd, c.held);
    if (c.held == 0) {
        // With the gas released the bike may roll but not gain speed over the next 5 s. The bound
        // is at least 0.5 m/s, so a bike that was almost standing may still drift a little, and
        // the second check allows the same drift backwards.
        float before = Forward(b);
        Seconds(5);
        EXPECT_LT(Forward(b), std::max(before, 0.5f)) << "the bike rides on by itself";
        EXPECT_GT(Forward(b), -0.5f) << "the bike reverses by itself";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tricks, TouchThrottleAfterTrickTest,
    ::testing::Values(ForcedThrottleCase{"BurnoutReleased", false, 0}, ForcedThrottleCase{"BurnoutWithGasHeld", false, 1},
                      ForcedThrottleCase{"StoppieReleased", true, 0}, ForcedThrottleCase{"StoppieWithGasHeld", true, 1}),
    [](const auto& info) { return std::string(info.param.name); });
