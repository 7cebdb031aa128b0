#pragma once
// The shared player of short interface and event sounds: any code plays one by name through
// SoundsEffects::PlaySounds, with no link to the component. The clips and the audio source are
// process-wide, taken from the last player that started; "ChangeSoundEffect",
// "RestartPosSoundEffect" and "CarBeepBeep" share one 0.2 s re-trigger guard.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class SoundsEffects : public eng::Behaviour {
public:
    /// One sound: its name, the clip it plays and whether the re-trigger guard covers it.
    struct Sound {
        const char* name;
        std::shared_ptr<eng::AudioClip>* clip;
        bool guarded;
    };

    static inline std::shared_ptr<eng::AudioClip> ChangeWheelSound, PaintSounds, ChangeUISound, PurchaseSound, MoneyCount,
        CountdownSound, CheckpointSound, FlashSound, RestartPosSound, CarStartSound, CarBeeptSound, RewardSoundCity, Hohoho;
    /// The source every sound plays on; none before a player starts and after its scene is gone.
    static inline eng::Handle<eng::AudioSource> AudioScr;
    /// The re-trigger guard; set from the start, so guarded sounds wait until it first clears.
    static inline bool oneTime = true;

    /// Seconds of scaled time the guard has been set.
    float timer = 0;
    /// Seconds the guard holds after a guarded sound.
    static constexpr float kGuardSeconds = 0.2f;
    /// Folder of the clips under the content root; each file is named after its sound.
    static constexpr const char* kClipFolder = "sounds/";

    /// The thirteen sounds in load order.
    static const std::array<Sound, 13>& Sounds();

    static void Describe(eng::TypeBuilder<SoundsEffects>& t);
    /// At first frame: loads the clips by name and takes the audio source on this object.
    void Start() override;
    /// Counts the guard down by the scaled frame time.
    void Update() override;

    /// Plays the named sound once (exact, case-sensitive name); an unknown name does nothing.
    static void PlaySounds(std::string_view clip);

private:
    void BoundPlaySounds(const std::string& clip) { PlaySounds(clip); }
};
