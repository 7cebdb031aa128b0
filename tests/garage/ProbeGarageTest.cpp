// The garage as a player meets it through the probe: fingers on the menu's buttons, the coins of
// the save, the unlock goals, the saved choice the riding scene spawns, and bad saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProbeProcess.h"

using Json = nlohmann::json;

namespace {

using testsupport::Env;

// Gives each test its own empty save folder. Declare it before the Garage that uses it: locals are
// destroyed in reverse order, so the probe object goes first and the folder after it.
struct TempDir {
    TempDir() {
        // mkdtemp writes the unique suffix into this buffer, so it has to be a writable array and
        // not a pointer to a literal. If the call fails, path stays empty.
        char tmpl[] = "/tmp/motocity-garage-probe-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

// Screen points of the garage's buttons on a 1280 x 720 screen (the canvas's own resolution).
struct At {
    int x, y;
};
// These points hold only after OpenMenu has set the screen to 1280 x 720. kThanksOk serves two
// panels, the no-connection notice and the thanks panel, whose close buttons sit at the same
// place.
constexpr At kGarage{200, 440}, kNext{1190, 360}, kPrev{90, 360}, kBuy{1080, 90}, kConfirm{790, 255}, kBack{80, 660},
    kThanksOk{640, 255};

class Garage : public testsupport::ProbeProcess {
public:
    // The content folder is found under MOTOCITY_SOURCE, or under the working directory when that
    // variable is not set.
    explicit Garage(const std::string& prefs)
        : testsupport::ProbeProcess({"--content", Env("MOTOCITY_SOURCE", ".") + "/content", "--prefs", prefs}) {}
    Json operator()(const Json& cmd) { return SendOk(cmd); }
    /// An old player: no first-run grant and no migration, the given balance.
    void Returning(int coins) {
        SetInt("firstCoins", 1);
        SetInt("legacyBikesRefunded", 1);
        SetInt("FirstGame", 1);
        SetInt("coins", coins);
    }
    // Also used in the middle of a test to load the menu again, which makes it pick up keys
    // changed since the last load.
    void OpenMenu() {
        (*this)({{"cmd", "load"}, {"scene", "Menu"}});
        (*this)({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
        (*this)({{"cmd", "frames"}, {"n", 2}});
    }
    // Presses and releases at one point and returns the name of the object under the finger at the
    // press. Comparing that name proves that the tap reached the intended button and not a panel
    // lying over it.
    std::string Press(At a) {
        std::string hit = (*this)({{"cmd", "pointer"}, {"action", "press"}, {"x", a.x}, {"y", a.y}})["hovered"];
        (*this)({{"cmd", "pointer"}, {"action", "release"}, {"x", a.x}, {"y", a.y}});
        return hit;
    }
    // The 30 frames are about one second at the probe's 30 frames per second, which lets the move
    // from the main menu finish before the test looks at the garage.
    void EnterGarage() {
        EXPECT_EQ(Press(kGarage), "BGaraje");
        (*this)({{"cmd", "frames"}, {"n", 30}});
    }
    // Only moves forward: if the shown bike is already at or past the wanted one, nothing is
    // pressed. The assertion ends the loop when a tap misses the next button, but it leaves only
    // this helper, so the calling test carries on.
    void BrowseTo(int bike) {
        while (Shown() < bike) ASSERT_EQ(Press(kNext), "BNextCar");
    }
    int Shown() { return Field("ChangeCar", "Carint"); }
    Json Field(const char* component, const char* field, const char* object = "ManagerMenu") {
        return (*this)({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}})["value"];
    }
    int Int(const char* key) { return (*this)({{"cmd", "prefs_get"}, {"key", key}, {"type", "int"}})["value"]; }
    void SetInt(const std::string& key, int v) { (*this)({{"cmd", "prefs_set"}, {"key", key}, {"value", v}}); }
    // Sends the type explicitly, unlike SetInt, so that a value such as 9.9 is stored as a float
    // under its key.
    void SetFloat(const std::string& key, double v) {
        (*this)({{"cmd", "prefs_set"}, {"key", key}, {"value", v}, {"type", "float"}});
    }
    // An object that does not exist counts as inactive, so a false result means hidden or absent
    // alike.
    bool Active(const std::string& path) {
        Json a = (*this)({{"cmd", "find"}, {"object", path}});
        return a.value("exists", false) && a.value("active", false);
    }
    std::string Text(const std::string& path) {
        return (*this)({{"cmd", "get"}, {"object", path}, {"component", "Text"}, {"field", "text"}})["value"];
    }
    // Invokes the method directly, past the buttons and panels. The tests use it to reach the
    // checks inside a method that the screen would normally keep a player from reaching.
    void Call(const char* component, const char* method, const char* object = "ManagerMenu") {
        (*this)({{"cmd", "call"}, {"object", object}, {"component", component}, {"method", method}});
    }
    // Returns the position the next event will get. Take it before an action and hand it to
    // EventsSince to see only what that action sent.
    long Events() { return (*this)({{"cmd", "events"}})["next"]; }
    Json EventsSince(long since) { return (*this)({{"cmd", "events"}, {"since", since}})["events"]; }
    // Counts lines, not occurrences, that contain the fragment. With a null level, lines of every
    // level count.
    int LogCount(const std::string& fragment, const char* level = nullptr) {
        int n = 0;
        // The reply is kept in a local because the loop walks a reference into it; looping over
        // part of a temporary reply could leave that reference dangling.
        Json log = (*this)({{"cmd", "log"}});
        for (auto& l : log["lines"])
            if (l["text"].get<std::string>().find(fragment) != std::string::npos && (!level || l["level"] == level)) ++n;
        return n;
    }
};

const char* kPanel = "MenuCanvas/PanelGaraje";

TEST(ProbeGarage, BrowsingShowsEachBikesBarsAndPriceAndBikeThreeIsBoughtOnceForSevenThousand) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(7500);
    g.OpenMenu();
    g.EnterGarage();
    EXPECT_TRUE(g.Active(kPanel));
    EXPECT_FALSE(g.Active("MenuCanvas/PanelGaraje/BackBottom")) << "no back arrow on bike 0";
    // Indexed by bike number; entry 0 is not read because the loop starts at 1. The component
    // holds scaled values: for bike 3 the expected power is 10 / 60, about 0.167, and the expected
    // speed 550 / 1250 = 0.44.
    const float power[] = {20, 22, 5, 10}, speed[] = {600, 630, 500, 550};
    const char* price[] = {"", "$ 4000", "$ 5000", "$ 7000"};
    for (int bike = 1; bike <= 3; ++bike) {
        g.BrowseTo(bike);
        EXPECT_NEAR(g.Field("ChangeCar", "power").get<double>(), power[bike] / 60, 1e-5) << bike;
        EXPECT_NEAR(g.Field("ChangeCar", "speed").get<double>(), speed[bike] / 1250, 1e-5) << bike;
        EXPECT_EQ(g.Text("MenuCanvas/PanelGaraje/BuyButton/PriceText"), price[bike]);
        EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/BuyButton"));
        EXPECT_FALSE(g.Active("MenuCanvas/PanelGaraje/BDriveGarage"));
        EXPECT_TRUE(g.Active("BikeShowcase/GarageBike" + std::to_string(bike) + "(Clone)"));
    }
    // Sixty frames are about two seconds. Bike 3 is on show with a power of about 0.167, so a fill
    // above 0.1 shows that the bar has moved most of the way.
    g({{"cmd", "frames"}, {"n", 60}});  // the bars move towards their targets
    EXPECT_GT(g.Field("Image", "fillAmount", "MenuCanvas/PanelGaraje/PowerBar/Fill").get<double>(), 0.1);

    long since = g.Events();
    // Buying takes two taps: this one only opens the confirmation panel, and the coins go on the
    // second. From 7500 the price of 7000 leaves 500.
    EXPECT_EQ(g.Press(kBuy), "BuyButton");
    EXPECT_TRUE(g.Active("MenuCanvas/confirmarCompraCoche"));
    EXPECT_EQ(g.Press(kConfirm), "ConfirmBuyButton");
    EXPECT_EQ(g.Int("coins"), 500);
    EXPECT_EQ(g.Int("unlockCar3"), 1);
    EXPECT_FALSE(g.Active("MenuCanvas/confirmarCompraCoche"));
    EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/BDriveGarage")) << "shown as owned";
    EXPECT_FALSE(g.Active("MenuCanvas/PanelGaraje/BuyButton"));
    EXPECT_EQ(g.Text("TextCoins"), "$ 500");
    Json events = g.EventsSince(since);
    ASSERT_EQ(events.size(), 2u) << events.dump();
    EXPECT_EQ(events[0]["name"], "Purchased_Aerox");
    EXPECT_EQ(events[1]["name"], "spend_virtual_currency");
    // The parameters form a JSON array, so their order is part of the check; the order of the keys
    // inside each entry is not.
    EXPECT_EQ(events[1]["parameters"], Json::parse(R"([{"name": "item_name", "value": "Motorcycle"},
                                                       {"name": "value", "value": 7000},
                                                       {"name": "virtual_currency_name", "value": "money"}])"));

    // A double tap and a stale call: nothing is spent twice.
    g.Press(kConfirm);
    g.Press(kConfirm);
    // The panel is closed by now, so the two taps above do not reach BuyCar. This direct call
    // does, and its ownership check writes the single "already owned" line counted below.
    g.Call("ChangeCar", "BuyCar");
    EXPECT_EQ(g.Int("coins"), 500);
    EXPECT_EQ(g.EventsSince(since).size(), 2u);
    EXPECT_EQ(g.LogCount("bike 3 is already owned; nothing spent"), 1);
    EXPECT_TRUE(g.Field("ChangeCar", "newCar").get<bool>()) << "the new-bike showcase runs";
}

TEST(ProbeGarage, WithoutEnoughCoinsTheNotEnoughPanelOpensAndNothingIsSpent) {
    TempDir dir;
    Garage g(dir.path);
    // One coin short of bike 3's price of 7000, the closest balance that must still be refused.
    g.Returning(6999);
    g.OpenMenu();
    g.EnterGarage();
    g.BrowseTo(3);
    auto tint = g.Field("Image", "color", "MenuCanvas/PanelGaraje/BuyButton");
    EXPECT_NEAR(tint[0].get<double>(), 0.5, 1e-3) << "the buy button is grey: " << tint.dump();
    long since = g.Events();
    EXPECT_EQ(g.Press(kBuy), "BuyButton");
    EXPECT_TRUE(g.Active("MenuCanvas/noMoneyCompraCoche"));
    EXPECT_FALSE(g.Active("MenuCanvas/confirmarCompraCoche"));
    g.Call("ChangeCar", "BuyCar");  // even a direct call cannot spend below zero
    EXPECT_EQ(g.Int("coins"), 6999);
    EXPECT_EQ(g.Int("unlockCar3"), 0);
    EXPECT_EQ(g.EventsSince(since).size(), 0u);
    // The tap on the buy button opens the notice without logging; the one warning comes from the
    // direct call, where BuyCar compares price and balance itself.
    EXPECT_EQ(g.LogCount("costs 7000 but the balance is 6999", "warning"), 1);
}

TEST(ProbeGarage, TheDistanceBundleAndReviewBikesUnlockAtTheirThresholds) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(0);
    // Just under the 10 km goal of bike 15, while the 50 bundles below meet the goal of bike 17
    // exactly. One save thus covers both a missed and a met threshold.
    g.SetFloat("distance", 9.9);
    g.SetInt("recompensasEncontradas", 50);
    g({{"cmd", "load"}, {"scene", "Boot"}});  // the ad managers live from the boot scene on
    g({{"cmd", "frames"}, {"n", 1}});
    g.OpenMenu();
    EXPECT_TRUE(g.Active("MenuCanvas/MenuPrincipal/NewBikeMain")) << "bike 17 is earned and not owned";
    g.EnterGarage();

    // Bike 15 at 9.9 km: the goal panel shows its progress and the buy press only shakes it.
    g.BrowseTo(15);
    EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/PanelDistance"));
    // The label rounds 9.9 to 10, so it reads as complete although the goal is not met. The unlock
    // check uses the unrounded distance, which is why the tap below changes nothing.
    EXPECT_EQ(g.Text("MenuCanvas/PanelGaraje/PanelDistance/DistanceText"), "Ride 10/10 KM");
    g.Press(kBuy);
    EXPECT_EQ(g.Int("unlockCar15"), 0);
    EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/DesbloquearText"));

    // Bundles complete: bike 17 is taken with one press and becomes the owned choice's candidate.
    g.BrowseTo(17);
    EXPECT_FALSE(g.Active("MenuCanvas/PanelGaraje/NextBottom")) << "no next arrow on the last bike";
    EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/NewBikeSecond"));
    EXPECT_EQ(g.Text("MenuCanvas/PanelGaraje/PanelDistance/RecompensasText"), "Cash bundles found 50/50.");
    long since = g.Events();
    EXPECT_EQ(g.Press(kBuy), "BuyButton");
    EXPECT_EQ(g.Int("unlockCar17"), 1);
    // The balance was 0 before the tap and stays 0: a bike earned by a goal is unlocked without a
    // price and without the confirmation panel.
    EXPECT_EQ(g.Int("coins"), 0);
    ASSERT_EQ(g.EventsSince(since).size(), 1u);
    EXPECT_EQ(g.EventsSince(since)[0]["name"], "Unlocked_Cyberpunk");

    // The review bike: no video ready stands for no connection.
    while (g.Shown() > 14) ASSERT_EQ(g.Press(kPrev), "BBackCar");
    g.Press(kBuy);
    EXPECT_TRUE(g.Active("MenuCanvas/panelNoInternet"));
    EXPECT_EQ(g.Int("unlockCar14"), 0);
    EXPECT_EQ(g.Press(kThanksOk), "CloseButton");
    EXPECT_FALSE(g.Active("MenuCanvas/panelNoInternet"));
    g({{"cmd", "call"}, {"object", "Rewarded"}, {"component", "AdmobManagerRewarded"}, {"method", "EnsureLoaded"}});
    g({{"cmd", "frames"}, {"n", 2}});
    // The rest of the review steps need a loaded video, so the test stops here if there is none;
    // the same tap would otherwise open the no-connection panel again.
    ASSERT_EQ(g.Field("AdmobManagerRewarded", "VideoCargado", "Rewarded"), 1);
    g.Press(kBuy);
    EXPECT_EQ(g.Int("unlockCar14"), 1);
    EXPECT_EQ(g.Int("commentInt"), 1);
    // The bike is already saved as unlocked at the tap, but the thanks panel opens after a short
    // delay, so time has to pass before it can be checked or closed.
    g({{"cmd", "seconds"}, {"t", 0.6}});
    EXPECT_TRUE(g.Active("MenuCanvas/panelThanksComment"));
    // Taken again after the unlock, so the two events checked below are those sent when the thanks
    // panel closes, not at the tap that saved the bike.
    since = g.Events();
    EXPECT_EQ(g.Press(kThanksOk), "CloseButton");
    Json events = g.EventsSince(since);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "Click_Comentario");
    EXPECT_EQ(events[1]["name"], "Unlocked_450SXF");

