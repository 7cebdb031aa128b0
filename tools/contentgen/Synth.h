#pragma once
// Sound synthesis for the generated clips: mono signals at one sample rate, built from
// oscillators and noise, shaped by envelopes and filters, mixed, and written as 16-bit WAV.
// Everything is deterministic: the same calls give the same bytes (noise takes a seed).
//
//   synth::Signal s = synth::Tone(synth::Wave::Sine, 90, 60, 0.25);
//   synth::Decay(s, 0.06);
//   synth::Mix(s, synth::LowPass(synth::Noise(0.03, 7), 3000), 0.4);
//   std::string wav = synth::Wav(synth::Normalized(s, 0.8));
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen::synth {

/// Samples per second of every signal made here.
constexpr int kRate = 22050;

/// A mono signal: samples in -1..1 (mixing may exceed it until `Normalized`).
using Signal = std::vector<float>;

/// Number of samples in `seconds` (to the nearest, at least 0).
int Samples(double seconds);
/// Length of a signal in seconds.
double Seconds(const Signal& s);

// ---- sources

enum class Wave { Sine, Square, Saw, Triangle };

/// A tone whose frequency glides exponentially from `fromHz` to `toHz` over `seconds`.
Signal Tone(Wave wave, double fromHz, double toHz, double seconds);
/// A tone with vibrato: `depth` is the frequency swing as a fraction (0.02 = ±2 %), `rateHz` its speed.
Signal Vibrato(Wave wave, double hz, double depth, double rateHz, double seconds);
/// Colours of noise: white (flat), pink (-3 dB per octave), brown (-6 dB per octave).
enum class Noise { White, Pink, Brown };
/// Noise of `seconds`, reproducible from `seed`.
Signal MakeNoise(double seconds, std::uint32_t seed, Noise colour = Noise::White);
/// Silence of `seconds`.
Signal Silence(double seconds);

// ---- envelopes (in place)

/// Linear attack from 0, hold, exponential release to silence at the end; times in seconds.
void Envelope(Signal& s, double attack, double release);
/// Exponential decay with time constant `tau` seconds (the level falls to 37 % after tau).
void Decay(Signal& s, double tau);
/// Fades the first `in` and last `out` seconds linearly (clicks at the ends go away).
void Fade(Signal& s, double in, double out);
/// Multiplies by a constant.
void Gain(Signal& s, double gain);
/// Multiplies sample by sample by `by` (amplitude modulation); `s` keeps its length.
void Multiply(Signal& s, const Signal& by);

// ---- filters (return a new signal of the same length)

/// Two-pole (biquad) low-pass at `cutoffHz`, quality `q` (0.707 = flat).
Signal LowPass(const Signal& s, double cutoffHz, double q = 0.707);
/// Two-pole high-pass.
Signal HighPass(const Signal& s, double cutoffHz, double q = 0.707);
/// Two-pole band-pass with unit gain at `centreHz`; higher `q` is narrower.
Signal BandPass(const Signal& s, double centreHz, double q);
/// Soft clipping (tanh) with `drive` > 0; grit for engines and impacts.
Signal Saturate(const Signal& s, double drive);

// ---- mixing

/// Adds `add` × `gain` into `into` starting `atSeconds` in; `into` grows to fit.
void Mix(Signal& into, const Signal& add, double gain = 1, double atSeconds = 0);
/// Appends `b` after `a`.
Signal Concat(const Signal& a, const Signal& b);
/// Scaled so that the largest |sample| is `peak` (a silent signal stays silent).
Signal Normalized(const Signal& s, double peak);

// ---- output

/// The bytes of a mono 16-bit PCM WAV file at kRate; samples are clamped to -1..1.
std::string Wav(const Signal& s);

}  // namespace contentgen::synth
