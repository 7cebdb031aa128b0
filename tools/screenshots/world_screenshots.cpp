// Pictures of the world for a look without playing: the whole map from above and a city street,
// through the developer fly-over. Needs a display (tools/screenshots.sh runs it under Xvfb).
//   world_screenshots [out-dir]          (default build/screenshots)
//   world_screenshots --ride [out-dir]   the riding scene from the chase camera, the bike ridden 3 s
//   world_screenshots --fpv [out-dir]    the same ride from the first-person view, the dash lit
//   world_screenshots --menu [out-dir]   the menu with its coin balance and the refund notice
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/GameObject.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/world/DevFlyCamera.h"

namespace {

struct Shot {
    const char* file;
    eng::Vector3 at;
    float yaw, pitch;
};

// The map spans about x -2100..2040 and z -1820..1720: straight down from 3.45 km sees all of it,
// north up. The street shot stands on the avenue x = 170 looking north up the grid.
const Shot kShots[] = {
    {"map_above.png", {-30, 3450, -50}, 0, 89.9f},
    {"city_street.png", {176, 5.6f, -330}, 0, 3},
};

}  // namespace

int main(int argc, char** argv) {
    bool ride = argc > 1 && std::string(argv[1]) == "--ride";
    bool menu = argc > 1 && std::string(argv[1]) == "--menu";
    bool fpv = argc > 1 && std::string(argv[1]) == "--fpv";
    ride = ride || fpv;
    if (ride || menu) {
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
    if (ride) {
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        for (int i = 0; i < 30; ++i) app.Step();
        if (fpv) {
            auto* rig = eng::GameObject::Find("KadrelCamera");
            auto* sw = rig ? rig->GetComponent<CameraSwitch>() : nullptr;
            if (!sw) {
                std::fprintf(stderr, "world_screenshots: no CameraSwitch on \"KadrelCamera\"\n");
                return 1;
            }
            sw->ToggleCamera();  // what the "ButtonCamera" press does
        }
        eng::Input::SetScriptedAxis("Vertical", 1);
        eng::Input::SetScriptedAxis("Horizontal", fpv ? 0.0f : 0.3f);  // straight on: the road ahead over the dash
        for (int i = 0; i < 90; ++i) app.Step();
        auto path = (out / (fpv ? "riding_fpv.png" : "riding.png")).string();
        if (!eng::Renderer::SaveScreenshot(path)) return 1;
        std::printf("%s\n", path.c_str());
        return 0;
    }
    if (menu) {
        // An old player's first start of this version: the balance and the refund notice.
        eng::Prefs::OpenInMemory();
        eng::Prefs::SetInt("firstCoins", 1);
        eng::Prefs::SetInt("coins", 2500);
        eng::Prefs::SetInt("unlockCar5", 1);
        eng::SceneManager::LoadScene(1);
        for (int i = 0; i < 10; ++i) app.Step();
        auto path = (out / "menu.png").string();
        if (!eng::Renderer::SaveScreenshot(path)) return 1;
        std::printf("%s\n", path.c_str());
        return 0;
    }
    auto* fly = DevFlyCamera::StartFlyOver();
    for (int i = 0; i < 3; ++i) app.Step();  // the scenes load at the start of the first frame
    int failed = 0;
    for (auto& s : kShots) {
        fly->SetView(s.at, s.yaw, s.pitch);
        app.Step();
        app.Step();
        auto path = (out / s.file).string();
        if (eng::Renderer::SaveScreenshot(path)) std::printf("%s\n", path.c_str());
        else ++failed;
    }
    return failed ? 1 : 0;
}
