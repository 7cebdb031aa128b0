/*
 * Runs the garage's bike browser: which bike is on show, what its buttons do, and how it is bought
 * or earned. `Carint` is the bike on show and `CarSelected` the chosen one; browsing changes the
 * first and calls `SelectVehicle`, which redraws everything and rewires the buy button for that
 * bike. Saved preferences hold the lasting state, and `unlockCar` is a copy that `UpdateCarsBuy`
 * must refresh before a redraw can show new ownership. `BuyCar` and `confirmComment` end by
 * setting `newCar`, on which `Update` plays a timed showcase.
 */
#include "game/garage/ChangeCar.h"

#include <cfenv>
#include <cmath>

#include <fmt/format.h>

#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/LocalizationManager.h"
#include "game/garage/ManagerMenu.h"
#include "game/garage/MotoCustomization.h"
#include "game/garage/SavedKeys.h"
#include "game/garage/SoundsEffects.h"
#include "game/services/AdmobManagerRewarded.h"
#include "sdk/Analytics.h"

ENG_COMPONENT(ChangeCar, eng::Behaviour);

using eng::Log;
using eng::Prefs;

namespace {
void SetShown(const eng::Handle<eng::GameObject>& h, bool on) {
    if (auto* go = h.get()) go->SetActive(on);
}
template <typename T> void SetShown(const eng::Handle<T>& h, bool on) {
    if (auto* c = h.get()) c->gameObject()->SetActive(on);
}
void SetText(const eng::Handle<eng::ui::Text>& h, const std::string& text) {
    if (auto* t = h.get()) t->text = text;
}
void SetFill(const eng::Handle<eng::ui::Image>& h, float v) {
    if (auto* i = h.get()) i->fillAmount = v;
}
/// Nearest whole number, halves to the even neighbour.
long RoundEven(float v) {
    int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    long r = std::lrint(v);
    std::fesetround(mode);
    return r;
}
}  // namespace

// The position in the table is the bike number used everywhere else, in the saved keys too, so
// reordering entries would hand players other bikes. Bikes 1 to 13 cost coins; a price of 0 marks
// the starting bike and the four that are earned. The event name is null for bike 0 alone, and
// `BuyCar` never reads that entry.
const std::array<ChangeCar::Bike, ChangeCar::kBikes>& ChangeCar::Catalogue() {
    static const std::array<Bike, kBikes> c{{
        {0, 20, 600, nullptr},
        {4000, 22, 630, "Purchased_Ninja250"},
        {5000, 5, 500, "Purchased_Vespa"},
        {7000, 10, 550, "Purchased_Aerox"},
        {8500, 13, 640, "Purchased_KLX250"},
        {10000, 20, 650, "Purchased_Bobber"},
        {12000, 28, 700, "Purchased_CBR650"},
        {15000, 36, 800, "Purchased_R1250"},
        {18000, 38, 900, "Purchased_SUPERDUKE"},
        {22000, 42, 1000, "Purchased_Hayabusa"},
        {28000, 44, 1050, "Purchased_Panigale"},
        {34000, 46, 1100, "Purchased_H2R"},
        {42000, 50, 1150, "Purchased_RC213V"},
        {55000, 55, 1200, "Purchased_DucatiGP"},
        {0, 16, 670, "Unlocked_450SXF"},
        {0, 24, 600, "Unlocked_HDStreetBob"},
        {0, 32, 750, "Unlocked_AfricaTwin"},
        {0, 44, 1000, "Unlocked_Cyberpunk"},
    }};
    return c;
}

// The tests run upwards, so each limit only has to name the last bike of its group: 4 fails the
// first test and passes the second, giving "M". Bikes 16 and 17 reach the last line and share "C"
// with 6 and 7.
std::string ChangeCar::ClassOf(int bike) {
    if (bike <= 3) return "D";
    if (bike <= 5) return "M";
    if (bike <= 7) return "C";
    if (bike <= 13) return "A";
    if (bike == 14) return "ZV";
    if (bike == 15) return "HR";
    return "C";
}

int ChangeCar::SoundSetOf(int bike) {
    // One entry per bike in catalogue order, so a new bike needs its entry here as well. A number
    // outside the table gets set 0.
    static const int sets[kBikes] = {0, 0, 2, 2, 2, 3, 0, 0, 1, 1, 0, 1, 1, 1, 2, 3, 0, 1};
    return bike >= 0 && bike < kBikes ? sets[bike] : 0;
}

