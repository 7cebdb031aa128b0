// The dash readout (speed in the player's unit rounded half to even, the gear, writes only on a
// change, the first-person-only dash, bad set-ups) and the fork that follows the front spring.
#include <climits>

#include "BikeFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/bike/DigitalSpeedDisplay.h"
#include "game/bike/ForkVisualFromWheel.h"
#include "game/bike/camera/CameraSwitch.h"

using namespace eng;

namespace {

// Builds small set-ups, runs them frame by frame and reads back what the components leave behind:
// the dash's number and colours from its renderer's property block, the fork's travel and spin
// from transforms and the spin angle. In the dash tests Dash comes first, because it fills the
// bike and renderer that the other helpers and tests use. FirstPerson has to follow before a frame
// is expected to show a number, as a hidden dash writes none. The fork test instead lets a whole
// bike settle on the ground.
class DashReadoutTest : public BikeTest {
protected:
    /// A bike whose numbers the test sets (its body never steps), with a dash below it.
    DigitalSpeedDisplay* Dash(DisplayMode mode = DisplayMode::Speed, bool withBike = true,
                              const char* shader = DigitalSpeedDisplay::kShaderName) {
        auto* go = GameObject::Create(withBike ? "Player(Clone)" : "Loose");
        if (withBike) bike = go->AddComponent<BikeControl>();
        auto* d = GameObject::Create("DashSpeed");
        // The readout is put together while inactive and switched on last, so it wakes with its
        // parent bike, material and mode in place.
        d->SetActive(false);
        d->transform()->SetParent(go->transform(), false);
        d->AddComponent<MeshFilter>()->SetMeshName("Quad");
        renderer = d->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<Material>(shader));
        auto* dash = d->AddComponent<DigitalSpeedDisplay>();
        dash->mode = mode;
        d->SetActive(true);
        return dash;
    }
    /// The number in the renderer's block, or NaN when none was written.
    float Shown() const {
        // NaN equals no number, so a comparison with an expected value also fails when nothing was
        // written.
        MaterialPropertyBlock b;
        renderer->GetPropertyBlock(b);
        return b.floats.count("_Speed") ? b.floats.at("_Speed") : NAN;
    }
    // The flag is set before the event is raised, so a listener that reads it sees the new view.
    static void FirstPerson(bool on) {
        CameraSwitch::IsFirstPersonActive = on;
        CameraSwitch::FirstPersonChanged.Invoke(on);
    }

    BikeControl* bike = nullptr;
    MeshRenderer* renderer = nullptr;
};

struct SpeedCase {
    const char* name;
    int units;
    float kmHora;
    float shown;
};
class DashSpeed : public DashReadoutTest, public ::testing::WithParamInterface<SpeedCase> {};

// 12.5 gives 12 and 13.5 gives 14, each the even neighbour; rounding halves upward would show 13
// for the first.
TEST_P(DashSpeed, ShowsTheSpeedInThePlayersUnitRoundedHalfToEven) {
    Prefs::SetInt("intUnits", GetParam().units);
    Dash();
    FirstPerson(true);
    bike->kmHora = GetParam().kmHora;
    Frame();
    EXPECT_EQ(Shown(), GetParam().shown);
}

