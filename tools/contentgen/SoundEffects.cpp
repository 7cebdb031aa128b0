/*
 * Renders a described list of clips to WAV data. AddFiles walks the clips, has Layer synthesise
 * each layer, mixes the results at their start times and gains, then checks length and loudness
 * before scaling to the common peak. Descriptions that break a rule are reported through Fail on
 * the node concerned. The finished files go into the caller's map, keyed by path.
 */
#include "tools/contentgen/SoundEffects.h"

#include <cmath>
#include <set>

#include "tools/contentgen/Synth.h"

namespace contentgen::effects {

namespace {

constexpr double kMaxSeconds = 3;

// The message lists noise because Layer handles that word before calling this. There is no return
// after Fail, so Fail must not return.
synth::Wave WaveOf(const Node& n) {
    std::string w = n.Str();
    if (w == "sine") return synth::Wave::Sine;
    if (w == "square") return synth::Wave::Square;
    if (w == "saw") return synth::Wave::Saw;
    if (w == "triangle") return synth::Wave::Triangle;
    n.Fail("expected sine, square, saw, triangle or noise");
}

synth::Noise NoiseOf(const Node& n) {
    std::string c = n.Str();
    if (c == "white") return synth::Noise::White;
    if (c == "pink") return synth::Noise::Pink;
    if (c == "brown") return synth::Noise::Brown;
    n.Fail("expected white, pink or brown");
}

/// One layer: its source, then envelope, tremolo, filters and drive, in that order.
synth::Signal Layer(const Node& l) {
    // "at" and "gain" are allowed here but read by AddFiles when it mixes the layer in.
    l.Only({"wave", "from", "to", "noise", "seed", "seconds", "vibrato", "attack", "release", "decay", "tremolo",
            "lowpass", "highpass", "bandpass", "drive", "at", "gain"});
    double seconds = l["seconds"].Positive();
    synth::Signal s;
    std::string wave = l["wave"].Str();
    if (wave == "noise") {
        // Noise layers without a seed all use 1; give layers different seeds where they should not
        // share a pattern.
        s = synth::MakeNoise(seconds, static_cast<std::uint32_t>(l.Int("seed", 1)),
                             l.Has("noise") ? NoiseOf(l["noise"]) : synth::Noise::White);
    } else if (l.Has("vibrato")) {
        // With vibrato the pitch swings around "from", and "to" is not read.
        auto v = l["vibrato"].Vec2();  // [depth, rate Hz]
        s = synth::Vibrato(WaveOf(l["wave"]), l["from"].Positive(), v[0], v[1], seconds);
    } else {
        // Without "to" the tone ends where it starts, at a steady pitch.
        double from = l["from"].Positive();
        s = synth::Tone(WaveOf(l["wave"]), from, l.Has("to") ? l["to"].Positive() : from, seconds);
    }
    // Either key switches the envelope on, and the missing one takes its short default.
    if (l.Has("attack") || l.Has("release")) synth::Envelope(s, l.Num("attack", 0.002), l.Num("release", 0.01));
    if (l.Has("decay")) synth::Decay(s, l["decay"].Positive());
    if (l.Has("tremolo")) {
        auto t = l["tremolo"].Vec2();  // [rate Hz, depth 0..1]
        if (t[1] < 0 || t[1] > 1) l["tremolo"].Fail("depth must be from 0 to 1");
        synth::Signal mod = synth::Tone(synth::Wave::Sine, t[0], t[0], seconds);
        // Maps the sine to a gain from 1 - depth to 1. At depth 0.4 a sine of 1 gives 1 and a sine
        // of -1 gives 0.6, so tremolo only lowers the level.
        for (auto& m : mod) m = static_cast<float>(1 - t[1] * (0.5 - 0.5 * m));
        synth::Multiply(s, mod);
    }
    if (l.Has("highpass")) s = synth::HighPass(s, l["highpass"].Positive());
    if (l.Has("lowpass")) s = synth::LowPass(s, l["lowpass"].Positive());
    if (l.Has("bandpass")) {
        auto b = l["bandpass"].Vec2();  // [centre Hz, q]
        s = synth::BandPass(s, b[0], b[1]);
    }
    if (l.Has("drive")) s = synth::Saturate(s, l["drive"].Positive());
    // Applied to every layer, even one without an envelope, so that cut edges do not click.
    synth::Fade(s, 0.001, 0.003);
    return s;
}

}  // namespace

void AddFiles(const Node& desc, ContentFiles& out) {
    desc.Only({"peak", "clips"});
    double peak = desc["peak"].Positive();
    if (peak > 1) desc["peak"].Fail("at most 1");
    std::set<std::string> names;
    for (auto& c : desc["clips"].Items()) {
        c.Only({"name", "layers"});
        std::string name = c["name"].Str();
        // The name becomes part of a path and gets its extension below, so "ding.wav" is refused.
        if (name.empty() || name.find_first_of("/\\.") != std::string::npos) c["name"].Fail("expected a plain file name");
        // A second clip of the same name would replace the first in the output.
        if (!names.insert(name).second) c["name"].Fail("clip named twice");
        synth::Signal mix;
        for (auto& l : c["layers"].Items()) {
            double at = l.Num("at", 0);
            if (at < 0) l["at"].Fail("must not be negative");
            synth::Mix(mix, Layer(l), l.Num("gain", 1), at);
        }
        // Start offsets count: a 1 s layer at 2.5 s makes a clip of 3.5 s, which fails.
        if (synth::Seconds(mix) > kMaxSeconds) c["layers"].Fail("the clip is longer than 3 s");
        double loudest = 0;
        for (float v : mix) loudest = std::max(loudest, std::fabs(static_cast<double>(v)));
        // Tested before normalising, which would otherwise blow near-silence up to the peak. A mix
        // without samples fails here too.
        if (loudest < 1e-4) c["layers"].Fail("the clip is silent");
        out["sounds/" + name + ".wav"] = synth::Wav(synth::Normalized(mix, peak));
    }
}

}  // namespace contentgen::effects
