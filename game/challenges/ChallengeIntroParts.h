#pragma once
// The pieces of the challenge intro that the intro controller drives: the objective banner, the
// letterbox bars, the 3-2-1-GO countdown and the full-screen fade.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "kits/tween/Tween.h"

/// The objective banner: slides in from the left, holds, leaves to the right (4 s with the defaults).
class MissionIntroPanel : public eng::Behaviour {
public:
    eng::Handle<eng::ui::RectTransform> panelRect;      ///< own rectangle when empty
    eng::Handle<eng::ui::RectTransform> backgroundRect;
    eng::Handle<eng::ui::CanvasGroup> canvasGroup;      ///< own canvas group when empty
    eng::Handle<eng::ui::RichText> missionText;
    eng::Vector2 leftPos{-1200, 222}, centerPos{0, 222}, rightPos{1200, 222};
    float moveInTime = 1, centerHoldTime = 2, moveOutTime = 1;
    float horizontalPadding = 120, minBackgroundWidth = 500, maxBackgroundWidth = 1400;
    bool playOnStart = false;
    std::string startCode = "objetivoCarrera";
    bool useUnscaledTime = true;

    static void Describe(eng::TypeBuilder<MissionIntroPanel>& t);
    void Awake() override;
    void Start() override;
    /// The localised text of `code`; nothing for an empty code.
    void Play(const std::string& code);
    void PlayWithText(const std::string& text);
    void HideInstant();
    /// Background width = the label's preferred width + padding, within 500..1400.
    void UpdateLayoutSize();
    void TestObjetivoCarrera() { Play("objetivoCarrera"); }
    void TestObjetivoRadar() { Play("objetivoRadar"); }
    void TestObjetivoParkour() { Play("objetivoParkour"); }

private:
    eng::tween::TweenPtr sequence_;
};

/// The letterbox bars: shown at once, slid away.
class CinematicBarsAnimator : public eng::Behaviour {
public:
    eng::Handle<eng::ui::RectTransform> topBar, bottomBar;
    eng::Vector2 topVisiblePos{0, 0}, topHiddenPos{0, 300}, bottomVisiblePos{0, 0}, bottomHiddenPos{0, -300};
    float duration = 0.8f;
    bool useUnscaledTime = true;
    bool disableObjectsOnComplete = true;

    static void Describe(eng::TypeBuilder<CinematicBarsAnimator>& t);
    /// The bars slide away when the scene starts.
    void Awake() override;
    void PlayHide();
    void SetVisibleInstant();
    void SetHiddenInstant();
    void TestHideBars() { PlayHide(); }
    void TestShowBars() { SetVisibleInstant(); }

private:
    eng::tween::TweenPtr sequence_;
};

/// 3, 2, 1 (a second each) and GO (0.9 s), on game time.
class CountdownAnimator : public eng::Behaviour {
public:
    eng::Handle<eng::ui::Image> img3, img2, img1, imgGO;
    eng::Vector2 leftPos{-900, 0}, centerPos{0, 0}, rightPos{900, 0};

    static void Describe(eng::TypeBuilder<CountdownAnimator>& t);
    void Awake() override;
    void Play();
    void Stop();
    void Test() { Play(); }

private:
    eng::tween::TweenPtr sequence_;
};

/// The full-screen black fade.
class UIFade : public eng::Behaviour {
public:
    eng::Handle<eng::ui::Image> fadeImage;
    float duration = 1;

    static void Describe(eng::TypeBuilder<UIFade>& t);
    void Awake() override;
    /// From black to the picture.
    void FadeOut();
    /// Back to black.
    void FadeIn();
};
