// Sun, shadows, ambient light, fog and the sky as drawn: real frames read back.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"

using namespace eng;

namespace {

class LightingShot : public shots::WindowTest<> {
protected:
    /// A grey ground 100 m square with its top at y 0, a 2 m grey box on it, a soft-shadowed sun from the
    /// east, 45 degrees high, and the scene's lighting; the camera looks down on the box from the south.
    void Scene(bool shadows = true) {
        auto white = std::make_shared<Material>("Standard");
        white->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
        auto solid = [&](const char* name, Vector3 pos, Vector3 size) {
            auto* go = GameObject::Create(name);
            go->transform()->SetPosition(pos);
            go->transform()->SetLocalScale(size);
            go->AddComponent<MeshFilter>()->SetMeshName("Cube");
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(white);
            return go;
        };
        solid("Ground", {0, -0.5f, 0}, {100, 1, 100});
        solid("Box", {0, 1, 0}, {2, 2, 2});
        sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Quaternion::Euler(45, -90, 0));
        auto* l = sun->AddComponent<Light>();
        l->type = LightType::Directional;
        l->intensity = 0.8f;
        l->shadows = shadows ? LightShadows::Soft : LightShadows::None;
        lighting = GameObject::Create("Lighting")->AddComponent<SceneLighting>();
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 9, -9});
        camGo->transform()->LookAt(Vector3{0, 0, 0});
        camera = camGo->AddComponent<Camera>();
    }
    /// Where the box's shadow falls: the middle of its top carried along the sunlight to the ground.
    Vector3 ShadowSpot() const {
        Vector3 d = sun->transform()->forward();
        return Vector3{0, 2, 0} + d * (2 / -d.y);
    }
    Color32 PixelAt(const Image& img, Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return img.At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    GameObject* sun = nullptr;
    SceneLighting* lighting = nullptr;
    Camera* camera = nullptr;
};

TEST_F(LightingShot, TheSunCastsTheBoxShadowOnTheGroundAndShadowedSidesStayLitByTheSky) {
    Scene();
    Frame();
    Image img = Renderer::ReadPixels();
    if (std::getenv("SHOT_DEBUG")) Renderer::SaveScreenshot("/tmp/vis/shadow_test.png");
    Color32 shade = PixelAt(img, ShadowSpot()), open = PixelAt(img, {-6, 0, -3});
    EXPECT_LT(shade.r, open.r * 0.8f) << "shadow " << int(shade.r) << " open ground " << int(open.r);
    // The ambient light of about 0.4 keeps a shadow readable: far from black.
    EXPECT_GT(shade.r, 55);  // a 0.5 grey under 0.4 of ambient is about 51
    // The box side turned away from the sun is darker than its lit top, and not black either.
    Color32 top = PixelAt(img, {0, 2, 0}), away = PixelAt(img, {-0.6f, 1, -1});
    EXPECT_LT(away.r, top.r * 0.8f);
    EXPECT_GT(away.r, 60);
    // Without shadows the same spot is as bright as the open ground.
    GameObject::Find("Sun")->GetComponent<Light>()->shadows = LightShadows::None;
    Frame();
    Color32 noShadow = PixelAt(Renderer::ReadPixels(), ShadowSpot());
    EXPECT_NEAR(noShadow.r, open.r, 6);
    // Nor beyond the quality level's shadow distance.
    GameObject::Find("Sun")->GetComponent<Light>()->shadows = LightShadows::Soft;
    QualitySettings::SetShadowDistance(3);
    Frame();
    EXPECT_NEAR(PixelAt(Renderer::ReadPixels(), ShadowSpot()).r, open.r, 6);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LightingShot, FogTurnsTheDistanceIntoTheSkyAtTheHorizon) {
    Scene(false);
    GameObject::Find("Ground")->transform()->SetLocalScale({4000, 1, 4000});
    camera->transform()->SetPosition({0, 2, 0});
    camera->transform()->SetRotation(Quaternion::Euler(2, 0, 0));  // a little down: ground below, sky above
    camera->farClipPlane = 3000;
    lighting->fogColor = Color(0.6f, 0.7f, 0.85f, 1);
    lighting->fogStartDistance = 10;
    lighting->fogEndDistance = 120;
    lighting->skyZenithColor = Color(0.1f, 0.3f, 0.8f, 1);
    lighting->Apply();
    Frame();
    Image img = Renderer::ReadPixels();
    if (std::getenv("SHOT_DEBUG")) Renderer::SaveScreenshot("/tmp/vis/fog_test.png");
    Color32 fog(lighting->fogColor);
    Vector3 horizon = camera->WorldToScreenPoint({0, 2, 1000});
    int hy = static_cast<int>(horizon.y);
    auto near = [](Color32 a, Color32 b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    };
    // Just below the horizon the far ground is all fog; just above, the sky starts from the same colour.
    EXPECT_TRUE(near(img.At(160, hy - 3), fog, 6));
    EXPECT_TRUE(near(img.At(160, hy + 3), fog, 24));
    // Higher up the sky turns towards the zenith: bluer, less red.
    Color32 high = img.At(160, img.height - 2);
    EXPECT_LT(high.r, fog.r - 10);
    // Nearby ground keeps its own grey.
    Color32 close = PixelAt(img, {0, 0, 6});
    EXPECT_LT(close.b, fog.b - 40);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(LightingShot, TheFirstSceneLightingHoldsUntilItGoes) {
    auto* a = GameObject::Create("A")->AddComponent<SceneLighting>();
    a->fogEndDistance = 700;
    a->Apply();
    auto* b = GameObject::Create("B")->AddComponent<SceneLighting>();
    b->fogEndDistance = 900;
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 700);  // a world scene loaded beside keeps the riding scene's
    a->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, 900);
    EXPECT_EQ(RenderSettings::ambientMode, AmbientMode::Trilight);
    Color up = RenderSettings::AmbientFor(Vector3::up), down = RenderSettings::AmbientFor(Vector3::down);
    EXPECT_GT(up.b, down.b);
    EXPECT_NEAR(RenderSettings::AmbientFor(Vector3::right).r, b->ambientEquatorColor.r, 1e-5f);
}

}  // namespace
