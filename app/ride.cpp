// Rides the player bike through the city in a window, seen from the chase camera: the riding base
// scene with "MyCity", the keyboard (Horizontal, Vertical, Jump hand brake, X wheelie, Z stoppie,
// V burnout, G reset, C camera view, B look back; page up/down on a manual gearbox), a mouse drag
// to swing the camera round and, with --touch, the HUD buttons under the mouse.
//   ride [--content DIR] [--prefs DIR] [--touch] [--headless] [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"
#include "sdk/Analytics.h"

int main(int argc, char** argv) {
    eng::AppOptions options = eng::AppOptions::Parse(argc, argv);
    bool touch = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--touch")) touch = true;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    eng::App app(options);
    // --content and --prefs as the game takes them; the events file sits beside the save.
    app.OpenStores();
    if (auto save = eng::Prefs::Path(); !save.empty()) sdk::Analytics::OpenGameFile(save.parent_path().string());
    app.Start();
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);

    // The window hands the mouse to the HUD as its one finger, movement included, so a drag over
    // the screen swings the camera.
    bool modeSet = false;
    while (app.Step()) {
        if (!modeSet) {
            if (auto* bike = eng::GameObject::Find("Player(Clone)")) {
                if (touch) bike->GetComponent<BikeControl>()->controlMode = ControlMode::touch;
                modeSet = true;
            }
        }
        if (seconds > 0 && eng::Time::unscaledTime() >= seconds) break;
    }
    eng::Prefs::Save();
    return 0;
}