    // 10 km ridden meets goal 1 exactly (on the next visit of the garage).
    g.SetFloat("distance", 10.0);
    g.OpenMenu();
    g.EnterGarage();
    g.BrowseTo(15);
    EXPECT_FALSE(g.Active("MenuCanvas/PanelGaraje/PanelDistance"));
    g.Press(kBuy);
    EXPECT_EQ(g.Int("unlockCar15"), 1);
}

TEST(ProbeGarage, LeavingTheGarageOnALockedBikeKeepsTheOwnedChoice) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(100000);
    // Bike 2 must be both owned and chosen before the menu loads; the garage then opens on it, and
    // bike 5 remains a bike the player does not own.
    g.SetInt("unlockCar2", 1);
    g.SetInt("CarSelected", 2);
    g.OpenMenu();
    g.EnterGarage();
    EXPECT_EQ(g.Shown(), 2);
    g.BrowseTo(5);
    // selectCar refuses the shown bike 5 because it is not owned, so the saved choice stays 2.
    // Going back also returns the shown bike to 2.
    g.Call("ChangeCar", "selectCar");  // a ride started while browsing
    EXPECT_EQ(g.Int("CarSelected"), 2);
    EXPECT_EQ(g.Press(kBack), "BBack");
    EXPECT_EQ(g.Int("CarSelected"), 2);
    EXPECT_EQ(g.Shown(), 2);
    g({{"cmd", "frames"}, {"n", 30}});
    EXPECT_TRUE(g.Active("MenuCanvas/MenuPrincipal"));

