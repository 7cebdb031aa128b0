#include "tools/contentgen/Sounds.h"

#include <cmath>

#include "tools/contentgen/Synth.h"

namespace contentgen::sounds {
namespace {

using namespace synth;

/// Short clicks of noise at pseudo-random times: gravel under the tyre, debris after a crash.
Signal Crackle(double seconds, double perSecond, double length, std::uint32_t seed) {
    Signal out = Silence(seconds);
    Signal dice = MakeNoise(seconds, seed);
    const int every = std::max(1, static_cast<int>(kRate / perSecond));
    for (size_t i = 0; i + every < out.size(); i += every) {
        double at = (i + (dice[i] * 0.5 + 0.5) * every) / kRate;
        Signal click = HighPass(MakeNoise(length, seed + static_cast<std::uint32_t>(i)), 1500);
        Decay(click, length / 4);
        Mix(out, click, 0.3 + 0.7 * std::fabs(dice[i + 1]), at);
    }
    out.resize(Samples(seconds));
    return out;
}

/// A dog ring engaging: a dull knock and a metal tick, then the second tick of the lever.
Signal GearChange() {
    Signal knock = Tone(Wave::Sine, 120, 65, 0.16);
    Decay(knock, 0.035);
    Signal tick = BandPass(MakeNoise(0.03, 3), 2600, 2.5);
    Decay(tick, 0.006);
    Signal s = knock;
    Mix(s, tick, 2.2);
    Signal second = BandPass(MakeNoise(0.02, 4), 3400, 3);
    Decay(second, 0.004);
    Mix(s, second, 1.0, 0.055);
    Fade(s, 0.001, 0.02);
    return Normalized(s, 0.8);
}

/// The bike hitting the road: a body thump, a scrape of metal and plastic, rings and debris.
Signal Crash() {
    const double len = 1.3;
    Signal thump = LowPass(MakeNoise(0.6, 21, Noise::Brown), 350);
    Decay(thump, 0.12);
    Signal boom = Tone(Wave::Sine, 70, 38, 0.5);
    Decay(boom, 0.12);
    Signal scrape = BandPass(MakeNoise(1.1, 22), 2800, 1.5);
    Signal wobble = LowPass(MakeNoise(1.1, 23), 25);  // the scrape's level rocks as the bike slides
    for (auto& v : wobble) v = static_cast<float>(0.6 + 4 * v);
    Multiply(scrape, wobble);
    Envelope(scrape, 0.02, 0.6);
    Signal s = Silence(len);
    Mix(s, thump, 1.4);
    Mix(s, boom, 0.9);
    Mix(s, scrape, 0.5, 0.04);
    const double rings[] = {1230, 1870, 2710, 3490};
    for (double hz : rings) {
        Signal r = Tone(Wave::Sine, hz, hz * 0.99, 0.9);
        Decay(r, 0.18);
        Mix(s, r, 0.08, 0.01);
    }
    Mix(s, Crackle(0.9, 14, 0.02, 24), 0.35, 0.25);
    s = Saturate(s, 1.8);
    s.resize(Samples(len));
    Fade(s, 0.001, 0.15);
    return Normalized(s, 0.9);
}

/// Rolling on asphalt: a soft low hiss with the beat of the tread. Loops cleanly (whole beats).
Signal StreetRoll() {
    Signal s = LowPass(MakeNoise(1.0, 31, Noise::Pink), 700);
    Signal beat = Tone(Wave::Sine, 16, 16, 1.0);
    for (auto& v : beat) v = static_cast<float>(0.8 + 0.2 * v);
    Multiply(s, beat);
    Fade(s, 0.01, 0.01);
    return Normalized(s, 0.45);
}

/// A tyre squealing on asphalt: a wavering tone over a hiss.
Signal StreetSkid() {
    Signal s = Vibrato(Wave::Triangle, 1150, 0.025, 11, 0.8);
    Mix(s, Vibrato(Wave::Sine, 2310, 0.03, 7, 0.8), 0.25);
    Mix(s, BandPass(MakeNoise(0.8, 41), 1600, 1.2), 0.9);
    s = LowPass(s, 5000);
    Envelope(s, 0.03, 0.2);
    return Normalized(s, 0.7);
}

/// Rolling on sand and earth: a rumble with grit crackling under it.
Signal GroundRoll() {
    Signal s = LowPass(MakeNoise(1.0, 51, Noise::Brown), 500);
    Mix(s, Crackle(1.0, 45, 0.012, 52), 0.25);
    Fade(s, 0.01, 0.01);
    return Normalized(s, 0.5);
}

/// Sliding on earth: a broad rough hiss, the grit louder.
Signal GroundSkid() {
    Signal s = BandPass(MakeNoise(0.8, 61), 800, 0.7);
    Signal rough = LowPass(MakeNoise(0.8, 62), 40);
    for (auto& v : rough) v = static_cast<float>(0.5 + 3 * std::fabs(v));
    Multiply(s, rough);
    Mix(s, Crackle(0.8, 60, 0.01, 63), 0.4);
    Envelope(s, 0.03, 0.2);
    return Normalized(s, 0.7);
}

}  // namespace

void AddBikeClips(ContentFiles& out) {
    out[kGearChange] = Wav(GearChange());
    out[kCrash] = Wav(Crash());
    out[kStreetRoll] = Wav(StreetRoll());
    out[kStreetSkid] = Wav(StreetSkid());
    out[kGroundRoll] = Wav(GroundRoll());
    out[kGroundSkid] = Wav(GroundSkid());
}

}  // namespace contentgen::sounds
