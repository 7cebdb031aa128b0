/*
 * Checks the static state that outlives single controllers: the in-challenge flag, the transition
 * flag and the two events. Since these belong to the classes, subscribers and flags stay until
 * ResetStaticState clears them.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/TypeRegistry.h"
#include "game/challenges/ChallengeController.h"
#include "game/challenges/ChallengeLauncher.h"

namespace {

class ChallengeStaticsTest : public EngineTest {};

TEST_F(ChallengeStaticsTest, NoChallengeRunsAtStart) {
    EXPECT_FALSE(ChallengeController::IsInChallenge());
    EXPECT_FALSE(ChallengeLauncher::IsTransitioningToNextChallenge());
}

TEST_F(ChallengeStaticsTest, ResettingStaticStateClearsTheFlagAndEverySubscriber) {
    int started = 0, finished = 0;
    // The subscribers count into locals, so one that survived the reset would show as a count of
    // 1.
    ChallengeController::OnAnyChallengeStarted += [&](bool) { ++started; };
    ChallengeController::OnAnyChallengeFinished += [&] { ++finished; };
    ChallengeController::SetIsInChallengeForTests(true);
    // The flag must be true here, or finding it false after the reset would prove nothing.
    ASSERT_TRUE(ChallengeController::IsInChallenge());

    ChallengeController::ResetStaticState();
    ChallengeController::OnAnyChallengeStarted.Invoke(true);
    ChallengeController::OnAnyChallengeFinished.Invoke();
    EXPECT_FALSE(ChallengeController::IsInChallenge());
    EXPECT_EQ(started, 0);
    EXPECT_EQ(finished, 0);
}

TEST_F(ChallengeStaticsTest, StartedEventCarriesWhetherThePickUpModeRuns) {
    std::vector<bool> seen;
    ChallengeController::OnAnyChallengeStarted += [&](bool isPickUp) { seen.push_back(isPickUp); };
    ChallengeController::OnAnyChallengeStarted.Invoke(true);
    ChallengeController::OnAnyChallengeStarted.Invoke(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(ChallengeStaticsTest, FallResetRespawnWithoutABikeLeavesEverythingAlone) {
    auto* go = eng::GameObject::Create("Map");
    auto* c = go->AddComponent<ChallengeController>();
    c->RespawnPlayerAfterFallReset();
    EXPECT_EQ(Errors(), 0);
    // The method must also be found by its name in the type registry; the direct call above would
    // still work without that registration.
    ASSERT_NE(eng::TypeRegistry::Of<ChallengeController>()->FindMethod("RespawnPlayerAfterFallReset"), nullptr);
}

}  // namespace
