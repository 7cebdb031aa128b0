/*
 * Looks a sound name up in one table whose entries point at static clip slots, and plays the clip
 * on a shared source. Start fills the slots and the source, so a PlaySounds call before it is
 * silent. Guarded sounds raise one shared flag that Update lowers a moment later, so each of them
 * holds back the others meanwhile.
 */
#include "game/garage/SoundsEffects.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"

ENG_COMPONENT(SoundsEffects, eng::Behaviour);

namespace {
const bool g_reset = eng::StaticReset::Register([] {
    for (auto& s : SoundsEffects::Sounds()) s.clip->reset();
    SoundsEffects::AudioScr = {};
    SoundsEffects::oneTime = true;
});

/// A clip from the content root, or null when it is missing or unreadable (the loader names it once).
std::shared_ptr<eng::AudioClip> LoadClip(const std::string& name) {
    return eng::AudioClip::Load(SoundsEffects::kClipFolder + name);
}
}  // namespace

const std::array<SoundsEffects::Sound, 13>& SoundsEffects::Sounds() {
    // The entries hold the addresses of the slots, not the clips, so this table can be built
    // before Start loads anything and still sees the clips afterwards.
    static const std::array<Sound, 13> table{{
        {"WheelsEffect", &ChangeWheelSound, false},
        {"PaintEffect", &PaintSounds, false},
        {"ChangeSoundEffect", &ChangeUISound, true},
        {"PurchaseEffect", &PurchaseSound, false},
        {"MoneyCount", &MoneyCount, false},
        {"Countdown", &CountdownSound, false},
        {"Checkpoint", &CheckpointSound, false},
        {"FlashRadar", &FlashSound, false},
        {"RestartPosSoundEffect", &RestartPosSound, true},
        {"CarStart", &CarStartSound, false},
        {"CarBeepBeep", &CarBeeptSound, true},
        {"reward_collect", &RewardSoundCity, false},
        {"Hohoho", &Hohoho, false},
    }};
    return table;
}

void SoundsEffects::Describe(eng::TypeBuilder<SoundsEffects>& t) {
    t.Field("timer", &SoundsEffects::timer);
    t.Method("PlaySounds", &SoundsEffects::BoundPlaySounds);
}

void SoundsEffects::Start() {
    for (auto& s : Sounds()) *s.clip = LoadClip(s.name);
    auto* source = GetComponent<eng::AudioSource>();
    if (!source) eng::Log::WarningF("SoundsEffects: no audio source on {}; sounds stay silent", gameObject()->name());
    AudioScr = eng::Handle<eng::AudioSource>(source);
}

// The comparison is strict and made once per frame: with frames of 0.06 s the guard clears on the
// fourth, at 0.24 s.
void SoundsEffects::Update() {
    if (!oneTime) return;
    timer += eng::Time::deltaTime();
    if (timer > kGuardSeconds) {
        oneTime = false;
        timer = 0;
    }
}

void SoundsEffects::PlaySounds(std::string_view clip) {
    for (auto& s : Sounds()) {
        if (clip != s.name) continue;
        // Tested after the name has matched, so unguarded sounds play while the guard is up.
        if (s.guarded && oneTime) return;
        auto* source = AudioScr.get();
        // A clip missing from the content is silent; so is any sound with no player started.
        if (source && *s.clip) source->PlayOneShot(*s.clip);
        if (s.guarded) oneTime = true;
        return;
    }
}
