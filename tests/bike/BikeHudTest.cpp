// The HUD relay on "THE MANAGER": dash texts, rpm bar, stoppie gate, touch handlers and the reset.
#include "BikeFixture.h"

#include <cmath>
#include <utility>

namespace {

/// A dash over a bike without a body, so that no physics step changes the values under test.
class DashTest : public BikeTest {
protected:
    // The HUD exists before the bike component is added, and the single frame at the end gives
    // both a turn, so each test starts with a HUD that has met its bike. The pointers are
    // borrowed; nothing here deletes them.
    void SetUp() override {
        BikeTest::SetUp();
        auto* go = eng::GameObject::Create("Player(Clone)");
        cam = Manager();
        bike = go->AddComponent<BikeControl>();
        Frame();
    }
    std::string Gear() const { return cam->BikeUI.GearText->text; }
    BikeControl* bike = nullptr;
    BikeCamera* cam = nullptr;
};

}  // namespace

TEST_F(DashTest, GearLetters) {
    // The letter depends on more than the gear. In automatic, gear 3 at 0.5 reads N because the
    // bike hardly moves, and gear 0 reads R at 3 but N at 0.5. In manual the neutral flag decides
    // N even at 10, and gear 4 at rest still reads 4. The rear flag goes with the letter R, not
    // with gear 0.
    struct { bool automatic, neutral; int gear; float speed; const char* text; bool rear; } cases[] = {
        {true, false, 3, 0.5f, "N", false}, {true, false, 0, 3, "R", true},   {true, false, 2, 20, "2", false},
        {true, false, 0, 0.5f, "N", false}, {false, true, 0, 10, "N", false}, {false, false, 0, 0, "R", true},
        {false, false, 4, 0, "4", false},
    };
    for (auto c : cases) {
        bike->bikeSetting.automaticGear = c.automatic;
        bike->NeutralGear = c.neutral;
        bike->currentGear = c.gear;
        bike->speed = c.speed;
        // Called directly instead of through a frame, so no update can change the values between
        // setting and showing them.
        cam->ShowBikeUI();
        EXPECT_EQ(Gear(), c.text) << c.gear << " at " << c.speed;
        EXPECT_EQ(cam->rear, c.rear);
        EXPECT_EQ(cam->gearst, c.gear);
    }
    // The fraction is cut off, not rounded: 87.9 shows as 87.
    bike->speed = 87.9f;
    cam->ShowBikeUI();
    EXPECT_EQ(cam->BikeUI.speedText->text, "87");
}

TEST_F(DashTest, ASpeedBeyondAnyIntShowsClampedNotWrapped) {
    // The int conversion of 1e30 or NaN is undefined; the dash shows a bounded number instead.
    for (auto [speed, text] : {std::pair{1e30f, "99999"}, std::pair{-1e30f, "-99999"}, std::pair{std::nanf(""), "0"}}) {
        // Both ends stop at five digits. NaN compares false with either limit, so it needs its own
        // result, 0.
        bike->speed = speed;
        cam->ShowBikeUI();
        EXPECT_EQ(cam->BikeUI.speedText->text, text) << speed;
    }
}

TEST_F(DashTest, ReverseOnTheDashTurnsTheBikeDirection) {
    bike->currentGear = 0;
    bike->speed = 3;
    // One frame is enough for the dash to set rear, but the direction is read only after a second
    // one, because the bike may take the flag over in its next update.
    Frame();
    EXPECT_TRUE(cam->rear);
    Frame();
    EXPECT_EQ(bike->direction, -1);
    bike->currentGear = 1;
    Frame();
    Frame();
    EXPECT_EQ(bike->direction, 1);
}

TEST_F(DashTest, RpmBarTurnsRedAboveFourFifths) {
    // The bar shows 0.2 + rpm / 5000, capped at 1: 3000 gives 0.8, 3001 gives 0.8002, and 9000
    // would give 2 but stops at 1. Red starts strictly above 0.8, so 3000 itself keeps the normal
    // colour.
    struct { float rpm, value; bool red; } cases[] = {{0, 0.2f, false}, {3000, 0.8f, false}, {3001, 0.8002f, true}, {9000, 1, true}};
    for (auto c : cases) {
        bike->motorRPM = c.rpm;
        Frame();
        EXPECT_NEAR(cam->slider->value(), c.value, 1e-4f) << c.rpm;
        EXPECT_EQ(cam->FillRPM->color == eng::Color(1, 0, 0, 1), c.red) << c.rpm;
    }
}

TEST_F(DashTest, UnitsLabelFollowsTheSetting) {
    EXPECT_EQ(cam->UnitLetra->text, "KMH");
    cam->SelectMH();
    EXPECT_EQ(cam->UnitLetra->text, "MPH");
    EXPECT_FLOAT_EQ(bike->multiplicador, 1.68f);
    // The way back goes through the bike's own method, not the HUD's, and must restore the factor
    // 2.7.
    bike->selectKM();
    EXPECT_FLOAT_EQ(bike->multiplicador, 2.7f);
}

TEST_F(DashTest, StoppieButtonAcceptsTouchesOnlyWhenMovingInAForwardGear) {
    // Both conditions must hold. The speed limit of 5 is inclusive, and gear 0 refuses touches
    // even at 30.
    struct { float kmh; int gear; bool target; } cases[] = {{4.9f, 2, false}, {5, 1, true}, {30, 0, false}, {30, 3, true}};
    for (auto c : cases) {
        bike->kmHora = c.kmh;
        bike->currentGear = c.gear;
        for (int i = 0; i < 35; ++i) Frame();  // past the next 1 s check
        EXPECT_EQ(cam->Stoppie->raycastTarget, c.target) << c.kmh << " in " << c.gear;
    }
}