void ChangeCar::Describe(eng::TypeBuilder<ChangeCar>& t) {
    t.Field("Carint", &ChangeCar::Carint)
        .Field("CarSelected", &ChangeCar::CarSelected)
        .Field("coins", &ChangeCar::coins)
        .Field("car", &ChangeCar::car)
        .Field("powerCar", &ChangeCar::powerCar)
        .Field("speedCar", &ChangeCar::speedCar)
        .Field("maxPowerCar", &ChangeCar::maxPowerCar)
        .Field("maxSpeedCar", &ChangeCar::maxSpeedCar)
        .Field("power", &ChangeCar::power)
        .Field("speed", &ChangeCar::speed)
        .Field("unlockCar", &ChangeCar::unlockCar)
        .Field("distanceCar1", &ChangeCar::distanceCar1)
        .Field("distanceCar2", &ChangeCar::distanceCar2)
        .Field("milleConversion", &ChangeCar::milleConversion)
        .Field("totalRecompensas", &ChangeCar::totalRecompensas)
        .Field("distance", &ChangeCar::distance)
        .Field("recompensasEncontradas", &ChangeCar::recompensasEncontradas)
        .Field("typeDistance", &ChangeCar::typeDistance)
        .Field("timeToComment", &ChangeCar::timeToComment)
        .Field("commentInt", &ChangeCar::commentInt)
        .Field("desbloqueable", &ChangeCar::desbloqueable)
        .Field("newCar", &ChangeCar::newCar)
        .Field("Timer", &ChangeCar::Timer)
        .Field("commentBool", &ChangeCar::commentBool)
        .Field("inMenuReviewB", &ChangeCar::inMenuReviewB)
        .Field("storeUrl", &ChangeCar::storeUrl)
        .Field("BikeShowcase", &ChangeCar::BikeShowcase)
        .Field("CustomScript", &ChangeCar::CustomScript)
        .Field("BuyButton", &ChangeCar::BuyButton)
        .Field("ConfirmBuyButton", &ChangeCar::ConfirmBuyButton)
        .Field("CustomizeButton", &ChangeCar::CustomizeButton)
        .Field("DriveButton", &ChangeCar::DriveButton)
        .Field("BCharacters", &ChangeCar::BCharacters)
        .Field("BNextCar", &ChangeCar::BNextCar)
        .Field("BPrevCar", &ChangeCar::BPrevCar)
        .Field("NextBottom", &ChangeCar::NextBottom)
        .Field("BackBottom", &ChangeCar::BackBottom)
        .Field("NextCarAnim", &ChangeCar::NextCarAnim)
        .Field("PrevCarAnim", &ChangeCar::PrevCarAnim)
        .Field("PowerImg", &ChangeCar::PowerImg)
        .Field("SpeedImg", &ChangeCar::SpeedImg)
        .Field("fillDistance", &ChangeCar::fillDistance)
        .Field("priceText", &ChangeCar::priceText)
        .Field("commentText", &ChangeCar::commentText)
        .Field("distanceText", &ChangeCar::distanceText)
        .Field("RecompensasText", &ChangeCar::RecompensasText)
        .Field("desbloquearText", &ChangeCar::desbloquearText)
        .Field("TextCoins", &ChangeCar::TextCoins)
        .Field("panelConfirm", &ChangeCar::panelConfirm)
        .Field("panelNoMoney", &ChangeCar::panelNoMoney)
        .Field("panelDistance", &ChangeCar::panelDistance)
        .Field("blockComment", &ChangeCar::blockComment)
        .Field("panelComment", &ChangeCar::panelComment)
        .Field("panelThanksComment", &ChangeCar::panelThanksComment)
        .Field("PanelInternet", &ChangeCar::PanelInternet)
        .Field("NewBikeMain", &ChangeCar::NewBikeMain)
        .Field("NewBikeSecond", &ChangeCar::NewBikeSecond)
        .Field("PanelGaraje", &ChangeCar::PanelGaraje)
        .Field("PanelTop", &ChangeCar::PanelTop)
        .Field("ShowcaseCamera", &ChangeCar::ShowcaseCamera)
        .Field("DoubleTapHint", &ChangeCar::DoubleTapHint)
        .Field("Fade", &ChangeCar::Fade)
        .Field("fakeLoading", &ChangeCar::fakeLoading)
        .Field("reviewMenuB", &ChangeCar::reviewMenuB)
        .Method("SelectVehicle", &ChangeCar::SelectVehicle)
        .Method("selectCar", &ChangeCar::selectCar)
        .Method("backMenu", &ChangeCar::backMenu)
        .Method("ClickRewardGift", &ChangeCar::ClickRewardGift)
        .Method("BuyCar", &ChangeCar::BuyCar)
        .Method("CheckUnlocked", &ChangeCar::CheckUnlocked)
        .Method("NextCar", &ChangeCar::NextCar)
        .Method("BackCar", &ChangeCar::BackCar)
        .Method("EnoughMoney", &ChangeCar::EnoughMoney)
        .Method("NoMoney", &ChangeCar::NoMoney)
        .Method("reviewFinish", &ChangeCar::reviewFinish)
        .Method("confirmComment", &ChangeCar::confirmComment)
        .Method("inMenuReview", &ChangeCar::inMenuReview)
        .Method("closePanelComment", &ChangeCar::closePanelComment)
        .Method("NuevoCoche", &ChangeCar::NuevoCoche)
        .Method("BeepBeep", &ChangeCar::BeepBeep)
        .Method("EventPaint", &ChangeCar::EventPaint)
        .Method("EventVinilo", &ChangeCar::EventVinilo)
        .Method("EventLlanta", &ChangeCar::EventLlanta)
        .Method("EventPintarLlanta", &ChangeCar::EventPintarLlanta)
        .Method("EventAleron", &ChangeCar::EventAleron)
        .Method("EventColorNitro", &ChangeCar::EventColorNitro);
}

