// The coin wallet: its "$ N" label after every change, the spend event, the first-run grant
// shared with the boot scene, the device-class event, and a label whose scene is gone.
#include <gtest/gtest.h>

#include <cmath>

#include "GarageFixture.h"
#include "engine/platform/Screen.h"
#include "game/garage/ManagerCoins.h"
#include "game/garage/SavedKeys.h"
#include "game/world/LoadingManager.h"
#include "sdk/Analytics.h"

using eng::Prefs;

namespace {

// Each test sets up the store and then calls Open, so the wallet's first frame already finds those
// values. An empty store means a fresh install and brings the grant of 5000.
class Wallet : public GarageTest {
protected:
    /// The menu's label and wallet; the wallet's first frame runs.
    ManagerCoins* Open() {
        auto* label = eng::GameObject::Create("TextCoins")->AddComponent<eng::ui::Text>();
        // A placeholder that differs from the expected texts, so a match shows that the wallet
        // wrote the label.
        label->text = "$ 0";
        // The local variable hides the member of the same name, hence this->. A second Open points
        // the member at the newer label.
        this->label = label;
        auto* w = eng::GameObject::Create("ManagerCoins")->AddComponent<ManagerCoins>();
        Frame();
        return w;
    }
    static int Events(const char* name) { return sdk::Analytics::Count(name); }
    eng::ui::Text* label = nullptr;
};

TEST_F(Wallet, TheLabelShowsTheBalanceAfterEveryChange) {
    // Marks the player as an old one; otherwise the grant of 5000 would be mixed into the sums
    // below: 1200, 1500, 6500 and finally -500.
    Prefs::SetInt(saved::kFirstCoins, 1);
    Prefs::SetInt(saved::kCoins, 1200);
    auto* w = Open();
    EXPECT_EQ(label->text, "$ 1200");
    ManagerCoins::AddCoins(300);
    EXPECT_EQ(label->text, "$ 1500");
    w->AddMoney();
    EXPECT_EQ(label->text, "$ 6500");
    ManagerCoins::SubstactCoins(7000);
    EXPECT_EQ(label->text, "$ -500") << "the wallet does not test the balance; its callers do";
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), -500);
    EXPECT_EQ(ManagerCoins::coins, -500);
}

// The wallet's static balance is a copy of the stored one. Each operation must begin from the
// store: 900 plus 1 gives 901, while working from the stale copy would give 101 and lose the other
// writer's coins.
TEST_F(Wallet, OtherWritersLeaveTheCopyUntilTheNextWalletOperation) {
    Prefs::SetInt(saved::kFirstCoins, 1);
    Prefs::SetInt(saved::kCoins, 100);
    Open();
    Prefs::SetInt(saved::kCoins, 900);  // a bike purchase or a reward
    EXPECT_EQ(ManagerCoins::coins, 100);
    ManagerCoins::AddCoins(1);
    EXPECT_EQ(label->text, "$ 901");
}

TEST_F(Wallet, SpendingLogsTheEventWithItsParametersInOrder) {
    Prefs::SetInt(saved::kFirstCoins, 1);
    Open();
    // Created after Open, so events from the opening of the wallet are not collected.
    sdk::AnalyticsTestSink sink;
    ManagerCoins::SubstactCoins(2500);
    ASSERT_EQ(sink.events.size(), 1u);
    const auto& e = sink.events[0];
    EXPECT_EQ(e.name, "spend_virtual_currency");
    ASSERT_EQ(e.parameters.size(), 3u);
    EXPECT_EQ(e.parameters[0].name, "item_name");
    EXPECT_EQ(e.parameters[0].value, "Customization");
    EXPECT_EQ(e.parameters[1].name, "value");
    // JSON compares 2500 and 2500.0 as equal, so the comparison below would accept a
    // floating-point value; this line pins the type.
    EXPECT_TRUE(e.parameters[1].value.is_number_integer());
    EXPECT_EQ(e.parameters[1].value, 2500);
    EXPECT_EQ(e.parameters[2].name, "virtual_currency_name");
    EXPECT_EQ(e.parameters[2].value, "money");
}

// The wallet runs first here and the boot scene second; the next test has them the other way
// round. The two share one marker in the store, so the grant comes from whichever is first.
TEST_F(Wallet, TheFirstRunGrantHappensOnceWhicheverWriterRunsFirst) {
    Open();
    EXPECT_EQ(label->text, "$ 5000");
    for (auto key : {saved::kFirstCoins, saved::kDistanciasSuperadas, saved::kMultiplica, saved::kMultiplicaM})
        EXPECT_EQ(Prefs::GetInt(key), 1) << key;
    // Moves the balance off 5000. A second grant would then give 9000, or 5000 if it overwrote the
    // value, and neither could be mistaken for 4000.
    ManagerCoins::SubstactCoins(1000);

    // The boot scene's first-run step later grants nothing but still writes the class code.
    auto* boot = eng::GameObject::Create("LoadingManager");
    boot->SetActive(false);
    boot->AddComponent<LoadingManager>()->SaveInitData();
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 4000);
    EXPECT_EQ(Prefs::GetString(saved::kClassCar), "D");
    // The boot scene logs this text when it makes the grant itself, so a count of zero shows that
    // it skipped that part.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "GUARDANDO"), 0);
}

