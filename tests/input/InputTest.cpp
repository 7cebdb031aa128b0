/*
 * Drives the engine's Input through its scripted setters, advances time with Frame and checks what
 * the getters then report. Most tests follow one cycle: script a state, run a frame, read the
 * result, because smoothed values, key edges and touch phases are worked out per frame. Many
 * expected numbers rest on a default Frame moving a smoothed axis by 0.1. Scripted keys and
 * touches stay in force over later frames until the test changes them.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/input/Input.h"

using namespace eng;

namespace {

class InputTest : public EngineTest {};

struct SmoothingCase {
    const char* name;
    float dt, sensitivity, gravity;
    int framesToOne, framesBack;
};

// WithParamInterface adds only the parameter, since EngineTest already brings in testing::Test;
// TestWithParam would bring in a second copy of that base.
class AxisSmoothing : public EngineTest, public testing::WithParamInterface<SmoothingCase> {};

// The per-frame step is dt times sensitivity going up and dt times gravity coming back. For
// slowRiseFastFall that is 0.05 * 2 = 0.1, so 10 frames up, and 0.05 * 5 = 0.25, so 4 frames down.
TEST_P(AxisSmoothing, ReachesOneInExpectedFramesAndReturnsWithGravity) {
    const auto& c = GetParam();
    // This is a local copy, so the new rates take effect only once SetAxis hands it back.
    InputAxis a = *Input::FindAxis("Horizontal");
    a.sensitivity = c.sensitivity;
    a.gravity = c.gravity;
    Input::SetAxis(a);
    Input::SetScriptedKey(KeyCode::RightArrow, true);
    // Runs one frame fewer than expected and demands a value below 1 each time. The extra Frame
    // after the loop must then land on exactly 1, which pins the count from both sides.
    for (int i = 1; i < c.framesToOne; ++i) {
        Frame(c.dt);
        ASSERT_LT(Input::GetAxis("Horizontal"), 1.0f) << "frame " << i;
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    }
    Frame(c.dt);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Input::SetScriptedKey(KeyCode::RightArrow, false);
    // The raw value drops to 0 in the first frame after release, while the smoothed one must stay
    // above 0 until the last.
    for (int i = 1; i < c.framesBack; ++i) {
        Frame(c.dt);
        ASSERT_GT(Input::GetAxis("Horizontal"), 0.0f) << "frame " << i;
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    }
    Frame(c.dt);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisSmoothing,
                         testing::Values(SmoothingCase{"defaults", 1.0f / 30, 3, 3, 10, 10},
                                         SmoothingCase{"slowRiseFastFall", 0.05f, 2, 5, 10, 4},
                                         SmoothingCase{"sixtyHz", 1.0f / 60, 3, 6, 20, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// With snap the value restarts from 0 when the direction flips, so one frame gives 0 - 0.1 = -0.1.
// Without it the axis would only have come down to 0.9.
TEST_F(InputTest, SnapJumpsThroughZeroWhenTheOppositeKeyIsPressed) {
    Input::SetScriptedKey(KeyCode::D, true);
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Input::SetScriptedKey(KeyCode::D, false);
    Input::SetScriptedKey(KeyCode::A, true);
    Frame();
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.1f, 1e-5f);
}

TEST_F(InputTest, ScriptedAxisIsSmoothedAndRawIsImmediate) {
    Input::SetScriptedAxis("Vertical", 0.5f);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 0.5f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.1f, 1e-5f);
    // Rising by 0.1 a frame, 0.5 is reached after five frames; the surplus frames show that the
    // axis stops there and does not run on to 1.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.5f);
    Input::ClearScriptedAxis("Vertical");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, KeyDownAndUpLastOneFrame) {
    Input::SetScriptedKey(KeyCode::Space, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    // Nothing new is scripted here: the key is still held, but its down edge has passed.
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetButton("Jump"));
    Input::SetScriptedKey(KeyCode::Space, false);
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
}

// Both edges must survive although the button is already up when the frame samples it; the held
// state reports only the final position.
TEST_F(InputTest, PressAndReleaseWithinOneFrameIsStillSeen) {
    Input::SetScriptedMouseButton(0, true);
    Input::SetScriptedMouseButton(0, false);
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
}

TEST_F(InputTest, MouseAxesFollowMovementTimesSensitivity) {
    Input::SetScriptedMousePosition({100, 50});
    // The expected axis values are the deltas times 0.1: 20 gives 2, -10 gives -1 and one scroll
    // step gives 0.1, with no smoothing.
    Input::AddScriptedMouseDelta({20, -10}, 1);
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 2.0f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Mouse Y"), -1.0f, 1e-5f);
    EXPECT_NEAR(Input::GetAxis("Mouse ScrollWheel"), 0.1f, 1e-5f);
    // Movement counts for one frame only, whereas the position persists.
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 50, 0));
}

TEST_F(InputTest, UnknownAxisLogsOnceAndReadsZero) {
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_FALSE(Input::GetButton("Throttle"));
    Input::SetScriptedAxis("Throttle", 1);
    // The three calls above share one error, so a lookup repeated each frame does not flood the
    // log.
    EXPECT_EQ(Log::Count(LogLevel::Error, "Throttle"), 1);
}

TEST_F(InputTest, TouchPhasesRunBeganMovedStationaryEnded) {
    Input::SetScriptedTouch(3, TouchPhase::Began, {10, 10});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // GetTouch takes an index into the current touches, not a finger id: finger 3 sits at index 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::SetScriptedTouch(3, TouchPhase::Moved, {15, 30});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the previous frame's position: 15 - 10 = 5 and 30 - 10 = 20.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5, 20));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
    // An ended touch is still listed for one frame so that callers can see the phase, and is gone
    // in the next.
    Input::SetScriptedTouch(3, TouchPhase::Ended, {15, 30});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, BadTouchInputLogsAndChangesNothing) {
    // Finger 7 never began, so the move is dropped with a warning.
    Input::SetScriptedTouch(7, TouchPhase::Moved, {1, 1});
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Warnings(), 1);
    // An index out of range yields a default Touch and logs an error.
    Touch t = Input::GetTouch(2);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(Errors(), 1);
}

TEST_F(InputTest, AccelerationIsZeroOnTheDesktopUnlessScripted) {
    EXPECT_EQ(Input::acceleration(), Vector3::zero);
    Input::SetScriptedAcceleration({0, -1, 0});
    // No Frame runs in between, so scripted acceleration is visible at once.
    EXPECT_EQ(Input::acceleration(), Vector3(0, -1, 0));
}

TEST_F(InputTest, KeyNamesReadBothSpellings) {
    EXPECT_EQ(KeyFromName("LeftArrow"), KeyCode::LeftArrow);
    EXPECT_EQ(KeyFromName("left"), KeyCode::LeftArrow);
    EXPECT_EQ(KeyFromName("space"), KeyCode::Space);
    EXPECT_EQ(KeyFromName("7"), KeyCode::Alpha7);
    EXPECT_EQ(KeyFromName("nonsense"), KeyCode::None);
    EXPECT_STREQ(KeyName(KeyCode::Mouse1), "Mouse1");
}

}  // namespace
