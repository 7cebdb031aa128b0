/*
 * Builds sample buffers from oscillators or seeded noise, reshapes them and packs the result into
 * the bytes of a WAV file. Sources size their signal through Samples; envelopes then change the
 * caller's buffer in place, while filters, Saturate, Concat and Normalized return a new one.
 * Oscillator phase, generator state and filter history are local to a call, so equal arguments
 * give equal signals. Levels are not limited between steps, so Normalized belongs after the last
 * Mix and before Wav, which clips whatever still lies outside -1..1.
 */
#include "tools/contentgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen::synth {
namespace {

constexpr double kPi = 3.14159265358979323846;

/// xorshift32: the same numbers on every machine, unlike the standard distributions.
struct Rng {
    std::uint32_t state;
    // A zero state would stay zero through every shift and xor, so seed 0 is swapped for a fixed
    // non-zero one.
    explicit Rng(std::uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    /// Uniform in -1..1.
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to 4294967295, and the largest value divides to exactly 2, which
        // gives 1.0.
        return state / 2147483647.5 - 1.0;
    }
};

double Shape(Wave wave, double phase) {  // phase in cycles, 0..1
    switch (wave) {
        case Wave::Sine: return std::sin(2 * kPi * phase);
        case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
        case Wave::Saw: return 2 * phase - 1;
        // Rises from -1 at phase 0 to 1 at 0.5, then falls back: phase 0.75 gives 3 - 3 = 0.
        case Wave::Triangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    }
    return 0;
}

/// Direct-form I biquad with the usual cookbook coefficients.
struct Biquad {
    double b0, b1, b2, a1, a2;
    // The history starts at zero on each run, so one design can filter several signals without
    // carrying anything over. The coefficients must already be divided by a0, as Design does,
    // because no a0 appears in the sum.
    Signal Run(const Signal& s) const {
        Signal out(s.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            double x = s[i];
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            out[i] = static_cast<float>(y);
        }
        return out;
    }
};

enum class Pass { Low, High, Band };

Biquad Design(Pass pass, double hz, double q) {
    // Staying below half the sample rate (here at most 10804.5 Hz) keeps sin(w), and with it
    // alpha, positive, which the filter needs to be stable. The floor on q avoids a division by
    // zero.
    hz = std::clamp(hz, 1.0, kRate * 0.49);
    q = std::max(q, 0.05);
    double w = 2 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    double b0, b1, b2;
    switch (pass) {
        case Pass::Low: b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2; break;
        case Pass::High: b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2; break;
        default: b0 = alpha, b1 = 0, b2 = -alpha; break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, -2 * c / a0, (1 - alpha) / a0};
}

// Lowest byte first whatever the host's byte order: 22050 is 0x5622, so four bytes come out as 22
// 56 00 00.
void PutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

// Halves round away from zero: 0.25 s is 5512.5 samples and becomes 5513. Negative times give 0,
// which keeps the conversions to size_t valid.
int Samples(double seconds) { return seconds > 0 ? static_cast<int>(std::lround(seconds * kRate)) : 0; }
double Seconds(const Signal& s) { return static_cast<double>(s.size()) / kRate; }

Signal Tone(Wave wave, double fromHz, double toHz, double seconds) {
    Signal s(Samples(seconds));
    double phase = 0;
    double n = std::max<double>(1, static_cast<double>(s.size()));
    // The exponential glide needs a ratio of two positive frequencies; otherwise the tone holds
    // fromHz. From 90 to 60 Hz the midpoint is 90 * sqrt(2/3), about 73.5 Hz.
    bool glide = fromHz > 0 && toHz > 0 && fromHz != toHz;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(Shape(wave, phase));
        double hz = glide ? fromHz * std::pow(toHz / fromHz, i / n) : fromHz;
        // Phase is accumulated rather than computed from time, so a changing frequency bends the
        // wave without a jump. Dropping the whole cycles keeps it in the range Shape expects.
        phase += hz / kRate;
        phase -= std::floor(phase);
    }
    return s;
}

Signal Vibrato(Wave wave, double hz, double depth, double rateHz, double seconds) {
    Signal s(Samples(seconds));
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<float>(Shape(wave, phase));
        double t = static_cast<double>(i) / kRate;
        phase += hz * (1 + depth * std::sin(2 * kPi * rateHz * t)) / kRate;
        phase -= std::floor(phase);
    }
    return s;
}

