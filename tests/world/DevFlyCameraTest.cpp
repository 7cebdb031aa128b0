// The developer fly-over: it brings up the world with a camera that survives the loads, and flies
// as the keys and mouse say.
#include "EngineFixture.h"
#include "WorldContent.h"
#include "engine/content/Resources.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "game/world/DevFlyCamera.h"

using eng::Input;
using eng::KeyCode;
using eng::Vector3;

namespace {

class FlyOver : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Resources::SetRoot(worldtest::ContentDir());
    }
};

TEST_F(FlyOver, LoadsTheRidingSceneWithTheCityAndKeepsItsCameraAndSun) {
    DevFlyCamera* fly = DevFlyCamera::StartFlyOver();
    Frame();
    EXPECT_TRUE(eng::SceneManager::GetSceneByName("Riding").isLoaded());
    EXPECT_TRUE(eng::SceneManager::GetSceneByName("MyCity").isLoaded());
    EXPECT_FALSE(eng::SceneManager::GetSceneByName("Test").isLoaded());  // the single load replaced it
    auto* go = eng::GameObject::Find("DevFlyCamera");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetComponent<DevFlyCamera>(), fly);
    EXPECT_EQ(eng::Camera::main(), go->GetComponent<eng::Camera>());
    // The riding scene's chase camera is tagged main too; only one view may draw.
    Frame();
    ASSERT_EQ(eng::Camera::allCamerasCount(), 1);
    EXPECT_EQ(eng::Camera::allCameras()[0], go->GetComponent<eng::Camera>());
    auto* sun = eng::GameObject::Find("DevFlySun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetComponent<eng::Light>()->type, eng::LightType::Directional);
    EXPECT_TRUE(eng::RenderSettings::fog);
    // The whole map, about 4.5 km across, fits inside the far plane from high above, and the near
    // plane moves out with height so that the sea a metre under the lowland does not show through.
    auto* cam = go->GetComponent<eng::Camera>();
    EXPECT_GE(cam->farClipPlane, 5000);
    fly->SetView({0, 3450, 0}, 0, 89.9f);
    float far = cam->farClipPlane, nearPlane = cam->nearClipPlane;
    float depthStep = 3450.0f * 3450.0f / (nearPlane * 16777216.0f) * (1 - nearPlane / far);
    EXPECT_LT(depthStep, 0.2f);
    fly->SetView({0, 5, 0}, 0, 0);
    EXPECT_LE(cam->nearClipPlane, 0.3f);
    EXPECT_EQ(Errors() + Warnings(), 0);
}

class FlyControls : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* go = eng::GameObject::Create("Cam");
        go->AddComponent<eng::Camera>();
        fly = go->AddComponent<DevFlyCamera>();
        fly->SetView({0, 100, 0}, 90, 30);  // facing east, looking down
        Frame();
    }
    Vector3 Pos() const { return fly->transform()->position(); }
    /// Holds the keys for one second of frames and returns how far the camera went.
    Vector3 Hold(std::initializer_list<KeyCode> keys) {
        Vector3 from = Pos();
        for (auto k : keys) Input::SetScriptedKey(k, true);
        for (int i = 0; i < 30; ++i) Frame(1.0f / 30);
        for (auto k : keys) Input::SetScriptedKey(k, false);
        Frame(1.0f / 30);
        return Pos() - from;
    }
    DevFlyCamera* fly = nullptr;
};

TEST_F(FlyControls, KeysMoveLevelAlongTheHeadingShiftSpeedsUpQAndEClimb) {
    struct Case {
        std::initializer_list<KeyCode> keys;
        Vector3 per;  // direction of travel, in units of speed (or climbSpeed for y)
        float factor;
    };
    // Facing east and looking down: forward is +x and stays level.
    const Case cases[] = {
        {{KeyCode::W}, {1, 0, 0}, 1},          {{KeyCode::UpArrow}, {1, 0, 0}, 1},
        {{KeyCode::S}, {-1, 0, 0}, 1},         {{KeyCode::A}, {0, 0, 1}, 1},
        {{KeyCode::RightArrow}, {0, 0, -1}, 1}, {{KeyCode::W, KeyCode::LeftShift}, {1, 0, 0}, 5},
        {{KeyCode::E}, {0, 1, 0}, 1},          {{KeyCode::Q}, {0, -1, 0}, 1},
    };
    for (const auto& c : cases) {
        Vector3 d = Hold(c.keys);
        Vector3 want = Vector3{c.per.x * fly->speed, c.per.y * fly->climbSpeed, c.per.z * fly->speed} * c.factor;
        EXPECT_NEAR(d.x, want.x, 0.05f * fly->speed * c.factor);
        EXPECT_NEAR(d.y, want.y, 0.05f * fly->climbSpeed * c.factor);
        EXPECT_NEAR(d.z, want.z, 0.05f * fly->speed * c.factor);
    }
}

TEST_F(FlyControls, NeverGoesBelowTheMinimumHeightAndFliesWithTheGamePaused) {
    eng::Time::SetTimeScale(0);
    Vector3 d = Hold({KeyCode::W});
    EXPECT_GT(d.x, fly->speed * 0.9f);
    for (int i = 0; i < 5; ++i) Hold({KeyCode::Q, KeyCode::LeftShift});
    EXPECT_FLOAT_EQ(Pos().y, fly->minHeight);
}

TEST_F(FlyControls, LeftDragTurnsTheViewRightDragChangesHeight) {
    Vector3 fwd = fly->transform()->forward();
    EXPECT_GT(fwd.x, 0.8f);  // east
    EXPECT_LT(fwd.y, -0.4f);  // and down
    Input::SetScriptedMousePosition({400, 300});
    Input::SetScriptedMouseButton(0, true);
    Frame();
    Input::SetScriptedMousePosition({400 - 450, 300});  // 90 degrees to the left: north
    Frame();
    Input::SetScriptedMouseButton(0, false);
    Frame();
    fwd = fly->transform()->forward();
    EXPECT_GT(fwd.z, 0.8f);
    EXPECT_NEAR(fwd.x, 0, 0.05f);

    float y = Pos().y;
    Input::SetScriptedMouseButton(1, true);
    Frame();
    Input::SetScriptedMousePosition({-50, 320});
    Frame();
    Input::SetScriptedMouseButton(1, false);
    Frame();
    EXPECT_NEAR(Pos().y, y + 20 * fly->climbMetresPerPixel, 0.01f);
}

}  // namespace
