// The game's own pictures at 1280 x 720, the views of the screenshot tool, checked against a few pixel
// facts: fog at the horizon, shaded sides that are not black, lane markings on the street, and the
// rpm bar as wide as its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "WindowFixture.h"
#include "engine/content/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/UiBridge.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/bike/BikeCamera.h"
#include "game/world/DevFlyCamera.h"
#include "tools/screenshots/Shots.h"

using namespace eng;

namespace {

std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : ".") + "/content";
}

class WorldShot : public shots::WindowTest<1280, 720> {
protected:
    void SetUp() override {
        shots::WindowTest<1280, 720>::SetUp();
        if (IsSkipped()) return;
        Resources::SetRoot(ContentRoot());
        UiBridge::Ensure();
    }
    static int Luma(Color32 c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }
    static bool Near(Color32 a, Color32 b, int tol) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
    }
    /// The screen row of the horizon straight ahead of the main camera.
    static int HorizonRow() {
        Camera* cam = Camera::main();
        Vector3 f = cam->transform()->forward();
        f.y = 0;
        Vector3 far = cam->transform()->position() + f.normalized() * 5000;
        return static_cast<int>(cam->WorldToScreenPoint(far).y);
    }
    void Save(const char* name) {
        if (const char* dir = std::getenv("MOTOCITY_SHOTS")) Renderer::SaveScreenshot(std::string(dir) + "/" + name);
    }
};

TEST_F(WorldShot, TheStreetAtNoonHasLaneMarkingsShadedSidesThatAreNotBlackAndFogAtTheHorizon) {
    DevFlyCamera* fly = DevFlyCamera::StartFlyOver();
    for (int i = 0; i < 3; ++i) Frame();
    if (auto* hud = GameObject::Find("THE MANAGER")) hud->SetActive(false);
    fly->SetView(shots::kCityNoon.at, shots::kCityNoon.yaw, shots::kCityNoon.pitch);
    Frame();
    Frame();
    Image img = Renderer::ReadPixels();
    Save(shots::kCityNoon.file);
    ASSERT_EQ(img.width, 1280);
    // Lane markings: near-white, grey-neutral pixels on the street in the lower middle of the
    // picture, much brighter than the asphalt around them.
    std::vector<int> street;
    for (int y = 20; y < 320; y += 2)
        for (int x = 300; x < 1000; x += 2) street.push_back(Luma(img.At(x, y)));
    std::vector<int> sorted = street;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    int asphalt = sorted[sorted.size() / 2];
    int marks = 0;
    for (int y = 20; y < 320; y += 2)
        for (int x = 300; x < 1000; x += 2) {
            Color32 c = img.At(x, y);
            if (Luma(c) > asphalt + 60 && std::abs(c.r - c.b) < 30) ++marks;
        }
    EXPECT_GT(marks, 150) << "asphalt luma " << asphalt;
    EXPECT_LT(asphalt, 110);
    // The buildings east of the avenue turn their west faces to us, away from the sun (which stands
    // in the south-east): lit by the sky alone they are darker than the sunlit ones across the street,
    // and their walls (the brighter half, between the windows) are far from black.
    std::vector<int> shaded, lit;
    for (int y = 420; y < 680; y += 4)
        for (int x = 0; x < 220; x += 4) {
            shaded.push_back(Luma(img.At(1279 - x, y)));
            lit.push_back(Luma(img.At(x, y)));
        }
    auto quartile = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + v.size() * 3 / 4, v.end());
        return v[v.size() * 3 / 4];
    };
    EXPECT_GT(quartile(shaded), 60) << "shaded walls";  // before the sky light: about 38
    EXPECT_LT(quartile(shaded), quartile(lit)) << "the sunlit side is brighter";
    // Fog at the horizon: just over the far end of the street the sky starts at the fog colour.
    int h = HorizonRow();
    EXPECT_TRUE(Near(img.At(640, h + 4), Color32(RenderSettings::fogColor), 20))
        << int(img.At(640, h + 4).r) << "," << int(img.At(640, h + 4).g) << "," << int(img.At(640, h + 4).b);
}

TEST_F(WorldShot, TheRideShowsFogAtTheHorizonAndTheRpmBarAsWideAsItsValue) {
    SceneManager::LoadScene(2);
    SceneManager::LoadScene(3, LoadSceneMode::Additive);
    SceneManager::FlushPendingLoads();
    for (int i = 0; i < shots::kSettleFrames; ++i) Frame();
    Image rest = Renderer::ReadPixels();
    Save("bike_rest.png");
    ASSERT_TRUE(RenderSettings::fog);
    int h = HorizonRow();
    EXPECT_TRUE(Near(rest.At(640, h + 3), Color32(RenderSettings::fogColor), 25))
        << int(rest.At(640, h + 3).r) << "," << int(rest.At(640, h + 3).g) << "," << int(rest.At(640, h + 3).b);
    // The bike stands in the middle of the picture, in front of the camera: something other than road.
    auto* bike = GameObject::Find("Player(Clone)");
    ASSERT_NE(bike, nullptr);

    // The rpm bar: the dash's own slider, held at a value while the manager is off.
    auto* manager = GameObject::Find("THE MANAGER");
    ASSERT_NE(manager, nullptr);
    manager->GetComponent<BikeCamera>()->SetEnabled(false);
    auto* bar = GameObject::Find("THE MANAGER/RPM");
    ASSERT_NE(bar, nullptr);
    auto corners = bar->GetComponent<ui::RectTransform>()->GetWorldCorners();
    int x0 = static_cast<int>(corners[0].x), x1 = static_cast<int>(corners[2].x);
    int row = static_cast<int>((corners[0].y + corners[1].y) / 2);
    for (float v : {0.2f, 0.8f}) {
        bar->GetComponent<ui::Slider>()->SetValue(v);
        Frame();
        Image img = Renderer::ReadPixels();
        int filled = 0;
        for (int x = x0; x < x1; ++x) filled += Luma(img.At(x, row)) > 200;
        EXPECT_NEAR(filled, v * (x1 - x0), 4) << v;
    }
}

}  // namespace