TEST_F(Wallet, TheBootScenesGrantComesFirstOnAFreshInstall) {
    auto* boot = eng::GameObject::Create("LoadingManager");
    boot->SetActive(false);
    boot->AddComponent<LoadingManager>()->SaveInitData();
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 5000);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "GUARDANDO"), 1);
    Open();
    EXPECT_EQ(label->text, "$ 5000");
    EXPECT_EQ(Events("Phone") + Events("Tablet"), 0) << "the device class is logged only with the wallet's grant";
}

// A screen and what it should be logged as. The density is worked out backwards from the wanted
// diagonal: 1920 by 1200 has a diagonal of about 2264 pixels, so 226.4 dpi makes it 10 inches.
struct DeviceCase {
    const char* name;
    int width, height;
    float dpi;
    const char* event;
    float inches;  // logged diagonal; < 0 when none can be worked out
};

class DeviceClass : public Wallet, public ::testing::WithParamInterface<DeviceCase> {};

// Calls the classification directly, without a wallet or a grant. Shape counts along with size: 7
// inches at 2000 by 900 is still a phone, and a portrait tablet gets the same class as a landscape
// one. Without a usable size or density the answer is Phone, with one warning.
TEST_P(DeviceClass, IsLoggedOnceWithTheFirstRunGrant) {
    const auto& c = GetParam();
    sdk::AnalyticsTestSink sink;
    ManagerCoins::LogDeviceClass(c.width, c.height, c.dpi);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].name, c.event);
    EXPECT_TRUE(sink.events[0].parameters.empty());
    bool logged = false;
    // Searching backwards from position 0 can match only at the start of the text, which makes it
    // a prefix test.
    for (auto& e : eng::Log::History())
        if (e.text.rfind("Getting device inches: ", 0) == 0) {
            logged = true;
            // The prefix is 23 characters long, so the number begins right after it.
            float v = std::stof(e.text.substr(23));
            if (c.inches >= 0) EXPECT_NEAR(v, c.inches, 0.01f);
        }
    // The line is expected even where no diagonal can be worked out; its number is then left
    // unchecked.
    EXPECT_TRUE(logged);
    EXPECT_EQ(Warnings(), c.inches < 0 ? 1 : 0);
}

// dpi = pixel diagonal / inches
INSTANTIATE_TEST_SUITE_P(
    Screens, DeviceClass,
    ::testing::Values(DeviceCase{"PhoneOf6Point2Inches", 2400, 1080, std::hypot(2400.f, 1080.f) / 6.2f, "Phone", 6.2f},
                      DeviceCase{"TabletOf10Inches", 1920, 1200, std::hypot(1920.f, 1200.f) / 10.f, "Tablet", 10.f},
                      DeviceCase{"SevenInchesAtRatioTwo", 2000, 900, std::hypot(2000.f, 900.f) / 7.f, "Phone", 7.f},
                      DeviceCase{"PortraitTablet", 1200, 1920, std::hypot(1920.f, 1200.f) / 10.f, "Tablet", 10.f},
                      DeviceCase{"NoScreenSize", 0, 0, 160, "Phone", -1},
                      DeviceCase{"NoDensity", 1920, 1200, 0, "Phone", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wallet, TheWalletsGrantLogsTheDeviceClassOfTheScreen) {
    // Size and density have to be set before Open, because the wallet's first frame makes the
    // grant and logs the class of the screen it finds.
    eng::Screen::SetResolution(1920, 1200, false);
    eng::Screen::SetDpi(std::hypot(1920.f, 1200.f) / 10.f);
    Open();
    EXPECT_EQ(Events("Tablet"), 1);
    Open();  // a second wallet: the grant is made
    EXPECT_EQ(Events("Tablet"), 1);
}

TEST_F(Wallet, AfterTheLabelsSceneIsGoneTheWalletStillCountsButShowsNothing) {
    Prefs::SetInt(saved::kFirstCoins, 1);
    Open();
    // The wallet object itself stays alive and only its label goes. Later operations must notice
    // the null handle, skip the text and still write the store.
    eng::Destroy(label->gameObject());
    Frame();
    EXPECT_EQ(ManagerCoins::TextCoins.get(), nullptr);
    ManagerCoins::AddCoins(10);
    ManagerCoins::UpdateCoinsText();
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 10);
}

TEST_F(Wallet, AnEditedNegativeBalanceStartsWithAWarningAndIsKept) {
    // With the grant marked as made, nothing is added to the -5, and the warning and the kept
    // value can both be checked.
    Prefs::SetInt(saved::kFirstCoins, 1);
    Prefs::SetInt(saved::kCoins, -5);
    Open();
    EXPECT_EQ(label->text, "$ -5");
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "\"coins\" is -5"), 1);
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), -5);
}

TEST_F(Wallet, TheScreenNeverSleepsWhileTheMenuIsOpen) {
    // Starts from a real timeout so that the check proves the wallet changed it.
    eng::Screen::SetSleepTimeout(30);
    Open();
    EXPECT_EQ(eng::Screen::sleepTimeout(), eng::SleepTimeout::NeverSleep);
}

}  // namespace
