// State machine timing, parameters, cross-fades, overrides and IK recording of the animator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "tests/content/ContentRoot.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"

using namespace eng;

namespace {

// Land and FadeIn have no transitions, so a test that enters them stays there, and with a length
// of 1 their normalized time equals the seconds played. Jump has two ways out: the same trigger
// that led into it, or its exit time.
const char* kController = R"({
  "name": "Rider",
  "parameters": [{"name": "Jump", "type": "Trigger"}, {"name": "Speed", "type": "Float", "default": 1},
                 {"name": "Gear", "type": "Int"}, {"name": "Fast", "type": "Bool"}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle", "states": [
      {"name": "Idle", "tag": "ground", "length": 1, "loop": true, "transitions": [
          {"to": "Jump", "duration": 0, "conditions": [{"parameter": "Jump", "mode": "If"}]},
          {"to": "Ride", "duration": 0, "conditions": [{"parameter": "Gear", "mode": "Greater", "threshold": 0}]}]},
      {"name": "Jump", "tag": "air", "length": 0.5, "transitions": [
          {"to": "Land", "duration": 0, "conditions": [{"parameter": "Jump", "mode": "If"}]},
          {"to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]},
      {"name": "Land", "length": 1},
      {"name": "Ride", "length": 2, "speedParameter": "Speed", "loop": true},
      {"name": "FadeIn", "length": 1, "canvasGroupAlpha": [0, 1]}]}]
})";

// Gives each test a fresh Rider object whose animator starts in Idle with the controller above.
// Tests move time on by calling Frame or the Runtime advance functions.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        // The engine fixture is set up first, since the lines below create objects and components
        // in it.
        EngineTest::SetUp();
        auto c = RuntimeAnimatorController::FromJson(Json::parse(kController), "rider.json");
        go = GameObject::Create("Rider");
        anim = go->AddComponent<Animator>();
        anim->SetRuntimeAnimatorController(c);
    }
    bool Is(const char* state) const { return anim->GetCurrentAnimatorStateInfo(0).IsName(state); }
    GameObject* go = nullptr;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, CrossFadeIsInTransitionForItsFixedTimeThenInTheNewState) {
    ASSERT_TRUE(Is("Idle"));
    anim->CrossFadeInFixedTime("Land", 0.5f);
    EXPECT_TRUE(anim->IsInTransition(0));
    // Four steps of 0.125 s make up the 0.5 s fade: after three, 0.375 s have passed and it still
    // runs; the fourth ends it. The step is exact in binary, so the sum reaches 0.5 without
    // rounding.
    const float dt = 0.125f;
    for (int i = 0; i < 3; ++i) {
        Frame(dt);
        EXPECT_TRUE(anim->IsInTransition(0)) << "frame " << i;
        // During the fade the old state stays the current one and the target is reported as the
        // next.
        EXPECT_TRUE(Is("Idle"));
        EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Base Layer.Land"));
    }
    Frame(dt);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_TRUE(Is("Land"));
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f) << "the new state ran during the fade";
    // With no transition running there is no next state, which shows as a zero hash.
    EXPECT_EQ(anim->GetNextAnimatorStateInfo(0).fullPathHash, 0);
}

TEST_F(AnimatorTest, TriggerIsConsumedByOneTransition) {
    anim->SetTrigger("Jump");
    Frame();
    // Idle -> Jump took the trigger; Jump -> Land, which wants the same trigger, must not follow.
    EXPECT_TRUE(Is("Jump"));
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsTag("air"));
    // A consumed trigger reads as false, the same as one that was never set.
    EXPECT_FALSE(anim->GetBool("Jump"));
    // A second frame shows that the trigger was used up, not merely held back until the next
    // update.
    Frame();
    EXPECT_TRUE(Is("Jump"));
    // Its exit time (one length, 0.5 s) returns it to Idle automatically.
    Runtime::AdvanceSeconds(0.5f);
    EXPECT_TRUE(Is("Idle"));
}

TEST_F(AnimatorTest, ParametersByNameAndHashDriveConditionsAndSpeed) {
    // Written by hash and read back by name: both must reach the same parameter. The value 2 also
    // passes the "Greater than 0" condition that leads from Idle to Ride.
    anim->SetInteger(StringToHash("Gear"), 2);
    EXPECT_EQ(anim->GetInteger("Gear"), 2);
    Frame(0.1f);
    ASSERT_TRUE(Is("Ride"));
    anim->SetFloat("Speed", 2);
    Frame(0.25f);  // 0.5 s at double speed over a 2 s clip (frames are capped at 1/3 s)
    Frame(0.25f);
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    // 0.5 s at speed 2 plays 1 s of the 2 s clip, hence 0.5. The 0.1 s frame that took the
    // transition adds nothing to Ride.
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-5f);
    // The reported length is that of the clip and is not divided by the speed.
    EXPECT_FLOAT_EQ(info.length, 2);
    EXPECT_EQ(info.fullPathHash, StringToHash("Base Layer.Ride"));
}

