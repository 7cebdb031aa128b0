// Mixer gains, clip loading and headless playback state of the audio layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/Transform.h"
#include "tests/audio/OggEncode.h"

using namespace eng;

namespace {

// A content directory of its own is made for each test and becomes the resource root, so clips are
// loaded by short relative paths. The audio variable is set before the engine fixture's set-up, so
// code that reads it during start-up already finds it. The root is set after that set-up and once
// the directory exists.
class AudioTest : public EngineTest {
protected:
    void SetUp() override {
        setenv("MOTOCITY_AUDIO", "null", 1);
        EngineTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        // The extra "content" level gives the root a parent that also belongs to the test, where a
        // file can be placed outside the root.
        dir = std::filesystem::temp_directory_path() / ("motocity_audio_" + std::to_string(::getpid())) / "content";
        std::filesystem::create_directories(dir);
        Resources::SetRoot(dir.string());
    }
    void TearDown() override {
        // Removes the parent of `dir`, not just `dir`, so that files written beside the content
        // root go too.
        std::filesystem::remove_all(dir.parent_path());
        EngineTest::TearDown();
    }
    // A clip of `seconds` at 1 kHz sample rate (short clips, exact lengths).
    static std::shared_ptr<AudioClip> Clip(float seconds) {
        // The cast truncates to whole frames: 0.5 s gives 500 frames, one channel at 1000 Hz.
        return AudioClip::Create("tone", static_cast<int>(seconds * 1000), 1, 1000);
    }
    // Writes a file under the content root and returns its resource path.
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return name;
    }
    // Builds a 16-bit PCM WAV in memory, so a test can choose exact sample values or cut bytes
    // off. `samples` is interleaved: with two channels, the values at 0 and 1 are the left and
    // right of the first frame.
    static std::vector<unsigned char> Wav16(const std::vector<int16_t>& samples, int channels, int rate) {
        std::vector<unsigned char> b;
        // RIFF numbers are little-endian. Shifting the bytes out, lowest first, gives that order
        // on a host of either endianness.
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); };
        auto u16 = [&](uint16_t v) { b.push_back(v & 0xFF); b.push_back(v >> 8); };
        auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36. Six samples are 12 data bytes, so the field holds 48
        // and the file is 56 bytes long.
        tag("RIFF"); u32(36 + dataBytes); tag("WAVE");
        // Format 1 is PCM. The byte rate and block size follow from 2 bytes per sample: stereo at
        // 8000 Hz gives 32000 bytes a second and blocks of 4.
        tag("fmt "); u32(16); u16(1); u16(channels); u32(rate); u32(rate * channels * 2); u16(channels * 2); u16(16);
        tag("data"); u32(dataBytes);
        for (int16_t s : samples) u16(static_cast<uint16_t>(s));
        return b;
    }
    std::filesystem::path dir;
};

TEST_F(AudioTest, MixerDecibelsMapToGain) {
    // Gain is 10^(dB/20), so -20 gives 0.1 and 6.0206 gives 2. From -80 downwards the expected
    // gain is a plain 0.
    struct Case { float db, gain; } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {-40, 0.01f}, {6.0206f, 2}, {-80, 0}, {-200, 0}};
    auto& music = AudioMixer::Group("Music");
    for (auto c : cases) {
        EXPECT_TRUE(music.SetFloat("volume", c.db));
        EXPECT_NEAR(music.gain(), c.gain, 1e-4f) << c.db << " dB";
        EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, 1e-4f);
    }
    // The exposed name reaches the same group; a source routed there is scaled by it.
    EXPECT_TRUE(AudioMixer::SetFloat("MusicVolume", -20));
    float db = 0;
    EXPECT_TRUE(music.GetFloat("volume", db));
    EXPECT_FLOAT_EQ(db, -20);
    auto* src = GameObject::Create("Radio")->AddComponent<AudioSource>();
    src->volume = 0.5f;
    src->outputAudioMixerGroup = "Music";
    AudioListener::SetVolume(0.5f);
    // Source volume 0.5, group gain 0.1 at -20 dB and listener volume 0.5 multiply to 0.025.
    EXPECT_NEAR(src->effectiveGain(), 0.5f * 0.1f * 0.5f, 1e-5f);
    // Unknown names log once and change nothing.
    EXPECT_FALSE(AudioMixer::SetFloat("VoiceVolume", 0));
    // The same call again, so that the count of 1 below shows the repeat was not logged.
    EXPECT_FALSE(AudioMixer::SetFloat("VoiceVolume", 0));
    EXPECT_FALSE(music.SetFloat("pitch", 2));
    EXPECT_EQ(Log::Count(LogLevel::Error, "VoiceVolume"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"pitch\""), 1);
}

