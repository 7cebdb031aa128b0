// Long rides through the probe on the game's content: a minute of full throttle on a straight road
// of each world scene, three minutes round a city block, every bike up to its top speed.
#include <gtest/gtest.h>

#include <cstdio>

#include "RideFixture.h"

using namespace ridetest;

namespace {

struct StraightCase {
    const char* name;
    int world;
    Straight road;
};

bool Trace() { return std::getenv("RIDE_TRACE") != nullptr; }

}  // namespace

class FullThrottle : public ::testing::TestWithParam<StraightCase> {};

// At full speed a fraction of a degree of pitch must not read as suspension travel: the damper
// would let the body down onto its box collider and the bike would slide on it.
TEST_P(FullThrottle, AMinuteOnAStraightRoadKeepsAcceleratingOnItsWheels) {
    const auto& c = GetParam();
    Ride ride(c.world, 0);
    ASSERT_TRUE(ride.running());
    ride.PlaceAt(c.road);
    ride.Axis("Vertical", 1);
    double best = 0, lowest = 1e9;
    const double top = ride.Get("BikeControl", "bikeSetting")["LimitForwardSpeed"];
    for (int i = 0; i < 120; ++i) {  // 60 s in half seconds
        ride.Advance(0.5);
        BikeState b = ride.State();
        if (Trace()) std::printf("%s t %.1f v %.2f y %.3f gear %d along %.0f\n", c.name, 0.5 * (i + 1), b.speed, b.y, b.gear, Ride::Along(c.road, b));
        ASSERT_FALSE(b.crash) << "at " << 0.5 * (i + 1) << " s";
        // The wheels stand on the road: the body keeps its height over the surface.
        lowest = std::min(lowest, b.y - c.road.top);
        ASSERT_GT(b.y - c.road.top, 0.2) << "sunk into the road at " << 0.5 * (i + 1) << " s";
        // At the speed limit the drive cuts in and out; below it the speed only grows.
        if (b.kmHora < 0.97 * top) ASSERT_GE(b.speed, best - 0.3) << "slowed with the throttle held at " << 0.5 * (i + 1) << " s";
        best = std::max(best, b.speed);
        if (Ride::Along(c.road, b) > c.road.length) ride.Treadmill(c.road, b, c.road.length - 40);
    }
    EXPECT_GT(best * 2.7, 0.9 * top) << "top speed " << top;
    EXPECT_TRUE(ride.lastError.empty()) << ride.lastError;
    std::printf("%s: top %.0f of %.0f dash km/h, lowest body height over the road %.3f m\n", c.name, best * 2.7, top, lowest);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, FullThrottle,
    ::testing::Values(StraightCase{"MyCity", 3, {170, -490, 0, 680, 3.5}},
                      StraightCase{"Industry", 4, {-1100, -1150, 0, 1300, -0.3}},
                      StraightCase{"PortNewV2", 6, {1618, -260, 0, 520, 3.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CityLoop, ThreeMinutesRoundABlockWithoutACrashOrAStop) {
    Ride ride(3, 0);
    ASSERT_TRUE(ride.running());
    ride.PlaceAt({170, -100, 0, 0, 3.5});
    BlockLoop loop;
    int laps = 0;
    size_t lastCorner = 0;
    for (int i = 0; i < 1800; ++i) {  // 180 s in tenths
        BikeState b = ride.State();
        loop.Drive(ride, b);
        ride.Advance(0.1);
        if (loop.next == 0 && lastCorner != 0) ++laps;
        lastCorner = loop.next;
        if (Trace() && i % 10 == 0) std::printf("loop t %.1f x %.1f z %.1f yaw %.0f v %.1f corner %zu\n", i * 0.1, b.x, b.z, b.yaw, b.speed, loop.next);
        ASSERT_FALSE(b.crash) << "at " << i * 0.1 << " s";
        if (i > 50) ASSERT_GT(b.speed, 1.0) << "stopped at " << i * 0.1 << " s at (" << b.x << ", " << b.z << ")";
    }
    EXPECT_GE(laps, 2);
    EXPECT_TRUE(ride.lastError.empty()) << ride.lastError;
    std::printf("city loop: %d laps in 180 s\n", laps);
}

class EveryBike : public ::testing::TestWithParam<int> {};

TEST_P(EveryBike, ReachesNinetyPercentOfItsTopSpeed) {
    const int bike = GetParam();
    Ride ride(3, bike);
    ASSERT_TRUE(ride.running());
    const Straight avenue{170, -490, 0, 680, 3.5};
    ride.PlaceAt(avenue);
    ride.Axis("Vertical", 1);
    const double top = ride.Get("BikeControl", "bikeSetting")["LimitForwardSpeed"];
    double best = 0, t100 = -1;
    for (int i = 0; i < 180 && best < 0.9 * top; ++i) {  // up to 90 s
        ride.Advance(0.5);
        BikeState b = ride.State();
        ASSERT_FALSE(b.crash) << "at " << 0.5 * (i + 1) << " s";
        best = std::max(best, b.kmHora);
        if (t100 < 0 && b.speed * 3.6 >= 100) t100 = 0.5 * (i + 1);
        if (Ride::Along(avenue, b) > avenue.length) ride.Treadmill(avenue, b, avenue.length - 40);
    }
    EXPECT_GE(best, 0.9 * top);
    std::printf("bike %d: %.0f of %.0f dash km/h; 0-100 real km/h in %.1f s\n", bike, best, top, t100);
}

INSTANTIATE_TEST_SUITE_P(Templates, EveryBike, ::testing::Range(0, 18),
                         [](const auto& info) { return "Bike" + std::to_string(info.param); });

// A braked tyre at rest once cancelled its slide each step against the wheel's linear share of the
// mass only: the push below the centre of mass also pitched the body, so it overshot, rocked back
// and forth every step and crept about 0.6 m a minute on the city plateau.
namespace {

struct Standing {
    double x0 = 0, z0 = 0, yaw0 = 0, low = 0, high = 0;
    void Start(const BikeState& b) { x0 = b.x, z0 = b.z, yaw0 = b.yaw, low = high = b.y; }
    void Sample(const BikeState& b) { low = std::min(low, b.y), high = std::max(high, b.y); }
    void Check(const BikeState& end) const {
        std::printf("parked a minute: crept %.3f m, turned %.2f deg, rose and fell %.3f m\n", std::hypot(end.x - x0, end.z - z0),
                    DeltaAngle(yaw0, end.yaw), high - low);
        EXPECT_LT(std::hypot(end.x - x0, end.z - z0), 0.05) << "crept";
        EXPECT_LT(std::fabs(DeltaAngle(yaw0, end.yaw)), 1.0) << "turned on the spot";
        EXPECT_LT(high - low, 0.02) << "hopped";
        EXPECT_FALSE(end.crash);
    }
};

void StandAMinute(Ride& ride) {
    Standing s;
    s.Start(ride.State());
    for (int i = 0; i < 60; ++i) {
        ride.Advance(1);
        s.Sample(ride.State());
    }
    s.Check(ride.State());
    EXPECT_TRUE(ride.lastError.empty()) << ride.lastError;
}

struct ParkCase {
    const char* name;
    int world;
    Straight road;
    bool brake;  ///< the hand brake held all the minute
};

}  // namespace

TEST(Parked, AMinuteStandingOnFlatGroundWithoutHopTurnOrCreep) {
    Ride ride(3, 0);
    ASSERT_TRUE(ride.running());
    ride.Advance(2);
    StandAMinute(ride);
}

class ParkedOnARoad : public ::testing::TestWithParam<ParkCase> {};

TEST_P(ParkedOnARoad, AMinuteStandingWithoutHopTurnOrCreep) {
    const auto& c = GetParam();
    Ride ride(c.world, 0);
    ASSERT_TRUE(ride.running());
    ride.PlaceAt(c.road);
    if (c.brake) ride.Send({{"cmd", "key"}, {"name", "Jump"}, {"down", true}});
    ride.Advance(2);
    StandAMinute(ride);
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, ParkedOnARoad,
    ::testing::Values(ParkCase{"MyCity", 3, {170, -490, 0, 680, 3.5}, false},
                      ParkCase{"MyCityBraked", 3, {170, -490, 0, 680, 3.5}, true},
                      ParkCase{"Industry", 4, {-1100, -1150, 0, 1300, -0.3}, false},
                      ParkCase{"IndustryBraked", 4, {-1100, -1150, 0, 1300, -0.3}, true},
                      ParkCase{"PortNewV2", 6, {1618, -260, 0, 520, 3.5}, false},
                      ParkCase{"PortNewV2Braked", 6, {1618, -260, 0, 520, 3.5}, true},
                      // The hills' flanks: a gentle one across the slope, and 11 degrees facing uphill
                      // with the hand brake (the bike rocked on its tyres there and turned round).
                      ParkCase{"OffRoadAcrossAGentleSlope", 5, {-1100, 600, 180, 0, 10.7}, false},
                      ParkCase{"OffRoadUphillBraked", 5, {-1200, 640, 180, 0, 32.9}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Braking, FromSpeedTheBrakeStopsTheBike) {
    Ride ride(3, 0);
    ASSERT_TRUE(ride.running());
    ride.PlaceAt({170, -490, 0, 680, 3.5});
    ride.Axis("Vertical", 1);
    ride.Advance(8);
    ASSERT_GT(ride.State().speed, 20);
    ride.Axis("Vertical", 0);
    ride.Send({{"cmd", "key"}, {"name", "Jump"}, {"down", true}});
    double stopped = -1;
    for (int i = 0; i < 100 && stopped < 0; ++i) {
        ride.Advance(0.1);
        if (ride.State().speed < 0.3) stopped = 0.1 * (i + 1);
    }
    EXPECT_GT(stopped, 0) << "still rolling after 10 s of braking";
    EXPECT_FALSE(ride.State().crash);
    std::printf("braked from 20+ m/s to a stand in %.1f s\n", stopped);
}
