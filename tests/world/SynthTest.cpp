// The clip synthesiser: its WAV files read back through the engine's loader at the right length,
// filters pass what they should and stop the rest, and the same calls give the same bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "tools/contentgen/Synth.h"

using namespace contentgen;

namespace {

// Root mean square of the samples from index `from` on. The divisor is the number of samples left,
// so skipping a lead-in does not lower the level. A `from` at or past the end gives 0 instead of
// dividing by zero.
double Rms(const synth::Signal& s, size_t from = 0) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
    return s.size() > from ? std::sqrt(sum / double(s.size() - from)) : 0;
}

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(SynthTest, WavReadsBackThroughTheEngineLoaderWithItsLengthAndSamples) {
    synth::Signal s = synth::Tone(synth::Wave::Sine, 440, 440, 0.5);
    synth::Gain(s, 0.5);
    std::string error;
    auto clip = eng::AudioClip::FromWav(Bytes(synth::Wav(s)), "tone", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), synth::kRate);
    EXPECT_EQ(clip->samples(), synth::Samples(0.5));
    ASSERT_EQ(clip->data().size(), s.size());
    // Every 97th sample is enough to catch a shift or a wrong scale. The tolerance of 1/16000 is
    // about two steps of a 16-bit sample.
    for (size_t i = 0; i < s.size(); i += 97) EXPECT_NEAR(clip->data()[i], s[i], 1.0 / 16000);
}

// Both samples lie outside -1 to 1 and must come back near full scale with their sign kept;
// wrapping would land them elsewhere in the range.
TEST(SynthTest, WavClampsLoudSamplesInsteadOfWrapping) {
    synth::Signal s{2.0f, -3.0f};
    auto clip = eng::AudioClip::FromWav(Bytes(synth::Wav(s)), "loud");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->data()[0], 0.99f);
    EXPECT_LT(clip->data()[1], -0.99f);
}

TEST(SynthTest, FiltersPassTheirBandAndStopTheOther) {
    // `filter` is a plain function pointer, so the lambdas below capture nothing and each carries
    // its own cutoff.
    struct Case { const char* name; double hz; synth::Signal (*filter)(const synth::Signal&); bool passes; };
    const Case cases[] = {
        {"low-pass keeps 100 Hz", 100, [](const synth::Signal& s) { return synth::LowPass(s, 1000); }, true},
        {"low-pass stops 8 kHz", 8000, [](const synth::Signal& s) { return synth::LowPass(s, 1000); }, false},
        {"high-pass keeps 8 kHz", 8000, [](const synth::Signal& s) { return synth::HighPass(s, 1000); }, true},
        {"high-pass stops 100 Hz", 100, [](const synth::Signal& s) { return synth::HighPass(s, 1000); }, false},
        {"band-pass keeps its centre", 1000, [](const synth::Signal& s) { return synth::BandPass(s, 1000, 4); }, true},
        {"band-pass stops 5 kHz", 5000, [](const synth::Signal& s) { return synth::BandPass(s, 1000, 4); }, false},
    };
    for (const auto& c : cases) {
        synth::Signal in = synth::Tone(synth::Wave::Sine, c.hz, c.hz, 0.3);
        double ratio = Rms(c.filter(in), 2000) / Rms(in, 2000);  // past the filter's settling
        // A kept tone may lose about 2 dB (ratio 0.8); a stopped one must lose at least 20 dB
        // (ratio 0.1).
        if (c.passes) EXPECT_GT(ratio, 0.8) << c.name;
        else EXPECT_LT(ratio, 0.1) << c.name;
    }
}

TEST(SynthTest, EnvelopesShapeTheLevelOverTime) {
    // On a constant signal of 1 each sample equals the gain applied to it, so the curve can be
    // read directly: one decay time in, e^-1 or about 0.37 is left.
    synth::Signal s(synth::Samples(1.0), 1.0f);
    synth::Decay(s, 0.1);
    EXPECT_NEAR(s[synth::Samples(0.1)], std::exp(-1.0), 0.01);
    synth::Signal e(synth::Samples(1.0), 1.0f);
    // With a 0.1 s rise and a 0.2 s fall, 0.05 s is halfway up, 0.5 s is on the plateau, and the
    // last sample is almost silent.
    synth::Envelope(e, 0.1, 0.2);
    EXPECT_FLOAT_EQ(e[0], 0.0f);
    EXPECT_NEAR(e[synth::Samples(0.05)], 0.5, 0.01);
    EXPECT_FLOAT_EQ(e[synth::Samples(0.5)], 1.0f);
    EXPECT_LT(std::fabs(e.back()), 0.01f);
}

TEST(SynthTest, MixGrowsTheTargetAndNormalizedSetsThePeak) {
    synth::Signal a(10, 0.1f);
    // The offset is in seconds and comes to 15 samples, so the target grows to 15 + 10 = 25.
    // Samples 10 to 14 are a gap of zeros, and from 15 on the level is 0.2 * 2.0 = 0.4.
    synth::Mix(a, synth::Signal(10, 0.2f), 2.0, 15.0 / synth::kRate);
    ASSERT_EQ(a.size(), 25u);
    EXPECT_FLOAT_EQ(a[12], 0.0f);
    EXPECT_FLOAT_EQ(a[20], 0.4f);
    // The peak of 0.4 is raised to 0.8, a factor of 2, so the opening 0.1 becomes 0.2.
    synth::Signal n = synth::Normalized(a, 0.8);
    EXPECT_FLOAT_EQ(n[20], 0.8f);
    EXPECT_FLOAT_EQ(n[0], 0.2f);
    // Silence has no peak to scale by and must come back unchanged; a division by its zero peak
    // would give NaN, which equals nothing.
    EXPECT_EQ(synth::Normalized(synth::Silence(0.1), 1), synth::Silence(0.1));
}

TEST(SynthTest, NoiseIsReproducibleFromItsSeedAndDiffersBetweenSeeds) {
    for (auto colour : {synth::Noise::White, synth::Noise::Pink, synth::Noise::Brown}) {
        auto a = synth::MakeNoise(0.2, 11, colour), b = synth::MakeNoise(0.2, 11, colour), c = synth::MakeNoise(0.2, 12, colour);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
        // The lower bound rules out a nearly silent result. The limit of 1.5 lets noise peak
        // somewhat above full scale.
        EXPECT_GT(Rms(a), 0.02);
        for (float v : a) ASSERT_LE(std::fabs(v), 1.5f);
    }
}
