// The engine-sound feed and the synthesiser it drives.
#include <algorithm>
#include <cmath>

#include "BikeFixture.h"
#include "game/bike/EngineSoundFeed.h"
#include "kits/enginesound/EngineSynth.h"

namespace {

// Puts a bike, a feed and four inactive synthesisers in a scene, changes the bike's fields and
// reads what the feed passes on to res2, the synthesiser it has chosen. The choice falls in the
// first frame, so the saved sound set, the bike's limits and a preassigned res2 must be in place
// before it, and res2 is read only after it. The last two tests leave the feed out and check the
// synthesiser's mix and its generated tone directly.
class SoundTest : public BikeTest {
protected:
    EngineSynth* Synth(const std::string& name, bool active = true) {
        auto* go = eng::GameObject::Create(name);
        go->SetActive(active);
        return go->AddComponent<EngineSynth>();
    }
    /// The four set-ups (inactive) and the feed; the bike is a bare "Player(Clone)".
    void Scene(int soundSet) {
        eng::Prefs::SetInt("SoundBikeType", soundSet);
        bike = eng::GameObject::Create("Player(Clone)")->AddComponent<BikeControl>();
        auto* go = eng::GameObject::Create("EngineSound");
        feed = go->AddComponent<EngineSoundFeed>();
        const char* names[] = {"Sport", "SuperSport", "Cross", "Chopped"};
        eng::Handle<EngineSynth>* slots[] = {&feed->Sport, &feed->SuperSport, &feed->Cross, &feed->Chopped};
        // The slots are filled after the feed was added, which is early enough because it first
        // looks at them in a frame.
        for (int i = 0; i < 4; ++i) *slots[i] = eng::Handle<EngineSynth>(Synth(names[i], false));
    }
    BikeControl* bike = nullptr;
    EngineSoundFeed* feed = nullptr;
};

}  // namespace

TEST_F(SoundTest, SavedSoundSetChoosesAndActivatesTheSetUp) {
    for (int set = 0; set < 4; ++set) {
        // Each round starts from reset statics and a new scene, so the bike and synthesisers of
        // the round before cannot be picked up.
        eng::StaticReset::ResetAll();
        scene = eng::Scenes::Create("Test");
        Scene(set);
        // Set before the first frame, in which the feed copies both limits into the chosen
        // synthesiser.
        bike->bikeSetting.shiftUpRPM = 4200;
        bike->bikeSetting.LimitForwardSpeed = 180;
        Frame();
        eng::Handle<EngineSynth> expected[] = {feed->Sport, feed->SuperSport, feed->Cross, feed->Chopped};
        ASSERT_EQ(feed->res2.get(), expected[set].get()) << set;
        EXPECT_TRUE(feed->res2->gameObject()->activeSelf());
        EXPECT_FLOAT_EQ(feed->res2->maxRPMLimit, 4200);
        EXPECT_FLOAT_EQ(feed->res2->carMaxSpeed, 180);
    }
}

TEST_F(SoundTest, UnknownSoundSetKeepsTheSceneOneOrRealSounds) {
    // 5 matches none of the four slots. With res2 empty the feed falls back to the object named
    // RealSounds; the second half shows that a res2 already assigned is kept.
    Scene(5);
    auto* real = Synth("RealSounds");
    Frame();
    EXPECT_EQ(feed->res2.get(), real);
    EXPECT_FALSE(feed->Sport->gameObject()->activeSelf());

    eng::StaticReset::ResetAll();
    scene = eng::Scenes::Create("Test");
    Scene(5);
    auto* assigned = Synth("Assigned");
    feed->res2 = eng::Handle<EngineSynth>(assigned);
    Frame();
    EXPECT_EQ(feed->res2.get(), assigned);
}

TEST_F(SoundTest, IdleFeedsFiveHundredRpmAndTheSpeed) {
    Scene(0);
    Frame();
    // A motor at 0 rpm is fed as 500, while 3100 passes through unchanged.
    bike->motorRPM = 0;
    bike->kmHora = 42;
    Frame();
    EXPECT_FLOAT_EQ(feed->res2->engineCurrentRPM, 500);
    EXPECT_FLOAT_EQ(feed->res2->carCurrentSpeed, 42);
    bike->motorRPM = 3100;
    Frame();
    EXPECT_FLOAT_EQ(feed->res2->engineCurrentRPM, 3100);
}

TEST_F(SoundTest, GearChangeFlagsAShiftForTheWaitOfGameTime) {
    Scene(0);
    Frame();
    bike->currentGear = 2;
    Frame(0.05f);
    EXPECT_TRUE(feed->res2->isShifting);
    EXPECT_FALSE(feed->res2->gasPedalPressing);  // a change is pending
    eng::Time::SetTimeScale(0);
    // Twenty frames of 0.05 s are a full second of real time, five times the wait, so a wait that
    // ignored the time scale would have ended here.
    for (int i = 0; i < 20; ++i) Frame(0.05f);
    EXPECT_TRUE(feed->res2->isShifting);  // paused: the wait does not run
    eng::Time::SetTimeScale(1);
    for (int i = 0; i < 6; ++i) Frame(0.05f);
    EXPECT_FALSE(feed->res2->isShifting);
    EXPECT_EQ(feed->currentGear, 2);
}

