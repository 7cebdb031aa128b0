/*
 * Plays whole challenges on small maps built in code and checks the controller, the three modes,
 * the bike and the static events. A test usually makes a bike and a map, adjusts their settings,
 * calls StartMap, then moves the bike and advances time in steps. Settings go in before StartMap
 * because set-up reads them. Time trials cover order, laps, respawns, retries and the ending;
 * shorter groups cover pick-up, parkour and faulty maps. The bike, map, controller and mode come
 * from the shared fixture.
 */
#include <gtest/gtest.h>

#include "ChallengeFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/challenges/ChallengeHUDEvents.h"
#include "game/challenges/ContrarelojChallengeMode.h"
#include "game/challenges/ParkourChallengeMode.h"
#include "game/challenges/PickUpChallengeMode.h"
#include "kits/traffic/TrafficManager.h"

using eng::Vector3;

namespace {

// Fixture with a three-gate time trial and no route. The bike waits at (30,0,-40), well away from
// the start at (0,0,-10), so a move to the start shows in its position.
class TimeTrialTest : public ChallengeTest {
protected:
    void SetUp() override {
        ChallengeTest::SetUp();
        Bike({30, 0, -40});
        trial = Map<ContrarelojChallengeMode>({{0, 0, -10}, 0, {{0, 0, 20}, {0, 0, 60}, {0, 0, 100}}});
        ChallengeController::OnAnyChallengeStarted += [this](bool pickUp) { started.push_back(pickUp); };
        // This handler belongs to the controller made just above, so finished does not count a map
        // that RouteMap puts in its place. The started list hangs on a static event and does.
        controller->OnChallengeFinished += [this] { ++finished; };
    }
    /// Drives the bike into checkpoint i's trigger.
    void Pass(int i) {
        // The bike is set down inside the gate and two steps let the trigger report it. A hidden
        // gate has no active trigger, so passing it has no effect.
        PlaceBike(controller->checkpoints[i]->position());
        Steps(2);
    }
    /// Replaces the map with one on a looped route whose stretch from x = -20 to 20 on z = 0 is
    /// straight, ridden along +x.
    void RouteMap() {
        eng::Destroy(map);
        // The step lets the old map go before the new one is built. Tests call StartMap after
        // this, and the controller and trial then refer to the new map.
        Steps(1);
        // The stretch is straight because the curve from -20 to 20 takes -60 and 60 as its outer
        // points, and all four lie on z = 0. The start yaw of 90 faces +x, along the route.
        trial = Map<ContrarelojChallengeMode>(
            {{0, 0, 0}, 90, {{50, 0, 0}}, {{-60, 0, 0}, {-20, 0, 0}, {20, 0, 0}, {60, 0, 0}, {60, 0, 40}, {-60, 0, 40}}});
    }
    ContrarelojChallengeMode* trial = nullptr;
    // One entry for each start announced, true for a pick-up challenge.
    std::vector<bool> started;
    int finished = 0;
};

TEST_F(TimeTrialTest, PreparationHoldsTheBikeAtTheStartAndTheCountdownReleasesIt) {
    controller->waitingForSceneReload = true;  // as the launcher does, so that nothing starts by itself
    map->SetActive(true);
    Steps(1);
    controller->PrepareChallengeForIntro();
    // During the intro the bike keeps its control flag and is held by forceBrake alone, which the
    // countdown's end releases.
    EXPECT_TRUE(bike->activeControl);
    EXPECT_TRUE(bike->forceBrake);
    EXPECT_TRUE(Vector3::Approximately(bike->transform()->position(), {0, 0, -10}, 1e-3f));
    EXPECT_TRUE(ChallengeController::IsInChallenge());
    EXPECT_EQ(started, std::vector<bool>{false});
    EXPECT_TRUE(trial->IsActive());
    EXPECT_FALSE(trial->IsStarted());
    EXPECT_TRUE(CheckpointScript(0)->gameObject()->activeSelf());
    // Only the next required gate is shown, so the player cannot trigger a later one.
    EXPECT_FALSE(CheckpointScript(1)->gameObject()->activeSelf());

    controller->PrepareChallengeForIntro();  // a second preparation while active does nothing
    EXPECT_EQ(started.size(), 1u);

    controller->OnCountdownFinished();
    EXPECT_FALSE(bike->forceBrake);
    EXPECT_FALSE(bike->emergencyBrake);
    EXPECT_TRUE(bike->activeControl);
    EXPECT_TRUE(trial->IsStarted());
}

TEST_F(TimeTrialTest, CheckpointsAddFifteenSecondsEachAndTheLastWinsWithOneStar) {
    StartMap();
    ASSERT_TRUE(trial->IsStarted());
    Seconds(1);
    Pass(0);
    Pass(1);
    EXPECT_EQ(trial->nextRequiredCheckpoint, 2);
    // The run starts with 30 seconds and the two gates add 15 each, which gives 60 minus the time
    // ridden.
    EXPECT_NEAR(trial->timeLeft, 30 + 30 - trial->elapsedTime, 1e-3f);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Checkpoint 1 reached!"), 1);

    float finalTime = -1;
    // Subscribed only now, so the value must come from the finish and not from the earlier gates.
    ChallengeHUDEvents::OnFinalTimeSet += [&](float s) { finalTime = s; };
    Pass(2);
    EXPECT_TRUE(trial->WasWon());
    EXPECT_EQ(controller->GetEarnedStars(), 1);
    EXPECT_FALSE(trial->IsActive());
    EXPECT_FLOAT_EQ(finalTime, trial->elapsedTime);
    EXPECT_NEAR(trial->timeLeft, 30 + 30 - trial->elapsedTime, 1e-3f) << "no bonus at the finish";
    EXPECT_FALSE(bike->activeControl);
    EXPECT_TRUE(bike->forceBrake);
    EXPECT_TRUE(bike->emergencyBrake);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(CheckpointScript(i)->gameObject()->activeSelf()) << i;
    // Waiting two seconds before counting also shows that the finish is not announced again
    // afterwards.
    Seconds(2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Challenge finished!"), 1);
}

TEST_F(TimeTrialTest, ACheckpointOutOfOrderIsRefusedWithItsLine) {
    StartMap();
    // Calling the controller directly goes past the triggers and tests the order check itself:
    // gate 0 is required, so 2 is refused. Pass(1) below tests the other barrier, the hidden gate.
    controller->ReachCheckpoint(2);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "Checkpoint 2 skipped! Not the required checkpoint."), 1);
    EXPECT_EQ(trial->nextRequiredCheckpoint, 0);
    Pass(1);  // hidden, so its trigger is off
    EXPECT_EQ(trial->nextRequiredCheckpoint, 0);
    EXPECT_FALSE(CheckpointScript(1)->hasBeenReached);
}

