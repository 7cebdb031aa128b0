/*
 * These tests cover what happens around a free ride: jump rewards, bikes unlocked by distance,
 * restricted zones that send the bike back, play time events and the scene restart. The fixture
 * wires a GhostPlayer to stand-alone panels and texts, and tests steer it by changing the bike's
 * fields and letting simulated time pass. Saved keys carry state between rides, so a test writes
 * them before the component starts.
 */
#include "engine/core/Transform.h"
#include "game/missions/DetectCollision.h"
#include "game/missions/GhostPlayer.h"
#include "game/vehicles/kadrel/Kadrel_Demo.h"
#include "sdk/Analytics.h"
#include "tests/missions/MissionFixture.h"

using eng::GameObject;
using eng::Prefs;
using eng::Vector3;

namespace {

// Shared by the jump, unlock and teleport tests; the teleport cases derive from it to get the same
// wired component.
class GhostTest : public MissionTest {
protected:
    // The bike is made first and the fields are filled before the first frame, so the component's
    // first update finds them set. Both panels start hidden, which means a test that finds one
    // active knows the component opened it.
    GhostPlayer* Ghost() {
        Bike();
        auto* go = GameObject::Create("GhostPlayer");
        auto* g = go->AddComponent<GhostPlayer>();
        g->PanelJumps = GameObject::Create("PanelJumps");
        g->PanelJumps->SetActive(false);
        g->timeInAirText = GameObject::Create("TimeInAir")->AddComponent<eng::ui::Text>();
        g->rewardInAirText = GameObject::Create("RewardInAir")->AddComponent<eng::ui::Text>();
        g->collisionScript = GameObject::Create("DetectCollision")->AddComponent<DetectCollision>();
        g->PanelRecompensaMoto = GameObject::Create("PanelRecompensaMoto");
        g->PanelRecompensaMoto->SetActive(false);
        Frame();
        return g;
    }
    /// Airborne for `seconds`, then down by the bike's own flag (or the contact flag).
    void Jump(GhostPlayer* g, float seconds, bool byContact = false) {
        Bike()->flying = 1;
        Seconds(seconds);
        // There are two ways to land: the bike clears its own flying flag, or the collision script
        // reports a contact while flying is still set.
        if (byContact) g->collisionScript->collisionB = true;
        else Bike()->flying = 0;
        Frame();
        // Both flags are put back after the landing frame, so the next jump starts from a bike on
        // the ground.
        g->collisionScript->collisionB = false;
        Bike()->flying = 0;
    }
};

}  // namespace

TEST_F(GhostTest, ATwoSecondJumpShowsItsRewardAndPaysItOnceOnLanding) {
    Prefs::SetInt("coins", 1000);
    auto* g = Ghost();
    Bike()->flying = 1;
    Seconds(2);
    EXPECT_TRUE(g->PanelJumps->activeSelf());
    EXPECT_EQ(g->timeInAirText->text, "2.00s");
    // The text shows the amount while the bike is still in the air; coins are added on the landing
    // frame, giving 1000 + 189 = 1189.
    EXPECT_EQ(g->rewardInAirText->text, "+ $189");
    Bike()->flying = 0;
    Frame();
    EXPECT_EQ(Prefs::GetInt("coins"), 1189);
    EXPECT_EQ(g->totalCoins, 189);
    EXPECT_EQ(sdk::Analytics::Count("earn_virtual_currency"), 1);
}

TEST_F(GhostTest, AShortJumpAfterALongOneDoesNotPayTheLongOneAgain) {
    Prefs::SetInt("coins", 0);
    auto* g = Ghost();
    Jump(g, 2);
    ASSERT_EQ(Prefs::GetInt("coins"), 189);
    Seconds(4);
    // 1.2 s is too short to earn anything, while 1.6 s is enough to open the panel in the zone
    // test below. The amount from the first jump must not be left over for this landing to pay
    // again.
    Jump(g, 1.2f);
    EXPECT_EQ(Prefs::GetInt("coins"), 189);
    EXPECT_FALSE(g->PanelJumps->activeSelf());
    EXPECT_EQ(sdk::Analytics::Count("earn_virtual_currency"), 1);
}

// The coins are the same for both kinds of landing, but the analytics event is sent just for the
// one seen through the bike's flag.
TEST_F(GhostTest, ALandingSeenByTheContactFlagPaysTheSameWithoutTheEvent) {
    Prefs::SetInt("coins", 0);
    auto* g = Ghost();
    Jump(g, 2, true);
    EXPECT_EQ(Prefs::GetInt("coins"), 189);
    EXPECT_EQ(sdk::Analytics::Count("earn_virtual_currency"), 0);
}

