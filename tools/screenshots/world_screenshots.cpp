// Pictures of the game for a look without playing, at 1280 x 720 (tools/screenshots.sh runs it under
// Xvfb):
//   world_screenshots [out-dir]          the map from above and the zones, through the fly-over
//   world_screenshots --ride [out-dir]   the bike at rest and at speed from the chase camera, the HUD
//   world_screenshots --fpv [out-dir]    a ride from the first-person view, the dash lit
//   world_screenshots --rider [out-dir]  the rider leaning, tucked, thrown off in a spill, back on
//   world_screenshots --tricks [out-dir] the tricks variant: a wheelie trick and an air trick
//   world_screenshots --menu [out-dir]   the menu with its coin balance and the refund notice
//   world_screenshots --missions [out-dir] a free ride: the air-time reward over a jump, the fade at
//                                        a restricted area and the bike brought back; free_*.png
//   world_screenshots --timetrial [out-dir] time trial 1 from its countdown to the collected reward;
//                                        mission_*.png
//   world_screenshots --minute [out-dir] a minute round the city at full throttle: turns, a spill
//                                        at speed, a reset (key G); ride_00/20/40/60.png
//   world_screenshots --challenge [out-dir] the time trial, the parkour and a pick-up ridden with their HUD
//   world_screenshots --cars [out-dir]   five AI cars on the city route after 25 s: behind one of
//                                        them and over a corner; cars_street/cars_corner.png
//   world_screenshots --framework [out-dir] the framework test car with its lamps on: standing with
//                                        engine smoke, a hand-brake skid, dented after a wall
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
#include "engine/core/Hierarchy.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/input/Input.h"
#include "engine/platform/App.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/bike/BikeControl.h"
#include "game/bike/camera/CameraSwitch.h"
#include "game/bike/camera/Kadrel_Camera.h"
#include "game/bike/rider/RiderTrickDirector.h"
#include "game/missions/CheckpointMission.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/ChangeCar.h"
#include "game/garage/ManagerMenu.h"
#include "game/vehicles/kadrel/Kadrel_AICarController.h"
#include "game/services/RemoteConfigService.h"
#include "game/vehicles/framework/CarController.h"
#include "game/vehicles/framework/TestCarInput.h"
#include "game/vehicles/framework/VehicleLights.h"
#include "game/services/AdOverlay.h"
#include "game/services/AdmobManagerInterstitial.h"
#include "game/world/DevFlyCamera.h"
#include "tools/screenshots/ChallengeShots.h"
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

/// Time trial 1 as a newcomer rides it: waits for GO, rides round the blocks, collects.
bool TimeTrialShots(eng::App& app, const std::filesystem::path& out) {
    eng::Prefs::SetInt("TimeTrialInt", 1);
    eng::Prefs::SetString("classCar", "D");
    eng::SceneManager::LoadScene(2);
    eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
    Steps(app, 3);
    auto* go = eng::GameObject::Find("Player(Clone)");
    auto* gate = eng::GameObject::Find("Carrera(Clone)/Checkpoint");
    if (!go || !gate) return false;
    auto* bike = go->GetComponent<BikeControl>();
    auto* mission = gate->GetComponent<Contrarreloj>();
    Steps(app, 45);
    Save(out, "mission_intro.png");  // the presentation view, the bike held
    Steps(app, 120);
    Save(out, "mission_countdown.png");  // " 2", the bike still held
    Rider rider;
    rider.next = 0;
    bool riding = false, shotRide = false;
    for (int i = 0; i < 30 * 120 && !mission->finished(); ++i) {
        if (mission->Countdown <= 0.5f) riding = true;
        if (riding) rider.Drive(*go->transform(), bike->myRigidbody->velocity().magnitude(), bike->crash);
        if (riding && !shotRide && mission->TotalCheckpoints == 3) Save(out, "mission_ride.png"), shotRide = true;
        app.Step();
    }
    eng::Input::SetScriptedAxis("Horizontal", 0);
    eng::Input::SetScriptedAxis("Vertical", 0);
    std::printf("finished: %d gates in %.2f s (to beat %.0f s)\n", mission->TotalCheckpoints, mission->Timer, mission->tiempoABatir);
    Steps(app, 30 * 6);
    Save(out, "mission_finish.png");
    mission->RecogerRecompensa();
    Steps(app, 30);
    Save(out, "mission_collected.png");
    bool ok = mission->finished();
    mission->continuar();  // back to free ride, the keys zeroed for the next run of the tool
    Steps(app, 120);  // past the fade
    Save(out, "mission_left.png");
    return failed == 0 && ok;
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
    menu->ClickBack();
    Steps(app, 40);
    Save(out, "menu_back.png");
    menu->ClickDrive();
    Save(out, "menu_ad.png");
    Steps(app, 30 * 8);
    Save(out, "menu_drive.png");
    return !failed;
}

}  // namespace

