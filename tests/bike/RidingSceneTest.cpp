// The generated content: the eighteen bike templates and the riding base scene with the city.
#include <cstdlib>
#include <set>
#include <tuple>

#include "BikeFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/CreateCars.h"
#include "game/bike/EngineSoundFeed.h"
#include "game/bike/TouchHoldButton.h"
#include "game/missions/CreateRaces.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiScreen.h"

namespace {

// The environment variable names the source tree; without it the content is looked up under the
// working directory. The null check matters because a std::string cannot be built from a null
// pointer.
std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : ".") + "/content";
}

/// Errors other than those of world components that are not written yet.
int OwnErrors() {
    // Warnings count as well as errors. Each counted message is also reported as a test failure,
    // so its text appears in the output and not just the total.
    int n = 0;
    for (auto& e : eng::Log::History()) {
        if (e.level < eng::LogLevel::Warning) continue;
        const auto& t = e.text;
        // Messages are matched by substring, so new wording in one of them makes it count again.
        // The audio entry lets the tests run on a machine without a sound device.
        bool world = t.find("TrafficWaypoint") != std::string::npos || t.find("AdditiveSceneTrigger") != std::string::npos ||
                     t.find("has no field \"color\"") != std::string::npos || t.find("heightfield") != std::string::npos ||
                     t.find("no output device") != std::string::npos;
        if (!world) {
            ++n;
            ADD_FAILURE() << t;
        }
    }
    return n;
}

class ContentBikeTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        // The root is set after the base set-up and before any test body, since the templates and
        // scenes are looked up beneath it.
        eng::Resources::SetRoot(ContentRoot());
    }
    // Starts a ride the way the game does, from the saved bike index. The index has to be stored
    // before the scenes load, because the bike is spawned from it during loading.
    void Ride(int carSelected) {
        eng::Prefs::SetInt("CarSelected", carSelected);
        // The first load replaces what is open and the second adds to it, so the order matters.
        // The flush completes both before any time is simulated.
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        eng::SceneManager::FlushPendingLoads();
        Seconds(1);  // settled on its wheels
    }
};

}  // namespace

TEST_F(ContentBikeTest, EighteenTemplatesSpawnAsThePlayerWithTheirOwnTuning) {
    // Power, top speed and mass together identify a bike's tuning. A set drops duplicates, so two
    // bikes with the same three values would leave fewer than 18 entries.
    std::set<std::tuple<float, float, float>> tunings;
    float previousPower = 0;
    for (int i = 0; i < 18; ++i) {
        auto t = eng::Resources::Load<eng::Template>("bikes/Bike" + std::to_string(i));
        ASSERT_NE(t, nullptr) << i;
        auto* go = eng::Instantiate(*t);
        ASSERT_NE(go, nullptr);
        // The other tests find the bike in the scene by this exact name, so every template has to
        // produce it.
        EXPECT_EQ(go->name(), "Player(Clone)");
        auto* b = go->GetComponent<BikeControl>();
        ASSERT_NE(b, nullptr);
        // The accepted range is 215 to 285 kg.
        EXPECT_NEAR(b->myRigidbody->mass, 250, 35) << i;
        for (auto* w : {b->ruedaDelantera.get(), b->ruedaTrasera.get()}) {
            ASSERT_NE(w, nullptr) << i;
            EXPECT_FLOAT_EQ(w->radius, 0.3f);
        }
        EXPECT_TRUE(b->bikeSetting.MainBody.get() && b->bikeSetting.bikeSteer.get()) << i;
        EXPECT_TRUE(b->colliderFrontCrash.get() && b->colliderBackCrash.get()) << i;
        // The crash colliders must exist but start switched off.
        EXPECT_FALSE(b->colliderFrontCrash->gameObject()->activeSelf());
        EXPECT_TRUE(b->brakeRenderer.get() && !b->bikeLights.brakeLights.empty()) << i;
        EXPECT_TRUE(b->sparks()[0].get() && b->sparks()[3].get()) << i;
        EXPECT_NE(b->bikeParticles.brakeParticlePrefab.get(), nullptr);
        ASSERT_NE(b->TestCollScript.get(), nullptr);
        EXPECT_EQ(b->TestCollScript->gameObject()->name(), "Main");
        EXPECT_EQ(b->colliderObject->tag(), "PlayerColl");
        // Every sound the bike plays has a clip, and the top speed is the garage's, not a slip.
        ASSERT_TRUE(b->bikeSounds.switchGear.get() && b->bikeSounds.lowCrash.get()) << i;
        // A missing clip counts as length 0, so it fails the check with the bike's number instead
        // of crashing the run.
        EXPECT_GT(b->bikeSounds.switchGear->clip ? b->bikeSounds.switchGear->clip->length() : 0, 0.05f) << i;
        EXPECT_GT(b->bikeSounds.lowCrash->clip ? b->bikeSounds.lowCrash->clip->length() : 0, 0.3f) << i;
        ASSERT_EQ(b->bikeSetting.hitGround.size(), 2u);
        for (const auto& g : b->bikeSetting.hitGround) EXPECT_TRUE(g.brakeSound && g.groundSound) << i << " " << g.tag;
        EXPECT_GT(b->bikeSetting.LimitForwardSpeed, 100) << i;
        EXPECT_LT(b->bikeSetting.LimitForwardSpeed, 300) << i;
        tunings.insert({b->bikeSetting.bikePower, b->bikeSetting.LimitForwardSpeed, b->myRigidbody->mass});
        // the garage's power bar orders bikes 6 to 13 (classes C and A) by engine power
        if (i >= 6 && i <= 13) {
            // Bike 6 is compared with the starting 0 and each later one with its predecessor.
            // Equal powers fail too, as the order is strict.
            EXPECT_GT(b->bikeSetting.bikePower, previousPower) << i;
            previousPower = b->bikeSetting.bikePower;
        }
        // The frame after Destroy lets the removal take effect, so the next bike does not spawn on
        // top of this one.
        eng::Destroy(go);
        Frame();
    }
    EXPECT_EQ(tunings.size(), 18u);  // no two bikes ride alike
    EXPECT_EQ(OwnErrors(), 0);
}

