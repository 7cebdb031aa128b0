#pragma once
// The challenge pictures of the screenshot tool: each course started from its data (or, for the
// pick-up, its map) in the riding scene beside the city, ridden by a scripted player along its
// route, with the HUD at the start, before a gate and near the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"
#include "game/challenges/BaseChallengeMode.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeLauncher.h"
#include "game/challenges/ChallengeMaps.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "engine/prefs/Prefs.h"

namespace shots {

struct Course {
    const char* name;   ///< file prefix
    const char* data;   ///< ChallengeData, or empty for a map without data
    const char* map;    ///< the map template when there is no data
    std::vector<std::array<float, 2>> line;  ///< where the scripted player rides
    std::vector<double> at;                  ///< seconds after the start to take a picture
    std::array<float, 3> stand{0, 0, -1};    ///< where a course without a start puts the player first (x, z, yaw)
};

inline const Course kCourses[] = {
    {"challenge_timetrial", "challenges/data/TimeTrial1", "",
     {{170, -30}, {240, -30}, {310, -30}, {310, -90}, {310, -150}, {240, -150}, {200, -150}}, {3.5, 12.5, 27}},
    {"challenge_parkour", "challenges/data/Parkour1", "",
     {{30, -200}, {30, -150}, {100, -150}, {170, -150}, {170, -210}, {170, -270}, {100, -270}, {30, -270}, {30, -250}},
     {6, 16}},
    {"challenge_pickup", "", "challenges/maps/PickUp1", {{170, 60}, {170, 90}, {310, 90}, {450, 90}, {450, 150}}, {4, 13},
     {170, -100, 0}},
};

/// Steers the bike toward the next point of `line`; keeps `next` moving along it.
inline void Steer(eng::GameObject* go, BikeControl* bike, const std::vector<std::array<float, 2>>& line, size_t& next) {
    const eng::Vector3 p = go->transform()->position();
    auto target = line[next];
    if (std::hypot(target[0] - p.x, target[1] - p.z) < 12 && next + 1 < line.size()) target = line[++next];
    const float err = eng::Mathf::DeltaAngle(go->transform()->eulerAngles().y,
                                             std::atan2(target[0] - p.x, target[1] - p.z) * eng::Mathf::Rad2Deg);
    const float limit = std::fabs(err) > 25 ? 25.0f : 48.0f;
    eng::Input::SetScriptedAxis("Horizontal", std::clamp(err / 25, -1.0f, 1.0f));
    eng::Input::SetScriptedAxis("Vertical", bike->kmHora < limit ? 1.0f : -0.5f);
}

/// A newcomer's time trial: launched from its data (loading screen, countdown), ridden, and the
/// result with the coins paid; challenge_launch_loading, _banner, _countdown, _result.
inline bool LaunchedRun(eng::App& app, const std::filesystem::path& out) {
    ChallengeLauncher* launcher = ChallengeLauncher::Instance.get();
    auto* go = eng::GameObject::Find("Player(Clone)");
    if (!launcher || !go) return false;
    auto* bike = go->GetComponent<BikeControl>();
    launcher->LaunchChallenge(eng::Resources::Load<ChallengeData>("challenges/data/TimeTrial1"), nullptr, "spot");
    for (int i = 0; i < 12; ++i) app.Step();
    if (!eng::Renderer::SaveScreenshot((out / "challenge_launch_loading.png").string())) return false;
    eng::GameObject* map = nullptr;
    for (int i = 0; i < 120 && !map; ++i) app.Step(), map = eng::GameObject::Find("TimeTrial1(Clone)");
    if (!map) return false;
    for (int i = 0; i < 45; ++i) app.Step();
    if (!eng::Renderer::SaveScreenshot((out / "challenge_launch_banner.png").string())) return false;
    for (int i = 0; i < 30 * 4; ++i) app.Step();
    if (!eng::Renderer::SaveScreenshot((out / "challenge_launch_countdown.png").string())) return false;
    auto* mode = map->GetComponent<ContrarelojChallengeMode>();
    const std::vector<std::array<float, 2>> line{{170, -30}, {240, -30}, {310, -30}, {310, -90}, {310, -150}, {240, -150}, {200, -150}};
    size_t next = 0;
    for (int i = 0; i < 30 * 60 && (mode->IsActive() || !mode->IsStarted()) && !mode->wasWon; ++i) {
        if (mode->IsStarted()) Steer(go, bike, line, next);
        app.Step();
    }
    eng::Input::SetScriptedAxis("Horizontal", 0);
    eng::Input::SetScriptedAxis("Vertical", 0);
    for (int i = 0; i < 45; ++i) app.Step();
    auto path = (out / "challenge_launch_result.png").string();
    if (!eng::Renderer::SaveScreenshot(path)) return false;
    std::printf("%s: won %d, coins %d\n", path.c_str(), mode->wasWon ? 1 : 0, eng::Prefs::GetInt("coins"));
    if (auto* c = map->GetComponent<ChallengeController>()) c->EndChallenge();
    for (int i = 0; i < 10; ++i) app.Step();
    return true;
}

inline bool ChallengeShots(eng::App& app, const std::filesystem::path& out) {
    // A newcomer's save, kept in memory: the pictures must not pay coins into anyone's game.
    eng::Prefs::OpenInMemory();
    eng::Prefs::SetInt("coins", 500);
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    for (int i = 0; i < 30; ++i) app.Step();
    if (!LaunchedRun(app, out)) return false;
    for (const Course& c : kCourses) {
        auto* go = eng::GameObject::Find("Player(Clone)");
        if (!go) return false;
        auto* bike = go->GetComponent<BikeControl>();
        if (c.stand[2] >= 0) {
            // As the pick-up offer would find the player: riding up the avenue.
            const eng::Vector3 at{c.stand[0], go->transform()->position().y + 0.3f, c.stand[1]};
            const eng::Quaternion heading = eng::Quaternion::Euler(0, c.stand[2], 0);
            bike->myRigidbody->SetPosition(at);
            bike->myRigidbody->SetRotation(heading);
            bike->myRigidbody->SetVelocity({});
            go->transform()->SetPositionAndRotation(at, heading);
            for (int i = 0; i < 15; ++i) app.Step();
        }
        std::shared_ptr<ChallengeData> data;
        std::shared_ptr<eng::Template> map;
        if (*c.data) {
            data = eng::Resources::Load<ChallengeData>(c.data);
            if (data) map = ChallengeMaps::LoadMap(*data);
        } else {
            map = eng::Resources::Load<eng::Template>(c.map);
        }
        ChallengeController* controller = map ? ChallengeMaps::Instantiate(*map) : nullptr;
        if (!controller) return false;
        controller->SetChallengeData(data);
        if (!*c.data) {
            // The pick-up starts where the player stands: on the avenue, as the offer would find him.
            controller->SetWaitingForSceneReload(true);
            controller->StartChallengeImmediate();
        }
        app.Step();
        size_t next = 0, shot = 0;
        const double t0 = eng::Time::time();
        while (shot < c.at.size()) {
            const double t = eng::Time::time() - t0;
            if (t >= c.at[shot]) {
                auto path = (out / fmt::format("{}_{}.png", c.name, shot)).string();
                if (!eng::Renderer::SaveScreenshot(path)) return false;
                std::printf("%s: %.1f s, %.0f km/h\n", path.c_str(), t, bike->kmHora);
                ++shot;
            }
            Steer(go, bike, c.line, next);
            app.Step();
        }
        eng::Input::SetScriptedAxis("Horizontal", 0);
        eng::Input::SetScriptedAxis("Vertical", 0);
        controller->EndChallenge();
        for (int i = 0; i < 10; ++i) app.Step();
    }
    return true;
}

}  // namespace shots
