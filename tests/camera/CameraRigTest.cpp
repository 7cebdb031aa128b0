// The rig following a real bike held at set velocities: classic follow geometry, reverse, modes, final view,
// occlusion, impact shake, orbit and the idle rig without a bike.
#include "RigFixture.h"
#include "engine/core/Log.h"
#include "game/vehicles/kadrel/Kadrel_CarEvents.h"

using namespace eng;

namespace {
// A minimal controller for the wheel camera. It rests in the looping Idle, so AnimationRound can
// only become current when something plays it; the final view test looks for that state by name.
const char* kWheelController = R"({
  "name": "WheelCam",
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "length": 1, "loop": true},
      {"name": "AnimationRound", "length": 4}]}]
})";
}  // namespace

struct FollowCase {
    const char* name;
    float kmh;            // body speed, metres per second x 3.6
    float multiplicador;  // the bike's display-speed factor: 2.7 km/h, 1.68 mph
    // The expected results: metres behind and above the bike, then pitch and field of view in
    // degrees.
    float behind, above, pitch, fov;
};

class FollowTest : public RigTest, public ::testing::WithParamInterface<FollowCase> {};

// For Kmh100, k is 100: distance 6 x 0.875 = 5.25, height 2 x 0.9375 = 1.875, pitch 7 x 0.75 =
// 5.25. The display speed is 27.78 x 2.7 = 75, half of 150, so the field of view is 60 + 5 = 65.
// At 200 km/h the pitch stays at 5.25 because its lerp is already at its end. The mph rows differ
// only in the field of view, the one value that uses the display speed.
TEST_P(FollowTest, RigSitsBehindAndAboveAtTheSpeedScaledDistanceHeightPitchAndFov) {
    const auto& c = GetParam();
    MakeBike();
    control->multiplicador = c.multiplicador;
    Drive({0, 0, c.kmh / 3.6f});
    MakeRig();
    Frames(300);  // 6 s: the smoothed speed and the field of view have settled
    EXPECT_NEAR(Behind(), c.behind, 0.01f);
    EXPECT_NEAR(Above(), c.above, 0.01f);
    EXPECT_NEAR(Pitch(), c.pitch, 0.05f);
    EXPECT_NEAR(rig->targetFieldOfView, c.fov, 0.05f);
    // The camera eases towards targetFieldOfView, so it gets a wider tolerance than the target
    // itself.
    EXPECT_NEAR(cam->fieldOfView, c.fov, 0.1f);
    EXPECT_NEAR(rig->transform()->position().x, 0, 1e-3f) << "centred behind a bike going straight";
}

