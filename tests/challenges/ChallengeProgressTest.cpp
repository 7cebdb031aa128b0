/*
 * Checks how saved stars decide which challenges are open, current and next, and what the
 * challenge analytics send. The fixture keeps prefs in memory and gives one manager a single list
 * for the Contrareloj type; Level makes challenges of that type and List puts them in order.
 * SaveStars changes what the later unlock and progression queries answer, so the order of calls
 * within a test matters. The analytics test leaves the manager aside and reads back the events
 * recorded by sdk::Analytics.
 */
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/prefs/Prefs.h"
#include "game/challenges/ChallengeAnalytics.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeProgressManager.h"
#include "sdk/Analytics.h"

namespace {

class ChallengeProgressTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::Prefs::OpenInMemory();
        type = std::make_shared<ChallengeTypeSettings>();
        type->challengeType = ChallengeType::Contrareloj;
        list = std::make_shared<ChallengeProgressionData>();
        list->challengeType = ChallengeType::Contrareloj;
        auto* go = eng::GameObject::Create("ChallengeProgressManager");
        // The object stays inactive until the mode and the list are in place, so the manager first
        // becomes active fully set up.
        go->SetActive(false);
        manager = go->AddComponent<ChallengeProgressManager>();
        manager->useProgressionMode = true;
        eng::AssetRef<ChallengeProgressionData> ref;
        ref.asset = list;
        manager->progressions.push_back(ref);
        go->SetActive(true);
    }
    std::shared_ptr<ChallengeData> Level(const std::string& id) {
        auto d = std::make_shared<ChallengeData>();
        d->challengeId = id;
        d->typeSettings.asset = type;
        return d;
    }
    // A null pointer still takes a slot, with an empty reference: {one, nullptr, two} gives three
    // slots.
    void List(std::initializer_list<std::shared_ptr<ChallengeData>> levels) {
        list->orderedChallenges.clear();
        for (auto& l : levels) {
            eng::AssetRef<ChallengeData> r;
            r.asset = l;
            list->orderedChallenges.push_back(r);
        }
    }
    std::shared_ptr<ChallengeTypeSettings> type;
    std::shared_ptr<ChallengeProgressionData> list;
    ChallengeProgressManager* manager = nullptr;
};

TEST_F(ChallengeProgressTest, TheBestStarsAreKeptWithinZeroToThree) {
    auto a = Level("a");
    // The steps build on one level: -1 is raised to 0, 3 is stored, and the later 2 leaves the 3
    // in place.
    struct Step { int save, kept; };
    for (Step s : {Step{-1, 0}, Step{3, 3}, Step{2, 3}}) {
        manager->SaveStars(a.get(), s.save);
        EXPECT_EQ(manager->GetStars(a.get()), s.kept) << s.save;
    }
    auto b = Level("b");
    manager->SaveStars(b.get(), 1);
    // 5 beats the stored 1 but is capped at 3. Reading the pref directly also pins the key, the
    // prefix followed by the id.
    manager->SaveStars(b.get(), 5);
    EXPECT_EQ(eng::Prefs::GetInt("challenge_stars_b"), 3);
}

// An empty id would leave the bare prefix as key, shared by all levels without an id, so nothing
// is written and reading gives 0. The second id holds a quote and SQL text; the coins written,
// saved and read after it show that the store still works.
TEST_F(ChallengeProgressTest, AnEmptyIdIsNeverSavedAndAHostileIdStaysAKey) {
    auto none = Level("");
    manager->SaveStars(none.get(), 3);
    EXPECT_FALSE(eng::Prefs::HasKey("challenge_stars_"));
    EXPECT_EQ(manager->GetStars(none.get()), 0);
    auto hostile = Level("x'); DROP TABLE prefs; --");
    manager->SaveStars(hostile.get(), 2);
    EXPECT_EQ(manager->GetStars(hostile.get()), 2);
    eng::Prefs::SetInt("coins", 77);
    EXPECT_TRUE(eng::Prefs::Save());
    EXPECT_EQ(eng::Prefs::GetInt("coins"), 77);
}

// The first level is open without stars, and one star on a level opens the next filled slot. Own
// stars do not open a level: three has 2 stars but stays closed until two has one.
TEST_F(ChallengeProgressTest, LevelsOpenInOrderAndEmptySlotsDoNotCount) {
    auto one = Level("one"), two = Level("two"), three = Level("three");
    List({one, nullptr, two, three});
    EXPECT_TRUE(manager->IsUnlocked(one.get()));
    EXPECT_FALSE(manager->IsUnlocked(two.get()));
    EXPECT_EQ(manager->GetCurrentChallengeInProgression(list.get()), one);
    manager->SaveStars(one.get(), 1);
    // The recommended level opens by the level before it, the empty slot skipped.
    EXPECT_EQ(manager->GetCurrentChallengeInProgression(list.get()), two);
    EXPECT_TRUE(manager->IsUnlocked(two.get()));
    EXPECT_FALSE(manager->IsUnlocked(three.get()));
    manager->SaveStars(three.get(), 2);
    EXPECT_FALSE(manager->IsUnlocked(three.get())) << "stars further down open nothing between";
    manager->SaveStars(two.get(), 1);
    EXPECT_EQ(manager->GetCurrentChallengeInProgression(list.get()), three) << "the last stays current";
    // Unlocking skips the empty slot, but GetNextChallenge looks just at the slot directly after,
    // so one has no next although two follows further on.
    EXPECT_EQ(manager->GetNextChallenge(one.get()), nullptr) << "the slot after it is empty";
    EXPECT_EQ(manager->GetNextChallenge(two.get()), three);
    EXPECT_FALSE(manager->HasNextChallenge(three.get()));
    // In progression mode the challenge asked for is replaced by the current one of its list; with
    // the mode off it is returned unchanged.
    EXPECT_EQ(manager->GetEffectiveChallenge(one), three);
    manager->useProgressionMode = false;
    EXPECT_EQ(manager->GetEffectiveChallenge(one), one);
}