TEST_F(TimeTrialTest, TheClockRunningOutLosesWithNoStarAndReportsTheElapsedTime) {
    StartMap();
    float lowest = 1e9f, finalTime = -1;
    ChallengeHUDEvents::OnTimeUpdated += [&](float s) { lowest = std::min(lowest, s); };
    ChallengeHUDEvents::OnFinalTimeSet += [&](float s) { finalTime = s; };
    // One second more than the 30 allowed, with no gate passed. The clock must stop at zero rather
    // than report a negative time, and the final time must be close to 30 although the wait is
    // longer.
    Seconds(31);
    EXPECT_FALSE(trial->WasWon());
    EXPECT_EQ(controller->GetEarnedStars(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_GE(lowest, 0.0f);
    EXPECT_NEAR(finalTime, 30, 0.05f);
}

TEST_F(TimeTrialTest, TwoLapsWrapTheCheckpointsAndPayTheLapBonus) {
    trial->totalLaps = 2;
    std::vector<std::pair<int, int>> laps;
    ChallengeHUDEvents::OnLapUpdated += [&](int c, int t) { laps.push_back({c, t}); };
    StartMap();
    for (int i = 0; i < 3; ++i) Pass(i);
    EXPECT_EQ(trial->currentLap, 2);
    EXPECT_EQ(trial->nextRequiredCheckpoint, 0);
    EXPECT_TRUE(trial->IsActive());
    EXPECT_TRUE(CheckpointScript(0)->gameObject()->activeSelf());
    EXPECT_FALSE(CheckpointScript(0)->hasBeenReached);
    // The last gate of the first lap is not the finish, so it pays its 15 seconds as well: 3 * 15
    // = 45. Gate 0 has its reached flag cleared so that it can count again on lap two.
    EXPECT_NEAR(trial->timeLeft, 30 + 45 - trial->elapsedTime, 1e-3f);
    EXPECT_EQ(laps.back(), std::make_pair(2, 2));
    for (int i = 0; i < 3; ++i) Pass(i);
    EXPECT_TRUE(trial->WasWon());
}

TEST_F(TimeTrialTest, LeavingTheCourseByMoreThanTheLimitPutsTheBikeOnTheLastCheckpoint) {
    // Until a gate is passed, gate 0 is the place to return to. It is moved to the origin and
    // turned to yaw 90, so that distance is simply x and the restored heading differs from the
    // bike's 200.
    controller->checkpoints[0]->SetPosition({0, 0, 0});
    controller->checkpoints[0]->SetEulerAngles({0, 90, 0});
    StartMap();
    PlaceBike({100, 0, 0}, 200);
    body->SetVelocity({0, 0, 0.5f});
    Steps(1);
    PlaceBike({100, 0, 0}, 200);
    Steps(1);
    EXPECT_NEAR(bike->transform()->position().x, 100, 1e-3f) << "exactly at the limit it stays";

    // The comparison is strict: 100 stays and 100.1 is brought back. The speed of 5 is there to
    // show that the return also stops the bike.
    PlaceBike({100.1f, 0, 0}, 200);
    body->SetVelocity({0, 0, 5});
    Steps(1);
    EXPECT_TRUE(Vector3::Approximately(bike->transform()->position(), {0, 0, 0}, 1e-2f))
        << bike->transform()->position().x;
    EXPECT_NEAR(bike->transform()->eulerAngles().y, 90, 0.01f);
    EXPECT_LT(body->velocity().magnitude(), 1e-3f);
    EXPECT_TRUE(bike->activeControl);
}

TEST_F(TimeTrialTest, ACrashedBikeIsNotMovedByTheDistanceCheck) {
    StartMap();
    bike->crash = true;
    // Gate 0 is at z = 20, so the bike is 280 away, far beyond the limit of 100, and only the
    // crash flag keeps it there.
    PlaceBike({0, 0, 300});
    Steps(2);
    EXPECT_NEAR(bike->transform()->position().z, 300, 1e-3f);
}

TEST_F(TimeTrialTest, ATeleportClearsTheCrashThroughTheRider) {
    // The rider is set up as the bike template sets it: off until its bike is known.
    auto* riderGo = eng::GameObject::Create("Rider");
    riderGo->SetActive(false);
    auto* rider = riderGo->AddComponent<BikeAnimation>();
    rider->myBike = bike->transform();
    riderGo->SetActive(true);
    // The bike reaches its rider through playerScript. StartMap moves the bike to the start, and
    // that move has to clear the crash flag set on the next line.
    bike->playerScript = rider;
    bike->crash = true;
    StartMap();
    EXPECT_FALSE(bike->crash);
}

TEST_F(TimeTrialTest, ARetryStartsTheCourseAfreshAndKeepsTheStartAnnouncement) {
    StartMap();
    Pass(0);
    Pass(1);
    ASSERT_EQ(trial->lastCheckpoint.get(), controller->checkpoints[1].get());
    // Two gates earn no star, so one is set by hand to let the reset to 0 show.
    controller->SetEarnedStars(1);
    controller->RestartChallenge();
    // The return point goes back to gate 0 and must not stay at gate 1 from the previous attempt.
    EXPECT_EQ(trial->lastCheckpoint.get(), controller->checkpoints[0].get());
    EXPECT_EQ(trial->nextRequiredCheckpoint, 0);
    EXPECT_EQ(controller->GetEarnedStars(), 0);
    EXPECT_FLOAT_EQ(trial->timeLeft, 30);
    EXPECT_TRUE(trial->IsStarted()) << "no sequencer: the countdown ends at once";
    EXPECT_TRUE(Vector3::Approximately(bike->transform()->position(), {0, 0, -10}, 1e-3f));
    EXPECT_TRUE(CheckpointScript(0)->gameObject()->activeSelf());
    EXPECT_FALSE(CheckpointScript(0)->hasBeenReached);
    // The retry does not announce a second start, so listeners see one start for the whole
    // challenge.
    EXPECT_EQ(started.size(), 1u);
    // Back on track from checkpoint 0: more than 100 m from it is put back there.
    PlaceBike({0, 0, 150});
    Steps(1);
    EXPECT_TRUE(Vector3::Approximately(bike->transform()->position(), {0, 0, 20}, 1e-2f));
}

TEST_F(TimeTrialTest, EachAcceptedCheckpointFlashesTheEffectForAFifthOfASecond) {
    auto* fx = eng::GameObject::Create("Flash");
    // Assigned before StartMap, because set-up is what hides the effect until a gate is passed.
    controller->checkpointPassedEffect = fx;
    StartMap();
    EXPECT_FALSE(fx->activeSelf()) << "hidden at set-up";
    Pass(0);
    EXPECT_TRUE(fx->activeSelf());
    // Slightly more than the 0.2 seconds of the flash, to leave room for whole steps.
    Seconds(0.24f);
    EXPECT_FALSE(fx->activeSelf());
    controller->ReachCheckpoint(2);  // refused: no flash
    EXPECT_FALSE(fx->activeSelf());
}

TEST_F(TimeTrialTest, TheCoursePropsComeWithTheMapAndGoWithItsEnd) {
    auto props = std::make_shared<eng::Template>();
    props->name = "Cones";
    props->object = eng::Json::parse(R"({"name": "Cones", "children": [{"name": "Cone"}]})");
    controller->physicalPropsTemplate.asset = props;
    StartMap();
    // The live props and their id are static, so they are read through the class. They hang under
    // the map, survive a retry and are cleared when the challenge ends.
    eng::GameObject* live = ChallengeController::currentPhysicalProps();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->transform()->parent(), map->transform());
    EXPECT_EQ(ChallengeController::currentPhysicalPropsId(), "Cones");
    controller->RestartChallenge();
    EXPECT_EQ(ChallengeController::currentPhysicalProps(), live) << "a retry keeps them";
    controller->EndChallenge();
    Steps(1);
    EXPECT_EQ(ChallengeController::currentPhysicalProps(), nullptr);
    EXPECT_EQ(ChallengeController::currentPhysicalPropsId(), "");
}

// A stored quality level and the traffic density expected once the challenge is over.
struct QualityCase {
    int quality;
    int density;
};
class TrafficAfterChallenge : public TimeTrialTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(TrafficAfterChallenge, TheDensityAfterTheEndFollowsTheQualityLevel) {
    auto* traffic = eng::GameObject::Create("TrafficManager")->AddComponent<traffic::TrafficManager>();
    // 3 matches none of the expected end densities, so the final check cannot pass on a value left
    // over from the challenge.
    controller->trafficDensityDuringChallenge = 3;
    eng::Prefs::SetInt("qualitySettings", GetParam().quality);
    StartMap();
    EXPECT_EQ(traffic->density, 3);
    EXPECT_EQ(traffic->clears, 1);
    EXPECT_FLOAT_EQ(traffic->lastClearRadius, 200);
    controller->EndChallenge();
    EXPECT_EQ(traffic->density, GetParam().density);
}
// Levels 0, 1 and 2 give 10, 15 and 20. The levels 3 and -1 lie outside that range and fall back
// to 20.
INSTANTIATE_TEST_SUITE_P(Quality, TrafficAfterChallenge,
                         ::testing::Values(QualityCase{0, 10}, QualityCase{1, 15}, QualityCase{2, 20},
                                           QualityCase{3, 20}, QualityCase{-1, 20}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so -1 becomes QualityMinus1.
                             return "Quality" + std::string(info.param.quality < 0 ? "Minus" : "") +
                                    std::to_string(std::abs(info.param.quality));
                         });

TEST_F(TimeTrialTest, EndingGivesControlBackAnnouncesTheEndAndRemovesTheMap) {
    int ended = 0;
    ChallengeController::OnAnyChallengeFinished += [&] {
        ++ended;
        // The challenge must already count as over when its end is announced, so that a listener
        // may act on IsInChallenge at once.
        EXPECT_FALSE(ChallengeController::IsInChallenge());
    };
    bike->controlMode = ControlMode::touch;
    StartMap();
    Pass(0);
    // Both inputs are set away from zero so that the zeroes after EndChallenge show that it clears
    // them.
    bike->accelFwd = 1;
    bike->steerAmount = -0.5f;
    controller->StopPlayerBike();
    EXPECT_FALSE(bike->activeControl);
    EXPECT_TRUE(bike->emergencyBrake);
    controller->EndChallenge();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(bike->activeControl);
    EXPECT_FALSE(bike->forceBrake);
    EXPECT_FALSE(bike->emergencyBrake);
    EXPECT_EQ(bike->accelFwd, 0);
    EXPECT_EQ(bike->steerAmount, 0);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    // The map is removed with the next step, not inside EndChallenge, so the search comes after
    // it.
    Steps(1);
    EXPECT_EQ(eng::GameObject::Find("Map"), nullptr);
}

TEST_F(TimeTrialTest, RidingAgainstTheRouteForTwoSecondsRespawnsOnIt) {
    RouteMap();
    int starts = 0, clears = 0;
    BaseChallengeMode::OnWrongWayStarted += [&](float d) {
        ++starts;
        EXPECT_FLOAT_EQ(d, 2);
    };
    BaseChallengeMode::OnWrongWayCleared += [&] { ++clears; };
    StartMap();

    struct Ride { float speed, turn; bool respawn; };
    // Straight back at exactly 2 m/s; at 121 degrees 2.05, since a turned heading of length 1 reads back a
    // hair below it.
    for (Ride r : {Ride{1.9f, 180, false}, Ride{2.5f, 119, false}, Ride{2.0f, 180, true}, Ride{2.05f, 121, true},
                   Ride{3.0f, 150, true}}) {
        SCOPED_TRACE(testing::Message() << r.speed << " m/s turned " << r.turn << " degrees from the route");
        // The handlers above count across all rides, so the counters start again for each one.
        starts = clears = 0;
        const float yaw = 90 + r.turn;  // the route runs along +x (yaw 90)
        PlaceBike({15, 0, 0}, yaw);
        const Vector3 heading =
            r.turn == 180 ? Vector3{-1, 0, 0} : eng::Quaternion::Euler(0, yaw, 0) * Vector3::forward;
        bool respawned = false;
        int steps = 0;
        // 110 steps are about 2.2 seconds, just past the two that trigger a respawn. A ride that
        // is left alone at 1.9 m/s covers about 4.2 m in that time, which is why more than 4 is
        // expected below.
        for (; steps < 110 && !respawned; ++steps) {
            // The velocity is set again before every step so that the speed stays at the value
            // under test.
            body->SetVelocity(heading * r.speed);
            Steps(1);
            // A respawn stops the bike, and no ride is slower than 1.9 m/s, so a speed near zero
            // can serve as its sign.
            respawned = body->velocity().magnitude() < 1e-3f;
        }
        EXPECT_EQ(respawned, r.respawn);
        if (r.respawn) {
            EXPECT_NEAR(steps * kDt, 2.0f, 0.05f);
            EXPECT_EQ(starts, 1);
            EXPECT_EQ(clears, 1);
            EXPECT_NEAR(bike->transform()->position().z, 0, 0.05f) << "on the route";
            EXPECT_NEAR(bike->transform()->eulerAngles().y, 90, 0.5f) << "facing along it";
        } else {
            EXPECT_EQ(starts, 0);
            EXPECT_GT(Vector3::Distance(bike->transform()->position(), {15, 0, 0}), 4.0f) << "rode on";
        }
    }
}

TEST_F(TimeTrialTest, TurningBackWithinTheTimeClearsTheEpisode) {
    RouteMap();
    int clears = 0;
    BaseChallengeMode::OnWrongWayCleared += [&] { ++clears; };
    StartMap();
    PlaceBike({15, 0, 0}, 270);
    // Fifty steps are about one second, half of the time allowed, so the episode is open but no
    // respawn has happened.
    for (int k = 0; k < 50; ++k) body->SetVelocity({-3, 0, 0}), Steps(1);
    EXPECT_TRUE(mode->wasGoingWrongWay);
    EXPECT_NEAR(mode->wrongDirectionTimer, 1.0f, 0.03f);
    PlaceBike(bike->transform()->position(), 90);
    body->SetVelocity({3, 0, 0});
    // A single step in the right direction ends the episode and zeroes the timer, so separate
    // short spells do not add up.
    Steps(1);
    EXPECT_EQ(clears, 1);
    EXPECT_FALSE(mode->wasGoingWrongWay);
    EXPECT_EQ(mode->wrongDirectionTimer, 0);
}

TEST_F(TimeTrialTest, AFallResetPutsTheBikeOnTheRouteOnlyWhenThereIsOne) {
    StartMap();
    PlaceBike({5, 0, 5}, 33);
    controller->RespawnPlayerAfterFallReset();
    EXPECT_NEAR(bike->transform()->position().x, 5, 1e-3f) << "no route: the bike stays";

    // The second half repeats the reset on a map with a route: the bike at z = 3 with yaw 200 must
    // end up on z = 0 facing 90.
    RouteMap();
    StartMap();
    PlaceBike({10, 0, 3}, 200);
    controller->RespawnPlayerAfterFallReset();
    EXPECT_NEAR(bike->transform()->position().z, 0, 0.05f);
    EXPECT_NEAR(bike->transform()->eulerAngles().y, 90, 0.5f);
}

class PickUpTest : public ChallengeTest {
protected:
    void SetUp() override {
        ChallengeTest::SetUp();
        // The bike stands away from the map's start at the origin, so a pick-up run that moved it
        // there would be noticed.
        Bike({5, 0, 5});
        pickUp = Map<PickUpChallengeMode>({{0, 0, 0}, 0, {{0, 0, 30}, {0, 0, 60}, {0, 0, 90}}});
        ChallengeController::OnAnyChallengeStarted += [this](bool p) { started.push_back(p); };
    }
    void Pass(int i) {
        PlaceBike(controller->checkpoints[i]->position());
        Steps(2);
    }
    PickUpChallengeMode* pickUp = nullptr;
    std::vector<bool> started;
};

TEST_F(PickUpTest, StartsWhereThePlayerStandsWithoutTouchingTraffic) {
    auto* traffic = eng::GameObject::Create("TrafficManager")->AddComponent<traffic::TrafficManager>();
    // With this flag set the map does not start by itself, so StartChallengeImmediate is the call
    // that starts it.
    controller->waitingForSceneReload = true;
    map->SetActive(true);
    Steps(1);
    controller->StartChallengeImmediate();
    EXPECT_EQ(started, std::vector<bool>{true});
    EXPECT_TRUE(Vector3::Approximately(bike->transform()->position(), {5, 0, 5}, 1e-3f));
    EXPECT_EQ(traffic->clears, 0);
    EXPECT_EQ(traffic->density, 20);
    // Far beyond the 100 that brings a time trial bike back; in this mode it stays where it is.
    PlaceBike({0, 0, 500});
    Steps(2);
    EXPECT_NEAR(bike->transform()->position().z, 500, 1e-3f) << "no distance respawn";
}

TEST_F(PickUpTest, TheGoalIsTwoOfThreeTargetsAndTakingThemWinsAStar) {
    std::vector<eng::Transform*> targets;
    pickUp->OnTargetChanged += [&](eng::Transform* t) { targets.push_back(t); };
    StartMap();
    EXPECT_EQ(pickUp->Goal(), 2);
    Pass(0);
    EXPECT_EQ(pickUp->completedTargets, 1);
    // The first target taken announces gate 1 as the next one, and that is the only announcement
    // so far.
    EXPECT_EQ(targets, std::vector<eng::Transform*>{controller->checkpoints[1].get()});
    Pass(1);
    EXPECT_FALSE(pickUp->IsActive());
    EXPECT_EQ(controller->GetEarnedStars(), 1);
    EXPECT_EQ(controller->GetRewardAmount(), 1000);
}

TEST_F(PickUpTest, RunningOutOfTimeEarnsNoStarAndTheFailAmount) {
    StartMap();
    Pass(0);
    // One target of the two needed is done when the time runs out, so the reward is 250 rather
    // than the 1000 of a win.
    Seconds(20.5f);
    EXPECT_FALSE(pickUp->IsActive());
    EXPECT_EQ(controller->GetEarnedStars(), 0);
    EXPECT_EQ(controller->GetRewardAmount(), 250);
}

TEST_F(PickUpTest, TheGoalAndAllowanceAreBoundedByTheCourse) {
    // Five targets on a course of three gates are cut to 3, and an allowance of 0 is raised to 0.1
    // seconds. Six steps are about 0.12 seconds, just enough to run out.
    pickUp->targetsToComplete = 5;
    pickUp->timePerTarget = 0;
    StartMap();
    EXPECT_EQ(pickUp->Goal(), 3);
    EXPECT_FLOAT_EQ(pickUp->Allowance(), 0.1f);
    Steps(6);
    EXPECT_FALSE(pickUp->IsActive());
}

class ParkourTest : public ChallengeTest {};

TEST_F(ParkourTest, FiveCheckpointsCountInOrderAndTheFinishEarnsAStar) {
    Bike();
    auto* parkour = Map<ParkourChallengeMode>({{0, 0, 0}, 0, {{0, 0, 20}, {0, 0, 40}, {0, 0, 60}, {0, 0, 80}, {0, 0, 99}}});
    auto* label = eng::GameObject::Create("Label")->AddComponent<eng::ui::Text>();
    // The label is attached before the start so that it receives the first text. It shows the gate
    // being headed for, counted from 1: 1/5 before any gate and 5/5 after four.
    parkour->checkpointText = label;
    StartMap();
    EXPECT_EQ(label->text, "Checkpoint 1/5");
    for (int i = 0; i < 4; ++i) {
        PlaceBike(controller->checkpoints[i]->position());
        Steps(2);
    }
    EXPECT_EQ(label->text, "Checkpoint 5/5");
    PlaceBike(controller->checkpoints[4]->position());
    Steps(2);
    EXPECT_FALSE(parkour->IsActive());
    EXPECT_EQ(controller->GetEarnedStars(), 1);
    EXPECT_FALSE(bike->activeControl);
}

class BadMapTest : public ChallengeTest {};

TEST_F(BadMapTest, AMapWithoutAModeSaysSoOnceAndTheRideGoesOn) {
    Bike();
    // Built by hand, since the Map helper adds a mode. The object is active from the beginning and
    // starts by itself; ten steps show that the error is not repeated.
    map = eng::GameObject::Create("Broken");
    controller = map->AddComponent<ChallengeController>();
    Steps(10);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "No challenge mode found!"), 1);
    EXPECT_FALSE(ChallengeController::IsInChallenge());
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
    EXPECT_TRUE(bike->activeControl);
}

TEST_F(BadMapTest, AMapWithoutCheckpointsSaysSoAndFallsBackToItsStart) {
    Bike();
    auto* trial = Map<ContrarelojChallengeMode>({{0, 0, 0}, 0, {}});
    StartMap();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Warning, "has no checkpoints"), 1);
    // With no gate to return to, the start position becomes the respawn point, so the distance
    // check still has a target.
    EXPECT_EQ(trial->lastCheckpoint.get(), controller->startingPosition.get());
    Seconds(31);
    EXPECT_FALSE(trial->IsActive()) << "the clock still ends the run";
    EXPECT_EQ(Errors(), 0);
}

TEST_F(BadMapTest, WithoutThePlayerBikeNothingStarts) {
    // No bike is made in this test, so the start is given up before the mode becomes active or the
    // challenge counts as running.
    Map<ContrarelojChallengeMode>({{0, 0, 0}, 0, {{0, 0, 20}}});
    StartMap();
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error, "Player not found!"), 1);
    EXPECT_FALSE(mode->IsActive());
    EXPECT_FALSE(ChallengeController::IsInChallenge());
}

}  // namespace