    // The counterpart with an owned bike: browsing from 2 down to 0 and leaving does save the new
    // choice, although no unlock key was set for bike 0.
    g.EnterGarage();
    while (g.Shown() > 0) g.Press(kPrev);
    g.Press(kBack);
    EXPECT_EQ(g.Int("CarSelected"), 0) << "bike 0 is always owned";
    EXPECT_EQ(g.Int("SoundBikeType"), 0);
}

TEST(ProbeGarage, TheOrbitCameraReportsABlindSpotAndLeavingGoesThroughTheHighView) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(0);
    g.OpenMenu();
    g.EnterGarage();
    EXPECT_EQ(g.Field("CameraRotate", "PuntoCiegoInt", "Main Camera"), 0);
    // Pushed back into the wall behind the stand: inside the back blind-spot volume.
    g({{"cmd", "set"}, {"object", "Main Camera"}, {"component", "CameraRotate"}, {"field", "targetOffset"}, {"value", {0, 0, -10}}});
    g({{"cmd", "frames"}, {"n", 10}});
    EXPECT_EQ(g.Field("CameraRotate", "PuntoCiegoInt", "Main Camera"), 1);
    EXPECT_EQ(g.Press(kBack), "BBack");
    g({{"cmd", "frames"}, {"n", 9}});  // 0.3 s: still heading for the high view 2
    Json p = g({{"cmd", "find"}, {"object", "Main Camera"}})["position"];
    // The menu view lies at a height of 1.9, so anything above 2.0 shows that the camera is not
    // yet settling there but rising towards the high view.
    EXPECT_GT(p[1].get<double>(), 2.0) << p.dump();
    // Four more seconds are enough for the camera to come to rest, which is why the position may
    // be compared within 0.05.
    g({{"cmd", "frames"}, {"n", 120}});  // from 0.4 s on it goes to the menu view 0
    p = g({{"cmd", "find"}, {"object", "Main Camera"}})["position"];
    EXPECT_NEAR(p[0].get<double>(), 4.2, 0.05) << p.dump();
    EXPECT_NEAR(p[1].get<double>(), 1.9, 0.05) << p.dump();
}