TEST_F(AudioTest, PlaybackStateAdvancesWithRealTime) {
    auto* src = GameObject::Create("Engine")->AddComponent<AudioSource>();
    src->clip = Clip(1.0f);
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Time::SetTimeScale(0);  // audio keeps playing in a paused game
    // Two frames of 0.25 s move the play position to 0.5 s although the time scale is 0.
    for (int i = 0; i < 2; ++i) Frame(0.25f);
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    // This frame passes while paused and must leave the position at 0.5 s.
    Frame(0.25f);
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
    src->UnPause();
    // 0.5 s plus two more frames reaches the full 1.0 s of the clip, where the source stops and
    // its position goes back to 0.
    for (int i = 0; i < 2; ++i) Frame(0.25f);
    EXPECT_FALSE(src->isPlaying()) << "a clip that is not looped stops at its end";
    EXPECT_EQ(src->time(), 0);

    src->loop = true;
    src->pitch = 2;
    src->Play();
    for (int i = 0; i < 3; ++i) Frame(0.25f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f) << "1.5 s of clip at double pitch wraps to 0.5";
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsAndPlayAtPointEndWithTheirClip) {
    auto* src = GameObject::Create("Horn")->AddComponent<AudioSource>();
    // The source has no clip of its own, so `isPlaying` has to count the one-shot. The clip lasts
    // 0.5 s, exactly the two frames that follow.
    src->PlayOneShot(Clip(0.5f), 0.5f);
    EXPECT_TRUE(src->isPlaying());
    for (int i = 0; i < 2; ++i) Frame(0.25f);
    EXPECT_FALSE(src->isPlaying());

    AudioSource::PlayClipAtPoint(Clip(0.5f), {1, 2, 3});
    auto* shot = GameObject::Find("One shot audio");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(shot->GetComponent<AudioSource>()->isPlaying());
    // The clip is over after two of these three steps. The object that was made to play it must be
    // gone by the end.
    Runtime::AdvanceSeconds(0.75f, 0.25f);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenEnabled) {
    auto* go = GameObject::Create("Ambience");
    // The object is made inactive before the source is added, so the clip can be assigned before
    // the source wakes. Activating the object then starts playback without a call to `Play`.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Clip(2);
    EXPECT_FALSE(src->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, WavFilesLoadAndBadOrMissingOnesLogOnce) {
    // Six values over two channels are 3 frames, and `samples()` counts frames. The data comes
    // back as interleaved floats divided by 32768: 16384 at index 1 becomes 0.5 and -32768 at
    // index 2 becomes -1.
    auto path = Write("blip.wav", Wav16({0, 16384, -32768, 32767, 0, 0}, 2, 8000));
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "blip");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_FLOAT_EQ(clip->data()[1], 0.5f);
    EXPECT_FLOAT_EQ(clip->data()[2], -1.0f);
    EXPECT_EQ(AudioClip::Load(path), clip) << "cached by path";

    auto truncated = Wav16({1, 2, 3, 4}, 1, 8000);
    // The 8 data bytes shrink to 5 while the header still claims 8. That leaves two whole samples
    // and one odd byte, which must be dropped.
    truncated.resize(truncated.size() - 3);
    auto t = AudioClip::Load(Write("cut.wav", truncated));
    ASSERT_TRUE(t) << "a cut-off data chunk keeps the whole samples it has";
    EXPECT_EQ(t->samples(), 2);

    std::vector<unsigned char> junk{'R', 'I', 'F', 'F', 1, 2};
    std::vector<unsigned char> badOgg{'O', 'g', 'g', 'S', 0, 0, 0, 0};
    // The second round repeats the failing loads. They must fail again, but the counts below allow
    // one log line per file.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(AudioClip::Load(Write("junk.wav", junk)));
        EXPECT_FALSE(AudioClip::Load(Write("bad.ogg", badOgg)));
        EXPECT_FALSE(AudioClip::Load("missing.ogg"));
    }
    EXPECT_EQ(Log::Count(LogLevel::Error, "junk.wav"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "bad.ogg"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "missing.ogg\" not found"), 1);

    // A source without a clip says so once and stays silent.
    auto* src = GameObject::Create("Mute")->AddComponent<AudioSource>();
    src->Play();
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Play without a clip"), 1);
}