Signal MakeNoise(double seconds, std::uint32_t seed, Noise colour) {
    Signal s(Samples(seconds));
    Rng rng(seed);
    // Pink by Paul Kellet's economy filter; brown by a leaky integrator.
    double b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (auto& v : s) {
        // One draw per sample for every colour, so the same seed feeds the same white sequence to
        // each filter.
        double w = rng.Next();
        switch (colour) {
            case Noise::White: v = static_cast<float>(w); break;
            case Noise::Pink:
                b0 = 0.99765 * b0 + w * 0.0990460;
                b1 = 0.96300 * b1 + w * 0.2965164;
                b2 = 0.57000 * b2 + w * 1.0526913;
                v = static_cast<float>((b0 + b1 + b2 + w * 0.1848) * 0.25);
                break;
            case Noise::Brown:
                // The 0.98 leak pulls the running sum back toward zero, so it cannot drift without
                // bound.
                brown = 0.98 * brown + w * 0.1;
                v = static_cast<float>(brown);
                break;
        }
    }
    return s;
}

Signal Silence(double seconds) { return Signal(Samples(seconds), 0.0f); }

void Envelope(Signal& s, double attack, double release) {
    const double n = static_cast<double>(s.size());
    const double a = Samples(attack), r = Samples(release);
    for (size_t i = 0; i < s.size(); ++i) {
        double k = 1;
        if (a > 0 && i < a) k = i / a;
        double left = n - 1 - static_cast<double>(i);
        // The factor is 1 where the release begins and exp(-5), about 0.007, on the last sample.
        // It multiplies the attack gain, so the two combine when they overlap in a short signal.
        if (r > 0 && left < r) k *= std::exp(-5.0 * (1 - left / r));
        s[i] = static_cast<float>(s[i] * k);
    }
}

void Decay(Signal& s, double tau) {
    if (tau <= 0) return;
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(s[i] * std::exp(-(static_cast<double>(i) / kRate) / tau));
}

void Fade(Signal& s, double in, double out) {
    const double a = Samples(in), b = Samples(out), n = static_cast<double>(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        double k = 1;
        if (a > 0 && i < a) k = i / a;
        double left = n - 1 - static_cast<double>(i);
        // Overlapping fades take the smaller gain instead of the product. The last sample has left
        // = 0 and so becomes exactly 0.
        if (b > 0 && left < b) k = std::min(k, left / b);
        s[i] = static_cast<float>(s[i] * k);
    }
}

void Gain(Signal& s, double gain) {
    for (auto& v : s) v = static_cast<float>(v * gain);
}

void Multiply(Signal& s, const Signal& by) {
    // Samples past the end of `by` are silenced, not left as they were.
    for (size_t i = 0; i < s.size(); ++i) s[i] = i < by.size() ? s[i] * by[i] : 0.0f;
}

Signal LowPass(const Signal& s, double cutoffHz, double q) { return Design(Pass::Low, cutoffHz, q).Run(s); }
Signal HighPass(const Signal& s, double cutoffHz, double q) { return Design(Pass::High, cutoffHz, q).Run(s); }
Signal BandPass(const Signal& s, double centreHz, double q) { return Design(Pass::Band, centreHz, q).Run(s); }

Signal Saturate(const Signal& s, double drive) {
    Signal out(s.size());
    // Dividing by tanh(d) maps an input of 1 back to 1 at any drive; the floor keeps that divisor
    // from being zero.
    double d = std::max(drive, 1e-3), norm = std::tanh(d);
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<float>(std::tanh(s[i] * d) / norm);
    return out;
}

void Mix(Signal& into, const Signal& add, double gain, double atSeconds) {
    size_t at = static_cast<size_t>(Samples(atSeconds));
    // Grow before adding: a start beyond the current end leaves a gap of zeros, and a negative
    // start counts as 0.
    if (into.size() < at + add.size()) into.resize(at + add.size(), 0.0f);
    for (size_t i = 0; i < add.size(); ++i) into[at + i] = static_cast<float>(into[at + i] + add[i] * gain);
}

Signal Concat(const Signal& a, const Signal& b) {
    Signal out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

Signal Normalized(const Signal& s, double peak) {
    float top = 0;
    for (float v : s) top = std::max(top, std::fabs(v));
    Signal out = s;
    if (top > 0) Gain(out, peak / top);
    return out;
}

std::string Wav(const Signal& s) {
    const std::uint32_t data = static_cast<std::uint32_t>(s.size() * 2);
    std::string out;
    out.reserve(44 + data);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 44 header bytes minus 8, plus the samples.
    PutLE(out, 36 + data, 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);              // PCM
    PutLE(out, 1, 2);              // mono
    PutLE(out, kRate, 4);
    PutLE(out, kRate * 2, 4);      // bytes per second
    PutLE(out, 2, 2);              // block align
    PutLE(out, 16, 2);             // bits
    out += "data";
    PutLE(out, data, 4);
    for (float v : s) {
        long q = std::lround(std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0);
        // Going through 16 bits stops the sign from spreading into the upper bytes: -0.5 becomes
        // -16384, stored as 0xC000.
        PutLE(out, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(q))), 2);
    }
    return out;
}

}  // namespace contentgen::synth