// Answers from the `unlockCar` copy, not from the preferences, so a purchase shows only after the
// copy is updated. Bike 0 needs no flag, and a number outside the list counts as not owned.
bool ChangeCar::Owned(int n) const {
    if (n == 0) return true;
    return n > 0 && n < static_cast<int>(unlockCar.size()) && unlockCar[n] == 1;
}

// False as well while the manager has not been looked up or does not exist, so the review steps
// treat both like a missing connection.
bool ChangeCar::RewardedReady() {
    auto* r = rewarded_.get();
    return r && r->IsVideoReady();
}

void ChangeCar::Awake() {
    // The catalogue defaults unless the scene set its own figures.
    const auto& cat = Catalogue();
    // A list of any other length is replaced whole, so later code can index it with every bike
    // number from 0 to 17.
    if (car.size() != kBikes) {
        car.assign(kBikes, 0);
        for (int i = 0; i < kBikes; ++i) car[i] = cat[i].price;
    }
    if (powerCar.size() != kBikes) {
        powerCar.assign(kBikes, 0);
        for (int i = 0; i < kBikes; ++i) powerCar[i] = cat[i].power;
    }
    if (speedCar.size() != kBikes) {
        speedCar.assign(kBikes, 0);
        for (int i = 0; i < kBikes; ++i) speedCar[i] = cat[i].speed;
    }
    // No bike but 0 counts as owned until `UpdateCarsBuy` fills this in from `Start`.
    unlockCar.assign(kBikes, 0);
    CarSelected = Carint = Prefs::GetInt(saved::kCarSelected);
    // `Carint` indexes the price and figure lists without further checks in several methods, so a
    // bad saved number has to be stopped here.
    if (Carint < 0 || Carint >= kBikes) {
        Log::WarningF("ChangeCar: saved \"CarSelected\" is {}, outside 0..17; the garage shows bike 0", Carint);
        CarSelected = Carint = 0;
    }
    if (auto* custom = CustomScript.get()) custom->CarInt = Carint;
    coins = Prefs::GetInt(saved::kCoins);
    commentInt = Prefs::GetInt(saved::kCommentInt);
}

