// The menu camera: easing between the fixed views, the orbit around the bike with its tap guard,
// idle turn, limits and blind-spot report.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/garage/CameraController.h"
#include "game/garage/CameraRotate.h"

namespace {

using eng::Vector3;

// Builds the two menu cameras with known poses, so the tests can work out the expected positions
// and angles by hand.
class GarageCamera : public EngineTest {
protected:
    eng::Transform* View(const char* name, Vector3 pos, Vector3 euler) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        return go->transform();
    }
    // The object stays inactive until both views are listed, so its creation never sees a partial
    // list. V1 lies 10 units along x with a yaw of 350, which gives the tests a distance to ease
    // over and a turn with a short way round.
    CameraController* MakeController() {
        auto* go = eng::GameObject::Create("Camera");
        go->SetActive(false);
        auto* c = go->AddComponent<CameraController>();
        c->views.push_back(eng::Handle<eng::Transform>(View("V0", {0, 0, 0}, {0, 0, 0})));
        c->views.push_back(eng::Handle<eng::Transform>(View("V1", {10, 0, 0}, {0, 350, 0})));
        go->SetActive(true);
        return c;
    }
    // The target stands at (0, 1, 0), so the default camera is 5 units behind it. The frame run
    // here lets the orbit take up its starting pose before a test reads it.
    CameraRotate* MakeOrbit(Vector3 pos = {0, 1, -5}, Vector3 euler = {0, 0, 0}) {
        auto* go = eng::GameObject::Create("OrbitCamera");
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        auto* target = eng::GameObject::Create("Target");
        target->transform()->SetPosition({0, 1, 0});
        go->SetActive(false);
        auto* o = go->AddComponent<CameraRotate>();
        o->targetObject = eng::Handle<eng::Transform>(target->transform());
        go->SetActive(true);
        Frame();
        return o;
    }
    // The button is pressed but not released here, so a test that needs it up must set it to false
    // itself.
    static void Drag(float dx, float dy) {
        eng::Input::SetScriptedMouseButton(0, true);
        eng::Input::AddScriptedMouseDelta({dx, dy});
    }
};

TEST_F(GarageCamera, AViewIsApproachedFasterAtSpeedSevenAndSnappedWhenTheStepReachesIt) {
    auto* slow = MakeController();
    slow->CameraGarage();
    Frame();
    float slowX = slow->transform()->position().x;
    auto* fast = MakeController();
    fast->transitionSpeed = 7;
    fast->CameraGarage();
    slow->transform()->SetPosition({0, 0, 0});
    Frame();
    // At speed 7 the first step covers 7/30 of the 10 units, about 2.33, against 0.83 for the
    // default speed, so it passes twice the slow step.
    EXPECT_GT(fast->transform()->position().x, slowX * 2);
    EXPECT_NEAR(slowX, 10 * (2.5f / 30), 1e-3);
    // Yaw takes the short way: 0 -> 350 turns by -10 degrees, not +350.
    EXPECT_GT(fast->transform()->eulerAngles().y, 340);

    fast->transitionSpeed = 40;  // 40/30 > 1: one frame snaps
    Frame();
    EXPECT_NEAR(fast->transform()->position().x, 10, 1e-4);
    EXPECT_NEAR(fast->transform()->eulerAngles().y, 350, 1e-3);
    EXPECT_EQ(fast->currentViewIndex(), 1);
}

TEST_F(GarageCamera, TheOrbitStartsFromThePoseWithUnsignedAngles) {
    for (float yaw : {30.0f, -30.0f}) {
        auto* o = MakeOrbit({0, 1, -5}, {0, yaw, 0});
        // Both yaws must give 30: the starting angle is a size without a sign.
        EXPECT_NEAR(o->xDeg, 30, 1e-3) << yaw;
        EXPECT_FLOAT_EQ(o->currentDistance, 5);
    }
    // Whole turns are removed before the limits apply: -400 becomes -40, which is within range,
    // while 500 becomes 140 and is cut to 80.
    EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(-400, -80, 80), -40);
    EXPECT_FLOAT_EQ(CameraRotate::ClampAngle(500, -80, 80), 80);
    // A vector of no length has no direction, so the angle is defined as zero here.
    EXPECT_FLOAT_EQ(OrbitCamera::UnsignedAngle({0, 0, 0}, {1, 0, 0}), 0);
}

