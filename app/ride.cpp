// Rides the player bike through the city in a window, seen from the chase camera: the riding base
// scene with "MyCity", the keyboard (Horizontal, Vertical, Jump hand brake, X wheelie, Z stoppie,
// V burnout, G reset, C camera view, B look back; page up/down on a manual gearbox), a mouse drag
// to swing the camera round and, with --touch, the HUD buttons under the mouse.
//   ride [--content DIR] [--touch] [--headless] [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"

int main(int argc, char** argv) {
    eng::AppOptions options = eng::AppOptions::Parse(argc, argv);
    std::string content = std::getenv("MOTOCITY_CONTENT") ? std::getenv("MOTOCITY_CONTENT") : "content";
    bool touch = false;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--content") && i + 1 < argc) content = argv[++i];
        else if (!std::strcmp(argv[i], "--touch")) touch = true;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    }
    eng::Resources::SetRoot(content);
    eng::Prefs::Open(eng::Prefs::DefaultDirectory());
    eng::App app(options);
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