// With units 1, 100 km/h is about 62.1 mph and shows as 62. The names become part of the test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Values, DashSpeed,
                         ::testing::Values(SpeedCase{"HalfDown", 0, 12.5f, 12}, SpeedCase{"HalfUp", 0, 13.5f, 14},
                                           SpeedCase{"Rest", 0, 0, 0}, SpeedCase{"Fast", 0, 187.6f, 188},
                                           SpeedCase{"Mph", 1, 100, 62}, SpeedCase{"MphRest", 1, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DashReadoutTest, GearShowsDashesInNeutralAndReverse) {
    auto* dash = Dash(DisplayMode::Gear);
    FirstPerson(true);
    // -1 is the number that stands for dashes. The first case has gear 1 engaged as well, so
    // neutral must win over the gear number.
    struct { int gear; bool neutral; float shown; } cases[] = {{1, true, -1}, {0, false, -1}, {1, false, 1}, {4, false, 4}};
    for (auto& c : cases) {
        bike->currentGear = c.gear;
        bike->NeutralGear = c.neutral;
        Frame();
        EXPECT_EQ(Shown(), c.shown) << "gear " << c.gear << (c.neutral ? " neutral" : "");
    }
    EXPECT_EQ(dash->_lastShown, 4);
}

TEST_F(DashReadoutTest, WritesOnlyWhenTheNumberChanges) {
    auto* dash = Dash();
    FirstPerson(true);
    bike->kmHora = 50.2f;
    Frame();
    ASSERT_EQ(Shown(), 50);
    // A mark in the block survives as long as the number stays the same.
    MaterialPropertyBlock b;
    renderer->GetPropertyBlock(b);
    b.SetFloat("_Speed", 777);
    renderer->SetPropertyBlock(b);
    // 50.2 and 49.8 both round to 50, so no write is due and the 777 stays. The dash therefore
    // compares with the number it last showed, not with what the block holds.
    bike->kmHora = 49.8f;
    Frame();
    EXPECT_EQ(Shown(), 777);
    bike->kmHora = 51;
    Frame();
    EXPECT_EQ(Shown(), 51);
    dash->RefreshUnits();  // forces one write of the same number
    renderer->GetPropertyBlock(b);
    b.SetFloat("_Speed", 777);
    renderer->SetPropertyBlock(b);
    Frame();
    EXPECT_EQ(Shown(), 51);
}

TEST_F(DashReadoutTest, ShowsOnlyInTheFirstPersonView) {
    Dash();
    // No view change has been announced yet, so the dash must start out hidden by itself.
    Frame();
    EXPECT_FALSE(renderer->enabled());
    bike->kmHora = 30;
    Frame();
    EXPECT_TRUE(std::isnan(Shown())) << "a hidden dash writes nothing";
    FirstPerson(true);
    // No frame runs between the event and this check: the renderer is switched by the event, while
    // the number waits for the next frame.
    EXPECT_TRUE(renderer->enabled());
    Frame();
    EXPECT_EQ(Shown(), 30);
    FirstPerson(false);
    EXPECT_FALSE(renderer->enabled());
}

TEST_F(DashReadoutTest, ColourOverrideGoesIntoTheBlock) {
    auto* dash = Dash();
    // The colours are read back without a frame in between, so the call has to write them at once,
    // even with the dash hidden.
    dash->SetColorOverride(Color::red, Color::green);
    MaterialPropertyBlock b;
    renderer->GetPropertyBlock(b);
    EXPECT_EQ(b.GetColor("_BgColor"), Color::red);
    EXPECT_EQ(b.GetColor("_SegColor"), Color::green);
    EXPECT_TRUE(dash->OverridesColors());
}

TEST_F(DashReadoutTest, WithoutABikeWarnsAndStaysBlank) {
    Dash(DisplayMode::Speed, false);
    FirstPerson(true);
    // Ten steps with a count of one show that the warning is not repeated while the bike is
    // missing.
    Steps(10);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "[DigitalSpeedDisplay] No se encontró BikeControl en los padres de DashSpeed"), 1);
    EXPECT_TRUE(std::isnan(Shown()));
}

TEST_F(DashReadoutTest, WithoutItsMaterialWarnsOnceAndCarriesOn) {
    Dash(DisplayMode::Speed, true, "Standard");
    FirstPerson(true);
    bike->kmHora = 20;
    Steps(10);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "the dash has no \"Custom/SegmentDisplay\" material"), 1);
    // The number goes into the property block, so it is written whatever shader the material has.
    EXPECT_EQ(Shown(), 20);
}

class ForkTest : public BikeTest {};

TEST_F(ForkTest, LowerForkFollowsTheFrontSpringAndTheWheelSpins) {
    Ground();
    auto* b = Bike();
    auto* front = b->ruedaDelantera.get();
    auto* fork = Child(b->transform(), "FrontFork", {0, -0.1f, 0.7f});
    // The lean separates the fork's own axis from the world's up: travel along the wrong one would
    // show as a change in the lower part's local z.
    fork->SetLocalEulerAngles({-25, 0, 0});
    auto* lower = Child(fork, "ForkLower", {0, 0.05f, 0});
    auto* mesh = Child(fork, "WheelMesh", {0, 0, 0});
    auto* f = fork->gameObject()->AddComponent<ForkVisualFromWheel>();
    f->wheel = Handle<WheelCollider>(front);
    f->forkLower = Handle<Transform>(lower);
    f->travelAxis = Handle<Transform>(fork);
    f->wheelVisual = Handle<Transform>(mesh);
    // Without smoothing the lower part has no lag, so its position can be compared directly with
    // the current compression.
    f->travelSmooth = 0;
    f->Awake();  // rest poses as placed above, whenever creation ran
    Activate(b);
    Seconds(1);
    ASSERT_TRUE(front->isGrounded());
    float c = front->compression();
    // At least 0.05 x 0.6 = 3 cm of travel, so a fork that never moved cannot pass. A compression
    // of 0.2 would put the lower part at 0.05 + 0.12 = 0.17.
    ASSERT_GT(c, 0.05f);
    // Compression 1 would be 0.6 m up the fork's own axis.
    EXPECT_NEAR(lower->localPosition().y, 0.05f + c * 0.6f, 1e-4f);
    EXPECT_NEAR(lower->localPosition().z, 0, 1e-4f);

    Body(b)->SetVelocity(b->transform()->forward() * 5);
    Steps(5);
    float before = f->_spinAngle;
    Frame(0.02f);
    // The difference is wrapped because the angle may pass 360 within the frame: from 350 to 20 is
    // -330, which becomes 30.
    float turned = Mathf::Repeat(f->_spinAngle - before, 360);
    // One rpm is 6 degrees a second, so 100 rpm turns the wheel 12 degrees in 0.02 s.
    EXPECT_NEAR(turned, Mathf::Repeat(front->rpm() * 6 * 0.02f, 360), 1.0f);
    // With a wheel at rest both sides above would be 0 and agree without proving anything.
    EXPECT_GT(front->rpm(), 10);
}

}  // namespace
