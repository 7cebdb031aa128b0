// The wallet, the migration and the translations of the game's own content, driven through the
// probe as a player's device would: two starts on one preferences folder, a Portuguese locale
// on an English phone, fingers on the menu, an edited save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProbeProcess.h"

using Json = nlohmann::json;

namespace {

using testsupport::Env;

// Owns one preferences folder for a test. Each test declares it before its Probe, so the probe is
// destroyed first and the folder is deleted only afterwards. If mkdtemp fails, path stays empty.
struct TempDir {
    TempDir() {
        // mkdtemp overwrites the X characters in place with a unique suffix, so the template has
        // to be a writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/motocity-garage-XXXXXX";
        if (mkdtemp(tmpl)) path = tmpl;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

// Drives one game process over JSON commands. What one instance saves, a later one finds only if
// both get the same prefsDir, which is how a second start on the same device is played out.
class Probe : public testsupport::ProbeProcess {
public:
    explicit Probe(const std::string& prefsDir)
        : testsupport::ProbeProcess({"--content", Env("MOTOCITY_SOURCE", ".") + "/content", "--prefs", prefsDir}) {}
    Json operator()(const Json& cmd) { return SendOk(cmd); }
    Json Text(const char* object) {
        return (*this)({{"cmd", "get"}, {"object", object}, {"component", "Text"}, {"field", "text"}})["value"];
    }
    int Int(const char* key) { return (*this)({{"cmd", "prefs_get"}, {"key", key}, {"type", "int"}})["value"]; }
    void SetInt(const char* key, int v) { (*this)({{"cmd", "prefs_set"}, {"key", key}, {"value", v}}); }
    // Both lookups fall back to false, so an object that cannot be found counts as not shown
    // instead of failing the test. A mistyped path therefore passes any EXPECT_FALSE on this.
    bool Shown(const char* path) {
        Json a = (*this)({{"cmd", "find"}, {"object", path}});
        return a.value("exists", false) && a.value("active", false);
    }
    // Counts the log lines that contain the fragment anywhere in their text. A null level accepts
    // lines of every level; otherwise the level string has to match exactly.
    int LogCount(const std::string& fragment, const char* level = nullptr) {
        int n = 0;
        Json log = (*this)({{"cmd", "log"}});
        for (auto& l : log["lines"])
            if (l["text"].get<std::string>().find(fragment) != std::string::npos && (!level || l["level"] == level)) ++n;
        return n;
    }
};

// Plays an old save through two processes on one folder. The first must pay the refund, the second
// must find the result and leave it alone. The balance runs 300, 12800 after the refund, 12000
// after spending 800, and 17000 after AddMoney adds 5000.
TEST(ProbeMenu, TheMigrationPaysOnceAcrossTwoStartsAndTheWalletShowsEveryChange) {
    TempDir dir;
    {
        Probe p(dir.path);
        p.SetInt("firstCoins", 1);  // an old player
        p.SetInt("coins", 300);
        p.SetInt("unlockCar5", 1);
        p.SetInt("unlockCar16", 1);
        p.SetInt("CarSelected", 5);
        p({{"cmd", "load"}, {"scene", "Menu"}});
        p({{"cmd", "frames"}, {"n", 2}});
        // Bike 5 brings its price of 8500 plus the 2000 extra; bike 16 has no price and brings the
        // 2000 extra alone, 12500 together. Bike 16 also lives on as number 14, which is why that
        // flag is now set.
        EXPECT_EQ(p.Int("coins"), 300 + 12500);
        EXPECT_EQ(p.Int("unlockCar5"), 0);
        EXPECT_EQ(p.Int("unlockCar14"), 1);
        EXPECT_EQ(p.Int("unlockCar16"), 0);
        EXPECT_EQ(p.Int("CarSelected"), 0);
        EXPECT_TRUE(p.Shown("MenuCanvas/RefundPopup"));
        EXPECT_EQ(p.Text("MenuCanvas/RefundPopup/Body"),
                  "Te hemos devuelto tus motos antiguas en monedas, con un extra por cada una.")
            << "without the boot scene's manager the popup keeps its own text";

        p({{"cmd", "call"}, {"object", "MenuCanvas/RefundPopup/CloseButton"}, {"component", "Button"}, {"method", "Press"}});
        EXPECT_FALSE(p.Shown("MenuCanvas/RefundPopup"));

        // Adding zero keeps the balance but still goes through the wallet's own operation, so the
        // label must show what the migration wrote to the store.
        p({{"cmd", "call"}, {"component", "ManagerCoins"}, {"method", "AddCoins"}, {"arg", 0}});
        EXPECT_EQ(p.Text("TextCoins"), "$ 12800");
        // Remembers the position after the events logged so far. Asking again from there returns
        // just what the spending adds, so start-up events cannot disturb the count of one.
        long since = p({{"cmd", "events"}})["next"];
        p({{"cmd", "call"}, {"component", "ManagerCoins"}, {"method", "SubstactCoins"}, {"arg", 800}});
        EXPECT_EQ(p.Text("TextCoins"), "$ 12000");
        Json events = p({{"cmd", "events"}, {"since", since}})["events"];
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]["name"], "spend_virtual_currency");
        // The parameters form a JSON array, so their order is part of the comparison; the order of
        // the keys inside one parameter is not.
        EXPECT_EQ(events[0]["parameters"],
                  (Json{{{"name", "item_name"}, {"value", "Customization"}}, {{"name", "value"}, {"value", 800}},
                        {{"name", "virtual_currency_name"}, {"value", "money"}}}));
        p({{"cmd", "call"}, {"component", "ManagerCoins"}, {"method", "AddMoney"}});
        EXPECT_EQ(p.Text("TextCoins"), "$ 17000");
        p({{"cmd", "quit"}});
        EXPECT_EQ(p.Wait(), 0);  // the store is flushed at exit
    }
    {
        // The first process has to be gone by now, because its values reach the folder when it
        // exits. This one reads them back from there.
        Probe p(dir.path);
        // A migration that ran again would put the choice back to bike 0, so a choice other than 0
        // makes a repeat visible.
        p.SetInt("CarSelected", 3);
        p({{"cmd", "load"}, {"scene", "Menu"}});
        p({{"cmd", "frames"}, {"n", 2}});
        EXPECT_EQ(p.Int("coins"), 17000);
        EXPECT_EQ(p.Int("CarSelected"), 3);
        EXPECT_FALSE(p.Shown("MenuCanvas/RefundPopup"));
        EXPECT_EQ(p.Text("TextCoins"), "$ 17000");
        p({{"cmd", "quit"}});
    }
}

// Keeps three things apart: the language number saved from the locale (5), the language on screen
// (English until a choice is applied), and the result of applying number 5 by hand.
TEST(ProbeMenu, APortugueseLocaleOnAnEnglishPhoneSavesFiveShowsEnglishThenPortugueseWhenApplied) {
    TempDir dir;
    Probe p(dir.path);
    p({{"cmd", "locale"}, {"locale", "pt_BR"}, {"systemLanguage", "English"}});
    p.SetInt("Privacy", 1);
    p.SetInt("FirstGame", 1);
    p({{"cmd", "load"}, {"scene", "Boot"}});
    p({{"cmd", "seconds"}, {"t", 8}});
    EXPECT_EQ(p({{"cmd", "scenes"}})["active"], "Menu");
    EXPECT_EQ(p.Int("intLanguage"), 5);
    EXPECT_EQ(p.Text("MenuCanvas/MenuPrincipal/DriveButton/Label"), "RIDE");
    p({{"cmd", "call"}, {"component", "LocalizationManager"}, {"method", "SelectSettings"}, {"arg", 5}});
    EXPECT_EQ(p.Text("MenuCanvas/MenuPrincipal/DriveButton/Label"), "PILOTAR");
    // 99 stands for no language. The request must leave the Portuguese label as it was, neither
    // blanking it nor falling back to English.
    p({{"cmd", "call"}, {"component", "LocalizationManager"}, {"method", "SelectSettings"}, {"arg", 99}});
    EXPECT_EQ(p.Text("MenuCanvas/MenuPrincipal/DriveButton/Label"), "PILOTAR");

    // A finger on the drive button starts the ride; the riding scene's HUD reads the same language.
    p({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
    // The press only hovers the button; the release at the same point completes the click. The
    // ride then gets six seconds of game time to load and become the active scene.
    EXPECT_EQ(p({{"cmd", "pointer"}, {"action", "press"}, {"x", 640}, {"y", 320}})["hovered"], "DriveButton");
    p({{"cmd", "pointer"}, {"action", "release"}, {"x", 640}, {"y", 320}});
    p({{"cmd", "seconds"}, {"t", 6}});
    EXPECT_EQ(p({{"cmd", "scenes"}})["active"], "Riding");
    EXPECT_EQ(p.Text("THE MANAGER/ButtonChangeCamera/Label"), "CÂM");
    // The desktop rides from the keys, so the buttons name them under their Portuguese captions.
    EXPECT_EQ(p.Text("THE MANAGER/ButtonAccel/Label"), "ACELERA");
    EXPECT_EQ(p.Text("THE MANAGER/ButtonAccel/Keys"), "W  \u2191");
    // Instances made from a template carry the suffix (Clone) in their name, so the player is
    // addressed that way. One frame must pass before the buttons can react to the new control
    // mode.
    p({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "BikeControl"}, {"field", "controlMode"}, {"value", "touch"}});
    p({{"cmd", "frames"}, {"n", 1}});
    EXPECT_EQ(p.Text("THE MANAGER/ButtonAccel/Label"), "ACELERA");
    // Covers the whole run at any log level, from boot through the menu to the ride, so a text
    // that failed to translate in any of these scenes would show up here.
    EXPECT_EQ(p.LogCount("There is localization error"), 0);
    p({{"cmd", "quit"}});
}

// Starts from values the game would not write itself. Each one must be reported by a single
// warning and then kept as it is: correcting a value silently would change the player's save.
TEST(ProbeMenu, AnEditedSaveStartsWithWarningsAndNothingLost) {
    TempDir dir;
    Probe p(dir.path);
    p.SetInt("Privacy", 1);
    p.SetInt("FirstGame", 1);
    // Marks the first-run grant as done. Without it the start would add 5000 coins and the balance
    // of -5 could not be checked.
    p.SetInt("firstCoins", 1);
    p.SetInt("initialVol", 1);
    p.SetInt("intLanguage", 99);
    p.SetInt("coins", -5);
    p({{"cmd", "load"}, {"scene", "Boot"}});
    p({{"cmd", "seconds"}, {"t", 8}});
    EXPECT_EQ(p({{"cmd", "scenes"}})["active"], "Menu");
    EXPECT_EQ(p.LogCount("\"intLanguage\" is 99", "warning"), 1);
    EXPECT_EQ(p.LogCount("\"coins\" is -5", "warning"), 1);
    EXPECT_EQ(p.Text("TextCoins"), "$ -5");
    EXPECT_EQ(p.Int("intLanguage"), 99);
    EXPECT_EQ(p.Int("coins"), -5);
    p({{"cmd", "quit"}});
}

// Checks the answers of the device commands, then a drag that must not click, then a list of
// commands that must be refused.
TEST(ProbeDevice, ControlsAnswerWithTheStateTheyLeaveAndRefuseBadValues) {
    TempDir dir;
    Probe p(dir.path);
    // The whole answer is compared, so a field too many fails as well as a wrong one.
    EXPECT_EQ(p({{"cmd", "screen"}, {"width", 2400}, {"height", 1080}, {"dpi", 420}}),
              (Json{{"ok", true}, {"width", 2400}, {"height", 1080}, {"dpi", 420.0}}));
    EXPECT_EQ(p({{"cmd", "app"}, {"paused", true}, {"focused", false}}),
              (Json{{"ok", true}, {"paused", true}, {"focused", false}}));
    EXPECT_EQ(p({{"cmd", "network"}, {"reachable", true}, {"via", "carrier"}})["reachability"],
              "ReachableViaCarrierDataNetwork");
    EXPECT_EQ(p({{"cmd", "network"}, {"reachable", false}})["reachable"], false);
    // The locale is written with a hyphen here and with an underscore in pt_BR above; both forms
    // have to be understood.
    EXPECT_EQ(p({{"cmd", "locale"}, {"locale", "de-AT"}})["region"], "AT");
    EXPECT_EQ(p({{"cmd", "locale"}})["systemLanguage"], "German") << "the system language follows the locale unless set";
    EXPECT_TRUE(p({{"cmd", "help"}})["help"].get<std::string>().find("\"pointer\"") != std::string::npos);

    // A finger put down on the garage set behind the menu (no widget there) and dragged onto the drive button.
    p({{"cmd", "screen"}, {"width", 1280}, {"height", 720}});
    p({{"cmd", "load"}, {"scene", "Menu"}});
    EXPECT_EQ(p({{"cmd", "pointer"}, {"action", "press"}, {"x", 640}, {"y", 80}})["hovered"], "");
    EXPECT_EQ(p({{"cmd", "pointer"}, {"action", "drag"}, {"x", 640}, {"y", 320}})["hovered"], "DriveButton");
    EXPECT_EQ(p({{"cmd", "pointer"}, {"action", "release"}, {"x", 640}, {"y", 320}, {"id", 0}})["hovered"], "")
        << "a lifted finger hovers nothing";
    p({{"cmd", "frames"}, {"n", 2}});
    // The loading screen would be active if the release had started a ride. Reading the field with
    // get instead of a default makes an answer without it throw, so a missing object cannot pass
    // as an inactive one.
    EXPECT_FALSE(p({{"cmd", "find"}, {"object", "MenuCanvas/LoadingScreen"}})["active"].get<bool>())
        << "a press that began elsewhere is no click";
    // One kind of mistake per entry: a zero size, a negative density, a width without its height,
    // an unknown action, a text as coordinate, a number where a boolean belongs, an unknown
    // network route and an unknown language.
    for (Json bad : {Json{{"cmd", "screen"}, {"width", 0}, {"height", 10}}, Json{{"cmd", "screen"}, {"dpi", -1}},
                     Json{{"cmd", "screen"}, {"width", 100}}, Json{{"cmd", "pointer"}, {"action", "tap"}, {"x", 1}, {"y", 1}},
                     Json{{"cmd", "pointer"}, {"action", "press"}, {"x", "a"}, {"y", 1}},
                     Json{{"cmd", "app"}, {"paused", 1}}, Json{{"cmd", "network"}, {"via", "local"}},
                     Json{{"cmd", "locale"}, {"systemLanguage", "Klingon"}}}) {
        // Uses Send directly because a refusal is the expected result here. The default of true
        // for a missing ok field makes an answer without one fail.
        Json a = p.Send(bad);
        EXPECT_FALSE(a.value("ok", true)) << bad.dump();
        EXPECT_TRUE(a.contains("error")) << bad.dump();
    }
    p({{"cmd", "quit"}});
}

}  // namespace
