// The package's scene manager, dashboard feed and the too-far sign.
#include "CarFixture.h"
#include "engine/ui/Graphic.h"
#include "game/vehicles/kadrel/Kadrel_DashboardInputs.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"

// Checks how the scene manager tracks cars, how the dashboard mirrors the active one, and how a
// sign follows an AI car's flag. The manager is a shared instance that cars join by themselves
// once the scene steps and leave when destroyed. The dashboard and the sign get no reference to a
// car from the tests; they find their source on their own, so time has to advance before their
// output is checked.
TEST_F(CarTest, SpawnedCarsAndAIDriversJoinTheListAndLeaveItWhenDestroyed) {
    auto* mgr = Kadrel_SceneManager::Instance();
    Ground();
    auto* player = Car({0, 0.55f, 0}, "PlayerCar");
    auto* rival = Car({10, 0.55f, 0}, "Rival", {"FL", "FR", "RL", "RR"}, eng::Json::object(), true);
    Steps(2);
    ASSERT_EQ(mgr->allVehicles.size(), 2u);
    EXPECT_EQ(mgr->activePlayerVehicle.get(), player) << "the first player car; an AI car never";
    eng::Destroy(rival->gameObject());
    Steps(1);
    EXPECT_EQ(mgr->allVehicles.size(), 1u);
}

TEST_F(CarTest, DashboardFollowsTheActivePlayerCarWhileItTakesInput) {
    auto* mgr = Kadrel_SceneManager::Instance();
    // Turned off so that the explicit RegisterPlayer call below decides which car is active and
    // whether it may be controlled.
    mgr->registerFirstVehicleAsPlayer = false;
    auto* dash = eng::GameObject::Create("Dash")->AddComponent<Kadrel_DashboardInputs>();
    auto* car = SettledCar();
    car->speed = 0;
    mgr->RegisterPlayer(car, true, true);
    car->externalController = true;
    car->gasInput = 1;
    // Gas is applied throughout, so the dashboard would have a changing speed to show if it did
    // not skip externally driven cars.
    Seconds(3);
    EXPECT_FLOAT_EQ(dash->KMH, 0) << "an externally driven car is not shown";
    car->externalController = false;
    // One frame is enough, since the dashboard copies the car's values on each update.
    eng::Runtime::AdvanceFrames(1, kDt);
    EXPECT_NEAR(dash->KMH, car->speed, 1e-3f);
    EXPECT_NEAR(dash->RPM, car->engineRPM, 1e-3f);
    EXPECT_EQ(dash->direction, car->direction);
    // Deregistering also takes control away from the car, so it no longer answers to input once it
    // stops being the active one.
    mgr->DeRegisterPlayer();
    EXPECT_FALSE(car->canControl);
    EXPECT_EQ(mgr->activeCar(), nullptr);
}

TEST_F(CarTest, TooFarSignShowsWhileCarAI2sPlayerIsAway) {
    Ground();
    auto* ai = Car({0, 0.55f, 0}, "CarAI2", {"Llanta1S", "Llanta1E", "Llanta1X", "Llanta1Y"}, eng::Json::object(), true)
                   ->GetComponent<Kadrel_AICarController>();
    auto* sign = eng::GameObject::Create("Sign");
    auto* image = sign->AddComponent<eng::ui::Image>();
    // Added after the Image on the same object, whose enabled state it switches.
    sign->AddComponent<IndicatorOnOff>();
    ai->lejos = true;
    // The sign may lag behind the flag; 1.1 s is the delay allowed in either direction.
    eng::Runtime::AdvanceSeconds(1.1f, kDt);
    EXPECT_TRUE(image->enabled());
    ai->lejos = false;
    eng::Runtime::AdvanceSeconds(1.1f, kDt);
    EXPECT_FALSE(image->enabled());
}
