// AI bike stats by level: torque, top speed, wheel mass and grip at the table's levels, the level
// override and its clamp, the random spread, and each bike's own copy of the driver settings.
#include <gtest/gtest.h>

#include "BikeFixture.h"
#include "game/vehicles/ai/BikeStatsConfigurator.h"

using namespace eng;

namespace {

// Wakes AI bikes with a stats configurator and compares the engine, wheel and driver values it
// leaves behind with those expected for a level. Make() links the bike, driver and both wheel
// colliders before waking, since the tuning happens then, and TopSpeed() reads the result back
// from the driver's settings. The level comes from the Level field unless the external override is
// on. That override is static and outlives a test, so TearDown() switches it off before the next
// one.
class BikeStatsTest : public FrameworkBikeTest {
protected:
    void TearDown() override {
        BikeStatsConfigurator::UseExternalLevelOverride = false;
        FrameworkBikeTest::TearDown();
    }
    struct Opponent {
        BikeController* bike;
        RaceAIControl* ai;
        BikeStatsConfigurator* stats;
    };
    /// An opponent whose configurator tunes at creation (added after the bike and driver).
    Opponent Make(int level, std::shared_ptr<RaceAIConfigAsset> cfg, bool random = false) {
        BikeController* b = Bike({0, 0.45f, 0});
        auto* ai = b->gameObject()->AddComponent<RaceAIControl>();
        ai->AIConfigAsset.asset = cfg;
        auto* s = b->gameObject()->AddComponent<BikeStatsConfigurator>();
        // All the links, the level and the random flag have to be set before Awake() below,
        // because the results are read straight after it without a step.
        s->BikeController = Handle<BikeController>(b);
        s->RaceAIControl = Handle<RaceAIControl>(ai);
        s->FrontWheelCollider = Handle<WheelCollider>(b->FrontWheel()->gameObject()->GetComponent<WheelCollider>());
        s->RearWheelCollider = Handle<WheelCollider>(b->RearWheel()->gameObject()->GetComponent<WheelCollider>());
        s->Level = level;
        s->UseRandomization = random;
        Awake(b);
        return {b, ai, s};
    }
    // Only for drivers that hold a RaceAIConfigAsset: with any other kind the cast gives null, so
    // the test with plain settings reads its asset directly instead.
    static float TopSpeed(const Opponent& o) { return dynamic_cast<RaceAIConfigAsset*>(o.ai->AIConfigAsset.get())->AIConfig.MaxSpeed; }
};

// Torque, top speed, mass and the two rear values are expected results as they stand.
// forwardFactor is a multiplier on the fixture's extremumValue of 2.2, so level 5 expects 2.2 *
// 1.2 = 2.64.
struct LevelCase {
    int level;
    float torque, topSpeed, mass, forwardFactor, rearSlip, rearStiffness;
};
class BikeStatsLevelTest : public BikeStatsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BikeStatsLevelTest, TunesByTheLevel) {
    const LevelCase& c = GetParam();
    Opponent o = Make(c.level, RaceConfig());
    EXPECT_NEAR(o.bike->Engine.MaxMotorTorque, c.torque, 1e-3);
    EXPECT_NEAR(o.bike->MaxMotorTorque, c.torque, 1e-3) << "one driven wheel takes all of it";
    EXPECT_NEAR(TopSpeed(o), c.topSpeed, 1e-3);
    WheelCollider* f = o.bike->FrontWheel()->WheelCollider();
    WheelCollider* r = o.bike->RearWheel()->WheelCollider();
    EXPECT_NEAR(f->mass, c.mass, 1e-3);
    EXPECT_NEAR(r->mass, c.mass, 1e-3);
    EXPECT_NEAR(f->forwardFriction.extremumValue, 2.2f * c.forwardFactor, 1e-3);
    EXPECT_NEAR(r->forwardFriction.extremumSlip, c.rearSlip, 1e-4);
    EXPECT_NEAR(r->forwardFriction.stiffness, c.rearStiffness, 1e-4);
    // The front slip stays at the fixture's 0.4 for every level; only the rear slip is tuned.
    EXPECT_NEAR(f->forwardFriction.extremumSlip, 0.4f, 1e-5);
}
// Four columns rise evenly per level: torque by 15, top speed by 5, mass by 1.5 and the forward
// factor by 0.05. Level 10 gives 330 + 9 * 15 = 465 and 45 + 9 * 5 = 90. Rear slip and stiffness
// do not: stiffness gains 0.3 over levels 1 to 5 and the same again over 5 to 10.
INSTANTIATE_TEST_SUITE_P(Levels, BikeStatsLevelTest,
                         ::testing::Values(LevelCase{1, 330, 45, 25, 1.0f, 0.3f, 1.15f}, LevelCase{5, 390, 65, 31, 1.2f, 0.23f, 1.45f},
                                           LevelCase{10, 465, 90, 38.5f, 1.45f, 0.16f, 1.75f},
                                           LevelCase{20, 615, 140, 53.5f, 1.95f, 0.05f, 2.35f}),
                         [](const auto& i) { return "level" + std::to_string(i.param.level); });