TEST(ProbeGarage, TheRidingSceneSpawnsTheChosenBikeWithItsSavedPaintRimsAndVinyl) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(0);
    g.OpenMenu();  // the first-run defaults
    EXPECT_EQ(g.Int("moto0_Color"), 7);
    EXPECT_EQ(g.Int("moto0_ColorWheel"), 3);
    // The keys carry the bike's number, and CarSelected decides which set is used. They are
    // written after the menu has saved its defaults and before the riding scene loads, which reads
    // them when it spawns the bike.
    g.SetInt("unlockCar3", 1);
    g.SetInt("CarSelected", 3);
    g.SetInt("moto3_Color", 12);
    g.SetInt("moto3_ColorWheel", 4);
    g.SetInt("moto3_Vinyl", 2);
    g.SetInt("moto3_ColorNeon", 0);
    g({{"cmd", "load"}, {"scene", "Riding"}, {"world", "MyCity"}});
    g({{"cmd", "frames"}, {"n", 3}});
    // The checks below look up parts under this object, so the test stops here if the bike was not
    // spawned.
    ASSERT_TRUE(g.Active("Player(Clone)"));
    EXPECT_TRUE(g.Field("MotoCustomCity", "usingVinyl", "MotoCustomCity").get<bool>());
    EXPECT_EQ(g.Field("MotoCustomCity", "viniloSeleccionado", "MotoCustomCity"), 2);
    EXPECT_FALSE(g.Active("Player(Clone)/Neon_Proyector")) << "no neon bought";
    Json shell = g.Field("MeshRenderer", "materials", "Player(Clone)/MainBody/Shell")[0];
    EXPECT_EQ(shell["name"], "MotoPaint3");
    EXPECT_EQ(shell["shader"], "Custom/CarPaintLight_Opaque") << "the vinyl's paint";
    Json rim = g.Field("MeshRenderer", "materials", "Player(Clone)/AxleFront/WheelFront/Rim")[0];
    EXPECT_EQ(rim["name"], "MotoWheel3");
    // Rim colour 4 of the shared palette (tools/map/garage.json): #C0392B.
    EXPECT_NEAR(rim["colors"]["_Color"][0].get<double>(), 0xC0 / 255.0, 1e-3);
    // 0x39 is 57, and 57 / 255 is about 0.224; the red part above is 192 / 255, about 0.753.
    // Material colours are given as fractions from 0 to 1.
    EXPECT_NEAR(rim["colors"]["_Color"][1].get<double>(), 0x39 / 255.0, 1e-3);
}

