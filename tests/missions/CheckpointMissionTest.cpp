/*
 * These tests play time trial and speed trap missions from start to payout without a real scene.
 * The fixture builds the HUD objects by name, a player collider and a small route; a test then
 * lets simulated time run, calls the trigger handler directly and clicks buttons through their
 * onClick. Results are read back from the HUD texts, the saved keys, the analytics counts and the
 * log. Saved keys such as the bike class must be written before the mission is activated, and
 * gates are passed after the countdown, which takes 7.5 seconds.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/missions/CheckpointMission.h"
#include "game/missions/DirectionCheckpoint.h"
#include "game/missions/MissionHud.h"
#include "game/services/AdmobManagerRewarded.h"
#include "sdk/Analytics.h"
#include "tests/missions/MissionFixture.h"

using eng::GameObject;
using eng::Prefs;
using eng::Vector3;

namespace {

/// The mission HUD as plain objects (texts, buttons, a slider), a bike without a body, a
/// rewarded-video manager, and a mission gate with its path points along +z.
class CheckpointTest : public MissionTest {
protected:
    // The base fixture is set up first, and the HUD objects, the bike and the player exist before
    // a test builds a mission. Tests look the HUD objects up by the names given here.
    void SetUp() override {
        MissionTest::SetUp();
        for (const auto& e : missionhud::kObjects) {
            auto* go = GameObject::Create(std::string(e.name));
            if (e.kind == missionhud::Kind::Text) go->AddComponent<eng::ui::Text>();
            if (e.kind == missionhud::Kind::Button) go->AddComponent<eng::ui::Image>(), go->AddComponent<eng::ui::Button>();
            if (e.name == "SliderRadar") {
                go->AddComponent<eng::ui::Slider>();
                // The slider's handle area is a separate child object, parented by hand because
                // adding the Slider component does not supply it here.
                auto* handle = GameObject::Create("Handle Slide Area");
                handle->transform()->SetParent(go->transform());
            }
        }
        rewarded = GameObject::Create("Rewarded")->AddComponent<AdmobManagerRewarded>();
        Bike();
        player = GameObject::Create("PlayerColl");
        // The tag marks this collider's object as the player for the trigger handler that Pass
        // calls.
        player->SetTag("PlayerColl");
        playerCollider = player->AddComponent<eng::BoxCollider>();
    }
    /// A mission of type T with `gates` path points 50 m apart along +z from the origin.
    template <typename T>
    T* Mission(int gates, const char* cls, float timeToBeat = 90) {
        // Written before activation, because the class changes the target time and the reward
        // while the mission starts up.
        Prefs::SetString("classCar", cls);
        auto* root = GameObject::Create("Carrera");
        // The root stays inactive while the route and the mission fields are filled in, so nothing
        // starts with half its setup. Activating it and running one frame then performs the start.
        // Fields that matter at start-up cannot be set after Mission returns.
        root->SetActive(false);
        auto* start = GameObject::Create("PosPlayer");
        start->transform()->SetParent(root->transform());
        start->AddComponent<DirectionCheckpoint>()->rotationDir = 0;
        for (int k = 0; k < gates; ++k) {
            auto* p = GameObject::Create("Path" + std::to_string(k));
            p->transform()->SetParent(root->transform());
            // Path0 stands at z = 50, Path1 at 100, and Path9 of a ten-gate route at 500.
            p->transform()->SetPosition({0, 0, 50.0f * (k + 1)});
            p->AddComponent<DirectionCheckpoint>()->rotationDir = 0;
        }
        auto* gate = GameObject::Create("Checkpoint");
        gate->transform()->SetParent(root->transform());
        gate->AddComponent<eng::BoxCollider>()->isTrigger = true;
        auto* m = gate->AddComponent<T>();
        m->Checkpoint = gate;
        m->posPlayerObj = start;
        m->numTotalCheckpoints = gates;
        m->tiempoABatir = timeToBeat;
        m->RadarChallengeObj = root;
        root->SetActive(true);
        Frame();
        return m;
    }
    /// The bike passes the gate (then the gate re-arms).
    void Pass(CheckpointMission* m) {
        m->OnTriggerEnter(playerCollider);
        // Longer than the 0.2 s for which a gate ignores further entries, so the next Pass counts.
        Seconds(0.25f);
    }
    static std::string Text(const char* name) { return GameObject::Find(name)->GetComponent<eng::ui::Text>()->text; }
    // Relies on Find skipping inactive objects, so a hidden object and one that was never created
    // both read as not shown.
    static bool Active(const char* name) { return GameObject::Find(name) != nullptr; }
    static void Click(const char* name) {
        auto* go = GameObject::Find(name);
        // ADD_FAILURE records the failure without stopping the test, and the return keeps the null
        // pointer from being used below.
        if (!go) return ADD_FAILURE() << name << " is not shown";
        go->GetComponent<eng::ui::Button>()->onClick.Invoke();
    }

    AdmobManagerRewarded* rewarded = nullptr;
    GameObject* player = nullptr;
    eng::BoxCollider* playerCollider = nullptr;
};

}  // namespace

TEST_F(CheckpointTest, AClassBTimeTrialHasTenSecondsLessToBeatAndTheTopReward) {
    auto* m = Mission<Contrarreloj>(3, "B", 90);
    // 90 seconds less the 10 of class B leaves 80, shown as one minute twenty.
    EXPECT_EQ(m->tiempoABatir, 80);
    EXPECT_EQ(m->RewardCoins, 10000);
    EXPECT_EQ(Text("TextTimeObjetivo"), "01:20:00");
    EXPECT_EQ(sdk::Analytics::Count("TimeTrial_0_Start"), 1);
    EXPECT_EQ(sdk::Analytics::Count("Challenge_Started"), 1);
}

TEST_F(CheckpointTest, EightyIsWonAndEightyAndAHundredthIsLost) {
    auto* m = Mission<Contrarreloj>(1, "B", 90);
    // The end state is written straight into the fields, so won() is tested on its own without
    // riding the route. A time equal to the target still wins.
    m->TotalCheckpoints = 1;
    m->Timer = 80.0f;
    EXPECT_TRUE(m->won());
    m->Timer = 80.01f;
    EXPECT_FALSE(m->won());
    EXPECT_EQ(CheckpointMission::FormatTime(80.01f, true), "01:20.01");
}

TEST_F(CheckpointTest, TheCountdownHoldsTheBikeCountsDownAndStartsTheTimerAfterSevenAndAHalfSeconds) {
    auto* m = Mission<Contrarreloj>(3, "D");
    EXPECT_TRUE(Bike()->brake);
    EXPECT_FALSE(Active("TextCountdown"));
    // The count runs down from 8: after 4.6 s it is at 8 - 4.6 = 3.4 and shows 3. The leading
    // space is part of the text.
    Seconds(4.6f);  // countdown 3.4
    EXPECT_EQ(Text("TextCountdown"), " 3");
    Seconds(1);
    EXPECT_EQ(Text("TextCountdown"), " 2");
    Seconds(1);
    EXPECT_EQ(Text("TextCountdown"), " 1");
    EXPECT_EQ(m->StartTimer, 0);
    EXPECT_EQ(m->Timer, 0);
    // 4.6 + 1 + 1 + 0.9 = 7.5 s. At this point GO! appears, the brake comes off and the timer
    // starts together.
    Seconds(0.9f);  // 7.5 s in
    EXPECT_EQ(Text("TextCountdown"), "GO!");
    EXPECT_FALSE(Bike()->brake);
    EXPECT_EQ(m->StartTimer, 1);
    EXPECT_LT(m->Timer, 0.1f);
    Seconds(1);
    EXPECT_FALSE(Active("TextCountdown"));
    EXPECT_NEAR(m->Timer, 1.07f, 0.05f);
}

TEST_F(CheckpointTest, TenGatesFinishLookAfterTheNinthPanelAtTheTenthAndADoubleEnterCountsOnce) {
    auto* m = Mission<Contrarreloj>(10, "D");
    Seconds(8);
    m->OnTriggerEnter(playerCollider);
    m->OnTriggerEnter(playerCollider);  // the same pass, seen again at once
    Frame();
    EXPECT_EQ(m->TotalCheckpoints, 1);
    Seconds(0.1f);
    m->OnTriggerEnter(playerCollider);  // within 0.2 s: the gate is not armed yet
    EXPECT_EQ(m->TotalCheckpoints, 1);
    // With the 0.1 s already waited, this takes the gate past its 0.2 s lock.
    Seconds(0.2f);
    // One pass is already counted, so eight more bring the total to nine.
    for (int i = 1; i < 9; ++i) Pass(m);
    EXPECT_EQ(m->TotalCheckpoints, 9);
    EXPECT_NEAR(m->transform()->position().z, 500, 1e-3) << "the last gate stands on Path9";
    EXPECT_FALSE(Active("PanelFinish"));
    Pass(m);
    EXPECT_TRUE(Active("PanelFinish"));
    EXPECT_EQ(Text("TextCheckpoints"), "10");
}

TEST_F(CheckpointTest, OffRouteTwentySixMetresPastTheLimitRespawnsAboveTheLastGateAndTwentyFourDoNot) {
    auto* m = Mission<Contrarreloj>(3, "D");
    // Waits out the 7.5 s countdown, so the gate is passed with the run under way.
    Seconds(8);
    Pass(m);  // gate 1 at z 100 now; the bike stands at the start marker, 100 m away
    auto* bike = Bike()->transform();
    // Placed afresh with the bike 50 m short of the gate: the limit is 125 m.
    bike->SetPosition({0, 0, 50});
    // Takes the limit again from where the bike now stands; the one set during Pass was based on a
    // bike 100 m away.
    m->cambiarCheckpoint();
    ASSERT_NEAR(m->MaxDistance, 125, 1e-3);
    bike->SetPosition({124, 0, 100});
    // Restarts the off-route timer, so both placements get the same full wait of 2.05 s.
    m->Timedistance = 0;
    Seconds(2.05f);
    EXPECT_NEAR(bike->position().x, 124, 1e-3) << "124 m: nothing happens";
    // The gate is at z = 100 and so is the bike, so its x is the distance to the gate: 126 m
    // against a limit of 125.
    bike->SetPosition({126, 0, 100});
    m->Timedistance = 0;
    Seconds(2.05f);
    EXPECT_NEAR(Vector3::Distance(bike->position(), {0, 0.5f, 50}), 0, 1e-3) << "0.5 m above Path0, the gate passed";
    EXPECT_NEAR(bike->eulerAngles().y, 0, 1e-2);
    EXPECT_TRUE(Active("WrongWay"));
}

TEST_F(CheckpointTest, AClassCCollectPaysOnceWithItsEventsAndTheBarCountsFromTheOldBalance) {
    Prefs::SetInt("coins", 1000);
    auto* m = Mission<Contrarreloj>(1, "C", 90);
    Seconds(8);
    Pass(m);
    Seconds(6);
    Click("BCollect_new");
    // The class C reward is 5000, on top of the 1000 already owned.
    EXPECT_EQ(Prefs::GetInt("coins"), 6000);
    Click("BCollect_new");
    // A second way to the same payout: both buttons share one reward, so whichever comes first
    // uses it up.
    m->RecogerRecompensa();  // the plain button's own handler
    EXPECT_EQ(Prefs::GetInt("coins"), 6000) << "a double tap pays nothing more";
    EXPECT_EQ(sdk::Analytics::Count("earn_virtual_currency"), 1);
    EXPECT_EQ(sdk::Analytics::Count("TimeTrial_0_Win"), 1);
    EXPECT_EQ(sdk::Analytics::Count("Challenge_Completed"), 1);
    EXPECT_EQ(Prefs::GetInt("TimeTrial0completed"), 1);
    Frame();
    // The saved balance changes at once while the displayed amount climbs over the following
    // frames. One frame after the collect it must lie between the old and the new balance, and a
    // second later it has arrived.
    EXPECT_GE(m->MoneySuperior, 1000);
    EXPECT_LT(m->MoneySuperior, 6000) << "the bar counts on from the balance before the collect";
    Seconds(1);
    EXPECT_EQ(Text("TextCoinsSuperior"), "$ 6000");
}

TEST_F(CheckpointTest, TheDoubleAfterAVideoPaysTwiceTheRewardOnceAndNothingWithoutTheVideo) {
    Prefs::SetInt("coins", 0);
    auto* m = Mission<Contrarreloj>(1, "C", 90);
    Seconds(8);
    Pass(m);
    Seconds(6);
    // Called directly, past the button, to show that the handler itself refuses to pay when no
    // video was watched.
    m->RecogerRecompensaX2();
    EXPECT_EQ(Prefs::GetInt("coins"), 0) << "no video watched";
    Click("BCollectx2_new");
    // Set by hand in place of a played advert; the mission notices it on the next frame and opens
    // the panel.
    rewarded->VideoCompleto = 1;  // the reward callback
    Frame();
    EXPECT_TRUE(Active("PanelX2"));
    Click("BConfirmarReward");
    Click("BConfirmarReward");
    Click("BCollect_new");
    // Twice the class C reward of 5000, paid once. The second confirm and the plain collect add
    // nothing.
    EXPECT_EQ(Prefs::GetInt("coins"), 10000);
    EXPECT_EQ(sdk::Analytics::Count("Reward_Challenge"), 1);
    EXPECT_EQ(rewarded->VideoCompleto, 0) << "ReiniciarTodo";
    EXPECT_TRUE(m->HaVistoRewarded);
}

TEST_F(CheckpointTest, ASpeedTrapAtEightyAndEightyOneWithTargetEightyAveragesEightyAndWins) {
    auto* m = Mission<RadarChallenge>(0, "D");
    (void)m;
    eng::Destroy(GameObject::Find("Carrera"));
    // Lets the destroyed mission go before another root with the same name is built.
    Frame();
    eng::Log::ClearHistory();
    auto* r = Mission<RadarChallenge>(2, "D");
    r->numTotalCheckpointsLap = 2;
    r->velocidaObjetivo = 80;
    Seconds(8);
    // The speed is sampled as the gate is passed, so it has to be set before the matching Pass
    // call.
    Bike()->speed = 80;
    Pass(r);
    Bike()->speed = 81;
    Pass(r);
    // (80 + 81) / 2 = 80.5, and a tie goes to the even neighbour 80, where rounding halves up
    // would give 81.
    EXPECT_EQ(r->mediaSpeed, 80) << "80.5 rounds to even";
    EXPECT_TRUE(r->won());
    EXPECT_FLOAT_EQ(r->valueSlider, 0.5f);
}

// Built by hand instead of through Mission, which activates the root before returning. The target
// speed is converted during start-up, so velocidaObjetivo and the gate counts must be set while
// the root is still inactive.
TEST_F(CheckpointTest, InMilesAClassMSpeedTrapOfOneHundredAims65Mph) {
    Prefs::SetInt("intUnits", 1);
    auto* root = GameObject::Create("Radar");
    root->SetActive(false);
    auto* gate = GameObject::Create("Gate");
    gate->transform()->SetParent(root->transform());
    auto* p0 = GameObject::Create("Path0");
    p0->transform()->SetParent(root->transform());
    Prefs::SetString("classCar", "M");
    auto* r = gate->AddComponent<RadarChallenge>();
    r->velocidaObjetivo = 100;
    r->numTotalCheckpointsLap = 1;
    r->numTotalCheckpoints = 2;
    root->SetActive(true);
    Frame();
    EXPECT_EQ(r->velocidaObjetivo, 65);
    EXPECT_EQ(Text("TextSpeed"), "65 MPH");
}

TEST_F(CheckpointTest, AMissingPathPointAndAnUnknownClassAreOneLineEach) {
    Prefs::SetString("classCar", "Z");
    auto* root = GameObject::Create("Carrera");
    root->SetActive(false);
    auto* gate = GameObject::Create("Checkpoint");
    gate->transform()->SetParent(root->transform());
    auto* m = gate->AddComponent<Contrarreloj>();
    m->Checkpoint = gate;
    m->numTotalCheckpoints = 3;
    // Cleared just before activation, so the lines counted below come from this mission's start.
    eng::Log::ClearHistory();
    root->SetActive(true);
    Frame();
    int pathLines = 0, classLines = 0;
    for (auto& e : eng::Log::History()) {
        pathLines += e.text.find("no path point \"Path0\"") != std::string::npos;
        classLines += e.text.find("bike class \"Z\"") != std::string::npos;
    }
    EXPECT_EQ(pathLines, 1);
    EXPECT_EQ(classLines, 1);
    // An unknown class does not stop the mission; it gets a reward of 12000.
    EXPECT_EQ(m->RewardCoins, 12000);
}

// Leaving happens in two stages. The saved keys are zeroed on the click, while the mission object
// lives on for about a second: at 0.85 s it still runs, and after 1.05 s and one more frame it is
// gone. From then on m points to a destroyed component and must not be used.
TEST_F(CheckpointTest, LeavingZeroesTheKeysAsksForAnInterstitialAndDestroysTheMissionAfterTheEndStep) {
    Prefs::SetInt("TimeTrialInt", 2);
    Prefs::SetInt("Modo_Desafio", 4);
    auto* m = Mission<Contrarreloj>(2, "D");
    Seconds(1);
    Click("ButtonSalirP");  // the race pause's exit, mid-run
    EXPECT_EQ(Prefs::GetInt("TimeTrialInt"), 0);
    EXPECT_EQ(Prefs::GetInt("Modo_Desafio"), 0);
    Seconds(0.85f);
    EXPECT_FALSE(m->disableUpdate);
    Seconds(0.2f);
    Frame();
    EXPECT_EQ(GameObject::Find("Checkpoint"), nullptr);
    // The exit was clicked one second in, while the countdown still held the brake, so leaving has
    // to release it.
    EXPECT_FALSE(Bike()->brake);
}
