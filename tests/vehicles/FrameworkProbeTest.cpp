// The framework test car driven through the probe in the city: it starts, shifts up, brakes to a
// stop, drives a circle and its wheels read the ground kind under them.
#include <cmath>
#include <filesystem>

#include "ProbeProcess.h"

using testsupport::ProbeProcess;
using Json = nlohmann::json;

namespace {

class FrameworkProbe : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::filesystem::temp_directory_path() / ("motocity_vf_probe_" + std::to_string(::getpid()));
        std::filesystem::remove_all(prefs);
        std::filesystem::create_directories(prefs);
        std::string source = testsupport::Env("MOTOCITY_SOURCE", ".");
        probe = std::make_unique<ProbeProcess>(std::vector<std::string>{"--content", source + "/content", "--prefs", prefs.string()});
        ASSERT_TRUE(probe->running());
        probe->SendOk({{"cmd", "load"}, {"scene", "Riding"}, {"world", "MyCity"}});
        probe->SendOk({{"cmd", "load_additive"}, {"scene", "FrameworkTest"}});
        probe->SendOk({{"cmd", "frames"}, {"n", 2}});
        // The player's bike stays parked: the axes drive the car alone.
        probe->SendOk({{"cmd", "set"}, {"object", "Player(Clone)"}, {"component", "BikeControl"}, {"field", "activeControl"}, {"value", false}});
    }
    void TearDown() override {
        probe.reset();
        std::filesystem::remove_all(prefs);
    }
    Json Car(const std::string& field) {
        return probe->SendOk({{"cmd", "get"}, {"object", kCar}, {"component", "CarController"}, {"field", field}})["value"];
    }
    Json Wheel(const std::string& wheel, const std::string& field) {
        return probe->SendOk({{"cmd", "get"}, {"object", std::string(kCar) + "/" + wheel}, {"component", "Wheel"}, {"field", field}})["value"];
    }
    std::array<double, 3> Position() {
        Json p = probe->SendOk({{"cmd", "get"}, {"object", kCar}, {"component", "Transform"}, {"field", "position"}})["value"];
        return {p[0].get<double>(), p[1].get<double>(), p[2].get<double>()};
    }
    void Axes(double vertical, double horizontal) {
        probe->SendOk({{"cmd", "axis"}, {"name", "Vertical"}, {"value", vertical}});
        probe->SendOk({{"cmd", "axis"}, {"name", "Horizontal"}, {"value", horizontal}});
    }
    void Seconds(double t) { probe->SendOk({{"cmd", "seconds"}, {"t", t}}); }

    static constexpr const char* kCar = "FrameworkTestCar";
    std::filesystem::path prefs;
    std::unique_ptr<ProbeProcess> probe;
};

TEST_F(FrameworkProbe, TheTestCarStartsShiftsUpBrakesToAStopAndDrivesACircleOnAsphalt) {
    Seconds(1);
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) EXPECT_EQ(Wheel(w, "CurrentGroundType"), "Asphalt") << w;
    auto start = Position();
    // Throttle: the engine starts, the gearbox shifts up.
    Axes(1, 0);
    Seconds(11);
    EXPECT_TRUE(Car("EngineIsOn").get<bool>());
    EXPECT_GE(Car("CurrentGear").get<int>(), 3);
    double speed = Car("CurrentSpeed").get<double>();
    EXPECT_GT(speed, 15);
    EXPECT_LT(speed, 51);
    // Brake to a stop (held on at a standstill the pedal would reverse: let go once stopped).
    Axes(-1, 0);
    double braking = 0;
    while (Car("CurrentSpeed").get<double>() > 0.8 && braking < 12) {
        Seconds(0.25);
        braking += 0.25;
    }
    EXPECT_LT(braking, 8);
    Axes(0, 0);
    Seconds(1);
    auto stopped = Position();
    EXPECT_GT(std::hypot(stopped[0] - start[0], stopped[2] - start[2]), 60);
    // A slow circle to the left, then back on the brakes.
    Axes(0.35, -1);
    double turned = 0;
    double last = probe->SendOk({{"cmd", "get"}, {"object", kCar}, {"component", "Transform"}, {"field", "eulerAngles"}})["value"][1];
    for (int i = 0; i < 40; ++i) {
        Seconds(0.5);
        double y = probe->SendOk({{"cmd", "get"}, {"object", kCar}, {"component", "Transform"}, {"field", "eulerAngles"}})["value"][1];
        double d = std::fmod(y - last + 540.0, 360.0) - 180.0;
        turned += d;
        last = y;
    }
    EXPECT_LT(turned, -300);  // most of a full turn to the left in 20 s
    Axes(0, 0);
    Seconds(4);
    auto end = Position();
    EXPECT_TRUE(std::isfinite(end[0]) && std::isfinite(end[1]) && std::isfinite(end[2]));
    EXPECT_NEAR(end[1], start[1], 1.5);  // on the road, neither sunk nor thrown
    EXPECT_TRUE(Car("VehicleIsGrounded").get<bool>());
}

}  // namespace
