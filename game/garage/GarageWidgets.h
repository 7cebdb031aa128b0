#pragma once
// The small pieces of the garage screens: the customisation lock overlays, a turning display
// object, the money-count sound, the attention animation of the rider-unlock button and the
// display cars' paint tester.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "kits/tween/Tween.h"

class ChangeCar;

/// Shows the customisation lock overlays that fit the bike on display.
class BloqueoAleron : public eng::Behaviour {
public:
    eng::Handle<ChangeCar> changeCar;                 ///< the bike selector whose shown index is read
    int CarInt = 0;                                   ///< the bike index last checked
    eng::Handle<eng::GameObject> BloqueAleron;        ///< spoiler lock
    eng::Handle<eng::GameObject> BloquePintura;       ///< paint lock (with the vinyl's)
    eng::Handle<eng::GameObject> BloqueVinilos;       ///< vinyl lock
    eng::Handle<eng::GameObject> BloqueLlantas;       ///< rims lock (with the rim paint's)
    eng::Handle<eng::GameObject> BloquePintarLlantas; ///< rim paint lock

    /// Spoiler, paint and vinyl, rims and rim paint (1 = locked) for a bike index; false when the
    /// index has no entry (the overlays then stay as they are).
    static bool LocksFor(int bike, int& spoiler, int& paint, int& rims);

    static void Describe(eng::TypeBuilder<BloqueoAleron>& t);
    /// Screen-button handler of the customise menu.
    void checkCustomsAvailibe();
};

/// Turns its object about its own axes at `speed` degrees a second per set flag.
class RotationGift : public eng::Behaviour {
public:
    float speed = 50;  ///< degrees per second
    bool ForwardX = false, ForwardY = false, ForwardZ = false;
    bool ReverseX = false, ReverseY = false, ReverseZ = false;

    static void Describe(eng::TypeBuilder<RotationGift>& t);
    void Update() override;
};

/// Plays "MoneyCount" once when its object starts (the coin count-up of a reward screen).
class SoundsEffectsCountMoney : public eng::Behaviour {
public:
    static inline std::shared_ptr<eng::AudioClip> MoneyCount;  ///< loaded by the last one created
    static inline eng::Handle<eng::AudioSource> AudioScr;      ///< its object's audio source

    static void Describe(eng::TypeBuilder<SoundsEffectsCountMoney>& t);
    void Awake() override;
    void Start() override { PlaySounds("MoneyCount"); }
    /// Plays the clip when `clip` is "MoneyCount"; any other name is ignored.
    static void PlaySounds(std::string_view clip);
};

/// The glint sweep and the pulse of the rider-unlock video button.
class UIAnimationCharacterUnlock : public eng::Behaviour {
public:
    eng::Handle<eng::ui::Button> ButtonShowAdChar;              ///< the button that pulses
    eng::Handle<eng::ui::RectTransform> ShowAdCharResplandor;   ///< the glint that sweeps
    float moveDistance = 230;                                   ///< sweep length, canvas units
    float duration = 1;                                         ///< sweep time, seconds
    float pauseTime = 2.5f;                                     ///< rest between sweeps, seconds
    eng::tween::Ease easeType = eng::tween::Ease::InOutSine;
    float scaleFactor = 1.05f;                                  ///< pulse scale
    float scaleDuration = 0.5f;                                 ///< half a pulse, seconds
    eng::tween::Ease scaleEaseType = eng::tween::Ease::InOutSine;

    static void Describe(eng::TypeBuilder<UIAnimationCharacterUnlock>& t);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Stop();
    eng::Vector2 startPos_{0, 0};
    std::shared_ptr<eng::tween::Sequence> sweep_;
    eng::tween::TweenPtr pulse_;
};

/// Paint tester of five display cars: colours on the first, mat-cap and shader swaps on the rest.
class ChangeColor : public eng::Behaviour {
public:
    std::shared_ptr<eng::Material> firstCar;                ///< the first display car's paint
    std::vector<std::shared_ptr<eng::Material>> otherCars;  ///< the four other display cars' paint
    eng::Color firstColor{1, 0.45f, 0, 1};                  ///< preset "OrangeChallenger"
    eng::Color secondColor{0.45f, 0.47f, 0.5f, 1};          ///< preset "GreyMetal"
    std::string normalMatCap;                               ///< texture path of the normal mat-cap
    std::string metallicMatCap;                             ///< texture path of the metallic mat-cap
    std::string carPaintShader = "Custom/CarPaint_Opaque";  ///< the opaque car-paint shader's name

    static void Describe(eng::TypeBuilder<ChangeColor>& t);
    void Start() override;
    void OrangeChallenger();
    void GreyMetal();
    void Red();
    void NormalMat();
    void MetallicMat();
    void StandartShadeeer();
    void CarPaintShader();

private:
    const eng::Shader* standard_ = nullptr;
    const eng::Shader* carPaint_ = nullptr;
};
