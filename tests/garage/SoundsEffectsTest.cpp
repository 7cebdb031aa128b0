// The shared sound-effect player: the one re-trigger guard of its three guarded sounds, the
// unguarded ones on every call, a source whose scene is gone, and the game's own clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "GarageFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"
#include "game/garage/SoundsEffects.h"

namespace {

// Gives every named sound a clip of its own, so that the tests can count one-shots on the source
// without the game's content.
class Sounds : public GarageTest {
protected:
    void SetUp() override {
        GarageTest::SetUp();
        // Short clips under the test's own content root, one per sound.
        for (auto& s : SoundsEffects::Sounds()) {
            // At 44100 samples a second, 88200 samples last two seconds. A shorter clip could end
            // during a test and lower the count of playing one-shots.
            std::vector<float> samples(88200);  // 2 s: one-shots outlast each case
            for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.3f);
            clips.push_back(eng::AudioClip::Create(s.name, samples, 1, 44100));
            WriteWav(std::string("sounds/") + s.name + ".wav", samples);
        }
    }
    // Builds a mono 16-bit PCM WAV file in memory, header first, and writes it below the test's
    // content root.
    void WriteWav(const std::string& rel, const std::vector<float>& samples) {
        std::string out = "RIFF";
        auto put = [&](uint32_t v, int n) {
            // WAV numbers are little-endian, so the lowest byte goes out first whatever the byte
            // order of the machine.
            for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
        };
        // The RIFF size leaves out the first eight bytes: 36 bytes of remaining header plus two
        // per sample, 176436 for 88200 samples.
        put(36 + 2 * static_cast<uint32_t>(samples.size()), 4);
        out += "WAVEfmt ";
        put(16, 4), put(1, 2), put(1, 2), put(44100, 4), put(88200, 4), put(2, 2), put(16, 2);
        out += "data";
        put(2 * static_cast<uint32_t>(samples.size()), 4);
        // Samples reach 0.5, which becomes 16000 and fits into 16 bits. Going through int16_t
        // first keeps the sign bits of negative samples.
        for (float f : samples) put(static_cast<uint16_t>(static_cast<int16_t>(f * 32000)), 2);
        Write(rel, out);
    }
    /// The player as a scene places it: the source and the player on one object.
    eng::AudioSource* MakePlayer() {
        auto* go = eng::GameObject::Create("SoundsEffects");
        auto* src = go->AddComponent<eng::AudioSource>();
        src->playOnAwake = false;
        go->AddComponent<SoundsEffects>();
        // One frame lets the player start, so a test begins with about 1/30 s of game time on the
        // clock, still inside the opening silence.
        Frame();
        return src;
    }
    /// Advances `seconds` of game time in 1/30 s frames.
    static void Wait(float seconds) {
        // The small tolerance absorbs rounding in the sum of frame times: 0.1 s should take three
        // frames, and without it a fourth could slip in. Times between frames round up, so 0.25 s
        // takes eight.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 30) Frame();
    }
    std::vector<std::shared_ptr<eng::AudioClip>> clips;
};

TEST_F(Sounds, GuardedSoundsAreSilentForTheFirstFifthOfASecond) {
    auto* src = MakePlayer();
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    EXPECT_EQ(src->oneShotCount(), 0);
    Wait(0.25f);
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    EXPECT_EQ(src->oneShotCount(), 1);
}

TEST_F(Sounds, AGuardedSoundTwiceWithinATenthPlaysOnceAndAgainAfterTheGuard) {
    auto* src = MakePlayer();
    Wait(0.3f);
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    Wait(0.1f);
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    EXPECT_EQ(src->oneShotCount(), 1);
    Wait(0.3f);
    // Compares with the count just before the call, so the result does not depend on whether the
    // first one-shot is still playing.
    int before = src->oneShotCount();
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    EXPECT_EQ(src->oneShotCount(), before + 1);
}

