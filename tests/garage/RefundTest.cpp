// The old-catalogue migration: each owned-bike case pays and remaps exactly once across two
// starts; a fresh install keeps what its first rides won; the bike choice returns whole to bike 0.
#include <gtest/gtest.h>

#include <map>

#include "GarageFixture.h"
#include "game/garage/ManagerCoins.h"
#include "game/garage/RefundManager.h"
#include "game/garage/SavedKeys.h"
#include "game/world/LoadingManager.h"

using eng::Prefs;

namespace {

// Runs the migration as often as a test asks for, on one shared preference store. Tests fill the
// store first, call Start and then read the store and the popup.
class Refund : public GarageTest {
protected:
    /// One start of the menu's migration, with its popup.
    void Start() {
        auto* popup = eng::GameObject::Create("RefundPopup");
        popup->SetActive(false);
        popups.push_back(popup);
        auto* go = eng::GameObject::Create("RefundManager");
        // The object stays inactive until popupPanel is assigned, so the manager already has its
        // popup when activation and the following frame let it run. The popup also begins hidden,
        // so an active one was opened by the migration.
        go->SetActive(false);
        go->AddComponent<RefundManager>()->popupPanel = eng::Handle<eng::GameObject>(popup);
        go->SetActive(true);
        Frame();
    }
    // One entry per call of Start, in order: index 0 belongs to the first start and index 1 to the
    // second.
    std::vector<eng::GameObject*> popups;
};

struct OldSave {
    const char* name;
    std::vector<int> owned;             // old indices with "unlockCar<k>" 1
    int paid;                           // coins added
    std::map<int, int> flagsAfter;      // "unlockCar<k>" after the migration
};

class OldSaves : public Refund, public ::testing::WithParamInterface<OldSave> {};

TEST_P(OldSaves, PayAndRemapExactlyOnceAcrossTwoStarts) {
    const auto& c = GetParam();
    Prefs::SetInt(saved::kFirstCoins, 1);  // an old player: the wallet granted long ago
    Prefs::SetInt(saved::kCoins, 1000);
    // Bike, class code and sound set all begin away from their defaults, so the reset to 0, D and
    // 0 below cannot pass by accident.
    Prefs::SetInt(saved::kCarSelected, 9);
    Prefs::SetString(saved::kClassCar, "A");
    Prefs::SetInt(saved::kSoundBikeType, 3);
    for (int k : c.owned) Prefs::SetInt(saved::UnlockCar(k), 1);

    Start();
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 1000 + c.paid);
    EXPECT_EQ(popups[0]->activeSelf(), c.paid > 0);
    // Cases list flags only for bikes 0 and 14 to 17, whose result depends on what was owned. The
    // two loops below cover the other numbers, which must be cleared in every case.
    for (auto [k, v] : c.flagsAfter) EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(k)), v) << "unlockCar" << k;
    for (int k = 1; k <= 13; ++k) EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(k)), 0) << "unlockCar" << k;
    for (int k = 18; k <= 19; ++k) EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(k)), 0) << "unlockCar" << k;
    EXPECT_EQ(Prefs::GetInt(saved::kLegacyBikesRefunded), 1);
    EXPECT_EQ(Prefs::GetInt(saved::kCarSelected), 0);
    EXPECT_EQ(Prefs::GetString(saved::kClassCar), "D") << "the class code follows the choice back to bike 0";
    EXPECT_EQ(Prefs::GetInt(saved::kSoundBikeType), 0) << "and so does the engine-sound set";

    // The second start changes nothing, not even the choice.
    Prefs::SetInt(saved::kCarSelected, 4);
    // Owning bike 3 again is the bait: a second migration would pay its 7000 plus 2000 and clear
    // the flag.
    Prefs::SetInt(saved::UnlockCar(3), 1);
    Start();
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 1000 + c.paid);
    EXPECT_EQ(Prefs::GetInt(saved::kCarSelected), 4);
    EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(3)), 1);
    EXPECT_FALSE(popups[1]->activeSelf());
}

