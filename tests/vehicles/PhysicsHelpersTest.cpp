// Downforce, a fixed centre of mass, the moving platform and the trailer.
#include "FrameworkFixture.h"
#include "game/vehicles/framework/PhysicsHelpers.h"
#include "game/vehicles/framework/TrailerController.h"
#include "game/vehicles/framework/VehicleLights.h"

using namespace eng;

// Covers the small physics components: downforce, a fixed centre of mass, a platform moving
// between two points, and a trailer. The first three are put on simple bodies and read after a few
// frames or steps. TrailerTest builds a two-wheeled trailer that is parked on its brakes until
// ConnectVehicle is given a car, which creates the joint and frees the wheels; passing null undoes
// both.
class PhysicsHelpersTest : public FrameworkTest {};

TEST_F(PhysicsHelpersTest, DownforceGrowsWithSpeedToItsMaximum) {
    auto* v = Awake(Vehicle<VehicleController>({0, 20, 0}, false));
    auto* aero = GameObject::Create("Aero");
    aero->transform()->SetParent(v->transform(), false);
    auto* a = aero->AddComponent<AerodynamicForce>();
    Frame(0.02f);
    struct Case { float speed, down; };
    // Downforce is 10 per unit of speed up to 1000, so 100 just reaches the maximum and 150 adds
    // nothing.
    for (auto c : {Case{0, 0}, {50, 500}, {100, 1000}, {150, 1000}}) {
        // The speed is set by hand and the force read straight away. A frame in between would let
        // the vehicle work out its own speed again.
        v->CurrentSpeed = c.speed;
        EXPECT_NEAR(a->CurrentForce().y, -c.down, 1e-3f) << c.speed;
    }
}

TEST_F(PhysicsHelpersTest, HelpersWithoutTheirVehicleOrBodySayItAndRemoveThemselves) {
    auto* lone = GameObject::Create("Lone");
    lone->AddComponent<AerodynamicForce>();
    lone->AddComponent<SetCOMRB>();
    Frame(0.02f);
    Frame(0.02f);
    // Two frames have run and the line still appears once: the helper does not repeat its
    // complaint.
    EXPECT_EQ(Log::Count(LogLevel::Error, "VehicleController not found"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "[Lone.SetCOMRB] Without Rigidbody"), 1);
    EXPECT_EQ(lone->GetComponent<AerodynamicForce>(), nullptr);
    EXPECT_EQ(lone->GetComponent<SetCOMRB>(), nullptr);
}

TEST_F(PhysicsHelpersTest, SetComRbPutsTheCentreOfMass) {
    auto* go = GameObject::Create("Body");
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>();
    // The position is set after the component is added, so it has to be applied later, in the
    // frame that follows, not on adding.
    go->AddComponent<SetCOMRB>()->ComPos = {0, -0.4f, 0.2f};
    Frame(0.02f);
    EXPECT_EQ(go->GetComponent<Rigidbody>()->centerOfMass(), Vector3(0, -0.4f, 0.2f));
}

TEST_F(PhysicsHelpersTest, AMovingPlatformTravelsAtItsSpeedAndTurnsAtEachEnd) {
    auto* go = GameObject::Create("Platform");
    go->AddComponent<BoxCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    // Kinematic, so gravity does not pull the platform down while it is being moved.
    rb->isKinematic = true;
    auto* m = go->AddComponent<MoveRB>();
    m->StartPosition = {0, 0, 0};
    m->EndPosition = {10, 0, 0};
    Steps(2);
    float x0 = go->transform()->position().x;
    Steps(1);
    // 0.2 m in a step of 0.02 s is 10 m/s.
    EXPECT_NEAR(go->transform()->position().x - x0, 0.2f, 1e-3f);
    // At 0.2 m a step the 10 m take 50 steps, so after 63 in all the platform has turned and its
    // target is the start again.
    Steps(60);  // past the far end: back on its way
    EXPECT_NEAR(m->TargetPosition.x, 0, 1e-6f);
    EXPECT_LE(go->transform()->position().x, 10.0f + 1e-3f);
    Steps(40);
    EXPECT_LT(go->transform()->position().x, 9.0f);
}