// The fixture's list is for Contrareloj, so a Parkour challenge finds none: it is open, has no
// next and is not replaced even in progression mode. A null challenge counts as locked.
TEST_F(ChallengeProgressTest, AChallengeOfATypeWithoutAListIsOpenAndHasNoNext) {
    auto other = std::make_shared<ChallengeTypeSettings>();
    other->challengeType = ChallengeType::Parkour;
    auto p = Level("p");
    p->typeSettings.asset = other;
    EXPECT_TRUE(manager->IsUnlocked(p.get()));
    EXPECT_FALSE(manager->HasNextChallenge(p.get()));
    EXPECT_EQ(manager->GetEffectiveChallenge(p), p);
    EXPECT_FALSE(manager->IsUnlocked(nullptr));
}

TEST_F(ChallengeProgressTest, ASecondManagerRemovesItself) {
    auto* go = eng::GameObject::Create("Another");
    go->AddComponent<ChallengeProgressManager>();
    // The frame gives the removal time to take effect; then the whole object is gone, not just the
    // component, and Instance still names the first manager.
    Frame();
    EXPECT_EQ(eng::GameObject::Find("Another"), nullptr);
    EXPECT_EQ(ChallengeProgressManager::Instance.get(), manager);
}

/// The parameters of the last event of that name, as name=value texts.
std::vector<std::string> Params(const char* event) {
    std::vector<std::string> out;
    for (const auto& e : sdk::Analytics::Events())
        if (e.name == event) {
            // Dropping what an earlier match left makes the last event win. Values are JSON dumps,
            // so texts keep their quotes and numbers have none; an event that was not sent gives
            // an empty list.
            out.clear();
            for (const auto& p : e.parameters) out.push_back(p.name + "=" + p.value.dump());
        }
    return out;
}

TEST_F(ChallengeProgressTest, AnalyticsSendTheirParametersInOrderWithUnknownForEmptyTexts) {
    // No id and no type settings are set, so both are sent as "unknown", while the number goes out
    // as it is.
    ChallengeData empty;
    empty.challengeNumber = 7;
    ChallengeAnalytics::LogChallengeStart(&empty, "");
    EXPECT_EQ(Params("challenge_start"), (std::vector<std::string>{"challenge_id=\"unknown\"", "challenge_type=\"unknown\"",
                                                                   "challenge_number=7", "source=\"unknown\""}));
    auto trial = Level("tt");
    trial->challengeNumber = 2;
    ChallengeAnalytics::LogChallengeFinish(trial.get(), "win", 1, 1000, -1);
    EXPECT_EQ(Params("challenge_finish"),
              (std::vector<std::string>{"challenge_id=\"tt\"", "challenge_type=\"contrareloj\"", "challenge_number=2",
                                        "result=\"win\"", "stars=1", "reward=1000", "final_position=-1"}));
    ChallengeAnalytics::LogEarnChallengeCoins(trial.get(), 1000, "base_reward");
    EXPECT_EQ(Params("earn_virtual_currency"),
              (std::vector<std::string>{"value=1000", "virtual_currency_name=\"money\"", "challenge_id=\"tt\"",
                                        "challenge_type=\"contrareloj\"", "challenge_number=2", "reward_reason=\"base_reward\""}));
    ChallengeAnalytics::LogChallengeNext(trial.get(), nullptr);
    EXPECT_EQ(Params("challenge_next").back(), "next_challenge_number=-1");
    // The next challenge's id comes fourth, after the three parameters of the current one; without
    // a next challenge it is "none" and the number is -1.
    EXPECT_EQ(Params("challenge_next")[3], "next_challenge_id=\"none\"");
    ChallengeAnalytics::LogSpinnerResult(trial.get(), false, false, 0, 0);
    EXPECT_EQ(Params("challenge_spinner_result"),
              (std::vector<std::string>{"challenge_id=\"tt\"", "challenge_type=\"contrareloj\"", "challenge_number=2",
                                        "ad_available=0", "completed=0", "multiplier=0.0", "bonus_reward=0"}));
    // The count is taken first because the two calls after it must add no event at all, whatever
    // its name.
    const int before = static_cast<int>(sdk::Analytics::Events().size());
    ChallengeAnalytics::LogEarnChallengeCoins(trial.get(), 0, "base_reward");
    ChallengeAnalytics::LogChallengeRetry(nullptr);
    EXPECT_EQ(static_cast<int>(sdk::Analytics::Events().size()), before) << "nothing for 0 coins or without data";
    ChallengeAnalytics::LogChallengeRetry(trial.get());
    ChallengeAnalytics::LogChallengeExit(trial.get());
    ChallengeAnalytics::LogSpinnerAttempt(trial.get());
    EXPECT_EQ(sdk::Analytics::Count("challenge_retry") + sdk::Analytics::Count("challenge_exit") +
                  sdk::Analytics::Count("challenge_spinner_attempt"),
              3);
}

}  // namespace