// Bikes 1 to 15 pay their price plus 2000, bikes 16 to 19 pay 2000 alone, and bike 0 pays nothing.
// The special bikes move down by two, so 16 becomes 14 and 18 becomes 16. Number 16 is thus both a
// source and a target: with 16 and 18 owned, both 14 and 16 must end up set. The whole catalogue
// pays 235500 in prices plus 38000 in extras, 273500.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, OldSaves,
    ::testing::Values(OldSave{"NothingOwned", {}, 0, {{0, 0}, {14, 0}, {15, 0}, {16, 0}, {17, 0}}},
                      OldSave{"Bikes5And16", {5, 16}, 8500 + 2000 + 0 + 2000, {{14, 1}, {16, 0}}},
                      OldSave{"Bikes16And18", {16, 18}, 4000, {{14, 1}, {16, 1}, {15, 0}}},
                      OldSave{"Bike14Stays", {14}, 35000 + 2000, {{14, 1}}},
                      OldSave{"Bike0IsNotPaid", {0}, 0, {{0, 1}}},
                      OldSave{"EverySpecialBike", {16, 17, 18, 19}, 8000, {{14, 1}, {15, 1}, {16, 1}, {17, 1}}},
                      OldSave{"TheWholeOldCatalogue",
                              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                              4000 + 5000 + 7000 + 6500 + 8500 + 7500 + 10000 + 11000 + 15000 + 14000 + 17000 + 25000 +
                                  30000 + 35000 + 40000 + 19 * 2000,
                              {{14, 1}, {15, 1}, {16, 1}, {17, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Refund, AFreshInstallKeepsTheBikesAndChoiceOfItsFirstRides) {
    // The boot scene's first run, then rides that won the ladder's bike 7 and goal bike 16.
    auto* boot = eng::GameObject::Create("LoadingManager");
    boot->SetActive(false);
    // Called directly on an inactive object, so the first-run step happens without the rest of the
    // boot scene.
    boot->AddComponent<LoadingManager>()->SaveInitData();
    Prefs::SetInt(saved::UnlockCar(7), 1);
    Prefs::SetInt(saved::UnlockCar(16), 1);
    Prefs::SetInt(saved::kCarSelected, 16);
    Start();
    EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(7)), 1);
    EXPECT_EQ(Prefs::GetInt(saved::UnlockCar(16)), 1);
    EXPECT_EQ(Prefs::GetInt(saved::kCarSelected), 16);
    // This is the first-run grant alone. Had bikes 7 and 16 been taken for old ones, 12000 and
    // 2000 would have come on top, making 19000.
    EXPECT_EQ(Prefs::GetInt(saved::kCoins), 5000);
}

TEST_F(Refund, TheMenusWalletMarksTheMigrationDoneOnAFreshStore) {
    eng::GameObject::Create("ManagerCoins")->AddComponent<ManagerCoins>();
    // With a choice other than 0, the test can tell a migration that was skipped from one that ran
    // and found nothing to pay; the second would reset the choice.
    Prefs::SetInt(saved::kCarSelected, 2);
    Start();  // created after the wallet, as in the menu scene
    EXPECT_EQ(Prefs::GetInt(saved::kCarSelected), 2);
    EXPECT_EQ(Prefs::GetInt(saved::kLegacyBikesRefunded), 1);
}

// The balance goes from 2500 to 13000 through bike 5's 8500 plus 2000. No frame passes between
// creating the wallet and Start, so both begin in the same frame, the wallet first. Its label and
// its copy of the balance must still follow the refund.
TEST_F(Refund, TheWalletStartedBeforeTheRefundShowsItAtOnce) {
    Prefs::SetInt(saved::kFirstCoins, 1);
    Prefs::SetInt(saved::kCoins, 2500);
    Prefs::SetInt(saved::UnlockCar(5), 1);
    auto* label = eng::GameObject::Create("TextCoins")->AddComponent<eng::ui::Text>();
    eng::GameObject::Create("ManagerCoins")->AddComponent<ManagerCoins>();
    Start();
    EXPECT_EQ(label->text, "$ 13000");
    EXPECT_EQ(ManagerCoins::coins, 13000);
}

TEST_F(Refund, ThePopupClosesFromItsButton) {
    Prefs::SetInt(saved::kFirstCoins, 1);
    // One old bike is enough to be paid for, which opens the popup; the assertion below makes sure
    // there is something to close.
    Prefs::SetInt(saved::UnlockCar(2), 1);
    Start();
    ASSERT_TRUE(popups[0]->activeSelf());
    eng::GameObject::Find("RefundManager")->GetComponent<RefundManager>()->ClosePopup();
    EXPECT_FALSE(popups[0]->activeSelf());
}

}  // namespace