TEST_F(AnimatorTest, PlayingTheCurrentStateWithoutATimeDoesNotRestartIt) {
    anim->Play("Land");
    Frame(0.25f);
    // Land is already playing, so this call must leave its 0.25 in place.
    anim->Play("Land");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f, 1e-5f);
    // An explicit time restarts even the current state, and the new time can be read before any
    // frame has run.
    anim->Play("Land", 0, 0);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // Here the state is named by its full path with layer -1, and starts half-way through.
    anim->Play("Base Layer.Idle", -1, 0.5f);
    EXPECT_TRUE(Is("Idle"));
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, UnknownStateOrParameterLogsOnceAndDoesNothing) {
    // Three rounds of the same mistakes: the counts below stay at one for each bad name, so a call
    // made every frame does not flood the log.
    for (int i = 0; i < 3; ++i) {
        anim->Play("Wheelie");
        anim->CrossFadeInFixedTime("Wheelie", 0.2f);
        anim->SetFloat("Lean", 1);
        anim->SetTrigger("Lean");  // same name, wrong kind is the same missing parameter
        anim->SetInteger("Fast", 1);  // exists but is a Bool
    }
    EXPECT_TRUE(Is("Idle"));
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"Wheelie\" could not be found"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"Lean\" does not exist"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"Fast\" is a Bool"), 1);
    // The total matches the three messages above, so no call logged a further error in other
    // words.
    EXPECT_EQ(Errors(), 3);

    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->controller = "no/such/controller.json";
    // Awake is called by hand once the path is set. The Play that follows has no controller to
    // work with and must not report the path again.
    bare->Awake();
    bare->Play("Idle");
    EXPECT_EQ(Log::Count(LogLevel::Error, "no/such/controller.json"), 1);
}

TEST_F(AnimatorTest, OverrideControllerReplacesClipLengths) {
    auto over = std::make_shared<AnimatorOverrideController>(anim->runtimeAnimatorController());
    // Only the clip behind Ride changes, from 2 s to 4 s; the state keeps its name and is still
    // played as "Ride".
    over->SetOverride("Ride", {"RideSport", 4});
    anim->SetRuntimeAnimatorController(over);
    anim->Play("Ride");
    for (int i = 0; i < 4; ++i) Frame(0.25f);
    auto info = anim->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(info.length, 4);
    // Four frames of 0.25 s are 1 s, a quarter of the 4 s clip; with the source clip it would be
    // 0.5.
    EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-5f);
    // Index 3 is Ride, the fourth state in the controller's list.
    EXPECT_EQ(over->ClipName(over->source()->layers[0].states[3]), "RideSport");
}

TEST_F(AnimatorTest, FadeStateDrivesCanvasGroupAlpha) {
    // The group sits on the animator's own object, where the fade state finds it.
    auto* group = go->AddComponent<ui::CanvasGroup>();
    anim->Play("FadeIn");
    // The alpha runs from 0 to 1 over 1 s, so 0.25 s gives 0.25.
    Frame(0.25f);
    EXPECT_NEAR(group->alpha, 0.25f, 1e-5f);
    // Runs well past the end of the clip, where a looping or unclamped fade would show another
    // alpha.
    Runtime::AdvanceSeconds(2);
    EXPECT_NEAR(group->alpha, 1, 1e-5f) << "a non-looping fade holds its end";
}

// Sets IK goals from inside the animator's callback, as a game behaviour would, and counts how
// often it is called.
class IKProbe : public Behaviour {
public:
    Animator* anim = nullptr;
    int calls = 0;
    void OnAnimatorIK(int layer) override {
        ++calls;
        anim->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
        anim->SetIKPositionWeight(AvatarIKGoal::LeftHand, 0.75f);
        anim->SetLookAtWeight(1);
    }
};
ENG_COMPONENT(IKProbe, eng::Behaviour);

TEST_F(AnimatorTest, IKGoalsAreRecordedForTheFrameThatSetsThem) {
    auto* probe = go->AddComponent<IKProbe>();
    // Must be set before the first frame, because the callback uses the pointer without a check.
    probe->anim = anim;
    Frame();
    EXPECT_EQ(probe->calls, 1);
    // The recorded frame number lets a reader tell goals of this frame from older ones.
    EXPECT_EQ(anim->ikFrame(), Time::frameCount());
    EXPECT_EQ(anim->GetIKPosition(AvatarIKGoal::LeftHand), Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.75f);
    EXPECT_FLOAT_EQ(anim->lookAt().weight, 1);
    // With the probe disabled nothing sets a weight in the next frame, so the earlier 0.75 must be
    // gone.
    probe->SetEnabled(false);
    Frame();
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0) << "weights do not carry to a frame that sets none";
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
    anim->Play("Land");
    anim->SetEnabled(false);
    Frame(0.5f);
    // Play has already switched to Land at time 0; the 0.5 s frame must not move it on.
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

}  // namespace