void ChangeCar::Start() {
    // 1..3
    SelectVehicle();
    menu_ = eng::Handle<ManagerMenu>(gameObject()->GetComponent<ManagerMenu>());
    if (auto* m = menu_.get()) zoneInt = m->ZonaMenu;
    UpdateSliders();
    UpdateCarsBuy();
    // 4. goals in the player's units
    distance = Prefs::GetFloat(saved::kDistance);
    recompensasEncontradas = Prefs::GetInt(saved::kRecompensasEncontradas);
    if (Prefs::GetInt(saved::kIntUnits) != 0) {
        typeDistance = "MI";
        // Distance and both goals are scaled together, so each comparison comes out as it would in
        // kilometres. The goals are changed in place, which means this step may run only once per
        // component.
        distance *= milleConversion;
        distanceCar1 *= milleConversion;
        distanceCar2 *= milleConversion;
    } else {
        typeDistance = "KM";
    }
    // 5. progress prefixes
    if (auto* loc = LocalizationManager::Instance.get()) {
        distancePrefix = loc->GetStringFromCode("objetivosSTO3", "");
        bundlePrefix = loc->GetStringFromCode("blockRecompensas", "");
    }
    // 6. the rewarded manager
    if (auto* go = eng::GameObject::Find("Rewarded")) rewarded_ = eng::Handle<AdmobManagerRewarded>(go->GetComponent<AdmobManagerRewarded>());
    // 7. the review request
    oneTimeCommnetPopUp = Prefs::GetInt(saved::kOneTimeCommnetPopUp);
    timerPlaying = Prefs::GetFloat(saved::kTimerPlaying);
    // All four must hold: enough time played, a rewarded video ready, no review given, and the
    // request not dismissed before. The video matters because `reviewFinish` refuses to go on
    // without one.
    if (timerPlaying >= timeToComment && RewardedReady() && commentInt == 0 && oneTimeCommnetPopUp == 0)
        SetShown(panelComment, true);
    // 8, 9
    if (commentInt == 1) SetShown(reviewMenuB, false);
    CheckUnlocked();
    // Labels of the goal bikes need the goals read above.
    SelectVehicle();
    // 10
    StartRoutine(ArrowHint());
}

eng::Routine ChangeCar::ArrowHint() {
    for (;;) {
        SetShown(NextCarAnim, true);
        SetShown(PrevCarAnim, true);
        co_await eng::WaitForSeconds{0.75f};
        SetShown(NextCarAnim, false);
        SetShown(PrevCarAnim, false);
        co_await eng::WaitForSeconds{0.75f};
    }
}

eng::Routine ChangeCar::BuyAttention() {
    co_await eng::WaitForSeconds{1.1f};
    // Read after the wait, not before it: moving on to a bike the coins do not cover within the
    // 1.1 s clears the flag, and the button stays still.
    if (!desbloqueable) co_return;
    if (auto* b = BuyButton.get())
        if (auto* anim = b->gameObject()->GetComponent<eng::Animator>()) anim->Play("Dynamic_2 Buy");
}

void ChangeCar::ShowOwnedSet(bool owned) {
    SetShown(DriveButton, owned);
    SetShown(CustomizeButton, owned);
    SetShown(BuyButton, !owned);
}

// Grey only signals that the bike is out of reach. The button still takes presses, which
// `SelectVehicle` then sends to `NoMoney`.
void ChangeCar::Tint(bool white) {
    if (auto* b = BuyButton.get())
        if (auto* img = b->gameObject()->GetComponent<eng::ui::Image>())
            img->color = white ? eng::Color{1, 1, 1, 1} : eng::Color{0.5f, 0.5f, 0.5f, 1};
}

// The one place that turns `Carint` into what the screen shows, called after each change of bike,
// balance or ownership. It saves nothing: a bike looked at becomes the selection only through
// `selectCar`. The balance is read again first because the affordability test below depends on it.
void ChangeCar::SelectVehicle() {
    // 1
    coins = Prefs::GetInt(saved::kCoins);
    if (auto* showcase = BikeShowcase.get()) showcase->Show(Carint);
    // 2
    auto* buy = BuyButton.get();
    auto* confirm = ConfirmBuyButton.get();
    // Listeners add up, so without this each redraw would leave the last bike's action on the
    // button, and one press would run several.
    if (buy) buy->onClick.RemoveAllListeners();
    if (confirm) confirm->onClick.RemoveAllListeners();
    // The listeners hold a handle instead of `this`, so a press after the component is gone finds
    // nothing and does nothing.
    eng::Handle<ChangeCar> self(this);
    auto wire = [self](eng::ui::Button* b, void (ChangeCar::*fn)()) {
        if (b) b->onClick.AddListener([self, fn] {
            if (auto* me = self.get()) (me->*fn)();
        });
    };
    // 4
    const bool owned = Owned(Carint);
    if (Carint == 0) {
        SetShown(BackBottom, false);
        SetShown(NextBottom, true);
        ShowOwnedSet(true);
    } else if (Carint >= 1 && Carint <= 13) {
        SetShown(BackBottom, true);
        SetShown(NextBottom, true);
        if (owned) {
            ShowOwnedSet(true);
        } else {
            ShowOwnedSet(false);
            int price = car[Carint];
            SetText(priceText, "$ " + std::to_string(price));
            // An exact balance is enough: 4000 coins buy bike 1 at 4000, 3999 do not. When
            // affordable, the buy button only opens the confirm panel, and the panel's own button
            // is the one that reaches `BuyCar`.
            if (coins < price) {
                wire(buy, &ChangeCar::NoMoney);
                Tint(false);
                desbloqueable = false;
            } else {
                wire(buy, &ChangeCar::EnoughMoney);
                wire(confirm, &ChangeCar::BuyCar);
                Tint(true);
                desbloqueable = true;
                StartRoutine(BuyAttention());
            }
        }
    } else if (Carint == 14) {
        SetShown(BackBottom, true);
        SetShown(NextBottom, true);
        if (owned) {
            ShowOwnedSet(true);
        } else {
            StartRoutine(BuyAttention());
            desbloqueable = true;
            Tint(true);
            ShowOwnedSet(false);
            // No confirm panel here, since no coins are spent; `BuyCar` passes bike 14 on to the
            // review step.
            wire(buy, &ChangeCar::BuyCar);
        }
    } else if (Carint == 15 || Carint == 16 || Carint == 17) {
        SetShown(BackBottom, true);
        SetShown(NextBottom, Carint != 17);
        if (owned) {
            ShowOwnedSet(true);
        } else {
            ShowOwnedSet(false);
            // Bike 17 is measured by the rewards found, 15 and 16 by the distance ridden. Once the
            // goal is met the buy button claims the bike directly; until then it leads to
            // `NoMoney`, which for these bikes only shakes the goal panel.
            bool met = Carint == 17 ? recompensasEncontradas >= totalRecompensas
                                    : distance >= (Carint == 15 ? distanceCar1 : distanceCar2);
            wire(buy, met ? &ChangeCar::BuyCar : &ChangeCar::NoMoney);
            Tint(met);
        }
    }
    // 5
    ShowInfo();
    // 6
    bool customise = CustomizeButton && CustomizeButton.get()->gameObject()->activeSelf();
    SetShown(BCharacters, customise);
}

