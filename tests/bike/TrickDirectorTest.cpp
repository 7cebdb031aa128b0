// The trick director on the generated bikes: the tricks variant plays a held wheelie's trick on the
// rider with its log line; bad trick content disables the director with the Part's lines.
#include <cstdlib>

#include "BikeFixture.h"
#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "game/bike/rider/BikeAnimation.h"
#include "game/bike/rider/RiderTrickDirector.h"
#include "game/services/RemoteConfigService.h"

using namespace eng;

namespace {
// Falls back to the working directory when the variable is not set.
std::string ContentRoot() {
    const char* s = std::getenv("MOTOCITY_SOURCE");
    return std::string(s ? s : ".") + "/content";
}
}  // namespace

class TrickDirectorTest : public BikeTest {
protected:
    void SetUp() override {
        BikeTest::SetUp();
        Resources::SetRoot(ContentRoot());
        // These tests spawn a bike without loading a scene, so they need a floor of their own for
        // the wheels.
        Ground();
    }
    // Spawns the bike for one experiment variant and returns its director. The variant is set
    // before Instantiate so that it is in place when the director starts.
    RiderTrickDirector* Spawn(RiderTricksVariant variant) {
        RemoteConfigService::riderTricksExperiment.session = variant;
        auto t = Resources::Load<Template>("bikes/Bike9");
        bike_ = Instantiate(*t, {0, 0.75f, 0}, Quaternion::identity);
        control_ = bike_->GetComponent<BikeControl>();
        return bike_->GetComponent<RiderTrickDirector>();
    }
    // Both pointers are replaced on each Spawn. After Destroy(bike_) they must not be used until
    // the next one.
    GameObject* bike_ = nullptr;
    BikeControl* control_ = nullptr;
};

TEST_F(TrickDirectorTest, AHeldWheeliePlaysAWheelieTrickWithTheVerboseLine) {
    RiderTrickDirector* director = Spawn(RiderTricksVariant::Tricks);
    ASSERT_NE(director, nullptr);
    director->verboseLogs = true;
    std::vector<TrickEvent> started;
    RiderTrickEvents::TrickStarted.Subscribe([&](const TrickEvent& e) { started.push_back(e); });
    // The run-up lets the bike and its director start normally before the test takes over the
    // body.
    Input::SetScriptedAxis("Vertical", 1);
    Seconds(2.5f);
    ASSERT_TRUE(director->started());
    // The wheelie held by hand: the body carried on its rear wheel at 25 degrees and 60 km/h, the
    // wheelie input held (this bike's own wheelie physics loops it within half a second).
    Rigidbody* rb = control_->myRigidbody.get();
    WheelCollider* rear = control_->ruedaTrasera.get();
    Vector3 centre;
    Quaternion q0;
    rear->GetWorldPose(centre, q0);
    // The wheel centre in the bike's own space is the pivot for the pose: rotating this offset and
    // subtracting it from the wanted centre gives the body position that keeps the wheel there.
    Vector3 local = bike_->transform()->InverseTransformPoint(centre);
    // Gravity is off because the body is placed by hand; otherwise it would gain downward speed
    // within each step.
    rb->useGravity = false;
    // A negative turn about x lifts the front wheel.
    const Quaternion pitched = Quaternion::Euler(-25, 0, 0);
    Input::SetScriptedKey(KeyCode::X, true);
    Animator* a = dynamic_cast<BikeAnimation*>(control_->playerScript.get())->riderAnimator();
    bool sawTrickState = false;
    for (int i = 0; i < 150 && !sawTrickState; ++i) {
        // The path moves on by one step's distance at 60 / 2.7 = 22.2 m/s, matching the velocity
        // set below, so position and speed tell the director the same story.
        centre += Vector3::forward * (60 / 2.7f * kDt);
        // The pose and both velocities are written again before each step, because the simulation
        // changes them as it runs.
        rb->SetRotation(pitched);
        rb->SetPosition(centre - pitched * local + Vector3::up * 0.03f);
        rb->SetVelocity(Vector3::forward * (60 / 2.7f));
        rb->SetAngularVelocity(Vector3::zero);
        Steps(1);
        // The next state is checked too, since a trick that is still blending in is not yet the
        // current state.
        sawTrickState = a->GetCurrentAnimatorStateInfo(0).IsTag("Trick") || a->GetNextAnimatorStateInfo(0).IsTag("Trick");
    }
    const auto& s = director->LastSignals();
    EXPECT_TRUE(sawTrickState) << "wheelie " << s.WheelieHeld << " rear " << s.RearGrounded << " front " << s.FrontGrounded
                               << " pitch " << s.PitchToGroundDeg << " kmh " << s.Kmh;
    // Stops the test here if no event arrived, since the checks below read started[0].
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started[0].Category, TrickCategory::Wheelie);
    bool line = false;
    for (auto& e : Log::History())
        if (e.text.rfind(std::string("[Trucos piloto] ") + TrickIdName(started[0].Trick) + " Started (Completed, 0.00 s, ", 0) == 0) line = true;
    EXPECT_TRUE(line);
}

