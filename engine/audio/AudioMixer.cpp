/*
 * Keeps the named mixer groups and converts between decibels and linear gain. Groups live in one
 * process-wide list that a static reset empties. A call by exposed name strips the "Volume"
 * suffix, finds the group and forwards to its "volume" parameter, while sources read the result
 * through gain().
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>
#include <memory>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {

namespace {
struct MixerState {
    // Held by pointer so that a group keeps its address when the vector grows; pointers handed out
    // last until the reset.
    std::vector<std::unique_ptr<AudioMixerGroup>> groups;
    std::set<std::string> logged;
};
MixerState& M() {
    static MixerState m;
    static bool reg = StaticReset::Register([] { m = MixerState{}; });
    (void)reg;
    return m;
}
void LogOnce(const std::string& line) {
    // The insert reports whether the line is new, so a bad name used each frame logs once until
    // the reset.
    if (M().logged.insert(line).second) Log::Error(line);
}
}  // namespace

float AudioMixer::DbToGain(float db) {
    // Written as a negated comparison because NaN fails every comparison and so ends up silent.
    if (!(db > -80.0f)) return 0.0f;  // also NaN
    // -20 dB gives 0.1 and +20 dB gives 10, the highest gain possible here.
    return std::pow(10.0f, std::fmin(db, 20.0f) / 20.0f);
}

float AudioMixer::GainToDb(float gain) {
    // 0.0001 is exactly -80 dB, so zero and negative gains never reach the logarithm.
    if (!(gain > 0.0001f)) return -80.0f;
    return std::fmax(-80.0f, 20.0f * std::log10(gain));
}

bool AudioMixerGroup::SetFloat(std::string_view parameter, float value) {
    if (parameter != "volume") {
        LogOnce("AudioMixer: group \"" + name + "\" has no parameter \"" + std::string(parameter) + "\"");
        return false;
    }
    if (std::isnan(value)) value = 0;
    volumeDb_ = std::fmax(-80.0f, std::fmin(20.0f, value));
    return true;
}

bool AudioMixerGroup::GetFloat(std::string_view parameter, float& value) const {
    if (parameter != "volume") {
        LogOnce("AudioMixer: group \"" + name + "\" has no parameter \"" + std::string(parameter) + "\"");
        return false;
    }
    value = volumeDb_;
    return true;
}

float AudioMixerGroup::gain() const { return AudioMixer::DbToGain(volumeDb_); }

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) {
    for (auto& g : M().groups)
        if (g->name == name) return g.get();
    return nullptr;
}

AudioMixerGroup& AudioMixer::Group(std::string_view name) {
    if (auto* g = FindGroup(name)) return *g;
    M().groups.push_back(std::make_unique<AudioMixerGroup>(std::string(name)));
    return *M().groups.back();
}

std::vector<AudioMixerGroup*> AudioMixer::Groups() {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : M().groups) out.push_back(g.get());
    return out;
}

namespace {
AudioMixerGroup* Exposed(std::string_view exposed) {
    constexpr std::string_view suffix = "Volume";
    // "MusicVolume" looks up "Music"; a bare "Volume" has no group name in front and is refused.
    if (exposed.size() > suffix.size() && exposed.substr(exposed.size() - suffix.size()) == suffix)
        if (auto* g = AudioMixer::FindGroup(exposed.substr(0, exposed.size() - suffix.size()))) return g;
    LogOnce("AudioMixer: no exposed parameter \"" + std::string(exposed) + "\"");
    return nullptr;
}
}  // namespace

bool AudioMixer::SetFloat(std::string_view exposedName, float value) {
    auto* g = Exposed(exposedName);
    return g && g->SetFloat("volume", value);
}

bool AudioMixer::GetFloat(std::string_view exposedName, float& value) {
    auto* g = Exposed(exposedName);
    return g && g->GetFloat("volume", value);
}

}  // namespace eng