void ChangeCar::ShowInfo() {
    const bool owned = Owned(Carint) || Carint < 0 || Carint >= kBikes;
    if (Carint >= 0 && Carint <= 13) SetShown(priceText, true);
    // All flags start false and are applied together at the end, so whatever the previous bike had
    // on screen disappears without a case of its own. An owned bike leaves them all false.
    bool review = false, goalPanel = false, unlockLabel = false, distanceLabel = false, bundleLabel = false;
    if (!owned) {
        if (Carint == 14 && commentInt == 0) {
            review = true;
            SetShown(NewBikeSecond, false);
        } else if (Carint == 15 || Carint == 16) {
            float goal = Carint == 15 ? distanceCar1 : distanceCar2;
            goalPanel = distance < goal;
            unlockLabel = distanceLabel = true;
            SetShown(NewBikeSecond, distance >= goal);
            // Label and bar use different precision. With 120.5 ridden of 200 the label rounds to
            // 120/200 while the bar stands at 0.6025; at 199.6 the label already reads 200/200,
            // yet the bike stays locked because the test uses the unrounded distance.
            SetText(distanceText, fmt::format("{} {}/{} {}", distancePrefix, RoundEven(distance), RoundEven(goal), typeDistance));
            SetFill(fillDistance, distance >= goal ? 1.0f : distance / goal);
        } else if (Carint == 17) {
            goalPanel = recompensasEncontradas < totalRecompensas;
            unlockLabel = bundleLabel = true;
            SetShown(NewBikeSecond, recompensasEncontradas >= totalRecompensas);
            SetText(RecompensasText, fmt::format("{} {}/{}.", bundlePrefix, recompensasEncontradas, totalRecompensas));
            // The casts are needed: 3 of 12 as integers would divide to 0, as floats to 0.25. From
            // the goal on, the bar is simply full, which also avoids dividing when the total is 0.
            SetFill(fillDistance, recompensasEncontradas >= totalRecompensas
                                      ? 1.0f
                                      : static_cast<float>(recompensasEncontradas) / static_cast<float>(totalRecompensas));
        }
    }
    SetShown(blockComment, review);
    SetShown(commentText, review);
    SetShown(panelDistance, goalPanel);
    SetShown(fillDistance, goalPanel);
    SetShown(desbloquearText, unlockLabel);
    SetShown(distanceText, distanceLabel);
    SetShown(RecompensasText, bundleLabel);
}

