// Pictures of the game for a look without playing, at 1280 x 720 (tools/screenshots.sh runs it under
// Xvfb):
//   world_screenshots [out-dir]          the map from above and the zones, through the fly-over
//   world_screenshots --ride [out-dir]   the bike at rest and at speed from the chase camera, the HUD
//   world_screenshots --menu [out-dir]   the menu with its coin balance and the refund notice
// The default out-dir is build/screenshots.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/world/DevFlyCamera.h"
#include "tools/screenshots/Shots.h"

namespace {

int failed = 0;
void Save(const std::filesystem::path& out, const char* file) {
    auto path = (out / file).string();
    if (eng::Renderer::SaveScreenshot(path)) std::printf("%s\n", path.c_str());
    else ++failed;
}
void Steps(eng::App& app, int n) {
    for (int i = 0; i < n; ++i) app.Step();
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
    if (!mode.empty()) {
        --argc;
        ++argv;
    }
    std::filesystem::path out = argc > 1 ? argv[1] : "build/screenshots";
    std::filesystem::create_directories(out);
    const char* content = std::getenv("MOTOCITY_CONTENT");
    eng::Resources::SetRoot(content ? content : CONTENTGEN_SOURCE_DIR "/content");

    eng::AppOptions o;
    o.virtualClock = true;
    eng::App app(o);
    app.Start();
    if (!app.hasWindow()) {
        std::fprintf(stderr, "world_screenshots: no window (is DISPLAY set?)\n");
        return 1;
    }
    if (mode == "--ride") {
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        Steps(app, shots::kSettleFrames);
        Save(out, "bike_rest.png");
        eng::Input::SetScriptedAxis("Vertical", 1);
        Steps(app, shots::kRideFrames);
        Save(out, "bike_speed.png");
        // A little lean into a bend: the HUD reads while the bike moves.
        eng::Input::SetScriptedAxis("Horizontal", 0.4f);
        Steps(app, 12);
        Save(out, "hud_speed.png");
        return failed ? 1 : 0;
    }
    if (mode == "--menu") {
        // An old player's first start of this version: the balance and the refund notice.
        eng::Prefs::OpenInMemory();
        eng::Prefs::SetInt("firstCoins", 1);
        eng::Prefs::SetInt("coins", 2500);
        eng::Prefs::SetInt("unlockCar5", 1);
        eng::SceneManager::LoadScene(1);
        Steps(app, 10);
        Save(out, "menu.png");
        return failed ? 1 : 0;
    }
    if (!mode.empty()) {
        std::fprintf(stderr, "world_screenshots: unknown option %s\n", mode.c_str());
        return 2;
    }
    auto* fly = DevFlyCamera::StartFlyOver();
    Steps(app, 3);  // the scenes load at the start of the first frame
    // The world alone: the riding scene's HUD has nothing to show here.
    if (auto* hud = eng::GameObject::Find("THE MANAGER")) hud->SetActive(false);
    for (const auto& v : shots::kViews) {
        fly->SetView(v.at, v.yaw, v.pitch);
        Steps(app, 2);
        Save(out, v.file);
    }
    return failed ? 1 : 0;
}
