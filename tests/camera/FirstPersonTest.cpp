// The view switch and the first-person camera: one event each way, the analytics event, the speed
// field of view and its horizontal cap, the gear kick, the head inertia and the entry pose, and
// the springs at any frame time.
#include <cmath>
#include <vector>

#include "FirstPersonFixture.h"
#include "sdk/Analytics.h"

using namespace eng;

ENG_COMPONENT(Dial, eng::Behaviour);

namespace {

TEST_F(FirstPersonTest, ButtonFlipsTheViewsWithOneEventEachWayAndLogsOnce) {
    MakeBikeWithAnchor();
    std::vector<bool> seen;
    CameraSwitch::FirstPersonChanged.Subscribe([&](bool fp) { seen.push_back(fp); });
    MakeSwitch();
    Frames(2);
    EXPECT_TRUE(seen.empty()) << "the default chase view is no change";
    EXPECT_TRUE(rig->enabled());
    EXPECT_FALSE(fpv->enabled());

    sw->ToggleCamera();
    Frames(2);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_TRUE(CameraSwitch::IsFirstPersonActive);
    EXPECT_FALSE(rig->enabled());
    EXPECT_TRUE(fpv->enabled());
    EXPECT_EQ(FirstPersonBikeCamera::ActiveTransform.get(), fpv->transform());

    sw->ToggleCamera();
    Frames(2);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(CameraSwitch::IsFirstPersonActive);
    EXPECT_TRUE(rig->enabled());
    EXPECT_EQ(FirstPersonBikeCamera::ActiveTransform.get(), nullptr);
    EXPECT_EQ(sdk::Analytics::Count("camera_first_person"), 1);
}

TEST_F(FirstPersonTest, DestroyingTheSwitchInFirstPersonTellsTheSubscribers) {
    MakeBikeWithAnchor();
    MakeSwitch();
    sw->ToggleCamera();
    std::vector<bool> seen;
    CameraSwitch::FirstPersonChanged.Subscribe([&](bool fp) { seen.push_back(fp); });
    eng::Destroy(sw->gameObject());
    Frames(1);
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_FALSE(CameraSwitch::IsFirstPersonActive);
}

TEST_F(FirstPersonTest, EnteringPlacesTheCameraAtTheAnchorAtOnce) {
    MakeBikeWithAnchor();
    bike->transform()->SetPosition({40, 0, 25});
    Drive({0, 0, 20});
    MakeSwitch();
    Frames(30);  // the chase view follows from behind
    sw->ToggleCamera();
    Frames(1);
    // Without placing, the 1/18 s smoothing would still be swinging in from the chase pose.
    EXPECT_LT(Vector3::Distance(fpv->transform()->position(), anchor->position()), 0.02f);
    EXPECT_LT(Vector3::Angle(fpv->transform()->forward(), anchor->forward()), 0.5f);
    EXPECT_EQ(fpv->_posVel, Vector3::zero);

    // At a steady 20 m/s the view rides with the anchor: smoothing the world position would leave
    // it 20 / 18 = 1.1 m behind, inside the rider.
    Frames(60);
    EXPECT_LT(Vector3::Distance(fpv->transform()->position(), anchor->position()), 0.02f);
}

TEST_F(FirstPersonTest, BikeWithoutAnchorKeepsTheChaseViewAndRetriesQuietly) {
    MakeBike(false);
    Drive({0, 0, 10});
    MakeSwitch();
    Frames(20);
    sw->ToggleCamera();
    Frames(10);
    EXPECT_TRUE(CameraSwitch::IsFirstPersonActive);
    EXPECT_FALSE(fpv->Ready());
    EXPECT_TRUE(rig->enabled()) << "the chase rig keeps the view";
    EXPECT_GT(Behind(), 3.0f);
    EXPECT_EQ(Warnings(), 0);
    EXPECT_EQ(Errors(), 0);

    // The anchor turns up (a bike that carries one): the first-person view takes over.
    auto* a = GameObject::Create("FPV_Anchor");
    a->transform()->SetParent(bike->transform(), false);
    a->transform()->SetLocalPosition({0, 1.2f, 0});
    Frames(2);
    EXPECT_TRUE(fpv->Ready());
    EXPECT_FALSE(rig->enabled());
    EXPECT_LT(Vector3::Distance(fpv->transform()->position(), a->transform()->position()), 0.3f);
    EXPECT_NE(a->transform()->Find("FPV_Look"), nullptr) << "a look target is made under the anchor";
}

struct FovCase {
    const char* name;
    int width, height;
    float kmh;
    float fov;
};

class FirstPersonFov : public FirstPersonTest, public ::testing::WithParamInterface<FovCase> {};

TEST_P(FirstPersonFov, FollowsTheSpeedUnderTheHorizontalCap) {
    const FovCase& c = GetParam();
    MakeBikeWithAnchor();
    MakeSwitch();
    Screen::SetResolution(c.width, c.height, false);
    sw->ToggleCamera();
    dial->kmHora = c.kmh;
    Frames(150);  // 3 s: the 5/s follow has settled
    EXPECT_NEAR(cam->fieldOfView, c.fov, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstPersonFov,
                         ::testing::Values(FovCase{"Rest16x9", 1920, 1080, 0, 60}, FovCase{"Half16x9", 1920, 1080, 75, 65},
                                           FovCase{"Full16x9", 1920, 1080, 150, 70}, FovCase{"Beyond16x9", 1920, 1080, 400, 70},
                                           // 105 degrees across 21:9 is 58.4 degrees high: the cap wins even at rest.
                                           FovCase{"Rest21x9", 2520, 1080, 0, 58.40f}, FovCase{"Full21x9", 2520, 1080, 150, 58.40f}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Largest kick after one shift at `kmh`, sampled finely.
float KickPeak(FirstPersonBikeCamera* fpv, Dial* dial, int toGear, float kmh) {
    dial->kmHora = kmh;
    dial->gear = toGear;
    float peak = 0;
    for (int i = 0; i < 240; ++i) {
        Runtime::Tick(1.0f / 240);
        peak = std::max(peak, fpv->_kick);
    }
    return peak;
}

TEST_F(FirstPersonTest, GearKickScalesWithSpeedAndDirection) {
    MakeBikeWithAnchor();
    MakeSwitch();
    dial->gear = 3;
    sw->ToggleCamera();
    Frames(2);
    EXPECT_NEAR(KickPeak(fpv, dial, 4, 67.5f), 0.5f, 0.01f) << "half way from 15 to 120 km/h";
    EXPECT_NEAR(KickPeak(fpv, dial, 3, 67.5f), 0.675f, 0.01f) << "a downshift kicks 1.35 times as hard";
    EXPECT_NEAR(KickPeak(fpv, dial, 4, 200), 1.0f, 0.01f);
    EXPECT_EQ(KickPeak(fpv, dial, 5, 10), 0.0f) << "no kick below 15 km/h";
}

TEST(FirstPersonSpring, OneLongStepLandsOnTheFineStepCurve) {
    for (float damping : {22.0f, 2 * std::sqrt(260.0f), 60.0f}) {
        float x1 = 0, v1 = 1, x2 = 0, v2 = 1;
        FirstPersonBikeCamera::SpringStep(x1, v1, 260, damping, 1.0f / 3);
        for (int i = 0; i < 4000; ++i) {  // semi-implicit steps fine enough to be the true curve
            v2 += (-260 * x2 - damping * v2) * (1.0f / 12000);
            x2 += v2 * (1.0f / 12000);
        }
        EXPECT_NEAR(x1, x2, 2e-4f) << "damping " << damping;
        EXPECT_NEAR(v1, v2, 2e-3f) << "damping " << damping;
    }
}

struct Trace {
    Vector3 position;
    float kickPeak = 0, kickUndershoot = 0, headForward = 0, headBack = 0;
};

/// Rides at 20 m/s, shifts at 120 km/h, brakes to a stop and waits, all at one frame time.
Trace RideAt(FirstPersonBikeCamera* fpv, Dial* dial, Transform* bike, BodyDriver* driver, float dt) {
    Trace out;
    auto run = [&](float seconds) {
        for (float s = 0; s < seconds - 1e-4f; s += dt) {
            Runtime::Tick(dt);
            out.kickPeak = std::max(out.kickPeak, fpv->_kick);
            out.kickUndershoot = std::min(out.kickUndershoot, fpv->_kick);
            out.headForward = std::max(out.headForward, fpv->_inertiaLocal.z);
            out.headBack = std::min(out.headBack, fpv->_inertiaLocal.z);
        }
    };
    driver->drive = {0, 0, 20};
    run(1);
    dial->kmHora = 120;
    dial->gear += 1;
    run(2);
    driver->drive = {0, 0, 0};
    run(3);
    out.position = fpv->transform()->position() - bike->position();
    return out;
}

TEST_F(FirstPersonTest, SpringsSettleToTheSamePoseAtAnyFrameTime) {
    MakeBikeWithAnchor();
    MakeSwitch();
    dial->gear = 2;
    sw->ToggleCamera();
    Frames(5);
    std::vector<Trace> traces;
    for (float dt : {1.0f / 120, 1.0f / 30, 1.0f / 3}) {
        dial->gear = 2;
        dial->kmHora = 0;
        Frames(50);
        bike->transform()->SetPosition(Vector3::zero);
        traces.push_back(RideAt(fpv, dial, bike->transform(), driver, dt));
    }
    const Trace& fine = traces[0];
    for (size_t i = 0; i < traces.size(); ++i) {
        const Trace& t = traces[i];
        SCOPED_TRACE(testing::Message() << "frame time case " << i);
        EXPECT_LT(Vector3::Distance(t.position, fine.position), 0.002f);
        EXPECT_LE(t.kickPeak, 1.0f + 1e-3f) << "the kick never passes its designed peak";
        EXPECT_GE(t.kickUndershoot, fine.kickUndershoot - 1e-3f) << "the swing back grows with the frame time";
        EXPECT_LE(t.headForward, 0.05f + 1e-4f);
        EXPECT_GE(t.headBack, -0.08f - 1e-4f);
        EXPECT_EQ(fpv->_kick, 0.0f);
    }
}

}  // namespace
