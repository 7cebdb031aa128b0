// The AI rider: a random model from the riders' setup, the ragdoll's forward impulse on a crash,
// the bike's reset 1.5 s later with the rider back on it, freezing, a missing model.
#include <gtest/gtest.h>

#include "BikeFixture.h"
#include "engine/content/Resources.h"
#include "game/bike/rider/RagdollInertia.h"
#include "game/bike/rider/RiderSetupAsset.h"
#include "game/vehicles/ai/AIBikeAnimation.h"

using namespace eng;

namespace {

// A bike with an AI rider. The tests crash it and watch whether the rider sits on it or lies as a
// ragdoll.
class AIRiderTest : public FrameworkBikeTest {
protected:
    BikeController* bike = nullptr;
    AIBikeAnimation* rider = nullptr;
    // Set for the hand-built rider alone; it stays null when Build is given a setup.
    Rigidbody* body = nullptr;

    /// A standing bike with a rider object; `setup` draws a model, else a one-body rider is built.
    void Build(std::shared_ptr<RiderSetupAsset> setup = nullptr, const std::string& setupPath = "") {
        Ground();
        bike = Bike({0, 0.45f, 0});
        auto* input = bike->gameObject()->AddComponent<TestCarInput>();
        input->useAxes = false;
        auto* r = GameObject::Create("Rider");
        r->transform()->SetParent(bike->transform(), false);
        r->transform()->SetLocalPosition({0, 1.0f, -0.1f});
        r->AddComponent<Animator>();
        if (!setup) {
            auto* b = GameObject::Create("RiderBody");
            b->transform()->SetParent(r->transform(), false);
            b->transform()->SetLocalPosition({0, 1.5f, 0});
            body = b->AddComponent<Rigidbody>();
            // With a mass of 5 the thrown speed is easy to work out: an impulse of 50 gives 10
            // m/s.
            body->mass = 5;
            body->angularDrag = 0;
            b->AddComponent<SphereCollider>()->radius = 0.2f;
            b->AddComponent<RagdollInertia>()->rigidbodiesDelRagdoll = {Handle<Rigidbody>(body)};
        }
        rider = r->AddComponent<AIBikeAnimation>();
        rider->myBike = Handle<Transform>(bike->transform());
        if (!setup) {
            // The handles are filled in before Awake and the first steps, so the rider component
            // finds its bike, body and ragdoll when it starts.
            rider->player = Handle<Transform>(body->transform());
            rider->rigidbodiesRagdoll = Handle<RagdollInertia>(body->gameObject()->GetComponent<RagdollInertia>());
        }
        rider->riderSetup.asset = setup;
        rider->riderSetup.path = setupPath;
        Awake(bike);
        // Gives the bike 60 steps to settle on its wheels, since the tests need it standing before
        // they crash it.
        Steps(60);
        ASSERT_TRUE(bike->VehicleIsGrounded);
    }
    // Riding means that the player is a direct child of the rider object. A missing player counts
    // as not on the bike.
    bool OnBike() const { return rider->player.get() && rider->player->parent() == rider->transform(); }
};

class CrashImpulseTest : public AIRiderTest, public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(CrashImpulseTest, RagdollIsThrownForwardByTheLargerOfSpeedAndFifty) {
    auto [speed, impulse] = GetParam();
    // Checks the rule by itself before the simulated crash: the larger of the speed and 50, so 20
    // gives 50 and 70 gives 70.
    EXPECT_FLOAT_EQ(AIBikeAnimation::CrashImpulse(speed), impulse);
    Build();
    ASSERT_TRUE(OnBike());
    EXPECT_TRUE(body->isKinematic) << "no ragdoll while riding";
    // a hit that crashes the bike at this speed
    bike->RB()->SetVelocity(bike->transform()->forward() * speed);
    // A single step, so that the throw is measured before gravity and contacts change it much.
    Steps(1);
    ASSERT_TRUE(bike->InCrash);
    EXPECT_FALSE(OnBike());
    EXPECT_FALSE(body->isKinematic);
    const float forward = Vector3::Dot(body->velocity(), bike->transform()->forward());
    // 50 / 5 = 10 m/s for the slow case and 70 / 5 = 14 for the fast one. The bike's own speed is
    // not added: at 20 m/s the rider still gets 10.
    EXPECT_NEAR(forward, impulse / body->mass, 0.6f);
}
INSTANTIATE_TEST_SUITE_P(Speeds, CrashImpulseTest, ::testing::Values(std::pair{20.0f, 50.0f}, std::pair{70.0f, 70.0f}),
                         [](const auto& i) { return "speed" + std::to_string(static_cast<int>(i.param.first)); });

TEST_F(AIRiderTest, BikeIsResetOneAndAHalfSecondsAfterTheCrashAndTheRiderPutBack) {
    Build();
    bike->TriggerCrash();
    // The rider comes off within TriggerCrash itself, before another step runs.
    EXPECT_FALSE(OnBike());
    // At 50 steps a second this is 1.46 s. The four steps after it reach 1.54 s, so the reset must
    // fall between the two.
    Steps(73);
    EXPECT_TRUE(bike->InCrash) << "still down before 1.5 s";
    Steps(4);
    EXPECT_FALSE(bike->InCrash);
    // The rider gets one more step after the bike's reset to be seated again.
    Steps(1);
    EXPECT_TRUE(OnBike());
    EXPECT_TRUE(body->isKinematic);
    // The local position that Build gave the body, so the ragdoll's tumble leaves no offset
    // behind.
    EXPECT_TRUE(Vector3::Approximately(rider->player->localPosition(), {0, 1.5f, 0}, 1e-3f));
    // Three more seconds, to show that putting the rider back does not set off another crash.
    Steps(150);
    EXPECT_FALSE(bike->InCrash);
    EXPECT_TRUE(bike->VehicleIsGrounded);
}

TEST_F(AIRiderTest, FreezingDuringARagdollPutsTheRiderBackForGood) {
    Build();
    bike->TriggerCrash();
    Steps(5);
    ASSERT_FALSE(OnBike());
    // Takes effect within the call, while the ragdoll is still down.
    rider->Freeze();
    EXPECT_TRUE(OnBike());
    // The first crash is cleared by hand, so that the second one below starts from a bike that is
    // up.
    bike->ResetVehicle();
    Steps(2);
    bike->TriggerCrash();
    // Two seconds, longer than the 1.5 s reset delay, so a queued reset would have cleared InCrash
    // by then.
    Steps(100);
    EXPECT_TRUE(OnBike()) << "a frozen rider ignores the crash";
    EXPECT_TRUE(bike->InCrash) << "and no reset is queued";
}

TEST_F(AIRiderTest, RandomRiderComesFromTheSetModels) {
    auto base = Resources::Load<RiderSetupAsset>("settings/RiderSetupAsset");
    ASSERT_NE(base, nullptr);
    // A copy, so that clearing models below does not alter the loaded asset.
    auto setup = std::make_shared<RiderSetupAsset>(*base);
    // With these three emptied, the indices left to draw are 1 and 3.
    setup->prefabMotoGP = {};
    setup->prefabElegant = {};
    setup->prefabFemaleMotoGP = {};
    Build(setup);
    EXPECT_TRUE(rider->RiderIndex == 1 || rider->RiderIndex == 3) << rider->RiderIndex;
    ASSERT_NE(rider->player.get(), nullptr);
    EXPECT_EQ(rider->player->parent(), rider->transform());
    EXPECT_EQ(rider->SuitVariant, 0);
    bike->TriggerCrash();
    EXPECT_FALSE(OnBike());
    // 80 steps are 1.6 s, enough for the reset and for the drawn rider to be seated again.
    Steps(80);
    EXPECT_TRUE(OnBike());
    // more draws: never a model that is not set
    for (int i = 0; i < 6; ++i) {
        // The draw is random, so one lucky result proves little. Repeating it also checks that a
        // rider can be replaced by a new one.
        rider->SetupRandomRider();
        EXPECT_TRUE(rider->RiderIndex == 1 || rider->RiderIndex == 3) << rider->RiderIndex;
    }
}

TEST_F(AIRiderTest, MissingRiderModelKeepsTheTemplateRider) {
    auto base = Resources::Load<RiderSetupAsset>("settings/RiderSetupAsset");
    ASSERT_NE(base, nullptr);
    auto setup = std::make_shared<RiderSetupAsset>();
    // The one model set in an otherwise empty setup points to a file that does not exist, so the
    // draw has nothing to fall back on.
    setup->prefabStreet.path = "riders/NoSuchRider";
    Build(setup);
    EXPECT_TRUE(Logged(LogLevel::Warning, "failed to load; the template's rider stays"));
    // The index stays at -1 when no model was loaded.
    EXPECT_EQ(rider->RiderIndex, -1);
    bike->TriggerCrash();
    Steps(80);
    // The crash and the timed reset must still work for the bike when the rider has no new model.
    EXPECT_FALSE(bike->InCrash);
}

}  // namespace