TEST_F(BikeStatsTest, OverrideLevelIsClampedAndOutOfRangeLevelsLogOnce) {
    BikeStatsConfigurator::UseExternalLevelOverride = true;
    // The override wins over the 7 passed to Make(), and 0 is raised to 1. The clamped number is
    // also written back to the Level field.
    BikeStatsConfigurator::ExternalLevelOverride = 0;
    Opponent low = Make(7, RaceConfig());
    EXPECT_EQ(low.stats->Level, 1);
    EXPECT_NEAR(low.bike->Engine.MaxMotorTorque, 330, 1e-3);
    BikeStatsConfigurator::ExternalLevelOverride = 25;
    Opponent high = Make(7, RaceConfig());
    EXPECT_EQ(high.stats->Level, 20);
    EXPECT_NEAR(TopSpeed(high), 140, 1e-3);
    // A level of 25 set on the template: tuned at 20, tier from the clamped level, one line.
    BikeStatsConfigurator::UseExternalLevelOverride = false;
    Opponent tmpl = Make(25, RaceConfig());
    EXPECT_NEAR(tmpl.bike->Engine.MaxMotorTorque, 615, 1e-3);
    EXPECT_NEAR(tmpl.bike->RearWheel()->WheelCollider()->forwardFriction.stiffness, 2.35f, 1e-4);
    // The count covers the whole test, so the bike with an override of 25 and this one with a
    // level of 25 may give only one line between them.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "level 25 is outside 1..20"), 1);
}

TEST_F(BikeStatsTest, EachBikeGetsItsOwnTopSpeedAndTheSharedAssetKeepsItsValue) {
    // 33 is neither of the tuned speeds, 45 and 90, so a write into the shared asset would show.
    auto shared = RaceConfig(33);
    Opponent a = Make(1, shared);
    Opponent b = Make(10, shared);
    EXPECT_NEAR(TopSpeed(a), 45, 1e-3);
    EXPECT_NEAR(TopSpeed(b), 90, 1e-3);
    EXPECT_NEAR(shared->AIConfig.MaxSpeed, 33, 1e-5);
    Steps(1);
    EXPECT_NEAR(a.ai->BaseAIConfig.MaxSpeed, 45, 1e-3) << "the driver starts with the tuned copy";
}

TEST_F(BikeStatsTest, RandomSpreadStaysWithinItsShareOfAStep) {
    Opponent a = Make(5, RaceConfig(), true);
    Opponent b = Make(5, RaceConfig(), true);
    // Both bikes have the same level, so only their random offsets can make them differ.
    EXPECT_NE(a.bike->Engine.MaxMotorTorque, b.bike->Engine.MaxMotorTorque);
    for (const Opponent* o : {&a, &b}) {
        // The spread is at most 0.4 of one level's step either way. Level 5 torque stays within
        // 390 +/- 6, top speed within 65 +/- 2 and wheel mass within 31 +/- 0.6; the 1e-3 allows
        // for float rounding.
        EXPECT_LE(std::fabs(o->bike->Engine.MaxMotorTorque - 390), 0.4f * 15 + 1e-3);
        EXPECT_LE(std::fabs(TopSpeed(*o) - 65), 0.4f * 5 + 1e-3);
        const float fm = o->bike->FrontWheel()->WheelCollider()->mass, rm = o->bike->RearWheel()->WheelCollider()->mass;
        EXPECT_LE(std::fabs(fm - 31), 0.4f * 1.5f + 1e-3);
        EXPECT_FLOAT_EQ(fm, rm) << "both wheels share one mass offset";
    }
}

TEST_F(BikeStatsTest, DriverWithoutRaceSettingsKeepsItsTopSpeed) {
    BikeController* bk = Bike({0, 0.45f, 0});
    auto* ai = bk->gameObject()->AddComponent<RaceAIControl>();
    // The base settings type has no race values to tune. Level 10 would give 90, so the unchanged
    // 80 and the unchanged pointer show that the asset was neither written nor replaced.
    auto plain = std::make_shared<BaseAIConfigAsset>();
    ai->AIConfigAsset.asset = plain;
    auto* s = bk->gameObject()->AddComponent<BikeStatsConfigurator>();
    s->RaceAIControl = Handle<RaceAIControl>(ai);
    s->Level = 10;
    Awake(bk);
    EXPECT_TRUE(Logged(LogLevel::Warning, "AIConfigAsset is null or not a RaceAIConfigAsset."));
    EXPECT_EQ(ai->AIConfigAsset.get(), plain.get());
    EXPECT_NEAR(plain->AIConfig.MaxSpeed, 80, 1e-5);
}

}  // namespace
