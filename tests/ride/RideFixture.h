#pragma once
// A scripted ride through the headless probe on the game's own content: the riding base scene
// with one world scene, the player bike read and steered by JSON lines, the way a player holds
// the keys. Shared by the long-ride tests and the city-ride benchmark.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ProbeProcess.h"

namespace ridetest {

using Json = nlohmann::json;

/// Where a straight stretch of road starts, which way it runs and how long it is.
struct Straight {
    double x, z;    ///< start, on the road's middle
    double yaw;     ///< heading in degrees (0 north, +z; 90 east, +x)
    double length;  ///< metres of road ahead that are clear
    double top;     ///< height of the road surface
};

/// The bike's state as the probe reads it.
struct BikeState {
    double x = 0, y = 0, z = 0, yaw = 0;
    double speed = 0;  ///< |velocity|, m/s
    double kmHora = 0;
    bool crash = false;
    int gear = 0;
};

/// One probe with a private save folder, the riding scene and a world scene loaded.
class Ride {
public:
    Ride(int world, int bike) : prefs_(MakeDir()), probe_(Args(prefs_)) {
        Send({{"cmd", "prefs_set"}, {"key", "CarSelected"}, {"value", bike}});
        Send({{"cmd", "load"}, {"scene", 2}, {"world", world}});
        Advance(1);  // settled on its wheels
    }
    ~Ride() {
        probe_.Send(std::string(R"({"cmd":"quit"})"));
        std::error_code ec;
        std::filesystem::remove_all(prefs_, ec);
    }
    Ride(const Ride&) = delete;
    Ride& operator=(const Ride&) = delete;

    bool running() const { return probe_.running(); }

    /// Sends a command; an answer that is not ok is kept in `lastError`.
    Json Send(const Json& cmd) {
        Json a = probe_.Send(cmd);
        if (a.is_null() || !a.value("ok", false)) lastError = a.is_null() ? std::string("no answer") : a.dump();
        return a;
    }
    void Advance(double seconds) { Send({{"cmd", "seconds"}, {"t", seconds}}); }
    void Axis(const char* name, double v) { Send({{"cmd", "axis"}, {"name", name}, {"value", v}}); }

    Json Get(const char* component, const char* field) {
        Json a = Send({{"cmd", "get"}, {"object", "Player(Clone)"}, {"component", component}, {"field", field}});
        return a.is_object() && a.contains("value") ? a["value"] : Json();
    }
    void SetBody(const char* field, const Json& v) {
        Send({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "Rigidbody"}, {"field", field}, {"value", v}});
    }

    BikeState State() {
        BikeState s;
        Json p = Get("Rigidbody", "position"), v = Get("Rigidbody", "velocity"), r = Get("Transform", "rotation");
        if (p.is_array()) s.x = p[0], s.y = p[1], s.z = p[2];
        if (v.is_array()) s.speed = std::sqrt(double(v[0]) * double(v[0]) + double(v[1]) * double(v[1]) + double(v[2]) * double(v[2]));
        if (r.is_array()) s.yaw = r[1];
        Json k = Get("BikeControl", "kmHora"), c = Get("BikeControl", "crash"), g = Get("BikeControl", "currentGear");
        if (k.is_number()) s.kmHora = k;
        if (c.is_boolean()) s.crash = c;
        if (g.is_number()) s.gear = g;
        return s;
    }

    /// Puts the bike at the start of the stretch, upright, heading along it, at rest.
    void PlaceAt(const Straight& s) {
        SetBody("rotation", Json::array({0, s.yaw, 0}));
        SetBody("position", Json::array({s.x, s.top + 0.45, s.z}));
        SetBody("velocity", Json::array({0, 0, 0}));
        SetBody("angularVelocity", Json::array({0, 0, 0}));
        Advance(1);
    }

    /// Metres travelled along the stretch from its start.
    static double Along(const Straight& s, const BikeState& b) {
        double h = s.yaw * 3.14159265358979 / 180;
        return (b.x - s.x) * std::sin(h) + (b.z - s.z) * std::cos(h);
    }
    /// Near the end of the stretch the bike is moved back by `back` metres along it, speed kept,
    /// so a long ride fits on a road of the city.
    void Treadmill(const Straight& s, const BikeState& b, double back) {
        double h = s.yaw * 3.14159265358979 / 180;
        SetBody("position", Json::array({b.x - back * std::sin(h), b.y, b.z - back * std::cos(h)}));
    }

    std::string lastError;

private:
    static std::string MakeDir() {
        char tmpl[] = "/tmp/motocity-ride-XXXXXX";
        return mkdtemp(tmpl) ? tmpl : "";
    }
    static std::vector<std::string> Args(const std::string& prefs) {
        return {"--content", testsupport::Env("MOTOCITY_SOURCE", ".") + "/content", "--seed", "3", "--prefs", prefs};
    }
    std::string prefs_;
    testsupport::ProbeProcess probe_;
};

/// Heading in degrees from (x, z) toward (tx, tz), 0 north, 90 east.
inline double HeadingTo(double x, double z, double tx, double tz) {
    return std::atan2(tx - x, tz - z) * 180 / 3.14159265358979;
}
/// b - a wrapped into -180..180.
inline double DeltaAngle(double a, double b) {
    double d = std::fmod(b - a, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

/// A loop round one city block: the corners of the block between the avenue x = 170 and the next
/// street east, z = -150 to -30, ridden clockwise (right turns).
struct BlockLoop {
    std::vector<std::array<double, 2>> corners{{170, -30}, {310, -30}, {310, -150}, {170, -150}};
    size_t next = 0;
    /// Steering and throttle toward the next corner at a town pace; switches corner near it.
    void Drive(Ride& ride, const BikeState& b) {
        auto c = corners[next];
        double dist = std::hypot(c[0] - b.x, c[1] - b.z);
        if (dist < 8) {  // late, so the turn does not cut across the corner's pavement and lamp
            next = (next + 1) % corners.size();
            c = corners[next];
        }
        double err = DeltaAngle(b.yaw, HeadingTo(b.x, b.z, c[0], c[1]));
        double steer = std::clamp(err / 25, -1.0, 1.0);
        double wanted = std::fabs(err) > 25 || dist < 30 ? 5.0 : 12.0;  // m/s
        double throttle = b.speed < wanted ? 1.0 : (b.speed > wanted + 3 ? -0.4 : 0.0);
        ride.Axis("Horizontal", steer);
        ride.Axis("Vertical", throttle);
    }
};

}  // namespace ridetest