void ChangeCar::selectCar() {
    // Only an owned bike becomes the selection; a ride started while browsing rides the owned choice.
    if (Carint != 0 && Prefs::GetInt(saved::UnlockCar(Carint)) != 1) {
        Log::InfoF("ChangeCar: bike {} is not owned; the selection stays bike {}", Carint, CarSelected);
        Carint = CarSelected = Prefs::GetInt(saved::kCarSelected);
    }
    CarSelected = Carint;
    Prefs::SetInt(saved::kCarSelected, Carint);
    Prefs::SetInt(saved::kSoundBikeType, SoundSetOf(CarSelected));
    // Takes the class from `Carint`, so it has to follow the fallback above; otherwise the class
    // of a bike that was only being viewed would be stored.
    selectRange();
}

void ChangeCar::selectRange() { Prefs::SetString(saved::kClassCar, ClassOf(Carint)); }

void ChangeCar::backMenu() {
    // The fallback comes before `selectCar`, and the redraw after both, so the menu shows the bike
    // that was actually kept.
    if (Prefs::GetInt(saved::UnlockCar(Carint)) != 1) {
        CarSelected = Carint = Prefs::GetInt(saved::kCarSelected);
    }
    selectCar();
    SetShown(panelDistance, false);
    SetShown(BNextCar, true);
    SetShown(BPrevCar, true);
    SelectVehicle();
}

void ChangeCar::RefreshMenu() {
    if (auto* m = menu_.get()) m->loadInfoCar();
}

// Puts the gift bike on show, 7 for gift 1 and 11 for gift 2; nothing is granted until `BuyCar`
// runs. Any other number redraws the present bike.
void ChangeCar::ClickRewardGift(int intGift) {
    if (intGift == 1) Carint = 7;
    else if (intGift == 2) Carint = 11;
    SelectVehicle();
    RefreshMenu();
    UpdateSliders();
}

// Takes the bike on show by whichever way applies to it. The challenge gifts are tested first,
// because 7 and 11 also have prices and would otherwise be charged. Refused purchases return
// early; the other paths go on to `AfterTake`.
void ChangeCar::BuyCar() {
    const int n = Carint;
    bool gift1 = n == 7 && Prefs::GetInt(saved::DesafioCompletado(5)) == 1 && Prefs::GetInt(saved::kMotoDesafio1) == 0;
    bool gift2 = n == 11 && Prefs::GetInt(saved::DesafioCompletado(10)) == 1 && Prefs::GetInt(saved::kMotoDesafio2) == 0;
    if (gift1 || gift2) {
        unlockCar[n] = 1;
        Prefs::SetInt(saved::UnlockCar(n), 1);
        // Marks the gift as used, so the same challenge cannot give the bike twice.
        Prefs::SetInt(gift1 ? saved::kMotoDesafio1 : saved::kMotoDesafio2, 1);
        sdk::Analytics::LogEvent(gift1 ? "Desbloqueo_Moto_Desafio_1" : "Desbloqueo_Moto_Desafio_2");
    } else if (n >= 1 && n <= 13) {
        // A second press (a double tap, a stale button) must never charge again or below zero.
        int price = car[n];
        // The local `saved` does not get in the way of `saved::` below: a name before `::` is
        // looked up only among namespaces and types. The balance is read fresh, so the check does
        // not rest on the member set at the last redraw.
        int saved = Prefs::GetInt(saved::kCoins);
        if (Prefs::GetInt(saved::UnlockCar(n)) == 1) {
            Log::InfoF("ChangeCar: bike {} is already owned; nothing spent", n);
            return;
        }
        if (saved < price) {
            Log::WarningF("ChangeCar: bike {} costs {} but the balance is {}; nothing spent", n, price, saved);
            SetShown(panelConfirm, false);
            return;
        }
        // With 5500 coins and a price of 5000 this leaves 500. Only the member changes here;
        // `AfterTake` writes it to the preferences.
        coins = saved - price;
        Prefs::SetInt(saved::UnlockCar(n), 1);
        sdk::Analytics::LogEvent(Catalogue()[n].event);
        sdk::Analytics::LogEvent("spend_virtual_currency",
                                 {{"item_name", "Motorcycle"}, {"value", price}, {"virtual_currency_name", "money"}});
    } else if (n == 14) {
        if (RewardedReady()) reviewFinish();
        else SetShown(PanelInternet, true);
    } else if (n >= 15 && n <= 17) {
        unlockCar[n] = 1;
        Prefs::SetInt(saved::UnlockCar(n), 1);
        sdk::Analytics::LogEvent(Catalogue()[n].event);
    }
    AfterTake();
}

