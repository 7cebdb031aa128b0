// The package pieces around the rig: settings asset, static setters, scene manager registration,
// the HUD drag surface and the change-camera button.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RigFixture.h"
#include "engine/content/Resources.h"
#include "engine/platform/Screen.h"
#include "game/bike/camera/BannerArea.h"
#include "game/services/AdmobManagerBanner.h"
#include "game/services/RemoteConfigService.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "game/vehicles/kadrel/Kadrel.h"
#include "game/vehicles/kadrel/Kadrel_MobileButtons.h"
#include "game/vehicles/kadrel/Kadrel_SceneManager.h"
#include "game/vehicles/kadrel/Kadrel_Settings.h"
#include "game/vehicles/kadrel/Kadrel_UIDrag.h"

using namespace eng;
namespace fs = std::filesystem;

// Exercises what surrounds the camera rig: settings read from JSON below a resource root, the
// scene manager that links rig and vehicle, HUD input, the banner's screen share and the camera
// variant. The settings tests write their asset to a temporary directory before the first Instance
// call, because the loaded object is kept from then on. The other tests use RigTest's wheelless
// bike and check results through the rig's public state. Several create the rig and its partner in
// both orders, since either may come first.
class SettingsTest : public EngineTest {
protected:
    // The process id keeps test processes running side by side out of each other's files. Nothing
    // is created on disk until Write is called.
    fs::path dir = fs::temp_directory_path() / ("motocity-kadrel-" + std::to_string(::getpid()));
    void Write(const std::string& text) {
        fs::create_directories(dir / "Kadrel Assets");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the root is pointed at it.
        std::ofstream(dir / "Kadrel Assets" / "Kadrel_Settings.json") << text;
        Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        // Removing a directory that was never created is no error, so the missing-asset test can
        // share this teardown.
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
};

TEST_F(SettingsTest, MissingAssetGivesTheDefaultsWithOneWarning) {
    Resources::SetRoot(dir.string());
    auto* s = Kadrel_Settings::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->changeCameraKB, KeyCode::C);
    EXPECT_EQ(s->units, Kadrel_Settings::Units::KMH);
    EXPECT_EQ(Kadrel_Settings::Instance(), s) << "kept after the first load";
    // Counted after two Instance calls, so a second attempt at loading would show up as a second
    // warning.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Kadrel_Settings: no settings"), 1);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SettingsTest, AssetValuesAreReadAndTheStaticSettersChangeTheLoadedAsset) {
    Write(R"({"type": "Kadrel_Settings", "fields": {"changeCameraKB": "V", "KadrelLayer": "Coche", "units": "MPH"}})");
    auto* s = Kadrel_Settings::Instance();
    EXPECT_EQ(s->changeCameraKB, KeyCode::V);
    EXPECT_EQ(s->KadrelLayer, "Coche");
    EXPECT_EQ(s->units, Kadrel_Settings::Units::MPH);
    // The asset said MPH, so reading KMH back proves the setter reached the loaded object and not
    // a default.
    Kadrel::SetUnits(Kadrel_Settings::Units::KMH);
    Kadrel::SetMobileController(Kadrel_Settings::MobileController::SteeringWheel);
    EXPECT_EQ(Kadrel_Settings::Instance()->units, Kadrel_Settings::Units::KMH);
    EXPECT_EQ(Kadrel_Settings::Instance()->mobileController, Kadrel_Settings::MobileController::SteeringWheel);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(SettingsTest, MalformedAssetFallsBackToTheDefaults) {
    // One value has the wrong type and the other is an unknown enum name. Each field must fall
    // back to its own default, C and KMH.
    Write(R"({"type": "Kadrel_Settings", "fields": {"changeCameraKB": 7.5, "units": "Furlongs"}})");
    auto* s = Kadrel_Settings::Instance();
    EXPECT_EQ(s->changeCameraKB, KeyCode::C);
    EXPECT_EQ(s->units, Kadrel_Settings::Units::KMH);
}

TEST_F(RigTest, PackageLayerDoesNotBlockTheWheelView) {
    Layers::SetName(25, "KadrelVehicle");
    MakeBike();
    MakeRig();
    Frames(2);
    // The box spans x 0.8 to 1.0, between the bike at 0 and the wheel mount at 1.5, so it stands
    // right in the line of sight. Only its layer keeps it from counting.
    Wall({0.9f, 0.5f, 0}, {0.2f, 3, 3})->SetLayer(25);
    rig->FinalView();
    Frames(5);
    EXPECT_EQ(rig->cameraMode, CameraMode::WHEEL);
}

// ---------------------------------------------------------------- scene manager

TEST_F(RigTest, SceneManagerRecordsTheRigWhicheverComesFirst) {
    // Asking for the instance creates the manager, here before any rig exists, so the rig has to
    // announce itself.
    auto* before = Kadrel_SceneManager::Instance();
    MakeRig();
    EXPECT_EQ(before->activePlayerCamera.get(), rig);
    EXPECT_EQ(before->gameObject()->name(), "_KadrelSceneManager");

    Destroy(before->gameObject());
    // The destruction needs a frame to take effect. Without it the next Instance call could still
    // meet the old manager.
    Frames(1);
    // Created lazily after the rig was enabled: it takes the rig up from the scene.
    EXPECT_EQ(Kadrel_SceneManager::Instance()->activePlayerCamera.get(), rig);
}

TEST_F(RigTest, RegisterPlayerPointsTheRigAtTheCarAndDeRegisterTakesItOff) {
    MakeRig();
    Frames(2);
    EXPECT_FALSE(rig->playerCar);
    MakeBike();
    auto* mgr = Kadrel_SceneManager::Instance();
    mgr->RegisterPlayer(control);
    EXPECT_EQ(mgr->activePlayerVehicle.get(), control);
    // RegisterPlayer is the only link made between rig and bike here. The chase distance of 6
    // shows the rig took the car over from it.
    Frames(5);
    EXPECT_NEAR(Behind(), 6, 0.01f);
    rig->FinalView();
    Frames(1);
    // The rig has to be riding on the bike's mount first, or the null parent after deregistering
    // would prove nothing.
    ASSERT_NE(rig->transform()->parent(), nullptr);
    mgr->DeRegisterPlayer();
    EXPECT_FALSE(mgr->activePlayerVehicle);
    EXPECT_FALSE(rig->playerCar);
    EXPECT_EQ(rig->transform()->parent(), nullptr) << "no longer riding on the car's mount";
    // The bike goes only after the rig has let go of it. A rig still parented to the mount would
    // be destroyed along with it.
    Destroy(bike);
    Frames(3);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(RigTest, DragSurfaceAndChangeCameraButtonReachTheActiveRig) {
    auto* hud = GameObject::Create("HUD");
    auto* drag = hud->AddComponent<Kadrel_UIDrag>();
    auto* buttons = hud->AddComponent<Kadrel_MobileButtons>();
    ui::PointerEventData d;
    d.delta = {40, 0};
    drag->OnDrag(d);  // no rig yet: nothing happens
    buttons->ChangeCamera();
    EXPECT_TRUE(drag->isPressing);

    MakeBike();
    MakeRig();
    Frames(2);
    drag->OnDrag(d);
    // 40 * 7.5 * 0.02 = 6. The earlier drag without a rig must not have been stored, or the orbit
    // would be 12.
    EXPECT_NEAR(rig->orbitX, 40 * 7.5f * 0.02f, 1e-4f);
    drag->OnEndDrag(d);
    EXPECT_FALSE(drag->isPressing);
    buttons->ChangeCamera();
    // The next view after the chase is FPS because MakeBike adds a hood mount.
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
    EXPECT_EQ(Errors(), 0);
}

// ---------------------------------------------------------------- banner area


TEST_F(RigTest, BannerAreaIsTheVisibleBannerShareOfTheScreen) {
    EXPECT_EQ(BannerAreaFraction(), 0) << "no banner manager";
    auto* banner = GameObject::Create("AdmobBanner")->AddComponent<AdmobManagerBanner>();
    // A tenth of the screen height, yet the share stays 0 until the banner is also visible.
    banner->bannerHeightPixels = Screen::height() / 10.0f;
    EXPECT_EQ(BannerAreaFraction(), 0) << "hidden banner";
    banner->bannerVisible = true;
    EXPECT_NEAR(BannerAreaFraction(), 0.1f, 1e-5f);
    // Three screen heights would give a share of 3, and the result is held at 1.
    banner->bannerHeightPixels = Screen::height() * 3.0f;
    EXPECT_EQ(BannerAreaFraction(), 1) << "clamped";
}

// ---------------------------------------------------------------- camera variant

TEST_F(RigTest, DynamicVariantIsReadAtCreationAndKeepsTheClassicFollowUntilTheChaseExists) {
    // Set before MakeRig, because creating the rig fixes the variant for the session.
    RemoteConfigService::cameraExperiment.Latest = CameraVariant::Dynamic;
    MakeBike();
    MakeRig();
    ASSERT_TRUE(RemoteConfigService::cameraExperiment.session.has_value()) << "the rig fixes the session's variant";
    EXPECT_EQ(*RemoteConfigService::cameraExperiment.session, CameraVariant::Dynamic);
    EXPECT_FALSE(rig->UsesDynamicChase());
    Frames(10);
    EXPECT_NEAR(Behind(), 6, 0.01f);
    // At a standstill the view is 50 + 5 * cos(index), which is 55 while index is 0.
    EXPECT_NEAR(rig->targetFieldOfView, 55, 0.01f);
}
