// Pictures of the game for a look without playing, at 1280 x 720 (tools/screenshots.sh runs it under
// Xvfb):
//   world_screenshots [out-dir]          the map from above and the zones, through the fly-over
//   world_screenshots --ride [out-dir]   the bike at rest and at speed from the chase camera, the HUD
//   world_screenshots --fpv [out-dir]    a ride from the first-person view, the dash lit
//   world_screenshots --rider [out-dir]  the rider leaning, tucked, thrown off in a spill, back on
//   world_screenshots --menu [out-dir]   the menu with its coin balance and the refund notice
//   world_screenshots --missions [out-dir] a free ride: the air-time reward over a jump, the fade at
//                                        a restricted area and the bike brought back; free_*.png
//   world_screenshots --minute [out-dir] a minute round the city at full throttle: turns, a spill
//                                        at speed, a reset (key G); ride_00/20/40/60.png
// The default out-dir is build/screenshots.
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
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/garage/ChangeCar.h"
#include "game/garage/ManagerMenu.h"
#include "game/services/AdOverlay.h"
#include "game/services/AdmobManagerInterstitial.h"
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

/// The garage in three bikes: the stand turning on its own, the bars and the price or the drive button.
bool GarageShots(eng::App& app, const std::filesystem::path& out) {
    eng::Prefs::OpenInMemory();
    eng::Prefs::SetInt("firstCoins", 1);
    eng::Prefs::SetInt("legacyBikesRefunded", 1);
    eng::Prefs::SetInt("coins", 30000);
    eng::SceneManager::LoadScene(1);
    Steps(app, 10);
    auto* frame = eng::GameObject::Find("ManagerMenu");
    auto* menu = frame ? frame->GetComponent<ManagerMenu>() : nullptr;
    auto* bikes = frame ? frame->GetComponent<ChangeCar>() : nullptr;
    if (!menu || !bikes) {
        std::fprintf(stderr, "world_screenshots: no ManagerMenu with ChangeCar in the menu scene\n");
        return false;
    }
    menu->ClickGarage();
    Steps(app, 60);  // the move into the garage, then the bars fill
    Save(out, "garage_bike0.png");
    for (int i = 0; i < 3; ++i) bikes->NextCar();
    Steps(app, 80);
    Save(out, "garage_bike3.png");
    for (int i = 0; i < 6; ++i) bikes->NextCar();
    Steps(app, 120);  // long enough for the stand's turn of its own
    Save(out, "garage_bike9.png");
    return !failed;
}

/// A returning player's second run: boot, the menu, the garage and its customisation hub, back, and
/// the drive through a test interstitial into the city.
bool MenuFlowShots(eng::App& app, const std::filesystem::path& out) {
    eng::Prefs::OpenInMemory();
    for (const char* key : {"firstCoins", "legacyBikesRefunded", "FirstGame", "Privacy", "firstMotoConf"}) eng::Prefs::SetInt(key, 1);
    eng::Prefs::SetInt("coins", 12000);
    eng::SceneManager::LoadScene(0);
    for (int i = 0; i < 900 && eng::SceneManager::GetActiveScene().name() != "Menu"; ++i) app.Step();
    Steps(app, 70);  // the scene-load gate's quiet window
    auto* frame = eng::GameObject::Find("ManagerMenu");
    auto* menu = frame ? frame->GetComponent<ManagerMenu>() : nullptr;
    auto* ads = eng::GameObject::Find("AdmobInterstitial");
    auto* interstitial = ads ? ads->GetComponent<AdmobManagerInterstitial>() : nullptr;
    if (!menu || !interstitial) {
        std::fprintf(stderr, "world_screenshots: the boot did not reach the menu with its ad manager\n");
        return false;
    }
    interstitial->EnsureLoaded();  // the ads start-up would do this
    Save(out, "menu_main.png");
    menu->ClickGarage();
    Steps(app, 40);
    Save(out, "menu_garage.png");
    menu->ClickCustomize();
    Steps(app, 40);
    Save(out, "menu_customize.png");
    menu->ClickBack();
    Steps(app, 30);
    menu->ClickBack();
    Steps(app, 40);
    Save(out, "menu_back.png");
    menu->ClickDrive();
    Steps(app, 30);
    Save(out, "menu_ad.png");
    Steps(app, 30 * 8);
    Save(out, "menu_drive.png");
    return !failed;
}

/// A jump from a drop and a ride into the harbour water: what the free-roam supervisor shows.
bool MissionShots(eng::App& app, const std::filesystem::path& out) {
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    Steps(app, shots::kSettleFrames);
    auto* go = eng::GameObject::Find("Player(Clone)");
    if (!go) return false;
    auto* body = go->GetComponent<BikeControl>()->myRigidbody.get();
    body->SetPosition({170, 26, -80});
    Steps(app, 60);  // two seconds in the air
    Save(out, "free_jump.png");
    Steps(app, 30);
    Save(out, "free_landed.png");
    body->SetPosition({1500, -3, 700});
    body->SetVelocity({0, 0, 0});
    Steps(app, 24);
    Save(out, "free_fade.png");
    Steps(app, 60);
    Save(out, "free_hold.png");  // dark while the bike is moved
    Steps(app, 30);
    Save(out, "free_back.png");
    return failed == 0;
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
    AdOverlay::Install();
    if (mode == "--minute") return MinuteRide(app, out) ? 0 : 1;
    if (mode == "--missions") return MissionShots(app, out) ? 0 : 1;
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
    if (mode == "--rider") {
        // The rider: leaning into a bend, tucked at speed, thrown off in a spill, back on after G.
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        Steps(app, shots::kSettleFrames);
        auto* go = eng::GameObject::Find("Player(Clone)");
        auto* bike = go ? go->GetComponent<BikeControl>() : nullptr;
        if (!bike) return 1;
        eng::Input::SetScriptedAxis("Vertical", 1);
        Steps(app, 200);
        std::printf("tuck at %.0f km/h\n", bike->kmHora);
        Save(out, "rider_tuck.png");
        eng::Input::SetScriptedAxis("Horizontal", 0.35f);
        Steps(app, 14);
        Save(out, "rider_lean.png");
        eng::Input::SetScriptedAxis("Horizontal", 0);
        bike->Crash(150);
        eng::Input::SetScriptedAxis("Vertical", 0);
        Steps(app, 7);
        Save(out, "rider_fall.png");
        eng::Input::SetScriptedKey(eng::KeyCode::G, true);
        Steps(app, 1);
        eng::Input::SetScriptedKey(eng::KeyCode::G, false);
        Steps(app, 60);
        Save(out, "rider_reset.png");
        return failed ? 1 : 0;
    }
    if (mode == "--fpv") {
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        Steps(app, shots::kSettleFrames);
        auto* rig = eng::GameObject::Find("KadrelCamera");
        auto* sw = rig ? rig->GetComponent<CameraSwitch>() : nullptr;
        if (!sw) {
            std::fprintf(stderr, "world_screenshots: no CameraSwitch on \"KadrelCamera\"\n");
            return 1;
        }
        sw->ToggleCamera();  // what the "ButtonCamera" press does
        // Straight on: the road ahead over the dash.
        eng::Input::SetScriptedAxis("Vertical", 1);
        Steps(app, shots::kRideFrames);
        Save(out, "riding_fpv.png");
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
    if (mode == "--garage") return GarageShots(app, out) ? 0 : 1;
    if (mode == "--menuflow") return MenuFlowShots(app, out) ? 0 : 1;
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