TEST_F(ContentBikeTest, RidingSceneSpawnsTheSavedBikeAndRidesIt) {
    Ride(3);
    auto* go = eng::GameObject::Find("Player(Clone)");
    ASSERT_NE(go, nullptr);
    auto* b = go->GetComponent<BikeControl>();
    ASSERT_NE(b, nullptr);
    // The top speed serves as the bike's fingerprint: 550 x 0.22 = 121 shows that the saved index
    // 3 was used and not the fallback bike, whose limit is 132.
    EXPECT_FLOAT_EQ(b->bikeSetting.LimitForwardSpeed, 121);  // bike 3: speed bar 550 x 0.22
    auto* manager = eng::GameObject::Find("THE MANAGER");
    ASSERT_NE(manager, nullptr);
    auto* cam = manager->GetComponent<BikeCamera>();
    // The bike and the camera come from different places, a template and the scene, so their link
    // has to be made when the bike spawns.
    EXPECT_EQ(b->cameraScritp.get(), cam);
    EXPECT_LT(b->kmHora, 3);  // standing on its wheels
    EXPECT_TRUE(eng::GameObject::Find("CreateRaces")->GetComponent<CreateRaces>()->enabled());
    auto* feed = eng::GameObject::Find("EngineSound")->GetComponent<EngineSoundFeed>();
    EXPECT_EQ(feed->res2.get(), feed->Sport.get());

    // The scripted axis keeps its value until it is set again, so this is six seconds of full
    // throttle.
    eng::Input::SetScriptedAxis("Vertical", 1);
    Seconds(6);
    EXPECT_GE(b->currentGear, 2);
    EXPECT_GT(b->kmHora, 25);
    // The gear label is compared with the live gear, not a fixed number, so the check holds
    // whichever gear the bike has reached.
    EXPECT_EQ(cam->BikeUI.GearText->text, std::to_string(b->currentGear));
    EXPECT_FALSE(b->crash);
    EXPECT_LT(b->Tilt(), 10);
    // Checked last so that it covers messages from loading as well as from riding.
    EXPECT_EQ(OwnErrors(), 0);
}

TEST_F(ContentBikeTest, TouchButtonsDriveTheBikeInTouchMode) {
    Ride(0);
    auto* b = eng::GameObject::Find("Player(Clone)")->GetComponent<BikeControl>();
    // The bike exists only once the scenes are loaded, so the mode is switched on the spawned
    // instance.
    b->controlMode = ControlMode::touch;
    // Fixing the screen size makes the pixel positions below meaningful: 1280 - 80 = 1200 for the
    // throttle.
    eng::ui::UiScreen::Set(1280, 720);
    // The throttle button sits 80 px from the right edge, 230 px up.
    eng::Vector2 gas{1200, 230};
    auto hits = eng::ui::EventSystem::RaycastAll(gas);
    // Confirms that something lies under the point first, so a moved button fails here and not as
    // a bike that will not accelerate.
    ASSERT_FALSE(hits.empty());
    eng::ui::EventSystem::InjectPointer(gas, eng::ui::PointerAction::Down);
    Seconds(3);
    EXPECT_FLOAT_EQ(b->accelFwd, 1);
    EXPECT_FLOAT_EQ(b->accel, 1);
    EXPECT_GT(b->kmHora, 10);
    eng::ui::EventSystem::InjectPointer(gas, eng::ui::PointerAction::Up);
    Steps(1);
    // One physics step after the release is enough for the throttle to drop to 0.
    EXPECT_FLOAT_EQ(b->accel, 0);
    // steering under the left thumb
    eng::Vector2 right{210, 80};
    eng::ui::EventSystem::InjectPointer(right, eng::ui::PointerAction::Down);
    Steps(5);
    // steerAmount already shows the full input while steer stands at 0.35, so the two must not be
    // used interchangeably.
    EXPECT_FLOAT_EQ(b->steerAmount, 1);
    EXPECT_NEAR(b->steer, 0.35f, 1e-4f);
    eng::ui::EventSystem::InjectPointer(right, eng::ui::PointerAction::Up);
    Steps(1);
    EXPECT_FLOAT_EQ(b->steerAmount, 0);
}