namespace {

// One malformed controller and the error it must cause.
struct BadController {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* json;
    const char* message;  // in the one error, after "Animator controller bad.json: "
};

class MalformedController : public EngineTest, public ::testing::WithParamInterface<BadController> {};

TEST_P(MalformedController, IsRefusedWithOneLineAndTheAnimatorStaysIdle) {
    const BadController& b = GetParam();
    auto c = RuntimeAnimatorController::FromJson(Json::parse(b.json), "bad.json");
    // A refused controller is reported as null with a log line, not by an exception.
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(Errors(), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, std::string("Animator controller bad.json: ") + b.message), 1)
        << Log::History().back().text;
    auto* anim = GameObject::Create("Rider")->AddComponent<Animator>();
    // Setting the null result must leave an animator that can still be updated and queried.
    anim->SetRuntimeAnimatorController(c);
    Runtime::AdvanceFrames(3, 1.0f / 30);
    EXPECT_FALSE(anim->IsInTransition(0));
}

// Each message starts with the path to the faulty value, with list positions counted from 0: the
// first state's length is /layers/0/states/0/length. In the two cases with 1e30 the JSON is valid
// and the value is a number, but it does not fit an int, so it is refused in the same words as a
// text would be.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedController,
    ::testing::Values(
        BadController{"StatesAsObject", R"({"layers": [{"states": {"name": "Idle"}}]})", "/layers/0/states: expected a list"},
        BadController{"StateNameNotText", R"({"layers": [{"states": [{"name": 3}]}]})", "/layers/0/states/0/name: expected a text"},
        BadController{"LengthNotNumber", R"({"layers": [{"states": [{"name": "Idle", "length": "1"}]}]})",
                      "/layers/0/states/0/length: expected a number"},
        BadController{"TransitionToNowhere",
                      R"({"layers": [{"states": [{"name": "Idle", "transitions": [{"to": "Fly"}]}]}]})",
                      "/layers/0/states/0/transitions/0/to: no state \"Fly\""},
        BadController{"ThresholdBeyondInt",
                      R"({"parameters": [{"name": "Gear", "type": "Int"}], "layers": [{"states": [{"name": "Idle",
                          "transitions": [{"to": "Idle", "conditions": [{"parameter": "Gear", "mode": "Equals", "threshold": 1e30}]}]}]}]})",
                      "/layers/0/states/0/transitions/0/conditions/0/threshold: expected a number"},
        BadController{"IntDefaultBeyondInt", R"({"parameters": [{"name": "Gear", "type": "Int", "default": 1e30}]})",
                      "/parameters/0/default: expected a number"},
        BadController{"UnknownParameterType", R"({"parameters": [{"name": "Gear", "type": "Long"}]})",
                      "/parameters/0/type: expected Float, Int, Bool or Trigger"},
        BadController{"ParameterNotObject", R"({"parameters": ["Gear"]})", "/parameters/0: expected an object"},
        BadController{"UnknownDefaultState", R"({"layers": [{"defaultState": "Run", "states": [{"name": "Idle"}]}]})",
                      "/layers/0/defaultState: no state \"Run\""},
        BadController{"NotAnObject", R"([])", "/: expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

class ControllerFileTest : public ContentTest {};

TEST_F(ControllerFileTest, ControllerPathsStayInsideTheContentRoot) {
    Write("cwdtest_anim/Wheel.json", R"({"layers": [{"states": [{"name": "Idle"}]}]})");
    // A file of the same name in the working directory must not win over the content root.
    std::filesystem::create_directories("cwdtest_anim");
    // The two files differ only in the state's name, which is how the check below tells which one
    // was loaded.
    std::ofstream("cwdtest_anim/Wheel.json") << "{\"layers\": [{\"states\": [{\"name\": \"Elsewhere\"}]}]}";
    auto* anim = GameObject::Create("Cam")->AddComponent<Animator>();
    anim->controller = "cwdtest_anim/Wheel.json";
    anim->Awake();
    // Awake has loaded the controller by now, so the folder can be removed before the check.
    std::filesystem::remove_all("cwdtest_anim");
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    // The content is a valid controller, so only the path can be the reason for the refusal. Both
    // an absolute path and one that climbs out with ".." are tried.
    std::ofstream(base / "outside.json") << R"({"layers": [{"states": [{"name": "Idle"}]}]})";
    for (std::string path : {(base / "outside.json").string(), std::string("../outside.json")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(RuntimeAnimatorController::Load(path), nullptr);
        EXPECT_EQ(Log::Count(LogLevel::Error, "Animator controller " + path + ": refused path"), 1);
    }
}

}  // namespace