TEST(ProbeGarage, ABadSaveOrAMissingModelGivesOneLineAndTheGarageGoesOn) {
    TempDir dir;
    Garage g(dir.path);
    g.Returning(5000);
    // The last bike is 17, so 25 names none. The menu warns once and falls back to bike 0.
    g.SetInt("CarSelected", 25);
    g.OpenMenu();
    EXPECT_EQ(g.LogCount("saved \"CarSelected\" is 25", "warning"), 1);
    EXPECT_EQ(g.Shown(), 0);
    g.EnterGarage();
    EXPECT_TRUE(g.Active("BikeShowcase/GarageBike0(Clone)"));

    // A model file gone from the content: one line, the previous bike stays on the stand.
    g({{"cmd", "set"}, {"object", "BikeShowcase"}, {"component", "GarageShowcase"}, {"field", "models"},
       {"value", Json::parse(R"([{"path": "garage/GarageBike0"}, {"path": "garage/GarageBike1"},
                                 {"path": "garage/NoSuchBike"}])")}});
    // Browsing goes through 1, which loads, to 2, whose path has no file. The showcase keeps bike
    // 1 standing while the shown index still moves on to 2.
    g.BrowseTo(2);
    EXPECT_EQ(g.LogCount("[GarageShowcase] BikeShowcase: no hay modelo 2 (garage/NoSuchBike: no such file)", "error"), 1);
    // The fragment is counted at every level, so a second line about the same file from the loader
    // itself would fail the test.
    EXPECT_EQ(g.LogCount("NoSuchBike"), 1) << "one line names the file";
    EXPECT_TRUE(g.Active("BikeShowcase/GarageBike1(Clone)"));
    EXPECT_TRUE(g.Active("MenuCanvas/PanelGaraje/BuyButton")) << "the buttons still follow the shown index";
    EXPECT_EQ(g.Int("coins"), 5000);
}

}  // namespace
