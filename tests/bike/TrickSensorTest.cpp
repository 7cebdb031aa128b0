// The trick sensor's teleport check and the landing predictor's sweep.
#include <cmath>

#include "BikeFixture.h"
#include "game/bike/rider/BikeTrickSensor.h"

using namespace eng;

class TrickSensor : public BikeTest {};

// At 10 m/s a step covers 0.2 m, and SetPosition adds the rest: 1.1 m for the 1.3 m case, 0.9 m
// for the 1.1 m case. Only the first total passes the 1.2 m used by the expectation below.
TEST_F(TrickSensor, AJumpOfThePoseBeyondItsVelocityIsOneReset) {
    for (float jump : {1.3f, 1.1f}) {
        SCOPED_TRACE(jump);
        auto* go = GameObject::Create("Body");
        auto* rb = go->AddComponent<Rigidbody>();
        // Without gravity or drag the velocity keeps its value, so each step's travel is known
        // exactly.
        rb->useGravity = false;
        rb->drag = 0;
        go->AddComponent<BoxCollider>();
        BikeTrickSensor sensor(nullptr, rb, nullptr, nullptr);
        rb->SetVelocity({0, 0, 10});
        for (int i = 0; i < 5; ++i) {
            Steps(1);
            sensor.SampleFixed();
        }
        EXPECT_FALSE(sensor.Sample(kDt, INFINITY).ResetThisFrame) << "riding at 10 m/s is no teleport";
        // Moved `jump` metres in one step, 0.2 m of it by its velocity.
        rb->SetPosition(rb->position() + Vector3(0, 0, jump - 10 * kDt));
        Steps(1);
        sensor.SampleFixed();
        EXPECT_EQ(sensor.Sample(kDt, INFINITY).ResetThisFrame, jump > 1.2f);
        // This step moves the body by its velocity alone, so a reset reported again here would be
        // a leftover of the last one.
        Steps(1);
        sensor.SampleFixed();
        EXPECT_FALSE(sensor.Sample(kDt, INFINITY).ResetThisFrame) << "once";
        Destroy(go);
        Steps(1);
    }
}

TEST_F(TrickSensor, PitchAgainstGroundAndHorizon) {
    Ground();
    BikeControl* b = Activate(Bike());
    // 30 steps are 0.6 s, time for the bike to settle on its wheels before its pitch is read.
    Steps(30);
    BikeTrickSensor sensor(b, b->myRigidbody.get(), nullptr, nullptr);
    auto s = sensor.Sample(kDt, INFINITY);
    EXPECT_NEAR(s.PitchWorldDeg, 0, 1.5f);
    EXPECT_NEAR(s.PitchToGroundDeg, 0, 1.5f);
    EXPECT_TRUE(s.FrontGrounded && s.RearGrounded);
    EXPECT_FALSE(s.AnimatorReady) << "no rider animator";
}

namespace {
// expected is the positive root of height + upSpeed t - 13.81 t² / 2 = 0. From 5 m at rest that is
// sqrt(10 / 13.81) = 0.851 s; rising at 5 m/s it is (5 + sqrt(25 + 138.1)) / 13.81 = 1.287 s.
struct Jump {
    float height, upSpeed, expected;
};
}  // namespace

TEST_F(TrickSensor, LandingPredictorTimesTheFallWithFourMoreMetresPerSecondSquared) {
    Ground();
    for (const Jump& j : {Jump{5, 0, 0.851f}, Jump{5, 5, 1.2866f}}) {
        SCOPED_TRACE(j.upSpeed);
        BikeControl* b = Bike({0, 0, 0});
        Rigidbody* rb = b->GetComponent<Rigidbody>();
        // Keeps the body from falling while it is placed; the predictor's effectiveGravity still
        // has to include the 9.81.
        rb->useGravity = false;
        Activate(b);
        Steps(1);
        // Place the tyre's bottom 5 m above the ground and hold the body still (or rising).
        Vector3 centre;
        Quaternion q;
        b->ruedaTrasera->GetWorldPose(centre, q);
        // The height counts from the tyre's lowest point, so the body is shifted by the difference
        // and not set to j.height.
        float bottom = centre.y - b->ruedaTrasera->radius;
        rb->SetPosition(rb->position() + Vector3(0, j.height - bottom, 0));
        rb->SetVelocity({0, j.upSpeed, 0});
        LandingPredictor predictor(b, rb);
        EXPECT_NEAR(predictor.effectiveGravity, 4 + 9.81f, 1e-3f);
        float t = predictor.TimeToLand(10, true);
        EXPECT_NEAR(t, j.expected, 0.002f);
        int rays = predictor.raysCast;
        EXPECT_LE(rays, 60);
        // 0.05 s later: the cached value counts down, no new rays.
        EXPECT_NEAR(predictor.TimeToLand(10.05f, true), t - 0.05f, 1e-4f);
        EXPECT_EQ(predictor.raysCast, rays);
        // On the ground there is nothing to predict.
        EXPECT_TRUE(std::isinf(predictor.TimeToLand(10.06f, false)));
        Destroy(b->gameObject());
        Steps(1);
    }
}

TEST_F(TrickSensor, NoGroundWithinThreeSecondsIsInfinite) {
    Ground();
    // In 3 s at 13.81 m/s² a body at rest falls about 62 m, far less than these 150 m.
    BikeControl* b = Bike({0, 150, 0});
    b->GetComponent<Rigidbody>()->useGravity = false;
    Activate(b);
    Steps(1);
    LandingPredictor predictor(b, b->myRigidbody.get());
    EXPECT_TRUE(std::isinf(predictor.TimeToLand(1, true)));
    EXPECT_EQ(predictor.raysCast, 60);
    // A countdown never goes below 0.
    predictor.cachedTimeToLand = 0.02f;
    // 0.09 s after the first call, 0.02 - 0.09 would be -0.07. A fresh sweep would give infinity,
    // so 0 also shows that the cached value was used.
    EXPECT_EQ(predictor.TimeToLand(1.09f, true), 0);
}