// The first of the three calls plays and closes the guard for the other two. With one guard per
// sound the count would be 3.
TEST_F(Sounds, TheThreeGuardedSoundsShareOneGuard) {
    auto* src = MakePlayer();
    Wait(0.3f);
    SoundsEffects::PlaySounds("RestartPosSoundEffect");
    SoundsEffects::PlaySounds("CarBeepBeep");
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    EXPECT_EQ(src->oneShotCount(), 1);
}

TEST_F(Sounds, UnguardedSoundsPlayOnEveryCallEvenInOneFrame) {
    auto* src = MakePlayer();
    for (int i = 0; i < 3; ++i) SoundsEffects::PlaySounds("Checkpoint");
    EXPECT_EQ(src->oneShotCount(), 3);
    SoundsEffects::PlaySounds("checkpoint");  // names are exact
    SoundsEffects::PlaySounds("NoSuchSound");
    EXPECT_EQ(src->oneShotCount(), 3);
}

// The guard runs on scaled game time. Thirty frames at scale 0 add nothing to it, so the sound
// stays blocked until time moves again.
TEST_F(Sounds, WhileTimeStandsStillTheGuardNeverClears) {
    auto* src = MakePlayer();
    eng::Time::SetTimeScale(0);
    Wait(1.0f);
    SoundsEffects::PlaySounds("CarBeepBeep");
    EXPECT_EQ(src->oneShotCount(), 0);
    eng::Time::SetTimeScale(1);
    Wait(0.25f);
    SoundsEffects::PlaySounds("CarBeepBeep");
    EXPECT_EQ(src->oneShotCount(), 1);
}

TEST_F(Sounds, AfterThePlayersSceneIsGoneACallPlaysNothing) {
    auto* src = MakePlayer();
    // The frame after Destroy lets the removal take effect. The static handle must then read as
    // null, because PlaySounds can still be called from other scenes.
    eng::Destroy(src->gameObject());
    Frame();
    EXPECT_EQ(SoundsEffects::AudioScr.get(), nullptr);
    SoundsEffects::PlaySounds("Checkpoint");  // must not reach the destroyed source
    SoundsEffects::PlaySounds("PurchaseEffect");
}

TEST_F(Sounds, AMissingClipIsSilentAndNamedOnce) {
    // Setup wrote this file, so removing it before the player is made leaves one named sound
    // without a clip. Hohoho is not a guarded sound, so the silence below comes from the missing
    // file.
    std::filesystem::remove(root / "sounds/Hohoho.wav");
    auto* src = MakePlayer();
    SoundsEffects::PlaySounds("Hohoho");
    EXPECT_EQ(src->oneShotCount(), 0);
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Info, "sounds/Hohoho"), 1);
    SoundsEffects::PlaySounds("MoneyCount");
    EXPECT_EQ(src->oneShotCount(), 1);
}

// Checks the real content and not the fixture's clips. Without the fixture it has to reset the
// engine's static state itself, before and after.
TEST(GameClips, EveryNamedSoundIsAShortAudibleClip) {
    eng::StaticReset::ResetAll();
    const char* source = std::getenv("MOTOCITY_SOURCE");
    eng::Resources::SetRoot(std::string(source ? source : ".") + "/content");
    for (auto& s : SoundsEffects::Sounds()) {
        auto clip = eng::AudioClip::Load(std::string(SoundsEffects::kClipFolder) + s.name + ".wav");
        ASSERT_TRUE(clip) << s.name;
        EXPECT_GT(clip->length(), 0.03f) << s.name;
        EXPECT_LT(clip->length(), 2.0f) << s.name;
        // Computes the root mean square of the samples, a measure of loudness over the whole clip.
        // A single loud peak in a silent file would not pass; a steady sine of amplitude 0.5 would
        // give about 0.35.
        double sum = 0;
        for (float v : clip->data()) sum += static_cast<double>(v) * v;
        EXPECT_GT(std::sqrt(sum / static_cast<double>(clip->data().size())), 0.05) << s.name << " is nearly silent";
    }
    eng::StaticReset::ResetAll();
}

}  // namespace