TEST_F(SoundTest, QuickRunOfDownShiftsFlagsTheLastShiftForTheWholeWait) {
    Scene(0);
    bike->currentGear = 5;
    Frame();
    for (int gear : {4, 3, 2}) {  // a shift every 0.1 s, faster than the 0.2 s wait
        bike->currentGear = gear;
        Frame(0.05f);
        Frame(0.05f);
    }
    // The shift to 3 came 0.1 s before the shift to 2, so its 0.2 s wait would have run out by
    // now. The flag still stands only because the newest shift has a wait of its own.
    Frame(0.05f);  // 0.15 s after the last shift
    EXPECT_TRUE(feed->res2->isShifting) << "the last shift has its flag";
    EXPECT_FALSE(feed->res2->gasPedalPressing);
    // Now 0.3 s after the last shift, past its wait.
    for (int i = 0; i < 3; ++i) Frame(0.05f);
    EXPECT_FALSE(feed->res2->isShifting);
    EXPECT_EQ(feed->currentGear, 2);
}

TEST_F(SoundTest, ThrottleAndReverseFollowTheBikeInEveryMode) {
    Scene(0);
    bike->controlMode = ControlMode::touch;
    bike->currentGear = 1;
    Frame();
    Frame();
    bike->accel = 0.8f;
    Frame();
    EXPECT_TRUE(feed->res2->gasPedalPressing);
    EXPECT_FALSE(feed->res2->isReversing);
    bike->currentGear = 0;  // reverse gear, throttle turned positive for the reverse ratio
    // The feed's own gear is moved along with the bike's, so this frame sees no gear change and
    // starts no shift.
    feed->currentGear = 0;
    Frame();
    EXPECT_TRUE(feed->res2->isReversing);
    bike->accel = 0;
    Frame();
    EXPECT_FALSE(feed->res2->gasPedalPressing);
}

TEST_F(SoundTest, FeedWithoutBikeOrSynthesiserDoesNothing) {
    auto* feedOnly = eng::GameObject::Create("EngineSound")->AddComponent<EngineSoundFeed>();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(feedOnly->res2.get(), nullptr);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(SoundTest, SynthesiserPitchAndMixFollowRpmAndThrottle) {
    auto* s = Synth("RealSounds");
    s->referenceRPM = 3000;
    s->idleRPM = 1000;
    s->maxRPMLimit = 5000;
    s->engineCurrentRPM = 1500;
    s->gasPedalPressing = true;
    for (int i = 0; i < 30; ++i) Frame();
    // The pitch is rpm over reference rpm: 1500 / 3000 = 0.5, and later 4500 / 3000 = 1.5.
    EXPECT_FLOAT_EQ(s->pitch(), 0.5f);
    float lowShare = s->lowVolume() / (s->lowVolume() + s->highVolume());
    // 1500 rpm lies (1500 - 1000) / (5000 - 1000) = 0.125 of the way from idle to the limit, which
    // leaves 0.875 for the low tone. Taking the share cancels the overall loudness, which depends
    // on the throttle.
    EXPECT_NEAR(lowShare, 0.875f, 1e-3f);
    float loud = s->lowVolume() + s->highVolume();
    s->engineCurrentRPM = 4500;
    s->gasPedalPressing = false;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    EXPECT_GT(s->highVolume(), s->lowVolume());
    EXPECT_LT(s->lowVolume() + s->highVolume(), loud);
    s->isReversing = true;
    Frame();
    EXPECT_GT(s->reverseVolume(), 0);
}

TEST_F(SoundTest, GeneratedToneIsOneSecondOfWholeCycles) {
    for (int cyl : {1, 2, 4}) {
        auto low = EngineSynth::RenderTone(cyl, 3000, 0.5f, 0.2f, 0, 22050, 7);
        auto high = EngineSynth::RenderTone(cyl, 3000, 0.5f, 0.2f, 1, 22050, 7);
        // At 22050 samples a second this is exactly one second.
        ASSERT_EQ(low.size(), 22050u);
        float peak = 0, energy = 0;
        for (float v : low) {
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        EXPECT_NEAR(peak, 0.9f, 1e-4f);
        // A mean square above 0.01 is an effective level above 0.1, so one lone peak in near
        // silence does not pass.
        EXPECT_GT(energy / low.size(), 0.01f);
        EXPECT_NE(low, high);
        // the loop joins without a jump
        EXPECT_LT(std::fabs(low.front() - low.back()), 0.5f) << cyl;
    }
    // Equal arguments must give identical samples.
    EXPECT_EQ(EngineSynth::RenderTone(2, 3000, 0.5f, 0.2f, 0, 22050, 7), EngineSynth::RenderTone(2, 3000, 0.5f, 0.2f, 0, 22050, 7));
}