TEST_F(TrickDirectorTest, TheControlVariantStartsNoTrickButTucks) {
    RiderTrickDirector* director = Spawn(RiderTricksVariant::Control);
    Input::SetScriptedAxis("Vertical", 1);
    // The tuck grows with speed, so the bike gets eight seconds of throttle to build it up.
    Seconds(8);
    ASSERT_TRUE(director->started());
    EXPECT_EQ(director->Phase(), TrickPhase::Idle);
    EXPECT_GT(director->Tuck(), 0.05f);
    Animator* a = dynamic_cast<BikeAnimation*>(control_->playerScript.get())->riderAnimator();
    // The director's value also has to reach the animator, which is what poses the rider.
    EXPECT_NEAR(a->GetFloat("tuck"), director->Tuck(), 1e-5f);
}

TEST_F(TrickDirectorTest, ADefinitionWithoutItsClipsIsSkippedAndAMissingStateDisables) {
    // The set is edited in place before the bike spawns. This works because the director's own
    // load returns the same object.
    auto set = Resources::Load<RiderTrickSet>("settings/RiderTrickSet");
    ASSERT_NE(set, nullptr);
    set->tricks[0].outClip.clear();  // WheelieStand loses a clip: left out with a warning
    RiderTrickDirector* director = Spawn(RiderTricksVariant::Tricks);
    Steps(2);
    // One unusable trick is left out, and the director goes on with the rest.
    EXPECT_TRUE(director->enabled());
    bool warned = false;
    for (auto& e : Log::History())
        if (e.text == "[Trucos piloto] el truco WheelieStand no tiene sus tres clips; se omite.") warned = true;
    EXPECT_TRUE(warned);
    Destroy(bike_);
    // Lets the first bike go before the second one spawns at the same place.
    Steps(1);
    // A state the controller lacks: one error line, the director off, the rider rides on.
    set->tricks[0].outClip = "WheelieStand_Out";
    // The copy keeps its three clip names, so it passes the clip check and fails only when its
    // states are looked up.
    set->tricks.push_back(set->tricks[0]);
    set->tricks.back().id = TrickId::None;  // its states "Base Layer.Tricks.None_In" ... do not exist
    // Cleared so that the error count and the last line below belong to the second spawn alone.
    Log::ClearHistory();
    director = Spawn(RiderTricksVariant::Tricks);
    Steps(2);
    EXPECT_FALSE(director->enabled());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_NE(Log::History().back().text.find("[Trucos piloto] falta el estado Base Layer.Tricks.None_In"), std::string::npos)
        << Log::History().back().text;
}

TEST_F(TrickDirectorTest, ARiderPoseNotDrivenByClipsDisablesTheDirector) {
    // Spawn is not used here because it loads the template unchanged, so the variant has to be set
    // by hand.
    RemoteConfigService::riderTricksExperiment.session = RiderTricksVariant::Tricks;
    auto t = Resources::Load<Template>("bikes/Bike9");
    // The edit goes into a copy, so the shared Bike9 template stays as it was loaded.
    auto copy = std::make_shared<Template>(*t);
    // The rider object in the template: find BikeAnimation and switch its clip pose off.
    std::function<void(Json&)> walk = [&](Json& o) {
        if (o.contains("components"))
            for (auto& c : o["components"])
                if (c.value("type", "") == "BikeAnimation") c["fields"]["clipDrivenRiderPose"] = false;
        if (o.contains("children"))
            for (auto& ch : o["children"]) walk(ch);
    };
    walk(copy->object);
    GameObject* go = Instantiate(*copy, {0, 0.75f, 0}, Quaternion::identity);
    // The director checks the rider when it starts, so a couple of steps must pass before its
    // state is read.
    Steps(2);
    EXPECT_FALSE(go->GetComponent<RiderTrickDirector>()->enabled());
    bool line = false;
    for (auto& e : Log::History())
        if (e.text == "[Trucos piloto] BikeAnimation no tiene activada la pose por clips; se desactiva.") line = true;
    EXPECT_TRUE(line);
}