TEST_F(GarageCamera, ATapShorterThanATenthOfASecondDoesNotTurnButADragDoes) {
    auto* o = MakeOrbit();
    // Keeps the idle turn out of the measurement, so a change in xDeg can come only from the drag.
    o->rotateOnOff = 0;
    float x0 = o->xDeg;
    Drag(40, 0);
    Frame();
    Drag(40, 0);
    Frame();  // 0.067 s held
    EXPECT_FLOAT_EQ(o->xDeg, x0);
    // Four more frames bring the hold to six, or 0.2 s, which is past the tenth of a second.
    for (int i = 0; i < 4; ++i) {
        Drag(40, 0);
        Frame();
    }
    EXPECT_GT(o->xDeg, x0 + 1);
    eng::Input::SetScriptedMouseButton(0, false);
    Frame();
    // Releasing clears the held time, so the next tap is measured from zero.
    EXPECT_FLOAT_EQ(o->time, 0);
}

TEST_F(GarageCamera, LeftAloneTheOrbitTurnsAfterAboutFiftyFramesAndADragStopsTheRamp) {
    auto* o = MakeOrbit();
    float x0 = o->xDeg;
    for (int i = 0; i < 49; ++i) Frame();
    EXPECT_FLOAT_EQ(o->xDeg, x0) << "idle counter 0.98 is not over 1 yet";
    // The counter grows by 0.02 a frame, so 54 frames bring it to 1.08, clear of any rounding
    // around 1 at frame 50.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_GT(o->xDeg, x0);
    float ramp = o->idleSmooth;
    EXPECT_GT(ramp, 0);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_GT(o->idleSmooth, ramp) << "the turn ramps up smoothly";
    // Six frames hold the button for 0.2 s, long enough to count as a drag and not a tap, even
    // with so small a movement.
    for (int i = 0; i < 6; ++i) {
        Drag(1, 0);
        Frame();
    }
    EXPECT_FLOAT_EQ(o->idleSmooth, 0);
    EXPECT_FLOAT_EQ(o->idleTimer, 0);
}

TEST_F(GarageCamera, PitchAndDistanceStayInsideTheirLimitsAndTheZoomSpringsBack) {
    auto* o = MakeOrbit();
    o->rotateOnOff = 0;
    for (int i = 0; i < 120; ++i) {
        Drag(0, -400);
        Frame();
    }
    // Both limits are checked, so the test does not depend on which way a downward drag tilts the
    // camera.
    EXPECT_LE(o->yDeg, 80);
    EXPECT_GE(o->yDeg, -80);
    eng::Input::SetScriptedMouseButton(0, false);
    for (int i = 0; i < 60; ++i) {
        eng::Input::AddScriptedMouseDelta({0, 0}, -50);  // wheel out, far past the limit
        Frame();
    }
    // The wanted distance is cut to the limit exactly, while the current one eases towards it and
    // is only required not to pass it.
    EXPECT_FLOAT_EQ(o->desiredDistance, 20);
    EXPECT_LE(o->currentDistance, 20);
    for (int i = 0; i < 60; ++i) {
        eng::Input::AddScriptedMouseDelta({0, 0}, 50);
        Frame();
    }
    EXPECT_FLOAT_EQ(o->desiredDistance, 0.6f);
    // Four seconds without wheel input let the current distance settle on the near limit.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(o->currentDistance, 0.6f, 0.01f);
}

TEST_F(GarageCamera, TheBlindSpotFlagFollowsVolumesTaggedPuntoCiegoOnly) {
    auto* o = MakeOrbit({0, 1, -5});
    o->rotateOnOff = 0;
    // The body lets the camera's trigger report overlaps; being kinematic and without gravity, it
    // leaves the orbit script in charge of the position.
    auto* body = o->gameObject()->AddComponent<eng::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* trigger = o->gameObject()->AddComponent<eng::SphereCollider>();
    trigger->radius = 0.25f;
    trigger->isTrigger = true;
    auto volume = [](const char* name, const char* tag, Vector3 at) {
        auto* v = eng::GameObject::Create(name);
        v->SetTag(tag);
        v->transform()->SetPosition(at);
        auto* box = v->AddComponent<eng::BoxCollider>();
        box->size = {2, 2, 2};
        return v;
    };
    // Each box reaches 1 unit from its centre and the two stand far apart, so the camera is never
    // in both. The wall shows that an overlap without the tag does not count.
    volume("Wall", "Untagged", {20, 1, 0});
    volume("Blind", "PuntoCiego", {0, 1, -12});
    auto place = [&](Vector3 p) {
        // The orbit holds the camera 5 units behind its target, so the target is moved to bring
        // the camera to p. Four frames give the pose and the trigger report time to follow.
        o->targetObject.get()->SetPosition(p + Vector3{0, 0, 5});
        for (int i = 0; i < 4; ++i) Frame();
    };
    place({20, 1, 0});
    EXPECT_EQ(o->PuntoCiegoInt, 0);
    place({0, 1, -12});
    EXPECT_EQ(o->PuntoCiegoInt, 1);
    // Leaving the volume must clear the flag again, not just entering set it.
    place({0, 1, -30});
    EXPECT_EQ(o->PuntoCiegoInt, 0);
}

}  // namespace
