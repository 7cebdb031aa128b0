// Bad data and input: a missing settings asset, a car without wheels, a one-key curve, NaN axes.
#include <filesystem>

#include "FrameworkFixture.h"
#include "game/vehicles/framework/VehicleSettings.h"

using namespace eng;

// Feeds the framework car broken set-up or input and checks that the fault gives exactly one log
// line. Where the car is stepped, its position must also stay finite, so one bad value can't
// spread through the simulation. Each test makes its change before Awake(), because the car reads
// its settings, wheels and curve from then on. The log counts cover the whole test, so a message
// repeated on later steps fails them.
class FrameworkBadInputTest : public FrameworkTest {};

TEST_F(FrameworkBadInputTest, AMissingSettingsAssetIsOneLineAndTheCarStillStands) {
    auto empty = std::filesystem::temp_directory_path() / "motocity_no_settings";
    std::filesystem::create_directories(empty);
    // The root has to point at the empty folder before the car is built and woken; otherwise the
    // settings could be found and there would be nothing to report.
    Resources::SetRoot(empty.string());
    Ground();
    auto* c = Awake(Vehicle<CarController>({0, 0.45f, 0}, true));
    Steps(100);
    EXPECT_EQ(B::Settings(), nullptr);
    EXPECT_EQ(Log::Count(LogLevel::Error, "the settings asset \"Settings\" is missing"), 1);
    EXPECT_TRUE(IsFinite(c->transform()->position()));
    EXPECT_TRUE(c->VehicleIsGrounded);
    std::filesystem::remove_all(empty);
}

TEST_F(FrameworkBadInputTest, ACarWithoutWheelsSaysSoAndFallsLikeABox) {
    Ground();
    auto* c = Vehicle<CarController>({0, 2, 0}, false);
    c->gameObject()->AddComponent<TestCarInput>()->useAxes = false;
    Awake(c);
    EXPECT_EQ(Log::Count(LogLevel::Error, "has no wheels"), 1);
    Steps(100);
    EXPECT_TRUE(IsFinite(c->transform()->position()));
    EXPECT_LT(c->RB()->velocity().magnitude(), 0.1f);
}

TEST_F(FrameworkBadInputTest, ATorqueCurveWithOneKeyIsReportedAndGivesAConstantTorque) {
    Ground();
    auto* c = Vehicle<CarController>({0, 0.45f, 0}, true);
    // With a single key there is nothing to interpolate, so the result must be that key's 0.8 at
    // both 1000 and 6000 rpm.
    c->Engine.MotorTorqueFromRpmCurve = AnimationCurve({{3, 0.8f}});
    auto* d = c->gameObject()->AddComponent<TestCarInput>();
    d->useAxes = false;
    Awake(c);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "the torque curve has 1 key(s)"), 1);
    c->EngineIsOn = true;
    c->EngineRPM = 1000;
    EXPECT_FLOAT_EQ(c->CurrentMotorTorque(), 0.8f);
    c->EngineRPM = 6000;
    EXPECT_FLOAT_EQ(c->CurrentMotorTorque(), 0.8f);
}

// A driver whose four axes are all non-finite: three give NaN and the brake gives infinity, so a
// check for NaN alone would not be enough. The two buttons stay false to keep the test on the
// axes.
class NaNDriver : public Behaviour, public ICarControl {
public:
    float Acceleration() const override { return std::nanf(""); }
    float BrakeReverse() const override { return std::numeric_limits<float>::infinity(); }
    float Horizontal() const override { return std::nanf(""); }
    float Pitch() const override { return std::nanf(""); }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};
ENG_COMPONENT(NaNDriver, eng::Behaviour);

TEST_F(FrameworkBadInputTest, NotANumberInputsReadAsZeroWithOneLineAndTheBodyStaysFinite) {
    Ground();
    auto* c = Vehicle<CarController>({0, 0.45f, 0}, true);
    c->gameObject()->AddComponent<NaNDriver>();
    Awake(c);
    c->EngineIsOn = true;
    c->EngineRPM = 2000;
    Steps(200);
    // Four bad axes over 200 steps still have to give one line in total, not one per axis or per
    // step.
    EXPECT_EQ(Log::Count(LogLevel::Warning, "gave an input that is not a number"), 1);
    EXPECT_TRUE(IsFinite(c->transform()->position()));
    EXPECT_TRUE(IsFinite(c->RB()->velocity()));
    EXPECT_TRUE(std::isfinite(c->EngineRPM));
    EXPECT_TRUE(std::isfinite(c->CurrentSteerAngle));
    // The body can look fine while a collider still holds a NaN, so torque and steer angle are
    // checked on each wheel too.
    for (auto& w : c->Wheels) {
        EXPECT_TRUE(std::isfinite(w->WheelCollider()->motorTorque));
        EXPECT_TRUE(std::isfinite(w->WheelCollider()->steerAngle));
    }
}