// distance 6 x lerp(1, .75, k/200), height 2 x lerp(1, .75, k/400), pitch 7 x lerp(1, .75, k/100),
// fov lerp(50, 70, speed/150) + 5 with the display speed in the player's units.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FollowTest,
    ::testing::Values(FollowCase{"Rest", 0, 2.7f, 6, 2, 7, 55}, FollowCase{"Kmh100", 100, 2.7f, 5.25f, 1.875f, 5.25f, 65},
                      FollowCase{"Mph100", 100, 1.68f, 5.25f, 1.875f, 5.25f, 50 + 20 * (100 / 3.6f * 1.68f / 150) + 5},
                      FollowCase{"Kmh200", 200, 2.7f, 4.5f, 1.75f, 5.25f, 75},
                      FollowCase{"Mph200", 200, 1.68f, 4.5f, 1.75f, 5.25f, 50 + 20 * (200 / 3.6f * 1.68f / 150) + 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A negative behind means that the rig stands in front of the bike and looks back at it.
struct ReverseCase {
    int direction;
    bool lookBack;
    float behind;
};
class ReverseTest : public RigTest, public ::testing::WithParamInterface<ReverseCase> {};

// Reverse and the key each flip the sign of the 6 m distance. With both active the two flips
// cancel and the rig is 6 m behind again, while direction still reads -1.
TEST_P(ReverseTest, ReverseAndTheLookBackKeyEachTurnTheViewAndCancelTogether) {
    const auto& c = GetParam();
    MakeBike();
    MakeRig();
    Frames(5);
    Reverse(c.direction == -1);
    Input::SetScriptedKey(KeyCode::B, c.lookBack);
    // 3 s with the key held throughout, enough for the view to finish swinging round.
    Frames(150);
    EXPECT_NEAR(Behind(), c.behind, 0.05f);
    EXPECT_NEAR(Above(), 2, 0.01f);
    EXPECT_EQ(rig->direction, c.direction);
}

INSTANTIATE_TEST_SUITE_P(Views, ReverseTest,
                         ::testing::Values(ReverseCase{1, false, 6}, ReverseCase{-1, false, -6}, ReverseCase{1, true, -6},
                                           ReverseCase{-1, true, 6}));

TEST_F(RigTest, ReversingClearsTheOrbit) {
    MakeBike();
    MakeRig();
    Frames(2);
    // The orbit is written directly, so the test depends neither on a drag nor on the orbit flag.
    rig->orbitX = 30;
    rig->orbitY = 10;
    Reverse(true);
    Frames(2);  // the dash shows reverse, and the bike passes it on
    EXPECT_EQ(rig->direction, -1);
    EXPECT_EQ(rig->orbitX, 0);
    EXPECT_EQ(rig->orbitY, 0);
}

// ---------------------------------------------------------------- mode cycle

TEST_F(RigTest, ModeCycleAcceptsOnlyEnabledModesWithTheirCameras) {
    MakeBike();
    MakeRig();
    Frames(2);
    // Steps the cycle n times and notes the mode after a frame has run, so the list shows the
    // modes the rig stayed in and not merely those it was asked for.
    auto cycle = [&](int n) {
        std::vector<CameraMode> seen;
        for (int i = 0; i < n; ++i) {
            rig->ChangeCamera();
            Frames(1);
            seen.push_back(rig->cameraMode);
        }
        return seen;
    };
    using M = CameraMode;
    // Defaults: hood and wheel on, the bike carries both mounts.
    EXPECT_EQ(cycle(3), (std::vector<M>{M::FPS, M::WHEEL, M::TPS}));

    // With no other mode enabled the cycle comes back to TPS each time instead of stopping on a
    // disabled one.
    rig->useHoodCameraMode = rig->useWheelCameraMode = false;
    EXPECT_EQ(cycle(2), (std::vector<M>{M::TPS, M::TPS}));

    rig->useTopCameraMode = true;
    EXPECT_EQ(cycle(4), (std::vector<M>{M::TOP, M::TPS, M::TOP, M::TPS}));

    // FIXED and CINEMATIC need their scene cameras: switched on without them they are skipped.
    rig->useFixedCameraMode = rig->useCinematicCameraMode = true;
    // TOP needs no mount and would be accepted, so it is switched off to leave just the two modes
    // without cameras.
    rig->useTopCameraMode = false;
    EXPECT_EQ(cycle(2), (std::vector<M>{M::TPS, M::TPS}));
}

TEST_F(RigTest, ModesSeatTheRigOnTheirMountsAndBack) {
    MakeBike();
    MakeRig();
    Frames(2);
    // The mounts are children of the bike, so each is looked up by its path below the instantiated
    // player.
    auto* hood = GameObject::Find("Player(Clone)/HoodCamera");
    auto* wheel = GameObject::Find("Player(Clone)/WheelCamera");
    rig->ChangeCamera(CameraMode::FPS);
    Frames(1);
    EXPECT_EQ(rig->transform()->parent(), hood->transform());
    EXPECT_NEAR(rig->targetFieldOfView, rig->hoodCameraFOV, 1e-4f);
    rig->ChangeCamera(CameraMode::WHEEL);
    Frames(1);
    EXPECT_EQ(rig->transform()->parent(), wheel->transform());
    EXPECT_NEAR(Vector3::Distance(rig->transform()->position(), wheel->transform()->position()), 0, 1e-4f);
    rig->ChangeCamera(CameraMode::TPS);
    Frames(1);
    // The chase view places the rig in world space, so it must let go of the mount; as a child it
    // would be carried along by the bike.
    EXPECT_EQ(rig->transform()->parent(), nullptr);
    // A single frame brings the full 6 m back, so the return to TPS does not ease out from the
    // wheel mount.
    EXPECT_NEAR(Behind(), 6, 0.01f);
}

TEST_F(RigTest, ChangeCameraKeyCycles) {
    MakeBike();
    MakeRig();
    Frames(2);
    // The key is down for one frame and then released. Three frames pass in all, yet the mode
    // moves one step, from TPS to FPS, so a press counts once.
    Input::SetScriptedKey(KeyCode::C, true);
    Frames(1);
    Input::SetScriptedKey(KeyCode::C, false);
    Frames(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
}

TEST_F(RigTest, AutoChangeCyclesEveryTenSeconds) {
    MakeBike();
    MakeRig();
    rig->useAutoChangeCamera = true;
    // At 0.02 s a frame this stops short of the 10 s interval; the 60 frames that follow reach
    // 10.2 s and cross it once.
    Frames(450);  // 9 s
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    Frames(60);
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
}

TEST_F(RigTest, TopViewLooksDownFromAboveAndLeadsWithSpeed) {
    MakeBike();
    Drive({0, 0, 20});
    MakeRig();
    // TOP is off by default, so it has to be enabled before the change is asked for.
    rig->useTopCameraMode = true;
    rig->useOrthoForTopCamera = true;
    Frames(2);
    rig->ChangeCamera(CameraMode::TOP);
    Frames(200);
    // 20 m/s shows as 54, so s is 0.54. That gives a lead of 5.4 m and an orthographic size of
    // 15.4; from 100 upwards both stop growing.
    const float s = std::min(20 * 2.7f / 100, 1.0f);
    EXPECT_NEAR(rig->distanceOffset, 10 * s, 0.05f);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_NEAR(cam->orthographicSize, Mathf::Lerp(10, 20, s), 0.05f);
    // The height comes from the pivot, which sits 100 m back along the rig's own tilted view axis,
    // while the rig itself stays near the bike.
    EXPECT_NEAR(rig->pivot->transform()->localPosition().z, -100, 1e-3f);
    EXPECT_TRUE(Quaternion::Approximately(rig->transform()->rotation(), Quaternion::Euler(45, 45, 0), 0.01f));
    // The follower trails its target ahead of the bike but keeps up with it.
    EXPECT_LT(Vector3::Distance(rig->transform()->position(), rig->targetPosition), 3.0f);
}

// ---------------------------------------------------------------- final view and intro lock

class FinalViewTest : public RigTest {
protected:
    // The animator is put on the wheel mount before the rig exists, so the rig meets a complete
    // bike. The two frames at the end let it take up the bike before a test asks for a view.
    void SetUp() override {
        RigTest::SetUp();
        MakeBike();
        wheel = GameObject::Find("Player(Clone)/WheelCamera");
        anim = wheel->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(RuntimeAnimatorController::FromJson(Json::parse(kWheelController), "wheel.json"));
        MakeRig();
        Frames(2);
    }
    /// A wall between the bike and its wheel camera.
    void BlockWheelView() { Wall({0.9f, 0.5f, 0}, {0.2f, 3, 3}); }
    // Both pointers refer to objects in the scene, which owns them.
    GameObject* wheel = nullptr;
    Animator* anim = nullptr;
};

TEST_F(FinalViewTest, FinalViewPlaysTheRoundOnTheWheelCameraAndNormalViewReturns) {
    rig->FinalView();
    // Mode and animation are checked before any frame runs: FinalView sets them at once, while the
    // seat on the mount is checked a frame later.
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("AnimationRound"));
    Frames(1);
    EXPECT_EQ(rig->transform()->parent(), wheel->transform());
    rig->NormalView();
    Frames(1);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->transform()->parent(), nullptr);
}

TEST_F(FinalViewTest, IntroLockBlocksChangesButNotTheFinalViewNorTheNormalView) {
    rig->introLock = true;
    rig->FinalView();
    Frames(1);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
    // Both ways of changing are tried, the cycle and the direct request, and the lock must refuse
    // each of them.
    rig->ChangeCamera();
    rig->ChangeCamera(CameraMode::TOP);
    Frames(1);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
    EXPECT_EQ(rig->cameraSwitchCount, 0) << "the cycle does not move while locked";
    rig->introLock = false;
    rig->NormalView();
    Frames(1);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
}

TEST_F(FinalViewTest, OccludedWheelViewFallsBackToTpsOnlyOnceUnlocked) {
    BlockWheelView();
    rig->introLock = true;
    rig->FinalView();
    // Ten frames give the occlusion check ample chances to drop the view, so staying in WHEEL is
    // due to the lock. Once unlocked, two frames suffice.
    Frames(10);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
    rig->introLock = false;
    Frames(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->transform()->parent(), nullptr);
}

TEST_F(RigTest, MissingModeCameraIsRefusedWithOneWarning) {
    // This bike carries no hood or wheel camera.
    MakeBike(false);
    MakeRig();
    Frames(2);
    // Lines logged during the set-up are not part of this test, so only the increase is compared.
    const int before = Warnings();
    rig->FinalView();
    // The repeated request must be refused without a second line, as must the second FPS request
    // below. WHEEL and FPS thus give one warning each, two in all.
    rig->FinalView();
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    rig->ChangeCamera(CameraMode::FPS);
    Frames(3);
    rig->ChangeCamera(CameraMode::FPS);
    Frames(3);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_EQ(rig->transform()->parent(), nullptr);
    EXPECT_NEAR(Behind(), 6, 0.01f);
    EXPECT_EQ(Warnings() - before, 2) << "one line per missing mode";
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no camera for mode WHEEL"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RigTest, DestroyedWheelCameraDropsTheViewBackToTps) {
    MakeBike();
    MakeRig();
    Frames(2);
    // With occlusion on, a blocked view could also bring the rig back to TPS. Switching it off
    // leaves the lost mount as the reason.
    rig->useOcclusion = false;
    rig->FinalView();
    Frames(1);
    // The rig rides on the mount; take it off first, as a removed bike part would leave it.
    rig->transform()->SetParent(nullptr);
    Destroy(GameObject::Find("Player(Clone)/WheelCamera"));
    Frames(2);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_NEAR(Behind(), 6, 0.01f);
    EXPECT_EQ(Errors(), 0);
}

// ---------------------------------------------------------------- occlusion

TEST_F(RigTest, WallBehindTheBikePullsTheRigInFrontOfIt) {
    MakeBike();
    Wall({0, 0, -3}, {10, 10, 1});  // front face at z = -2.5
    MakeRig();
    Frames(5);
    // The free spot is 6 m back and 2 m up. The line to it meets the wall 2.5 m back, at a height
    // of 2 x 2.5 / 6 = 0.83 m. The 0.2 m offset runs along the wall's normal, so it changes z to
    // -2.3 and leaves y alone.
    const Vector3 p = rig->transform()->position();
    EXPECT_NEAR(p.z, -2.3f, 0.01f) << "hit point plus 0.2 along the wall's normal";
    EXPECT_NEAR(p.y, 2 * 2.5f / 6, 0.01f) << "on the line from the bike to the unblocked spot";
}

TEST_F(RigTest, TriggersTheBikeItselfAndMaskedLayersDoNotOcclude) {
    MakeBike();
    Wall({0, 0, -3}, {10, 10, 1}, true);
    // A second collider of the bike, a child, right on the line.
    auto* seat = GameObject::Create("Seat");
    seat->transform()->SetParent(bike->transform(), false);
    // The seat's box spans z from -2.1 to -1.1 and y from -0.1 to 0.9. The line to the rig is
    // about 0.53 m high at its middle, so it does pass through.
    seat->transform()->SetLocalPosition({0, 0.4f, -1.6f});
    seat->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* masked = Wall({0, 0, -4}, {10, 10, 1});
    masked->SetLayer(9);
    MakeRig();
    // Every layer except 9, which holds the second wall.
    rig->occlusionLayerMask = ~(1 << 9);
    Frames(5);
    EXPECT_NEAR(Behind(), 6, 0.01f);
    // -1 sets all the bits, so layer 9 counts again. The wall's front face is at -3.5 and the
    // offset puts the rig at -3.3, which proves that the wall stood in the way all along and that
    // the mask had hidden it.
    rig->occlusionLayerMask = -1;
    Frames(1);
    EXPECT_NEAR(rig->transform()->position().z, -3.3f, 0.01f);
}

// ---------------------------------------------------------------- impact shake and orbit

Collision Hit(Vector3 relativeVelocity, Vector3 normal) {
    // A collision with a single contact at the origin; the tests vary just its relative velocity
    // and normal.
    Collision c;
    c.relativeVelocity = relativeVelocity;
    c.contacts.push_back(ContactPoint{{}, normal});
    return c;
}

TEST_F(RigTest, HardPlayerCollisionShakesThePivotAndNarrowsTheViewThenRelaxes) {
    MakeBike();
    MakeRig();
    // 2 s for the field of view to settle, as the value read next is the base for the drop of 15.
    Frames(100);
    const float fov = cam->fieldOfView;
    Kadrel_CarEvents::OnKadrelPlayerCollision.Invoke(nullptr, Hit({0, 0, -20}, {0, 0, 1}));
    // The shake is set inside the event call, so index, target and offset can be read before the
    // next frame changes them.
    EXPECT_NEAR(rig->index, 10, 1e-4f);
    EXPECT_NEAR(rig->targetFieldOfView, fov - 15, 1e-3f);
    // The part of the hit across the rig's up, in the rig's (pitched) axes, over 30.
    const Vector3 up = rig->transform()->up();
    // At rest the rig is pitched by 7 degrees, so its up has a share of sin 7 = 0.12 along z. Of
    // the 20 m/s about 17.6 remain, and the offset along the rig's z comes to roughly 0.58.
    const Vector3 v = Vector3(0, 0, -20) * (1 - std::fabs(Vector3::Dot(up, {0, 0, 1})));
    EXPECT_NEAR(rig->collisionPos.z, -rig->transform()->InverseTransformDirection(v).z / 30, 1e-4f);
    EXPECT_GT(rig->collisionPos.z, 0.5f) << "thrown back, away from the hit";
    Frames(1);
    EXPECT_GT(rig->pivot->transform()->localPosition().z, 0.05f);
    EXPECT_LT(rig->targetFieldOfView, 55 - 5) << "5 cos(index) narrows while the shake runs";
    // After 3 s the index, the pivot and the field of view must all be back at rest, with no
    // offset left behind.
    Frames(150);
    EXPECT_LT(rig->index, 0.0f + 1e-3f);
    EXPECT_NEAR(rig->pivot->transform()->localPosition().magnitude(), 0, 1e-3f);
    EXPECT_NEAR(rig->targetFieldOfView, 55, 1e-2f);
}

struct ShakeCase {
    const char* name;
    Vector3 relativeVelocity, normal;
    CameraMode mode;
};
class SoftHitTest : public RigTest, public ::testing::WithParamInterface<ShakeCase> {};

// The checks ask for exact zeros right after the event, so a shake that was merely small would
// fail too.
TEST_P(SoftHitTest, LeavesTheRigAlone) {
    MakeBike();
    MakeRig();
    Frames(2);
    rig->ChangeCamera(GetParam().mode);
    Frames(1);
    Kadrel_CarEvents::OnKadrelPlayerCollision.Invoke(nullptr, Hit(GetParam().relativeVelocity, GetParam().normal));
    EXPECT_EQ(rig->index, 0);
    EXPECT_EQ(rig->collisionPos, Vector3::zero);
}

// Each row lacks one thing that a shake needs. Vertical has speed, but nearly all of it runs along
// the rig's up. Grazing has 30 m/s, but none of it along the contact normal. NotInTps repeats the
// hit that does shake the rig in the test above and changes only the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoftHitTest,
    ::testing::Values(ShakeCase{"Slow", {0, 0, -4}, {0, 0, 1}, CameraMode::TPS},
                      ShakeCase{"Vertical", {0, -30, 0}, {0, 1, 0}, CameraMode::TPS},   // landing: along the rig's up
                      ShakeCase{"Grazing", {30, 0, 0}, {0, 0, 1}, CameraMode::TPS},     // across the normal
                      ShakeCase{"NotInTps", {0, 0, -20}, {0, 0, 1}, CameraMode::FPS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, DragOrbitsOnlyWithTheFlagAndSpringsBackAtSpeed) {
    MakeBike();
    MakeRig();
    Frames(2);
    ui::PointerEventData d;
    d.delta = {100, 20};
    rig->OnDrag(d);
    // The drag turns the view by 0.15 degrees per unit sideways and by -0.1 per unit upwards: 100
    // gives 15 and 20 gives -2.
    EXPECT_NEAR(rig->orbitX, 15, 1e-4f);
    EXPECT_NEAR(rig->orbitY, -2, 1e-4f);
    Frames(30);
    EXPECT_NEAR(rig->transform()->position().x, 0, 1e-3f) << "without the flag the drag does not turn the view";

    // The first drag was stored although it had no visible effect; from here on the stored angles
    // turn the view.
    rig->useOrbitInTPSCameraMode = true;
    rig->OnDrag(d);
    Frames(60);
    EXPECT_GT(std::fabs(rig->transform()->position().x), 0.5f) << "turned by the orbit";
    Drive({0, 0, 10});  // speed 27 > 10
    Frames(200);                // 4 s
    // After 4 s at speed the orbit is still there, and 1.2 s later it is exactly 0. The spring
    // back therefore waits first and then ends on 0 instead of creeping towards it.
    EXPECT_GT(std::fabs(rig->orbitX), 1.0f);
    Frames(60);
    EXPECT_EQ(rig->orbitX, 0);
    EXPECT_EQ(rig->orbitY, 0);
}

// ---------------------------------------------------------------- bad input

TEST_F(RigTest, NoBikeLeavesTheRigIdleWithoutErrors) {
    MakeRig();
    rig->transform()->SetPosition({1, 2, 3});
    // Counted after the rig has been made, so a line logged during its set-up does not use up the
    // one warning allowed below.
    const int warnings = Warnings();
    Frames(120);
    rig->ChangeCamera();
    rig->FinalView();
    Frames(60);
    EXPECT_EQ(Errors(), 0);
    EXPECT_LE(Warnings() - warnings, 1) << "at most the refused final view, never a line per frame";
    // An exact comparison: without a bike the rig must leave its position alone, even after both
    // view requests.
    EXPECT_EQ(rig->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(RigTest, DestroyedBikeLeavesTheRigWhereItWas) {
    MakeBike();
    MakeRig();
    Frames(5);
    const Vector3 p = rig->transform()->position();
    // From here on bike points to a destroyed object, so the test uses only the position saved
    // before.
    Destroy(bike);
    Frames(60);
    EXPECT_EQ(rig->transform()->position(), p);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RigTest, TargetWithoutABikeComponentIsNotFollowed) {
    MakeRig();
    // Wall serves as a plain box here. With a Rigidbody it resembles a vehicle but has no
    // BikeControl, so the rig must not take it as its bike.
    auto* box = Wall({0, 0, 5}, {1, 1, 1});
    box->AddComponent<Rigidbody>();
    rig->SetTarget(box);
    Frames(30);
    EXPECT_FALSE(rig->playerCar);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RigTest, RenderingOffKeepsTheCameraObjectInactive) {
    MakeBike();
    MakeRig();
    rig->ToggleCamera(false);
    // The rig's own updates run in these frames and must not switch the camera object back on; the
    // same wait follows the second toggle.
    Frames(2);
    EXPECT_FALSE(cam->gameObject()->activeSelf());
    rig->ToggleCamera(true);
    Frames(2);
    EXPECT_TRUE(cam->gameObject()->activeSelf());
}