TEST_F(AudioTest, OggFilesDecodeAndDamagedOnesAreRefusedWithOneLine) {
    // One second of sound: 22050 frames at 22050 Hz, with 50 frames to a cycle of the tone.
    auto ogg = testsupport::EncodeOgg(testsupport::Tone(22050, 2, 441), 2, 22050);
    ASSERT_GT(ogg.size(), 100u);
    auto clip = AudioClip::Load(Write("tone.ogg", ogg));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 22050);
    // Vorbis is lossy, so the peak is compared with the tone's amplitude of 0.5 within a
    // tolerance, while the frame count above must match exactly.
    EXPECT_NEAR(*std::max_element(clip->data().begin(), clip->data().end()), 0.5f, 0.05f);

    // The minimal inputs that crashed or hung the old decoder: headers cut short, pages of
    // garbage after a real header, a header claiming a huge stream.
    struct Bad {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The first Ogg page, with the identification header, takes 58 bytes. A cut at 60 therefore
    // leaves out the comment and setup headers that a decoder needs.
    std::vector<unsigned char> cut(ogg.begin(), ogg.begin() + 60);
    std::vector<unsigned char> garbled = ogg;
    // XOR with a non-zero mask changes each byte it touches, here one in seven from offset 200 on.
    // The first 200 bytes stay as encoded.
    for (size_t i = 200; i < garbled.size(); i += 7) garbled[i] ^= 0x5A;
    std::vector<unsigned char> onlyMagic{'O', 'g', 'g', 'S'};
    std::vector<unsigned char> zeros(4096, 0);
    // The magic is right and the rest is zeros, so a check of the first four bytes is not enough
    // to refuse this file.
    std::copy(onlyMagic.begin(), onlyMagic.end(), zeros.begin());
    for (const Bad& b : {Bad{"cut.ogg", cut}, Bad{"magic.ogg", onlyMagic}, Bad{"zeros.ogg", zeros}}) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(AudioClip::Load(Write(b.name, b.bytes)));
        EXPECT_EQ(Log::Count(LogLevel::Error, std::string("\"") + b.name + "\" could not be read"), 1);
    }
    // Damage inside the stream: refused with a line, or the sound up to the damage; never more.
    auto g = AudioClip::Load(Write("garbled.ogg", garbled));
    // Either outcome is accepted, but a clip that does load may not hold more frames than were
    // encoded.
    if (g) EXPECT_LE(g->samples(), 22050);
    else EXPECT_EQ(Log::Count(LogLevel::Error, "\"garbled.ogg\" could not be read"), 1);
}

TEST_F(AudioTest, ClipPathsStayInsideTheContentRoot) {
    auto wav = Wav16({0, 1, 2, 3}, 1, 8000);
    // The file is a valid WAV, so a failed load comes from its path and not from its content. It
    // is tried by absolute path and by climbing out with "..".
    std::ofstream(dir.parent_path() / "outside.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    for (std::string path : {(dir.parent_path() / "outside.wav").string(), std::string("../outside.wav")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(AudioClip::Load(path));
        EXPECT_EQ(Log::Count(LogLevel::Error, "AudioClip: \"" + path + "\" refused"), 1);
    }
    // A file of the same name in the working directory does not win over the content root.
    std::ofstream("cwdtest_inroot.wav", std::ios::binary) << "not a wav";
    // The copy under the root is the readable one. A load that picked the working directory would
    // get the text file and fail.
    Write("cwdtest_inroot.wav", wav);
    auto clip = AudioClip::Load("cwdtest_inroot.wav");
    // Removed before the assertion, because a failing ASSERT leaves the test at once and the file
    // would stay behind.
    std::filesystem::remove("cwdtest_inroot.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 4);
}

TEST_F(AudioTest, GeneratedClipsTakeSamples) {
    auto clip = AudioClip::Create("engine", 4410, 1, 44100);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    // Offset 4400 plus 10 samples ends exactly at the clip's 4410. One sample more runs past the
    // end and is refused.
    EXPECT_TRUE(clip->SetData(std::vector<float>(10, 0.25f), 4400));
    EXPECT_FALSE(clip->SetData(std::vector<float>(11, 0.25f), 4400));
    std::vector<float> out(2);
    // The size of `out` sets how much is read: frames 4408 and 4409, the last two, which the
    // accepted write filled.
    EXPECT_TRUE(clip->GetData(out, 4408));
    EXPECT_FLOAT_EQ(out[1], 0.25f);
}

}  // namespace