void ChangeCar::AfterTake() {
    // Has to come before `SelectVehicle`, which loads `coins` from the preferences and would bring
    // back the balance from before the purchase. For a bike that cost nothing this writes back the
    // balance last read.
    Prefs::SetInt(saved::kCoins, coins);
    SetText(TextCoins, "$ " + std::to_string(coins));
    SetShown(Fade, false);
    SetShown(panelConfirm, false);
    // Bike 14 gets its redraw, sound and showcase from `confirmComment`, once the player has
    // closed the thanks panel. For the others the copy of the flags is refreshed first, so the
    // redraw shows the drive button.
    if (Carint != 14) {
        UpdateCarsBuy();
        SelectVehicle();
        SoundsEffects::PlaySounds("CarStart");
        newCar = true;
    }
    SetShown(NewBikeSecond, false);
}

// Shows the new-bike notice while at least one goal is met and its bike not yet taken. It relies
// on `Owned`, so the flags must have been loaded first.
void ChangeCar::CheckUnlocked() {
    bool earned = (distance >= distanceCar1 && !Owned(15)) || (distance >= distanceCar2 && !Owned(16)) ||
                  (recompensasEncontradas >= totalRecompensas && !Owned(17));
    SetShown(NewBikeMain, earned);
}

// Sets only the targets, as shares of the maximum; `Update` moves the bars towards them.
void ChangeCar::UpdateSliders() {
    if (Carint < 0 || Carint >= kBikes) return;
    power = powerCar[Carint] / maxPowerCar;
    speed = speedCar[Carint] / maxSpeedCar;
}

void ChangeCar::UpdateCarsBuy() {
    unlockCar.assign(kBikes, 0);
    // Starts at 1 because `Owned` answers for bike 0 without a flag.
    for (int i = 1; i < kBikes; ++i) unlockCar[i] = Prefs::GetInt(saved::UnlockCar(i));
    commentInt = Prefs::GetInt(saved::kCommentInt);
}

void ChangeCar::NextCar() {
    if (Carint >= kBikes - 1) return;  // the next arrow is hidden on the last bike
    // Nothing else is needed for the customisation: `Update` notices that its bike number differs
    // and loads the right one.
    ++Carint;
    SelectVehicle();
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    RefreshMenu();
    UpdateSliders();
}

void ChangeCar::BackCar() {
    if (Carint <= 0) return;  // the back arrow is hidden on bike 0
    --Carint;
    SelectVehicle();
    SoundsEffects::PlaySounds("ChangeSoundEffect");
    RefreshMenu();
    UpdateSliders();
}

void ChangeCar::EnoughMoney() { SetShown(panelConfirm, true); }

void ChangeCar::NoMoney() {
    // The bikes below 15 lack coins, the ones from 15 on an unmet goal, so the latter point at the
    // goal panel already on screen.
    if (Carint < 15) {
        SetShown(panelNoMoney, true);
        return;
    }
    if (auto* panel = panelDistance.get())
        if (auto* anim = panel->GetComponent<eng::Animator>()) anim->Play("BlockAnim");
    SoundsEffects::PlaySounds("ChangeSoundEffect");
}

void ChangeCar::reviewFinish() {
    // Checked again although `BuyCar` has done so, because this method can also be called by name
    // without it.
    if (!RewardedReady()) {
        SetShown(PanelInternet, true);
        return;
    }
    eng::Application::OpenURL(storeUrl);
    // Starts the half-second count in `Update`. The unlock is saved at once, so it holds even if
    // the game is closed while the store page is open.
    commentBool = true;
    Prefs::SetInt(saved::UnlockCar(14), 1);
    Prefs::SetInt(saved::kCommentInt, 1);
    Prefs::SetInt(saved::kOneTimeCommnetPopUp, 1);
}

void ChangeCar::confirmComment() {
    // When the request was opened from the menu, another bike may be on show; this brings up bike
    // 14 and the garage before the showcase starts.
    if (inMenuReviewB) {
        Carint = 14;
        SelectVehicle();
        RefreshMenu();
        UpdateSliders();
        if (auto* m = menu_.get()) m->ClickGarage();
    }
    sdk::Analytics::LogEvent("Click_Comentario");
    sdk::Analytics::LogEvent("Unlocked_450SXF");
    SetShown(reviewMenuB, false);
    SetShown(panelThanksComment, false);
    commentBool = false;
    newCar = true;
    SoundsEffects::PlaySounds("CarStart");
    // Loads the flags that `reviewFinish` saved; only the redraw after it shows bike 14 as owned.
    UpdateCarsBuy();
    SelectVehicle();
}

void ChangeCar::closePanelComment() {
    // `Start` reads this flag, so the request does not open by itself again.
    Prefs::SetInt(saved::kOneTimeCommnetPopUp, 1);
    SetShown(panelComment, false);
}