TEST_F(GhostTest, OneTickAt108KmhFromTheGoalOffersGoalBike1AndItsUnlockSelectsBike15) {
    // Saved before Ghost() runs, because the component takes its starting distance from this key.
    Prefs::SetFloat("distance", 9.98f);
    auto* g = Ghost();
    auto* demo = GameObject::Create("Kadrel_Demo")->AddComponent<Kadrel_Demo>();
    g->controller = demo;
    // 108 km/h is 30 m/s, so one second adds 0.03 km: 9.98 + 0.03 = 10.01, just past the goal at
    // 10. The wait of 1.05 s leaves room for one such tick; a second would give 10.04 and fail the
    // check.
    Bike()->kmHora = 108;
    Seconds(1.05f);
    EXPECT_NEAR(g->distance, 10.01f, 1e-4);
    EXPECT_EQ(g->motoDesbloqueada, 1);
    EXPECT_TRUE(g->PanelRecompensaMoto->activeSelf());
    EXPECT_EQ(Prefs::GetInt("objetivo1win"), 1);
    // Unlocking also selects the bike, so the selection, class and sound keys have to change
    // together before the restart reads them.
    g->DesbloquearMotoButton();
    EXPECT_EQ(Prefs::GetInt("unlockCar15"), 1);
    EXPECT_EQ(Prefs::GetInt("CarSelected"), 15);
    EXPECT_EQ(Prefs::GetString("classCar"), "HR");
    EXPECT_EQ(Prefs::GetInt("SoundBikeType"), 3);
    EXPECT_EQ(sdk::Analytics::Count("Unlocked_HDStreetBob"), 1);
    EXPECT_GT(demo->timer2, 0) << "the restart with the new bike is under way";
}

TEST_F(GhostTest, AGoalReachedDuringAMissionWaitsForTheMissionsEnd) {
    // The key marks a time trial as running and must be set before the component starts, so that
    // Jugando becomes true.
    Prefs::SetInt("TimeTrialInt", 1);
    GameObject::Create("TrafficManager");
    GameObject::Create("TrafficHolder");
    auto* g = Ghost();
    Frame();
    ASSERT_TRUE(g->Jugando);
    // While Jugando is set the goal is remembered without showing its panel. EnseñarPanel, called
    // at the mission's end, then opens the panel and clears the flag.
    g->RecompensaMoto(2);
    EXPECT_FALSE(g->PanelRecompensaMoto->activeSelf());
    g->EnseñarPanel();
    EXPECT_TRUE(g->PanelRecompensaMoto->activeSelf());
    EXPECT_FALSE(g->Jugando);
}

namespace {

// One zone entry: the zone's tag, where the bike enters and where it must be put. The name becomes
// part of the test's name, so it has to be unique and made of letters and digits.
struct TeleportCase {
    const char* name;
    const char* tag;
    Vector3 at, target;
};

class TeleportTest : public GhostTest, public ::testing::WithParamInterface<TeleportCase> {};

}  // namespace

TEST_P(TeleportTest, ARestrictedAreaSendsTheBikeToItsFixedTarget) {
    auto* g = Ghost();
    Vector3 target;
    // Asks for the target without moving anything. A false result stops the test here, since
    // target would hold no answer to compare.
    ASSERT_TRUE(g->TargetFor(GetParam().tag, GetParam().at, target));
    EXPECT_NEAR(Vector3::Distance(target, GetParam().target), 0, 1e-3) << target.x << "," << target.y << "," << target.z;
}

