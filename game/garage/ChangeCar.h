#pragma once
// The garage's bike selector: the catalogue of the 18 player bikes, one shown at a time on the
// display stand with its power and speed bars and its price or unlock rule; browsing, buying with
// coins, the distance, bundle, review and ladder unlocks, the saved choice the riding scene spawns,
// the new-bike showcase after an unlock and the one-time review request.
//
// It lives on the menu's frame object beside `ManagerMenu`. Only an owned bike is ever saved as the
// selection: leaving the garage or starting a ride on a locked bike keeps the owned choice.
#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GarageShowcase.h"

class ManagerMenu;
class MotoCustomization;
class AdmobManagerRewarded;

class ChangeCar : public eng::Behaviour {
public:
    static constexpr int kBikes = 18;

    /// One catalogue entry; the class code and the sound set are fixed by the bike index.
    struct Bike {
        int price;              ///< coins; 0 for bikes not sold for coins
        float power, speed;     ///< bar values
        const char* event;      ///< analytics event of the unlock; none for bike 0
    };
    /// The catalogue defaults, by bike index.
    static const std::array<Bike, kBikes>& Catalogue();
    /// Class code of a bike index: "D", "M", "C", "A", "ZV", "HR"; "C" for any index outside the table.
    static std::string ClassOf(int bike);
    /// Engine-sound set of a bike index; 0 outside 2..17.
    static int SoundSetOf(int bike);

    // ---- catalogue fields (defaults from the table)
    int Carint = 0;       ///< bike index shown in the garage
    int CarSelected = 0;  ///< bike index last saved as the selection
    int coins = 0;        ///< saved balance, re-read each time a bike is shown
    std::vector<int> car;               ///< coin prices by bike index (0 for bikes not sold for coins)
    std::vector<float> powerCar;        ///< power bar value by bike index
    std::vector<float> speedCar;        ///< speed bar value by bike index
    float maxPowerCar = 60, maxSpeedCar = 1250;  ///< full-bar values
    float power = 0, speed = 0;         ///< bar targets of the shown bike, 0..1
    std::vector<int> unlockCar;         ///< copies of the saved ownership flags by bike index
    float distanceCar1 = 10, distanceCar2 = 25;  ///< distance goals of bikes 15 and 16, km (miles when imperial)
    float milleConversion = 0.621371f;
    int totalRecompensas = 50;          ///< cash bundles needed for bike 17
    float distance = 0;                 ///< saved "distance", converted like the goals
    int recompensasEncontradas = 0;     ///< saved "recompensasEncontradas"
    std::string typeDistance = "KM";    ///< "KM" or "MI"
    float timeToComment = 180;          ///< seconds of play before the review request may show
    int commentInt = 0, oneTimeCommnetPopUp = 0;
    float timerPlaying = 0;
    bool desbloqueable = false;         ///< the shown locked bike can be taken now
    bool newCar = false;                ///< the new-bike showcase runs
    float Timer = 0;                    ///< seconds into the new-bike showcase
    double _doubleTapTimeD = -1;        ///< game time of the last press during the showcase
    bool commentBool = false;           ///< the store page was opened; the thanks panel is due
    float timeComent = 0;
    bool inMenuReviewB = false;         ///< the review was started from the main menu
    int zoneInt = 0;                    ///< last menu zone seen
    std::string storeUrl;               ///< the game's own store page
    std::string distancePrefix, bundlePrefix;  ///< translated "objetivosSTO3" and "blockRecompensas"

    // ---- scene links
    eng::Handle<GarageShowcase> BikeShowcase;
    eng::Handle<MotoCustomization> CustomScript;
    eng::Handle<eng::ui::Button> BuyButton, ConfirmBuyButton, CustomizeButton, DriveButton, BCharacters, BNextCar, BPrevCar;
    eng::Handle<eng::GameObject> NextBottom, BackBottom, NextCarAnim, PrevCarAnim;
    eng::Handle<eng::ui::Image> PowerImg, SpeedImg, fillDistance;
    eng::Handle<eng::ui::Text> priceText, commentText, distanceText, RecompensasText, desbloquearText, TextCoins;
    eng::Handle<eng::GameObject> panelConfirm, panelNoMoney, panelDistance, blockComment, panelComment,
        panelThanksComment, PanelInternet;
    eng::Handle<eng::GameObject> NewBikeMain, NewBikeSecond;
    eng::Handle<eng::GameObject> PanelGaraje, PanelTop, ShowcaseCamera, DoubleTapHint, Fade;
    ResourcesRef fakeLoading;                 ///< the fake-loading overlay template
    eng::Handle<eng::GameObject> reviewMenuB;  ///< the main menu's review button

    static void Describe(eng::TypeBuilder<ChangeCar>& t);
    /// At creation: the shown and selected bike from the save.
    void Awake() override;
    /// At first frame: shows the bike, reads the goals, offers the review request, starts the arrow hint.
    void Start() override;
    void Update() override;

    // ---- called by other screens
    void SelectVehicle();
    void selectCar();
    void selectRange();
    void backMenu();
    void ClickRewardGift(int intGift);
    void BuyCar();
    void CheckUnlocked();
    void UpdateSliders();
    void UpdateCarsBuy();

    // ---- screen-button handlers
    void NextCar();
    void BackCar();
    void EnoughMoney();
    void NoMoney();
    void reviewFinish();
    void confirmComment();
    void inMenuReview() { inMenuReviewB = true; }
    void closePanelComment();
    void NuevoCoche();
    void BeepBeep();
    void EventPaint() { CustomisationEvent("Personalizacion_Pintura"); }
    void EventVinilo() { CustomisationEvent("Personalizacion_Vinilo"); }
    void EventLlanta() { CustomisationEvent("Personalizacion_Llanta"); }
    void EventPintarLlanta() { CustomisationEvent("Personalizacion_Pintar_Llanta"); }
    void EventAleron() { CustomisationEvent("Personalizacion_Aleron"); }
    void EventColorNitro() { CustomisationEvent("Personalizacion_Color_Nitro"); }

    /// True when the bike at `n` is owned (bike 0 always is).
    bool Owned(int n) const;
    /// A rewarded video is loaded and may be shown now (the garage's sign of a working connection).
    bool RewardedReady();

private:
    void CustomisationEvent(const char* event);
    void ShowOwnedSet(bool owned);
    void Tint(bool white);
    void ShowInfo();
    void AfterTake();
    void RefreshMenu();
    eng::Routine BuyAttention();
    eng::Routine ArrowHint();
    void PlayFade(const char* state);

    eng::Handle<ManagerMenu> menu_;
    eng::Handle<AdmobManagerRewarded> rewarded_;
    int buyingFrame_ = -1;  ///< frame of the last purchase, so a double tap cannot buy twice
};