void ChangeCar::NuevoCoche() {
    if (!NewBikeMain || !NewBikeMain.get()->activeSelf()) return;
    // Later tests overwrite earlier ones: with 15 and 17 both earned, 17 is shown.
    if (distance >= distanceCar1 && !Owned(15)) Carint = 15;
    if (distance >= distanceCar2 && !Owned(16)) Carint = 16;
    if (recompensasEncontradas >= totalRecompensas && !Owned(17)) Carint = 17;
    SelectVehicle();
    RefreshMenu();
    UpdateSliders();
}

void ChangeCar::BeepBeep() { SoundsEffects::PlaySounds("CarBeepBeep"); }

void ChangeCar::CustomisationEvent(const char* event) {
    // Logged before the lookups, so the event counts even when the overlay cannot be shown.
    sdk::Analytics::LogEvent(event);
    auto* canvas = eng::GameObject::FindWithTag("Canvas");
    auto overlay = fakeLoading.Load<eng::Template>();
    if (!canvas || !overlay) {
        Log::WarningF("ChangeCar: no {}; the fake loading is not shown", !canvas ? "object tagged \"Canvas\"" : "fake-loading template");
        return;
    }
    eng::Instantiate(*overlay, canvas->transform());
}

void ChangeCar::PlayFade(const char* state) {
    if (auto* go = Fade.get())
        if (auto* anim = go->GetComponent<eng::Animator>()) anim->Play(state);
}

void ChangeCar::Update() {
    const float dt = eng::Time::deltaTime();
    // 1. the customisation follows the shown bike
    if (auto* custom = CustomScript.get(); custom && custom->CarInt != Carint) {
        custom->CarInt = Carint;
        custom->LoadCustomizacion();
    }
    // 2. no browsing from the customise hub
    if (auto* m = menu_.get(); m && m->ZonaMenu != zoneInt) {
        zoneInt = m->ZonaMenu;
        bool browse = zoneInt != 2;
        if (auto* b = BNextCar.get()) b->interactable = browse;
        if (auto* b = BPrevCar.get()) b->interactable = browse;
    }
    // 3. bars
    auto bar = [dt](const eng::Handle<eng::ui::Image>& h, float target) {
        // Moves 0.3 of the full bar per second, so 0.2 to 0.5 takes about a second. Within 0.01 of
        // the target it stops, which keeps the bar from trembling around it.
        if (auto* img = h.get(); img && std::abs(target - img->fillAmount) > 0.01f)
            img->fillAmount += (target > img->fillAmount ? 1.0f : -1.0f) * 0.3f * dt;
    };
    bar(PowerImg, power);
    bar(SpeedImg, speed);
    // 4. the new-bike showcase
    bool skipTap = false;
    if (newCar) {
        SetShown(Fade, true);
        Timer += dt;
        // The showcase runs on `Timer`: garage panels give way to the camera after 0.5 s, the
        // closing fade plays from 19.5, the panels return after 20, and at 20.5 the count resets
        // for the next bike.
        if (Timer > 0.5f) {
            SetShown(ShowcaseCamera, true);
            SetShown(DoubleTapHint, true);
            SetShown(PanelGaraje, false);
            SetShown(PanelTop, false);
            if (Timer < 1.5f) PlayFade("DegradadoNegativo");
        }
        if (Timer > 19.5f && Timer < 20) PlayFade("_2DegradadoPositivo");
        if (Timer > 20) {
            SetShown(ShowcaseCamera, false);
            SetShown(DoubleTapHint, false);
            PlayFade("DegradadoNegativo");
            SetShown(PanelGaraje, true);
            SetShown(PanelTop, true);
        }
        if (Timer > 20.5f) {
            newCar = false;
            Timer = 0;
            skipTap = true;
        }
    }
    // 5. a double tap cuts the showcase to its last second
    if (!skipTap && Timer > 2 && Timer < 19 && eng::Input::GetMouseButtonDown(0)) {
        double now = eng::Time::time();
        if (now < _doubleTapTimeD + 0.3) Timer = 19;
        _doubleTapTimeD = now;
    }
    // 6. the thanks panel half a second after the store page opened
    if (commentBool) {
        timeComent += dt;
        if (timeComent > 0.5f) {
            SetShown(panelComment, false);
            SetShown(panelThanksComment, true);
            // Cleared together with the count, so the panel opens once and the next review starts
            // from zero.
            commentBool = false;
            timeComent = 0;
        }
    }
}