/// The framework test car seen from beside and behind: lamps, smoke, a skid, a dent.
bool FrameworkShots(eng::App& app, const std::filesystem::path& out) {
    auto* fly = DevFlyCamera::StartFlyOver();
    Steps(app, 3);
    eng::SceneManager::LoadScene("FrameworkTest", eng::LoadSceneMode::Additive);
    Steps(app, 3);
    if (auto* hud = eng::GameObject::Find("THE MANAGER")) hud->SetActive(false);
    auto* go = eng::GameObject::Find("FrameworkTestCar");
    auto* car = go ? go->GetComponent<CarController>() : nullptr;
    if (!car) {
        std::fprintf(stderr, "world_screenshots: no FrameworkTestCar (is the content generated?)\n");
        return false;
    }
    auto* driver = go->GetComponent<TestCarInput>();
    driver->useAxes = false;
    auto look = [&](const eng::Vector3& offset) {
        eng::Vector3 p = go->transform()->position();
        eng::Vector3 eye = p + offset;
        eng::Vector3 d = p + eng::Vector3(0, 0.8f, 0) - eye;
        float yaw = std::atan2(d.x, d.z) * eng::Mathf::Rad2Deg;
        float pitch = std::atan2(-d.y, std::hypot(d.x, d.z)) * eng::Mathf::Rad2Deg;
        fly->SetView(eye, yaw, pitch);
    };
    if (auto* l = go->GetComponent<CarLighting>()) l->SwitchMainLights();
    if (auto* engine = go->GetComponentInChildren<DamageableObject>()) (void)engine;
    car->StartEngine();
    Steps(app, 30);
    // The engine as a damaged part: smoke by health.
    if (auto* smoke = go->transform()->Find("Effects/EngineSmoke50")) smoke->gameObject()->SetActive(true);
    driver->brakeReverse = 1;  // brake lamps lit
    Steps(app, 20);
    look({-4.5f, 1.8f, 6.5f});
    Steps(app, 2);
    Save(out, "framework_lamps.png");
    driver->brakeReverse = 0;
    driver->acceleration = 1;
    Steps(app, 150);
    driver->acceleration = 0.6f;
    driver->handBrake = true;
    driver->horizontal = 1;
    for (int i = 0; i < 25; ++i) {
        Steps(app, 1);
        look({-7, 3.5f, -7});
    }
    Save(out, "framework_skid.png");
    driver->handBrake = false;
    driver->horizontal = 0;
    driver->acceleration = 0;
    driver->brakeReverse = 1;
    Steps(app, 90);
    driver->brakeReverse = 0;
    // Into the nearest wall to the east, then a look at the front.
    car->transform()->SetRotation(eng::Quaternion::Euler(0, 90, 0));
    car->RB()->SetRotation(eng::Quaternion::Euler(0, 90, 0));
    driver->acceleration = 1;
    Steps(app, 120);
    driver->acceleration = 0;
    Steps(app, 30);
    look({1.2f, 2.6f, -4.2f});
    Steps(app, 2);
    Save(out, "framework_dent.png");
    return failed == 0;
}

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
    if (mode == "--timetrial") return TimeTrialShots(app, out) ? 0 : 1;
    if (mode == "--challenge") return shots::ChallengeShots(app, out) ? 0 : 1;
    if (mode == "--cars") {
        auto* fly = DevFlyCamera::StartFlyOver();
        Steps(app, 3);
        if (auto* hud = eng::GameObject::Find("THE MANAGER")) hud->SetActive(false);
        auto t = eng::Resources::Load<eng::Template>("AI_Cars/C/CarAI1");
        if (!t) {
            std::fprintf(stderr, "world_screenshots: no AI_Cars/C/CarAI1\n");
            return 1;
        }
        // Five rivals up the first stretch of the route (x = 33.5 northward, a waypoint every 20 m).
        std::vector<eng::GameObject*> cars;
        for (int n = 0; n < 5; ++n) {
            float z = -250 + 40 * n;
            auto* go = eng::Instantiate(*t, {33.5f, 4.1f, z}, eng::Quaternion::identity);
            if (auto* ai = go->GetComponent<Kadrel_AICarController>())
                ai->currentWaypoint = ai->TheWaypointAI = static_cast<int>(std::ceil((z + 270) / 20 + 0.01));
            cars.push_back(go);
        }
        for (int i = 0; i < 25 * 30; ++i) {
            // Behind the last car of the line, as a chase view would be.
            eng::Transform* c = cars.back()->transform();
            eng::Vector3 back = c->position() - c->forward() * 14 + eng::Vector3{0, 5, 0};
            fly->SetView(back, c->eulerAngles().y, 12);
            app.Step();
        }
        Save(out, "cars_street.png");
        fly->SetView({30, 40, 20}, 20, 40);  // above the street, short of the junction at z = 90
        Steps(app, 60);
        Save(out, "cars_corner.png");
        return failed ? 1 : 0;
    }
    if (mode == "--framework") return FrameworkShots(app, out) ? 0 : 1;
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
    if (mode == "--tricks") {
        // The tricks variant: a wheelie held on the rear wheel, then a jump.
        RemoteConfigService::riderTricksExperiment.session = RiderTricksVariant::Tricks;
        eng::SceneManager::LoadScene(2);
        eng::SceneManager::LoadScene(3, eng::LoadSceneMode::Additive);
        Steps(app, shots::kSettleFrames);
        auto* go = eng::GameObject::Find("Player(Clone)");
        auto* bike = go ? go->GetComponent<BikeControl>() : nullptr;
        auto* director = go ? go->GetComponent<RiderTrickDirector>() : nullptr;
        if (!bike || !director) return 1;
        eng::Input::SetScriptedAxis("Vertical", 1);
        Steps(app, 60);
        // The bike's own wheelie physics loops over within half a second: carry it on the rear
        // wheel at 25 degrees as a steady rider would hold it.
        auto* rb = bike->myRigidbody.get();
        eng::Vector3 centre;
        eng::Quaternion q0;
        bike->ruedaTrasera->GetWorldPose(centre, q0);
        eng::Vector3 local = go->transform()->InverseTransformPoint(centre);
        eng::Vector3 fwd = go->transform()->forward();
        fwd.y = 0;
        fwd = fwd.normalized();
        eng::Quaternion pitched = eng::Quaternion::AngleAxis(-25, go->transform()->right()) *
                                  eng::Quaternion::LookRotation(fwd, eng::Vector3::up);
        rb->useGravity = false;
        eng::Input::SetScriptedKey(eng::KeyCode::X, true);
        auto hold = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                centre += fwd * (50 / 2.7f / 30);
                rb->SetRotation(pitched);
                rb->SetPosition(centre - pitched * local + eng::Vector3::up * 0.03f);
                rb->SetVelocity(fwd * (50 / 2.7f));
                rb->SetAngularVelocity(eng::Vector3::zero);
                app.Step();
            }
        };
        // From the side: the chase rig steps aside for this picture.
        auto side = [&](float along) {
            auto* rig = eng::GameObject::Find("KadrelCamera");
            if (auto* k = rig ? rig->GetComponent<Kadrel_Camera>() : nullptr) k->SetEnabled(false);
            auto* cam = eng::Camera::main();
            if (!cam) return;
            eng::Vector3 at = go->transform()->position() + eng::Vector3::up * 0.6f;
            eng::Vector3 right = eng::Vector3::Cross(eng::Vector3::up, fwd).normalized();
            cam->transform()->SetPosition(at + right * 4.0f + fwd * along + eng::Vector3::up * 0.5f);
            cam->transform()->SetRotation(eng::Quaternion::LookRotation(at - cam->transform()->position(), eng::Vector3::up));
        };
        hold(40);
        std::printf("wheelie: trick %s, phase %d\n", TrickIdName(director->CurrentTrick()), static_cast<int>(director->Phase()));
        Save(out, "trick_wheelie_chase.png");
        side(0);
        app.Step();
        side(0);
        Save(out, "trick_wheelie.png");
        if (auto* rig = eng::GameObject::Find("KadrelCamera"))
            if (auto* k = rig->GetComponent<Kadrel_Camera>()) k->SetEnabled(true);
        hold(60);
        eng::Input::SetScriptedKey(eng::KeyCode::X, false);
        rb->useGravity = true;
        rb->SetRotation(eng::Quaternion::LookRotation(fwd, eng::Vector3::up));
        Steps(app, 60);
        // A jump: up and on at 60 km/h, as off a kicker.
        // (No teleport: the trick sensor would take a jump of the pose for a respawn.)
        rb->SetVelocity(fwd * (60 / 2.7f) + eng::Vector3::up * 11);
        for (int i = 0; i < 24; ++i) {
            app.Step();
        }
        std::printf("air: trick %s, phase %d\n", TrickIdName(director->CurrentTrick()), static_cast<int>(director->Phase()));
        side(2);
        app.Step();
        side(2);
        Save(out, "trick_air.png");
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
