// Lamps and their lighting: turn signals and hazards, broken lamps, soft fades, a chained trailer.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleLights.h"

using namespace eng;

// Follows a switch from the car's lighting down to single lamps, and checks the lamps' on flag and
// glow as time passes. Lamps are added before the CarLighting that controls them, and a frame runs
// before the first switch. CarWithLamps gives two hard turn lamps and one soft main lamp, so
// blinking can be read at once while fading needs time to advance. Damage acts on a lamp itself
// and overrides what it is told to do.
class VehicleLightsTest : public FrameworkTest {
protected:
    LightObject* Lamp(Transform* parent, const std::string& name, CarLightType type, bool soft = false) {
        auto* go = Mesh(name, parent, {0, 0.6f, 0}, {0.2f, 0.1f, 0.05f});
        // Inactive until the type, the switching mode and the material are set, so the lamp wakes
        // with its final settings.
        go->SetActive(false);
        auto* l = go->AddComponent<LightObject>();
        l->CarLightType = type;
        l->IsSoftSwitch = soft;
        l->OnLightMaterial = std::make_shared<Material>();
        go->SetActive(true);
        return l;
    }
    CarController* CarWithLamps() {
        auto* c = Vehicle<CarController>({0, 20, 0}, false);
        left = Lamp(c->transform(), "Left", CarLightType::TurnLeft);
        right = Lamp(c->transform(), "Right", CarLightType::TurnRight);
        head = Lamp(c->transform(), "Head", CarLightType::Main, true);
        lighting = c->gameObject()->AddComponent<CarLighting>();
        // The car floats without gravity, since these tests need time to pass but no driving.
        Awake(c)->RB()->useGravity = false;
        Frame(0.02f);
        return c;
    }
    LightObject *left = nullptr, *right = nullptr, *head = nullptr;
    CarLighting* lighting = nullptr;
};

TEST_F(VehicleLightsTest, TheLeftSignalBlinksHalfASecondOnAndOffAndStopsAtTheSecondPress) {
    CarWithLamps();
    std::vector<std::pair<CarLightType, bool>> events;
    lighting->OnSetActiveLight.Subscribe([&](CarLightType t, bool on) { events.push_back({t, on}); });
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_TRUE(left->LightIsOn());
    // The phases are 0 to 0.5 s on, 0.5 to 1 s off, then on again. The checks at 0.4, 0.6 and 1.1
    // s keep clear of the edges, where a frame more or less would matter.
    Runtime::AdvanceSeconds(0.4f, 0.02f);
    EXPECT_TRUE(left->LightIsOn());
    Runtime::AdvanceSeconds(0.2f, 0.02f);  // 0.6 s: off
    EXPECT_FALSE(left->LightIsOn());
    Runtime::AdvanceSeconds(0.5f, 0.02f);  // 1.1 s: on again
    EXPECT_TRUE(left->LightIsOn());
    EXPECT_FALSE(right->LightIsOn());
    // Asking for the state that is already set turns it off. The lamp goes dark at once, although
    // it is 0.1 s into an on phase.
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_FALSE(left->LightIsOn());
    EXPECT_EQ(lighting->CurrentTurnsState, TurnsStates::Off);
    // One event for the start and one for the stop: the blinks in between raise none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.back(), std::make_pair(CarLightType::TurnLeft, false));
    // A full blink period later, a blink still running would be back in its on phase and light the
    // lamp.
    Runtime::AdvanceSeconds(1, 0.02f);
    EXPECT_FALSE(left->LightIsOn());
}

TEST_F(VehicleLightsTest, HazardAfterTheLeftSignalBlinksEveryTurnLampTogether) {
    CarWithLamps();
    lighting->TurnsEnable(TurnsStates::Left);
    // At 0.6 s the left lamp is in its dark phase. The hazard has to start a new cycle, or the two
    // sides would blink out of step.
    Runtime::AdvanceSeconds(0.6f, 0.02f);
    lighting->TurnsEnable(TurnsStates::Alarm);
    EXPECT_TRUE(left->LightIsOn());
    EXPECT_TRUE(right->LightIsOn());
    Runtime::AdvanceSeconds(0.6f, 0.02f);
    EXPECT_FALSE(left->LightIsOn());
    EXPECT_FALSE(right->LightIsOn());
}

