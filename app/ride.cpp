// Rides the player bike through the city in a window: the riding base scene with "MyCity", the
// keyboard (Horizontal, Vertical, Jump hand brake, X wheelie, G reset) and, with --touch, the HUD
// buttons under the mouse. Stands in for the boot and menu flow until that lands.
//   ride [--content DIR] [--touch] [--headless] [--seconds N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiScreen.h"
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

    bool modeSet = false;
    eng::Vector3 lastMouse{-1, -1, 0};
    while (app.Step()) {
        if (!modeSet) {
            if (auto* bike = eng::GameObject::Find("Player(Clone)")) {
                if (touch) bike->GetComponent<BikeControl>()->controlMode = ControlMode::touch;
                modeSet = true;
            }
        }
        // The HUD takes the mouse as its one finger.
        eng::ui::UiScreen::Set(eng::Screen::width(), eng::Screen::height());
        eng::Vector3 m = eng::Input::mousePosition();
        eng::Vector2 p{m.x, m.y};
        if (m.x != lastMouse.x || m.y != lastMouse.y) eng::ui::EventSystem::InjectPointer(p, eng::ui::PointerAction::Move);
        lastMouse = m;
        if (eng::Input::GetMouseButtonDown(0)) eng::ui::EventSystem::InjectPointer(p, eng::ui::PointerAction::Down);
        if (eng::Input::GetMouseButtonUp(0)) eng::ui::EventSystem::InjectPointer(p, eng::ui::PointerAction::Up);
        if (seconds > 0 && eng::Time::unscaledTime() >= seconds) break;
    }
    eng::Prefs::Save();
    return 0;
}
