// Package cars in the game's own city through the headless probe: five rivals spawned from their
// templates lap the route round four blocks for five minutes, and the parked car's four wheels
// drive every car's stabiliser.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ride/RideFixture.h"

namespace {

using ridetest::Json;
using ridetest::Ride;

// SpawnRivals works out waypoint numbers from kSpacing, so a change in the route's spacing must be
// made here too.
constexpr double kLaneX = 33.5, kRoadTop = 3.5, kSpacing = 20;  // as tools/map/cars.json lays the route

// A snapshot of one car. `ok` stays false until position and speed have been read and are finite,
// so a zero in the other fields means nothing without it.
struct CarReading {
    double x = 0, y = 0, z = 0, kmh = 0;
    int gear = 0, passed = 0, lap = 0, flying = 0;
    bool ok = false;
};

class CityCars : public ::testing::Test {
protected:
    // Gives a null Json when the answer has no value, so callers check the type before converting.
    Json Field(Ride& r, const std::string& object, const char* component, const char* field) {
        Json a = r.Send({{"cmd", "get"}, {"object", object}, {"component", component}, {"field", field}});
        return a.is_object() && a.contains("value") ? a["value"] : Json();
    }
    // The answer is not looked at, so a write that fails shows up only in what the car does
    // afterwards.
    void SetField(Ride& r, const std::string& object, const char* component, const char* field, const Json& v) {
        r.Send({{"cmd", "set"}, {"object", object}, {"component", component}, {"field", field}, {"value", v}});
    }
    CarReading Read(Ride& r, const std::string& name) {
        CarReading c;
        Json p = Field(r, name, "Rigidbody", "position");
        Json s = Field(r, name, "Kadrel_CarControllerV3", "speed");
        Json g = Field(r, name, "Kadrel_CarControllerV3", "currentGear");
        Json f = Field(r, name, "Kadrel_CarControllerV3", "flying");
        Json w = Field(r, name, "Kadrel_AICarController", "totalWaypointPassed");
        Json l = Field(r, name, "Kadrel_AICarController", "lap");
        // Position and speed are required. The gear, waypoint, lap and flying counts fall back to
        // 0 instead, so a missing one does not clear `ok`.
        if (!p.is_array() || !s.is_number()) return c;
        c.x = p[0], c.y = p[1], c.z = p[2], c.kmh = s;
        c.gear = g.is_number() ? g.get<int>() : 0;
        c.flying = f.is_number() ? f.get<int>() : 0;
        c.passed = w.is_number() ? w.get<int>() : 0;
        c.lap = l.is_number() ? l.get<int>() : 0;
        // A NaN speed would pass for a moving car in the stuck count, because NaN < 3 is false.
        c.ok = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.kmh);
        return c;
    }
    /// Five rivals on the route's first stretch, each aimed at the waypoint ahead of it.
    std::vector<std::string> SpawnRivals(Ride& r) {
        std::vector<std::string> names;
        for (int n = 1; n <= 5; ++n) {
            // The cars stand 40 m apart, from z = -250 to z = -90, and yaw 0 points them along +z.
            double z = -250 + 40 * (n - 1);
            Json a = r.Send({{"cmd", "spawn"},
                             {"template", "AI_Cars/C/CarAI" + std::to_string(n)},
                             {"position", {kLaneX, kRoadTop + 0.6, z}},
                             {"yaw", 0}});
            // Not fatal: GoogleTest's ASSERT macros return without a value and cannot be used in a
            // function that returns one.
            EXPECT_TRUE(a.value("ok", false)) << a.dump();
            std::string name = a.value("object", std::string());
            // The first car gives 20 / 20 + 0.01 = 1.01, rounded up to 2. Without the 0.01 it
            // would get 1, the waypoint it already stands on. The five cars get 2, 4, 6, 8 and 10.
            int ahead = static_cast<int>(std::ceil((z + 270) / kSpacing + 0.01));
            // Both index fields get the same number, and no time passes between the spawn and
            // these writes.
            SetField(r, name, "Kadrel_AICarController", "currentWaypoint", ahead);
            SetField(r, name, "Kadrel_AICarController", "TheWaypointAI", ahead);
            names.push_back(name);
        }
        return names;
    }
};

// The cars are sampled once a second for 300 seconds. Height and speed are checked at each sample,
// while stuck time, gears and laps are gathered and judged at the end.
TEST_F(CityCars, FiveRivalsLapTheCityForFiveMinutesNoneStuckSinkingOrBlownUp) {
    Ride ride(3, 0);
    ASSERT_TRUE(ride.running());
    auto names = SpawnRivals(ride);
    std::vector<double> stuck(names.size(), 0), worstStuck(names.size(), 0);
    std::vector<int> topGear(names.size(), 0);
    std::vector<CarReading> last(names.size());
    const double step = 1;
    for (double t = 0; t < 300; t += step) {
        ride.Advance(step);
        for (size_t i = 0; i < names.size(); ++i) {
            CarReading c = Read(ride, names[i]);
            // Fatal, because the checks that follow would otherwise judge the default zeros of an
            // unread car.
            ASSERT_TRUE(c.ok) << names[i] << " at " << t << " s";
            EXPECT_GT(c.y, kRoadTop - 0.5) << names[i] << " sank at " << t << " s";
            EXPECT_LT(c.y, kRoadTop + 4) << names[i] << " flew at " << t << " s";
            EXPECT_LT(c.kmh, 250) << names[i] << " blew up at " << t << " s";
            // Counts seconds in a row: one sample at 3 km/h or more sets it back to 0, so short
            // stops do not add up. The worst run is kept separately, and the standing start counts
            // towards it.
            stuck[i] = c.kmh < 3 ? stuck[i] + step : 0;
            worstStuck[i] = std::max(worstStuck[i], stuck[i]);
            topGear[i] = std::max(topGear[i], c.gear);
            last[i] = c;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_LE(worstStuck[i], 10) << "seconds in a row below 3 km/h";
        EXPECT_GE(topGear[i], 1) << "shifts up";
        EXPECT_GE(last[i].lap, 1) << "laps the route (" << last[i].passed << " waypoints)";
        // Written to the test report, so the laps and the longest stop can be read even when the
        // test passes.
        RecordProperty(names[i] + "_laps", last[i].lap);
        RecordProperty(names[i] + "_worst_stuck_s", std::to_string(worstStuck[i]));
    }
}

// The rival is never touched: its `flying` must go from 0 to 1 and back purely because the parked
// car leaves the ground and lands.
TEST_F(CityCars, LiftingTheParkedCarsWheelsMakesEveryCarFly) {
    Ride ride(3, 0);
    auto names = SpawnRivals(ride);
    ride.Advance(3);
    EXPECT_EQ(Read(ride, names[0]).flying, 0);
    // Dropped from 30 m, the parked car falls for about two and a half seconds; its wheels are off the
    // ground all that time (a car at rest does not refresh them).
    SetField(ride, "KadrelParkedCar", "Rigidbody", "position", Json::array({162, 33.5, -60}));
    // After one second of free fall the car has dropped about 5 m of its 30, so its wheels are
    // still well clear of the ground.
    ride.Advance(1);
    EXPECT_EQ(Read(ride, names[0]).flying, 1) << "a driving car reads the parked car's wheels";
    // Nine seconds after the lift in all, which leaves over six for the car to settle after
    // landing.
    ride.Advance(8);
    EXPECT_EQ(Read(ride, names[0]).flying, 0);
}

}  // namespace