TEST_F(VehicleLightsTest, ABrokenLampStaysDarkAndLightsAgainAfterARestore) {
    CarWithLamps();
    // Far more damage than the lamp can take, so it is dead whatever its health.
    left->SetDamage(1000);
    left->Switch(true, false);
    EXPECT_FALSE(left->LightIsOn());
    left->RestoreObject();
    // The test asks for light again after the restore, since the earlier request was refused while
    // the lamp was broken.
    left->Switch(true, false);
    EXPECT_TRUE(left->LightIsOn());
}

TEST_F(VehicleLightsTest, ALitLampThatDiesClearsItsFlag) {
    CarWithLamps();
    left->Switch(true, true);
    ASSERT_TRUE(left->LightIsOn());
    left->SetDamage(1000);
    // No switch is called here: the lamp's death alone must clear the flag, or it would go on
    // reporting light.
    EXPECT_FALSE(left->LightIsOn());
}

TEST_F(VehicleLightsTest, ASoftLampLightsInATenthAndDarkensInHalfASecond) {
    CarWithLamps();
    lighting->SwitchMainLights();
    // 0.06 s is inside the 0.1 s rise, so the glow lies between dark and its full value of 2.
    Runtime::AdvanceSeconds(0.06f, 0.02f);
    EXPECT_LT(head->EmissionColor().r, 2.0f);
    EXPECT_GT(head->EmissionColor().r, 0.0f);
    Runtime::AdvanceSeconds(0.1f, 0.02f);
    EXPECT_FLOAT_EQ(head->EmissionColor().r, 2.0f);
    lighting->SwitchMainLights();
    // Darkening takes five times as long: at 0.3 s some glow is left, at 0.6 s the 0.5 s fade is
    // over.
    Runtime::AdvanceSeconds(0.3f, 0.02f);
    EXPECT_GT(head->EmissionColor().r, 0.0f);
    Runtime::AdvanceSeconds(0.3f, 0.02f);
    EXPECT_FLOAT_EQ(head->EmissionColor().r, 0.0f);
    // The fade must also end, not just reach zero, or it would go on working each frame.
    EXPECT_FALSE(head->SoftSwitching());
    // A forced switch jumps straight to the end.
    head->Switch(true, true);
    EXPECT_FLOAT_EQ(head->EmissionColor().r, 2.0f);
}

TEST_F(VehicleLightsTest, AChainedLightingSwitchesWithTheCar) {
    CarWithLamps();
    // The trailer is not parented to the car, so the link made below is the only way a switch can
    // reach its lamps.
    auto* trailer = GameObject::Create("TrailerLights");
    auto* tHead = Lamp(trailer->transform(), "THead", CarLightType::Main);
    auto* tLeft = Lamp(trailer->transform(), "TLeft", CarLightType::TurnLeft);
    auto* tl = trailer->AddComponent<CarLighting>();
    // Lets the trailer's lighting start before it is chained and used.
    Frame(0.02f);
    lighting->SetAdditionalLighting(tl);
    lighting->SwitchMainLights();
    EXPECT_TRUE(tHead->LightIsOn());
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_TRUE(tLeft->LightIsOn());
    // The turn state itself is passed on, so the trailer runs the signal as its own and not just a
    // copied lamp.
    EXPECT_EQ(tl->CurrentTurnsState, TurnsStates::Left);
}

TEST_F(VehicleLightsTest, ReverseLampsFollowTheGear) {
    auto* c = Vehicle<CarController>({0, 20, 0}, false);
    auto* rev = Lamp(c->transform(), "Rev", CarLightType::Reverse);
    c->gameObject()->AddComponent<CarLighting>();
    Awake(c)->RB()->useGravity = false;
    Frame(0.02f);
    // No lighting call is made: the lamp must react to the gear change, with -1 as reverse.
    c->SetCurrentGear(-1);
    EXPECT_TRUE(rev->LightIsOn());
    c->SetCurrentGear(1);
    EXPECT_FALSE(rev->LightIsOn());
}