// Zones differ in how they choose the target. FallPort keeps x = 1500 and pulls z from 700 back to
// 618, FallOffRoad moves x from -2000 to -1630 and z from 100 to 310, and RestrictedBeach keeps x
// = 100 while z becomes 400. RestrictedCity picks the nearest point of a fixed list, so the order
// of that list decides a tie. The entry height is replaced in the first four cases and in the
// last.
INSTANTIATE_TEST_SUITE_P(
    Missions, TeleportTest,
    ::testing::Values(TeleportCase{"FallPortClampsZ", "FallPort", {1500, -3, 700}, {1500, 5, 618}},
                      TeleportCase{"FallOffRoadClampsBoth", "FallOffRoad", {-2000, -5, 100}, {-1630, 10, 310}},
                      TeleportCase{"BeachKeepsX", "RestrictedBeach", {100, -3, 900}, {100, 5, 400}},
                      TeleportCase{"CityNearestPoint", "RestrictedCity", {80, -3, 240}, {85, 5, 244}},
                      // (-384.5, 5, -315) is as far from A as from B: the earlier point wins.
                      TeleportCase{"CityTieKeepsTheEarlierPoint", "RestrictedCity", {-384.5f, 5, -315}, {-477, 5, -190}},
                      TeleportCase{"Road2", "RestrictedRoad2", {1000, -3, -900}, {1143, 5, -788}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(GhostTest, AnEntryFadesAndMovesTheBikeOneSecondLaterAndCancelsTheJump) {
    auto* g = Ghost();
    auto* fadeObject = GameObject::Create("FadeOff");
    (void)fadeObject;
    Bike()->flying = 1;
    // Long enough for the jump panel to be open, so the zone entry has a pending reward to cancel.
    Seconds(1.6f);
    ASSERT_TRUE(g->PanelJumps->activeSelf());
    auto* zone = GameObject::Create("FallPort");
    zone->SetTag("FallPort");
    Bike()->transform()->SetPosition({1500, -3, 700});
    // The ghost object and the bike are separate objects in this fixture, so both are placed in
    // the zone by hand.
    g->transform()->SetPosition({1500, -3, 700});
    g->EnterZone(zone);
    Frame();
    EXPECT_FALSE(g->PanelJumps->activeSelf());
    EXPECT_EQ(g->rewardAir, 0);
    // One frame and 0.9 s stay short of the one-second delay; the next 0.15 s goes past it and the
    // bike is moved.
    Seconds(0.9f);
    EXPECT_TRUE(g->startTimer);
    Seconds(0.15f);
    EXPECT_FALSE(g->startTimer);
    Vector3 p = Bike()->transform()->position();
    EXPECT_NEAR(Vector3::Distance(p, {1500, 5, 618}), 0, 1e-3);
}

TEST_F(GhostTest, PlayTimeEventsFireOnceEachAcrossTwoRides) {
    // A fresh save without the boot's first-run grant: the counters read 0.
    {
        auto* g = Ghost();
        Seconds(100);
        // The play time is saved when the component is destroyed, so the frame must run before the
        // key is read and before the second ride starts.
        eng::Destroy(g->gameObject());
        Frame();
    }
    EXPECT_NEAR(Prefs::GetFloat("tiempoJugando"), 100, 0.5) << "saved when the ride's scene goes";
    auto* g2 = GameObject::Create("GhostPlayer2")->AddComponent<GhostPlayer>();
    (void)g2;
    // The second ride carries on from the saved 100 s and ends near 500. The events for 15 to 90 s
    // belong to the first ride and those from 105 s to the second; a count of 1 shows that the
    // second ride does not send the early ones again.
    Seconds(400);
    for (int s = 15; s <= 180; s += 15) EXPECT_EQ(sdk::Analytics::Count(fmt::format("First_{}_Seconds", s)), 1) << s;
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(sdk::Analytics::Count(fmt::format("First_{}_2Minutes", m)), 1) << m;
    // 195 is the next multiple of 15 after the last event at 180, and zero must not count as a
    // multiple.
    EXPECT_EQ(sdk::Analytics::Count("First_195_Seconds"), 0);
    EXPECT_EQ(sdk::Analytics::Count("First_0_Seconds"), 0);
    EXPECT_EQ(sdk::Analytics::Count("First_0_2Minutes"), 0);
}

TEST_F(MissionTest, ARestartWithABadZoneMapGoesToTheCityWithOneLine) {
    for (int zone : {0, 2, 99}) {
        Prefs::SetInt("zoneMap", zone);
        // Cleared on each round, so the count of one line applies to this zone value alone.
        eng::Log::ClearHistory();
        auto* demo = GameObject::Create("Kadrel_Demo")->AddComponent<Kadrel_Demo>();
        demo->RestartScene();  // no fade object and no ads: the reload still comes
        EXPECT_GT(demo->timer, 0);
        Seconds(1.0f);
        EXPECT_EQ(demo->zoneMap, 3) << zone;
        int lines = 0;
        for (auto& e : eng::Log::History()) lines += e.text.find("\"zoneMap\"") != std::string::npos;
        EXPECT_EQ(lines, 1) << zone;
        // Removes this round's controller before the next one is created, so two of them do not
        // run at the same time.
        eng::Destroy(demo->gameObject());
        Frame();
    }
}
