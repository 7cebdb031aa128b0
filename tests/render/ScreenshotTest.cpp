// Draws real frames in a hidden window on an X server (a virtual one started here when there is no
// display) and reads the pixels back.
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "WindowFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Draws small scenes and compares single pixels with the place where the camera's projection says
// an object should be. RedBoxScene builds the common scene and keeps its camera; a test then
// changes or adds objects, runs Frame() and reads the picture with Renderer::ReadPixels(). World
// points go through WorldToScreenPoint, whose x and y index the image directly because both count
// from the bottom left. Colours are compared with loose limits rather than exact values.
class ScreenshotTest : public shots::WindowTest<> {
protected:
    /// A camera at -5 on z looking at a red unlit box at the origin, on black.
    void RedBoxScene(Vector3 boxPos = Vector3::zero) {
        auto* camGo = GameObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 0, -5});
        auto* cam = camGo->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::black;
        auto* box = GameObject::Create("Box");
        box->transform()->SetPosition(boxPos);
        box->AddComponent<MeshFilter>()->SetMeshName("Cube");
        // Unlit, so the red does not depend on a light and the limits in IsRed hold in a scene
        // that has none.
        auto mat = std::make_shared<Material>("Unlit/Color");
        mat->SetColor(Color::red);
        box->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
        camera = cam;
    }
    // IsRed and IsBlack leave a gap between them, so a blended pixel on an edge counts as neither.
    static bool IsRed(Color32 c) { return c.r > 200 && c.g < 40 && c.b < 40; }
    static bool IsBlack(Color32 c) { return c.r < 20 && c.g < 20 && c.b < 20; }

    // Null until RedBoxScene has run, so a test must call that before projecting points.
    Camera* camera = nullptr;
};

TEST_F(ScreenshotTest, RedBoxAppearsWhereTheCameraSeesIt) {
    RedBoxScene({1, 0, 0});
    Frame();
    Image img = Renderer::ReadPixels();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);
    Vector3 at = camera->WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(IsRed(img.At(static_cast<int>(at.x), static_cast<int>(at.y))));
    EXPECT_TRUE(IsBlack(img.At(20, 120)));  // the left of the picture is empty background
    int red = 0, black = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Adds the bool as 0 or 1.
            red += IsRed(img.At(x, y));
            black += IsBlack(img.At(x, y));
        }
    EXPECT_GT(red, 500);  // a 1 m box 5 m away covers thousands of pixels here
    EXPECT_GT(black, 10000);
    // Its right edge should lie where the projection puts the box's right face.
    int edge = static_cast<int>(camera->WorldToScreenPoint({1.5f, 0, -0.5f}).x);
    // The edge comes from the front face at z -0.5, which is nearer and so reaches further out
    // than the back: 1.5 / 4.5 of the distance puts it near x 229. Sampling 3 pixels to either
    // side avoids the edge pixel itself.
    EXPECT_TRUE(IsRed(img.At(edge - 3, static_cast<int>(at.y))));
    EXPECT_TRUE(IsBlack(img.At(edge + 3, static_cast<int>(at.y))));
    EXPECT_EQ(Renderer::stats().drawCalls, 1);
}

TEST_F(ScreenshotTest, LitBoxIsShadedAndTheScreenshotIsAPng) {
    RedBoxScene();
    auto mat = std::make_shared<Material>("Standard");
    mat->SetColor(Color::white);
    GameObject::Find("Box")->GetComponent<MeshRenderer>()->SetSharedMaterial(mat);
    GameObject::Find("Box")->transform()->SetRotation(Quaternion::Euler(30, 40, 0));
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->type = LightType::Directional;
    Frame();
    Image img = Renderer::ReadPixels();
    Color32 centre = img.At(160, 120);
    EXPECT_GT(centre.r, 40);
    EXPECT_EQ(centre.r, centre.g);  // white light on a white box stays grey
    // The process id keeps test runs at the same time from writing to the same file.
    fs::path file = fs::temp_directory_path() / ("motocity_shot_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(Renderer::SaveScreenshot(file.string()));
    std::ifstream in(file, std::ios::binary);
    // Zeroed, so a file that is too short fails the comparison instead of comparing leftover
    // bytes.
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    fs::remove(file);
}

TEST_F(ScreenshotTest, OverlayDrawsOverTheSceneAtAnyRenderScale) {
    RedBoxScene();
    int calls = 0;
    Renderer::AddOverlayDrawer([&] {
        ++calls;
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40), IM_COL32(0, 255, 0, 255));
    });
    // The scene is drawn at half size, yet the samples below use full window coordinates: neither
    // the box nor the overlay square may shift or shrink in the final picture.
    Renderer::SetRenderScale(0.5f);
    Frame();
    EXPECT_EQ(calls, 1);
    Image img = Renderer::ReadPixels();
    // ImGui counts y from the top, so its square from 0 to 40 covers image rows 200 to 239, and
    // row 230 lies inside.
    Color32 corner = img.At(10, 230);  // top-left corner: y counts from the bottom
    EXPECT_GT(corner.g, 200);
    EXPECT_LT(corner.r, 40);
    EXPECT_TRUE(IsRed(img.At(160, 120)));
}

TEST_F(ScreenshotTest, LinesAndParticlesDrawWhereTheyAre) {
    RedBoxScene({0, -3, 0});  // the box sits below; only its camera is used
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->SetPositions({{-2, 0, 0}, {2, 0, 0}});
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = Color::green;
    line->SetSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    auto* ps = GameObject::Create("Puff")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // The system starts on creation, so it is stopped here to leave the one emitted particle as
    // the only one.
    ps->Stop();
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->material = std::make_shared<Material>("Particles/Standard Unlit");
    ParticleSystem::EmitParams p;
    p.position = Vector3(0, 1.5f, 0);
    // Without movement the particle is still at its starting point when the frame is drawn, so
    // that point can be sampled.
    p.velocity = Vector3::zero;
    p.startSize = 0.6f;
    p.startColor = Color::blue;
    ps->Emit(p, 1);
    Frame();
    Image img = Renderer::ReadPixels();
    // Sampled at x 1, clear of the particle, which spans y 1.2 to 1.8 while the line stays within
    // 0.25 of y 0.
    Vector3 lineAt = camera->WorldToScreenPoint({1, 0, 0});
    Color32 l = img.At(static_cast<int>(lineAt.x), static_cast<int>(lineAt.y));
    EXPECT_GT(l.g, 200);
    EXPECT_LT(l.r, 40);
    Vector3 puffAt = camera->WorldToScreenPoint({0, 1.5f, 0});
    Color32 q = img.At(static_cast<int>(puffAt.x), static_cast<int>(puffAt.y));
    EXPECT_GT(q.b, 200);
    EXPECT_LT(q.g, 40);
    // The line, the particle and the box, whose upper part still reaches into the bottom of the
    // view.
    EXPECT_EQ(Renderer::stats().drawCalls, 3);
}

}  // namespace