TEST_F(DashTest, HandlersWriteTheBikeFields) {
    // No frame runs between these calls and the checks, so each handler has to write to the bike
    // at once.
    cam->BikeAccelForward(1);
    cam->BikeAccelBack(-0.5f);
    cam->BikeSteer(-1);
    cam->BikeShift(true);
    cam->BikeStoppie(true);
    cam->BikeBurnout(true);
    cam->BikeHandBrake(true);
    EXPECT_FLOAT_EQ(bike->accelFwd, 1);
    EXPECT_FLOAT_EQ(bike->accelBack, -0.5f);
    EXPECT_FLOAT_EQ(bike->steerAmount, -1);
    EXPECT_TRUE(bike->shift && bike->stoppie && bike->burnout && bike->brake);
    // the same through the bindings the HUD buttons use
    auto* info = eng::TypeRegistry::Of<BikeCamera>();
    // The values differ from those set above, so a binding that is found but does not pass its
    // argument on would fail the checks.
    info->FindMethod("BikeAccelForward")->Call(cam, eng::CallArg(0.25f));
    info->FindMethod("BikeShift")->Call(cam, eng::CallArg(false));
    EXPECT_FLOAT_EQ(bike->accelFwd, 0.25f);
    EXPECT_FALSE(bike->shift);
}

TEST_F(BikeTest, HudWithoutABikeDoesNothing) {
    auto* cam = Manager();
    Frame();
    cam->BikeAccelForward(1);
    // With no bike in the scene, the direct calls and the held keys must all return without
    // logging an error.
    cam->RestBike();
    cam->ShowBikeUI();
    eng::Input::SetScriptedKey(eng::KeyCode::G, true);
    eng::Input::SetScriptedKey(eng::KeyCode::R, true);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Errors(), 0);
}

TEST_F(BikeTest, RestartLiftsAndRightsTheBikeOncePerTwoSeconds) {
    Ground();
    // The reset goes through the HUD, so the scene needs one before RestartBike can have an
    // effect.
    Manager();
    auto* b = Activate(Bike({3, 0.75f, 4}));
    Seconds(1);
    auto* rb = Body(b);
    // A heading of 90 degrees with a roll of 70: the reset must keep the heading and remove only
    // the roll.
    rb->SetRotation(eng::Quaternion::Euler(0, 90, 70));
    rb->SetVelocity({1, 0, 2});
    eng::Vector3 before = rb->position();
    b->RestartBike();
    EXPECT_NEAR(rb->position().y, before.y + 2, 1e-3f);
    EXPECT_NEAR(b->transform()->up().y, 1, 1e-3f);
    EXPECT_NEAR(b->transform()->rotation().eulerAngles().y, 90, 0.1f);
    // The old motion is gone at once. The lift is a force, so it shows in the velocity only after
    // the next physics step.
    EXPECT_FLOAT_EQ(rb->velocity().magnitude(), 0);
    Steps(1);
    EXPECT_GT(rb->velocity().y, 1);  // the lift of 100 000 N in one step
    float y = rb->position().y;
    b->RestartBike();  // too soon
    EXPECT_FLOAT_EQ(rb->position().y, y);
    // Just past the two seconds between resets, so the next call counts again.
    Seconds(2.1f);
    float later = rb->position().y;
    b->RestartBike();
    EXPECT_NEAR(rb->position().y, later + 2, 1e-3f);
}

TEST_F(BikeTest, KeyGResetsTheBike) {
    Ground();
    auto* b = Activate(Bike());
    auto* cam = Manager();
    Seconds(1);
    float y = Body(b)->position().y;
    eng::Input::SetScriptedKey(eng::KeyCode::G, true);
    Frame(kDt);
    // The reset raises the bike by 2; the bound of 1.5 leaves room for what the physics does
    // within the same frame.
    EXPECT_GT(Body(b)->position().y, y + 1.5f);
    // The waiting time is set to 2 and already reduced by this frame's length.
    EXPECT_FLOAT_EQ(cam->restTime, 2 - kDt);
}

// The parameter picks the way to the reset: true presses G, false calls RestartBike.
class ResetAfterCrashTest : public BikeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResetAfterCrashTest, ResetClearsTheCrashSoTheBikeStaysUpAndRidesOn) {
    const bool byKey = GetParam();
    Ground();
    Manager();
    auto* b = Activate(Bike());
    Seconds(1);
    b->Crash(150);
    // Gives the crash time to play out, so the reset starts from a fallen bike and not from one
    // that is still upright.
    Seconds(3);
    ASSERT_TRUE(b->crash);
    if (byKey) {
        eng::Input::SetScriptedKey(eng::KeyCode::G, true);
        Frame(kDt);
        // Released again, so that a held key cannot cause a second reset once the two seconds are
        // over, which would hide a new fall.
        eng::Input::SetScriptedKey(eng::KeyCode::G, false);
    } else {
        b->RestartBike();
    }
    EXPECT_FALSE(b->crash);
    // Long enough for the bike to drop from the lift, settle, and raise the crash flag again if it
    // does not stay up.
    Seconds(3);
    EXPECT_FALSE(b->crash) << "fell over again";
    EXPECT_LT(b->Tilt(), 10);
    eng::Input::SetScriptedAxis("Vertical", 1);
    Seconds(2);
    EXPECT_GT(b->kmHora, 5) << "the input answers again";
    EXPECT_FALSE(b->crash);
}

INSTANTIATE_TEST_SUITE_P(Reset, ResetAfterCrashTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "KeyG" : "RestartBike"); });
