#pragma once
// Mixer groups by name, process-wide: they survive scene loads. Each group exposes "volume"
// in decibels (-80 dB is silence, 0 dB full, up to +20 dB); the mixer also exposes it as
// "<Group>Volume" (e.g. "MusicVolume").
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioMixerGroup {
public:
    explicit AudioMixerGroup(std::string n) : name(std::move(n)) {}
    std::string name;
    /// Only "volume" exists; anything else logs once and returns false.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;
    float volumeDb() const { return volumeDb_; }
    /// Linear gain of the volume.
    float gain() const;

private:
    float volumeDb_ = 0;
};

class AudioMixer {
public:
    /// The group of that name, or null.
    static AudioMixerGroup* FindGroup(std::string_view name);
    /// The group of that name, created at 0 dB when new.
    static AudioMixerGroup& Group(std::string_view name);
    static std::vector<AudioMixerGroup*> Groups();
    /// "<Group>Volume" exposed parameters; unknown names log once and return false.
    static bool SetFloat(std::string_view exposedName, float value);
    static bool GetFloat(std::string_view exposedName, float& value);
    /// 10^(dB/20), exactly 0 at -80 dB and below.
    static float DbToGain(float db);
    static float GainToDb(float gain);
};

}  // namespace eng
