// The game's executable: starts at the boot scene and runs the game in a window, or headless
// (--headless, or without a display) on the virtual clock for --seconds N of game time (default 10).
//
//   build/app/motocity [--headless] [--seconds N] [--content DIR] [--prefs DIR] [--size WxH] [--fly]
//
// --fly is the developer fly-over: the riding base scene with the city and a free camera, no game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/services/AdOverlay.h"
#include "game/services/ConsentDialog.h"
#include "game/world/DevFlyCamera.h"
#include "game/world/SceneFlow.h"
#include "sdk/Analytics.h"

int main(int argc, char** argv) {
    eng::AppOptions options = eng::AppOptions::Parse(argc, argv);
    double seconds = -1;
    bool fly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fly") == 0) fly = true;
        if (std::strcmp(argv[i], "--seconds") != 0) continue;
        char* end = nullptr;
        double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : -1;
        if (i + 1 >= argc || end == argv[i + 1] || *end || !(v > 0) || v > 86400) {
            std::fprintf(stderr, "motocity: --seconds takes a number of seconds from 0 to 86400\n");
            return 2;
        }
        seconds = v;
    }

    eng::App app(options);
    app.OpenStores();
    // The analytics events of the session go to a file beside the save.
    if (auto save = eng::Prefs::Path(); !save.empty()) sdk::Analytics::OpenGameFile(save.parent_path().string());
    SceneFlow::StartProcess();
    app.Start();
    if (app.hasWindow()) {
        ConsentDialog::Install();
        AdOverlay::Install();
    }
    if (seconds < 0) seconds = app.hasWindow() ? 0 : 10;  // a window runs until it is closed
    if (eng::SceneManager::sceneCountInBuildSettings() == 0) {
        eng::Log::ErrorF("motocity: no scenes in {}/build_list.json", eng::App::ContentRoot(options));
        return 1;
    }
    if (fly) DevFlyCamera::StartFlyOver();
    else eng::SceneManager::LoadScene(0);
    app.Run(seconds);
    eng::Prefs::Save();
    return 0;
}
