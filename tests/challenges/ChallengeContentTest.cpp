// The generated challenges: every data asset names a map that builds, with a controller, a mode,
// its gates in order and a route; the pick-up maps too; and the faults of bad data or a bad map
// give one line each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EngineFixture.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/challenges/BaseChallengeMode.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeData.h"
#include "game/challenges/ChallengeMaps.h"
#include "game/challenges/Checkpoint.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "game/challenges/ParkourChallengeMode.h"
#include "game/challenges/PickUpChallengeMode.h"

namespace {

class ChallengeContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char* s = std::getenv("MOTOCITY_SOURCE");
        // Content is found under the source directory named by the environment, or under the
        // working directory when the variable is unset.
        eng::Resources::SetRoot(std::string(s ? s : ".") + "/content");
    }
    /// Builds the map with its objects active but its controller not started.
    ChallengeController* Build(const std::string& path) {
        auto map = eng::Resources::Load<eng::Template>(path);
        // A map that fails to load comes back as null, which the callers' ASSERT_NE on the
        // controller reports.
        if (!map) return nullptr;
        return ChallengeMaps::Instantiate(*map);
    }
    // Checks what every built map must have, whatever its mode. The ASSERT macros return from this
    // helper alone, so it has to be void and the calling test carries on after it.
    static void ExpectCourse(ChallengeController* c, size_t checkpoints) {
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->checkpoints.size(), checkpoints);
        ASSERT_TRUE(c->startingPosition);
        auto* mode = c->gameObject()->GetComponent<BaseChallengeMode>();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(c->challengeMode.get(), mode);
        ASSERT_TRUE(mode->aiPath);
        // A route with fewer than two waypoints has length 0, so this also shows that the map's
        // waypoints were read and measured.
        EXPECT_GT(mode->aiPath->Length, 100);
        // Passing true includes inactive gates. The loop below relies on the scripts coming back
        // in course order, since entry i must carry checkpointIndex i.
        auto scripts = c->gameObject()->GetComponentsInChildren<Checkpoint>(true);
        ASSERT_EQ(scripts.size(), checkpoints);
        for (size_t i = 0; i < scripts.size(); ++i) {
            EXPECT_EQ(scripts[i]->checkpointIndex, static_cast<int>(i));
            EXPECT_EQ(scripts[i]->challengeController.get(), c);
            // Each gate is its own visual, so hiding the visual switches off the whole object
            // together with its trigger.
            EXPECT_EQ(scripts[i]->checkpointVisual.get(), scripts[i]->gameObject()) << "hidden gates take no trigger";
            // Only the last gate is the finish: with three gates that is i = 2, where i + 1 == 3.
            EXPECT_EQ(scripts[i]->isFinishLine, i + 1 == checkpoints);
        }
    }
};

TEST_F(ChallengeContentTest, TheTimeTrialAndParkourDataNameMapsThatBuild) {
    struct Case {
        const char* data;
        size_t checkpoints;
        ChallengeType type;
    };
    // Each case follows the full chain from the data asset through its type and reward settings to
    // the map it names, and then builds that map. The trace adds the asset path to a failure, as
    // both cases share the same checks.
    for (Case k : {Case{"challenges/data/TimeTrial1", 3, ChallengeType::Contrareloj},
                   Case{"challenges/data/Parkour1", 5, ChallengeType::Parkour}}) {
        SCOPED_TRACE(k.data);
        auto data = eng::Resources::Load<ChallengeData>(k.data);
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(data->challengeId.empty());
        ASSERT_TRUE(data->typeSettings);
        EXPECT_EQ(data->typeSettings->challengeType, k.type);
        ASSERT_TRUE(data->rewardSettings);
        EXPECT_EQ(data->rewardSettings->GetMaxRewardForType(k.type), k.type == ChallengeType::Contrareloj ? 1000 : 2000);
        EXPECT_TRUE(data->SwitchesWorldScene());
        EXPECT_EQ(data->GetSceneNameToReload(), "MyCity");
        auto map = ChallengeMaps::LoadMap(*data);
        ASSERT_NE(map, nullptr);
        ExpectCourse(ChallengeMaps::Instantiate(*map), k.checkpoints);
    }
    // Both assets have been loaded and both maps built by now, so one count covers the whole loop.
    EXPECT_EQ(Errors(), 0);
}

