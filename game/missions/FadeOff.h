#pragma once
// The full-screen fade overlay on "FadeOff": a request fades in, holds, fades out and keeps the
// minimap and panel buttons locked for the 3.5 s it runs.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Widgets.h"

class FadeOff : public eng::Behaviour {
public:
    static constexpr float FadeOutAt = 3;    ///< seconds into a fade when the overlay fades out
    static constexpr float FadeLength = 3.5f;  ///< seconds a fade runs, buttons locked

    int startFade = 0;       ///< 1 while a fade runs; missions set it directly to request one
    float timer = 0;         ///< seconds into the running fade
    float fade = 0;          ///< kept for the scene; nothing reads it
    bool oneTime = false;    ///< the running fade has played its fade-in
    float timer2 = 0;        ///< kept for the scene
    bool startTimer2 = false;  ///< the overlay's animator is still held off after scene start
    eng::Handle<eng::ui::Button> ButtonMinimap;
    eng::Handle<eng::GameObject> PanelButtons;  ///< the HUD's panel buttons, hidden while fading

    static void Describe(eng::TypeBuilder<FadeOff>& t);
    /// Holds the overlay's animator off for the scene's first second.
    void Awake() override;
    void Update() override;

    /// Starts a fade; a request while one runs changes nothing.
    void FadeON() { startFade = 1; }

private:
    eng::Routine EnableAnimatorLater();
};
