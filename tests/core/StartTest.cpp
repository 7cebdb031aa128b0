/*
 * Checks that Start comes before any other per-frame callback, whichever phase of a frame enabled
 * or created the component, and that it reads the frame's clock instead of the physics step's.
 * Spawner logs "act" and then brings a Watched to life, so the entry right after "act" must be
 * "Start". Timed stores what the clock showed in its Start and the frame in which a one-second
 * wait ended.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

using namespace eng;

namespace {
std::vector<std::string> g_calls;

// Every per-frame callback there is, recorded with the first-frame one.
class Watched : public Behaviour {
public:
    void Start() override { g_calls.push_back("Start"); }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate"); }
    void Update() override { g_calls.push_back("Update"); }
    void OnAnimatorIK(int) override { g_calls.push_back("OnAnimatorIK"); }
    void LateUpdate() override { g_calls.push_back("LateUpdate"); }
};
ENG_COMPONENT(Watched, Behaviour);

enum class Phase { FixedUpdate, Update, Routine, LateUpdate };

// In the chosen phase of its second frame, enables a Watched or creates an object with one.
class Spawner : public Behaviour {
public:
    Phase phase = Phase::Update;
    bool create = false;
    Watched* target = nullptr;
    int frames = 0;
    // The loop is started whatever the phase is, and acts only when the phase is Routine.
    void Start() override { StartRoutine(Loop()); }
    void FixedUpdate() override {
        if (phase == Phase::FixedUpdate) Act();
    }
    void Update() override {
        // Counted before Act, so an Update or LateUpdate spawner acts in its second frame. Physics
        // steps come before Update and still see the previous count, so a FixedUpdate spawner
        // reaches 2 in the third frame.
        ++frames;
        if (phase == Phase::Update) Act();
    }
    void LateUpdate() override {
        if (phase == Phase::LateUpdate) Act();
    }
    Routine Loop() {
        for (;;) {
            co_await NextFrame{};
            if (phase == Phase::Routine) Act();
        }
    }
    void Act() {
        // The count stays at 2 for several calls, such as the two physics steps of one frame.
        // Without done_ the second would log "act" again and, with create set, make a second
        // object.
        if (frames != 2 || done_) return;
        done_ = true;
        g_calls.push_back("act");
        if (create) GameObject::Create("Spawned")->AddComponent<Watched>();
        else target->SetEnabled(true);
    }
    bool done_ = false;
};
ENG_COMPONENT(Spawner, Behaviour);

struct Case {
    const char* name;
    Phase phase;
    bool create;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MidFrameStart : public EngineTest, public ::testing::WithParamInterface<Case> {};
}  // namespace

TEST_P(MidFrameStart, StartRunsBeforeTheFirstCallbackOfAnyKind) {
    g_calls.clear();
    auto* spawner = GameObject::Create("Spawner")->AddComponent<Spawner>();
    spawner->phase = GetParam().phase;
    spawner->create = GetParam().create;
    if (!spawner->create) {
        spawner->target = GameObject::Create("Target")->AddComponent<Watched>();
        // Disabled before any frame has run, so its Start is still owed when the spawner enables
        // it.
        spawner->target->SetEnabled(false);
    }
    // Four frames are enough for the latest case, FixedUpdate, which acts in the third.
    Runtime::AdvanceFrames(4, 0.05f);  // two physics steps a frame
    auto act = std::find(g_calls.begin(), g_calls.end(), "act");
    ASSERT_NE(act, g_calls.end());
    // Guards the dereference below: with nothing logged after "act", act + 1 would be the end
    // iterator.
    ASSERT_NE(act + 1, g_calls.end());
    EXPECT_EQ(*(act + 1), "Start") << "first callback after the enable";
    // Start must also not repeat in the frames that follow.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Start"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidFrameStart,
                         ::testing::Values(Case{"EnabledInFixedUpdate", Phase::FixedUpdate, false},
                                           Case{"EnabledInUpdate", Phase::Update, false},
                                           Case{"EnabledInRoutine", Phase::Routine, false},
                                           Case{"EnabledInLateUpdate", Phase::LateUpdate, false},
                                           Case{"CreatedInUpdate", Phase::Update, true},
                                           Case{"CreatedInRoutine", Phase::Routine, true},
                                           Case{"CreatedInLateUpdate", Phase::LateUpdate, true}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Reads the clock in Start and waits a second from there.
class Timed : public Behaviour {
public:
    // The -1 values cannot come from a running clock, so a Start or a wait that did not happen
    // fails the checks.
    float startDelta = -1;
    double startTime = -1;
    long long endFrame = -1;
    void Start() override {
        startDelta = Time::deltaTime();
        startTime = Time::time();
        StartRoutine(Wait());
    }
    Routine Wait() {
        co_await WaitForSeconds{1};
        endFrame = Time::frameCount();
    }
};
ENG_COMPONENT(Timed, Behaviour);
}  // namespace

TEST_F(EngineTest, StartSeesTheFramesClockAndASecondFromStartEndsOnFrameThirty) {
    auto* t = GameObject::Create("Timed")->AddComponent<Timed>();  // made at time 0
    Frame();
    EXPECT_FLOAT_EQ(t->startDelta, 1.0f / 30.0f) << "the frame's step, not the physics step";
    EXPECT_DOUBLE_EQ(t->startTime, 0.0) << "the time the frame began at, not the physics step's";
    // Runs well past the expected end, so a wait that ends late is reported with its real frame
    // number. One second is 30 steps of 1/30 s.
    Runtime::AdvanceFrames(40);
    EXPECT_EQ(t->endFrame, 30);
}

TEST_F(EngineTest, StartOfAnObjectMadeInAPhysicsStepSeesTheFramesClock) {
    struct Maker : EngineSystem {
        Timed* made = nullptr;
        void OnFixedStep(float) override {
            // Several physics steps can share one frame count, so the null check keeps this to a
            // single object.
            if (!made && Time::frameCount() == 3) made = GameObject::Create("Made")->AddComponent<Timed>();
        }
    } maker;
    Runtime::AddSystem(&maker);
    Runtime::AdvanceFrames(3, 0.05f);
    ASSERT_NE(maker.made, nullptr);
    // The object is made inside a physics step of 0.02 s, but Start must read the frame's 0.05 s.
    // The time is that of the third frame, 3 x 0.05 = 0.15.
    EXPECT_FLOAT_EQ(maker.made->startDelta, 0.05f);
    EXPECT_NEAR(maker.made->startTime, 0.15, 1e-6);
    Runtime::RemoveSystem(&maker);
}
