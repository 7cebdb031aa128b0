// Pictures of the world for a look without playing: the whole map from above and a city street,
// through the developer fly-over. Needs a display (tools/screenshots.sh runs it under Xvfb).
//   world_screenshots [out-dir]          (default build/screenshots)
//   world_screenshots --ride [out-dir]   the riding scene from the chase camera, the bike ridden 3 s
//   world_screenshots --minute [out-dir] a minute round the city at full throttle: turns, a spill
//                                        at speed, a reset (key G); ride_00/20/40/60.png
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/render/Renderer.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"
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

/// Steers toward the next corner of a circuit round two city blocks, full throttle on the
/// straights and slower into the corners.
struct Rider {
    std::vector<std::array<float, 2>> corners{{170, 90}, {450, 90}, {450, -150}, {170, -150}};
    size_t next = 0;
    void Drive(const eng::Transform& t, float speed, bool crashed) {
        eng::Vector3 p = t.position();
        auto c = corners[next];
        float dist = std::hypot(c[0] - p.x, c[1] - p.z);
        if (dist < 14) c = corners[next = (next + 1) % corners.size()];
        float err = eng::Mathf::DeltaAngle(t.eulerAngles().y, std::atan2(c[0] - p.x, c[1] - p.z) * eng::Mathf::Rad2Deg);
        float steer = std::clamp(err / 25, -1.0f, 1.0f);
        bool corner = std::fabs(err) > 25 || dist < 75;  // brake early: full throttle reaches 30 m/s
        float throttle = corner && speed > 9 ? -0.6f : 1.0f;
        if (crashed) steer = 0, throttle = 0;
        eng::Input::SetScriptedAxis("Horizontal", steer);
        eng::Input::SetScriptedAxis("Vertical", throttle);
    }
};

/// The one-minute ride: pictures at 0, 20, 40 and 60 s; true when all four were saved.
bool MinuteRide(eng::App& app, const std::filesystem::path& out) {
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    for (int i = 0; i < 30; ++i) app.Step();
    auto* go = eng::GameObject::Find("Player(Clone)");
    if (!go) return false;
    auto* bike = go->GetComponent<BikeControl>();
    Rider rider;
    const double t0 = eng::Time::time();
    int shot = 0;
    double crashedAt = -1;
    bool reset = false;
    for (;;) {
        double t = eng::Time::time() - t0;
        if (t >= shot * 20 - 1e-6) {
            auto path = (out / fmt::format("ride_{:02}.png", shot * 20)).string();
            if (!eng::Renderer::SaveScreenshot(path)) return false;
            std::printf("%s: %.0f km/h, gear %d%s\n", path.c_str(), bike->kmHora, bike->currentGear, bike->crash ? ", down" : "");
            if (++shot > 3) break;
        }
        // A spill at speed on the street: the bike goes down as in a crash (the same kick).
        if (t > 26 && crashedAt < 0 && !bike->crash && bike->kmHora > 30) {
            bike->Crash(150);
            std::printf("spill at %.0f km/h at %.1f s\n", bike->kmHora, t);
        }
        if (bike->crash && crashedAt < 0) crashedAt = t, std::printf("crash at %.1f s\n", t);
        // Down for three seconds, then the player resets the bike with G.
        bool pressG = crashedAt >= 0 && !reset && t > crashedAt + 3;
        eng::Input::SetScriptedKey(eng::KeyCode::G, pressG);
        if (pressG) reset = true, std::printf("reset at %.1f s\n", t);
        rider.Drive(*go->transform(), bike->myRigidbody->velocity().magnitude(), bike->crash);
        app.Step();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool ride = argc > 1 && std::string(argv[1]) == "--ride";
    bool minute = argc > 1 && std::string(argv[1]) == "--minute";
    if (ride || minute) {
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
    if (minute) return MinuteRide(app, out) ? 0 : 1;
    if (ride) {
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        for (int i = 0; i < 30; ++i) app.Step();
        eng::Input::SetScriptedAxis("Vertical", 1);
        eng::Input::SetScriptedAxis("Horizontal", 0.3f);
        for (int i = 0; i < 90; ++i) app.Step();
        auto path = (out / "riding.png").string();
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