class TrailerTest : public FrameworkTest {
protected:
    TrailerController* Trailer(bool leg = true) {
        auto* go = GameObject::Create("Trailer");
        // Inactive while it is put together, so the controller wakes with its wheels, leg, hitch
        // and lights in place. A missing leg is therefore reported before Trailer() returns.
        go->SetActive(false);
        go->transform()->SetPosition({0, 0.45f, -6});
        go->AddComponent<Rigidbody>()->mass = 300;
        go->AddComponent<BoxCollider>()->size = {1.5f, 0.5f, 2.5f};
        Mesh("Bed", go->transform(), {0, 0.7f, 0}, {1.5f, 0.3f, 2.5f});
        std::vector<Wheel*> ws{AddWheel(go, "L", {-0.7f, 0.3f, -0.4f}), AddWheel(go, "R", {0.7f, 0.3f, -0.4f})};
        // A torque above zero, so that a braked wheel can be told from a free one.
        for (auto* w : ws) w->MaxBrakeTorque = 800;
        auto* t = go->AddComponent<TrailerController>();
        for (auto* w : ws) t->Wheels.emplace_back(w);
        if (leg) {
            auto* l = Mesh("Leg", go->transform(), {0, 0.3f, 1.2f}, {0.1f, 0.6f, 0.1f});
            t->TrailerSupportObject = Handle<GameObject>(l);
            t->DisconnectedSupportPosition = {0, 0.3f, 1.2f};
            t->ConnectedSupportPosition = {0, 0.7f, 1.2f};
        }
        auto* hitch = GameObject::Create("Hitch");
        hitch->transform()->SetParent(go->transform(), false);
        hitch->transform()->SetLocalPosition({0, 0.6f, 1.6f});
        t->TrailerConnectorPosition = Handle<Transform>(hitch->transform());
        go->AddComponent<CarLighting>();
        go->SetActive(true);
        return t;
    }
};

TEST_F(TrailerTest, AParkedTrailerKeepsEveryWheelBraked) {
    Ground();
    auto* t = Trailer();
    Steps(30);
    for (auto& w : t->Wheels) EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);
}

TEST_F(TrailerTest, HookedUpItRollsFreeAndReleasedItParksItsLegAndDarkensItsLamps) {
    Ground();
    auto* t = Trailer();
    auto* car = Awake(Vehicle<CarController>({0, 0.45f, 0}, true, 1200));
    auto* hitch = GameObject::Create("CarHitch");
    hitch->transform()->SetParent(car->transform(), false);
    // As placed, this hitch is at z -2.2 and the trailer's at -6 + 1.6 = -4.4, both 1.05 m up, so
    // the two are joined across a gap of 2.2 m.
    hitch->transform()->SetLocalPosition({0, 0.6f, -2.2f});
    car->TrailerConnectorPosition = Handle<Transform>(hitch->transform());
    Steps(5);
    t->ConnectVehicle(car);
    ASSERT_NE(t->Joint(), nullptr);
    // 100 steps are 2 s, which gives the leg time to travel from 0.3 up to 0.7.
    Steps(100);
    for (auto& w : t->Wheels) EXPECT_EQ(w->CurrentBrakeTorque, 0.0f);
    EXPECT_NEAR(t->TrailerSupportObject->transform()->localPosition().y, 0.7f, 1e-4f);
    int darkened = 0;
    // Subscribed after hooking up, so the count holds just the lamps switched off by the release.
    t->CarLighting_->OnSetActiveLight.Subscribe([&](CarLightType, bool on) { darkened += on ? 0 : 1; });
    t->ConnectVehicle(nullptr);
    // Checked before any step: the joint goes and the lamps darken within the call itself, while
    // the leg and the brakes are checked after another 2 s.
    EXPECT_EQ(t->Joint(), nullptr);
    EXPECT_GT(darkened, 0);
    Steps(100);
    EXPECT_NEAR(t->TrailerSupportObject->transform()->localPosition().y, 0.3f, 1e-4f);
    for (auto& w : t->Wheels) EXPECT_FLOAT_EQ(w->CurrentBrakeTorque, w->MaxBrakeTorque);
}

TEST_F(TrailerTest, ATrailerWithoutItsLegSaysSoAndTowsOn) {
    Ground();
    auto* t = Trailer(false);
    EXPECT_EQ(Log::Count(LogLevel::Error, "[Trailer] trailer without TrailerSupportObject"), 1);
    Steps(10);
    // Without a leg the trailer still has to simulate; a position that is not finite would show
    // that the physics broke down.
    EXPECT_TRUE(IsFinite(t->transform()->position()));
}