TEST_F(ContentBikeTest, TheBikeStandsOnGroundItsGroundListKnows) {
    Ride(0);
    auto* b = eng::GameObject::Find("Player(Clone)")->GetComponent<BikeControl>();
    eng::WheelHit hit;
    // GetGroundHit succeeds only while the wheel touches something, which is why the ride has to
    // have settled first.
    ASSERT_TRUE(b->ruedaTrasera->GetGroundHit(hit));
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->gameObject()->tag(), "street");
    // Both kinds of the list exist in the world: the streets and the loose ground.
    EXPECT_FALSE(eng::GameObject::FindGameObjectsWithTag("street").empty());
    EXPECT_FALSE(eng::GameObject::FindGameObjectsWithTag("ground").empty());
    // Braking hard on it plays the street's skid clip.
    eng::Input::SetScriptedAxis("Vertical", 1);
    // The bike needs speed before it can skid. The throttle is released before the brake button
    // goes down, so the two inputs do not overlap.
    Seconds(2);
    eng::Input::SetScriptedAxis("Vertical", 0);
    eng::Input::SetScriptedButton("Jump", true);
    Steps(5);
    auto* rear = b->Particle[1].get();
    ASSERT_NE(rear, nullptr);
    auto* source = rear->GetComponent<eng::AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    // The same clip object is expected, not just one of equal length. Entry 0 of the list is the
    // street, the ground found under the wheel above.
    EXPECT_EQ(source->clip, b->bikeSetting.hitGround[0].brakeSound);
}

TEST_F(ContentBikeTest, SavedIndexBeyondTheListSpawnsBikeZero) {
    Ride(99);
    // Exactly one error is expected, so the failed load must not be reported again while the ride
    // settles.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "[CreateCars] La moto 99 no se ha podido cargar. Se instancia la R3."), 1);
    auto* b = eng::GameObject::Find("Player(Clone)")->GetComponent<BikeControl>();
    EXPECT_FLOAT_EQ(b->bikeSetting.LimitForwardSpeed, 132);  // bike 0
}

TEST_F(ContentBikeTest, KeyRReloadsTheRidingSceneWithItsWorldScene) {
    Ride(0);
    eng::GameObject* before = eng::GameObject::Find("Player(Clone)");
    ASSERT_NE(before, nullptr);
    // A handle turns false when its object is destroyed. The plain pointer could not show that,
    // and the new bike has the same name as the old one.
    eng::Handle<eng::GameObject> old(before);
    // The key is held for one frame and then released, so that the reloaded scene does not see it
    // and reload again.
    eng::Input::SetScriptedKey(eng::KeyCode::R, true);
    Frame();
    eng::Input::SetScriptedKey(eng::KeyCode::R, false);
    Seconds(3);
    EXPECT_FALSE(old) << "the old ride is gone";
    EXPECT_TRUE(eng::SceneManager::GetSceneByName("Riding").isLoaded());
    EXPECT_TRUE(eng::SceneManager::GetSceneByName("MyCity").isLoaded()) << "the world scene comes back with it";
    // Together with the dead handle, this shows that a new bike was spawned.
    EXPECT_NE(eng::GameObject::Find("Player(Clone)"), nullptr);
}

// Parked on its wheels the bike stays put: no hopping on its springs and no turning on the spot.
TEST_F(ContentBikeTest, AParkedBikeSettlesOnItsSuspension) {
    Ride(0);
    auto* go = eng::GameObject::Find("Player(Clone)");
    ASSERT_NE(go, nullptr);
    // Adds to the second already spent in Ride, so the springs have had two seconds to settle
    // before measuring.
    Seconds(1);
    float yaw = go->transform()->eulerAngles().y;
    // The extremes start beyond any real height, so the first sample sets both.
    float lowest = 1e9f, highest = -1e9f;
    // Sixty samples 1/30 s apart cover two seconds. Tracking the extremes catches a hop that ends
    // at the height where it began.
    for (int i = 0; i < 60; ++i) {
        Seconds(1.0f / 30);
        float y = go->transform()->position().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_LT(highest - lowest, 0.1f);
    // DeltaAngle takes the short way round, so a drift from 359.8 to 0.3 degrees counts as 0.5 and
    // not 359.5.
    EXPECT_LT(std::abs(eng::Mathf::DeltaAngle(yaw, go->transform()->eulerAngles().y)), 1.0f);
}