TEST_F(ChallengeContentTest, ThePickUpMapsHaveThreeAndTwoTargets) {
    // The pick-up maps are loaded by their own paths here, without a data asset. In both, the
    // number of targets to complete equals the number of gates, so the course has to be finished
    // in full.
    ChallengeController* one = Build("challenges/maps/PickUp1");
    ExpectCourse(one, 3);
    auto* mode = one->gameObject()->GetComponent<PickUpChallengeMode>();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->targetsToComplete, 3);
    EXPECT_TRUE(mode->challengeUI && mode->timerText && mode->targetProgressText);
    ChallengeController* two = Build("challenges/maps/PickUp2");
    ExpectCourse(two, 2);
    EXPECT_EQ(two->gameObject()->GetComponent<PickUpChallengeMode>()->targetsToComplete, 2);
    EXPECT_EQ(Errors(), 0);
}

// A bike farther than maxDistanceFromMap from its last checkpoint is put back there, so a gate
// beyond that distance could not be reached. The 5 is a margin: with a limit of 100, neighbouring
// gates must be less than 95 apart. Distances are straight lines between gates, not lengths along
// the route.
TEST_F(ChallengeContentTest, ConsecutiveGatesOfACourseLieWithinTheDistanceLimit) {
    for (const char* path : {"challenges/maps/TimeTrial1", "challenges/maps/Parkour1"}) {
        SCOPED_TRACE(path);
        ChallengeController* c = Build(path);
        ASSERT_NE(c, nullptr);
        // Before the first gate the respawn point is gate 0 itself, so the start must lie inside the limit.
        EXPECT_LT(eng::Vector3::Distance(c->startingPosition->position(), c->checkpoints[0]->position()),
                  c->maxDistanceFromMap - 5);
        for (size_t i = 1; i < c->checkpoints.size(); ++i)
            EXPECT_LT(eng::Vector3::Distance(c->checkpoints[i - 1]->position(), c->checkpoints[i]->position()),
                      c->maxDistanceFromMap - 5)
                << "gate " << i;
    }
}

TEST_F(ChallengeContentTest, DataWithoutAMapSaysSoAndBuildsNothing) {
    ChallengeData d;
    d.path = "challenges/data/Broken";
    EXPECT_EQ(ChallengeMaps::LoadMap(d), nullptr);
    // With no map set, the line names the data asset; with a map path that does not load, the line
    // names that path instead.
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "challenges/data/Broken': no challenge map"), 1);
    d.challengeMap.path = "challenges/maps/Nowhere";
    EXPECT_EQ(ChallengeMaps::LoadMap(d), nullptr);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "challenges/maps/Nowhere"), 1);
    // A failed load must leave the game running at normal speed.
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
}

TEST_F(ChallengeContentTest, ATemplateWithoutAControllerIsRemovedWithOneLine) {
    eng::Template t;
    t.name = "NotAMap";
    t.path = "challenges/maps/NotAMap";
    // The template is parsed in memory and has a child but no controller, so it can be
    // instantiated and is then rejected.
    t.object = eng::Json::parse(R"({"name": "NotAMap", "children": [{"name": "Gate"}]})");
    EXPECT_EQ(ChallengeMaps::Instantiate(t), nullptr);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "challenges/maps/NotAMap"), 1);
    // The rejected copy is gone only after a frame, so the search has to wait for it. Instantiated
    // objects carry the (Clone) suffix, hence the name searched for.
    Frame();
    EXPECT_EQ(eng::GameObject::Find("NotAMap(Clone)"), nullptr);
    EXPECT_FALSE(ChallengeController::IsInChallenge());
}

TEST_F(ChallengeContentTest, ARouteOfOnePointSaysSoOnce) {
    auto* go = eng::GameObject::Create("Route");
    go->SetActive(false);
    auto* path = go->AddComponent<AIPath>();
    // The object serves as its own single waypoint. The warning comes from the activation below,
    // so the waypoint has to be in place first.
    path->Waypoints.push_back({go->transform()});
    go->SetActive(true);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "AIPath 'Route': 1 waypoint(s)"), 1);
    EXPECT_FLOAT_EQ(path->Length, 0);
}

}  // namespace
