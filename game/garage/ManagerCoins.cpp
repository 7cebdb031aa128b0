/*
 * Keeps the coin balance in the saved preferences and mirrors it in the static coins and in the
 * label on screen. Each change reads the saved balance, writes the new one, then copies it to
 * coins and redraws the label. Awake finds the label before Start loads and shows the balance.
 */
#include "game/garage/ManagerCoins.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"
#include "sdk/Analytics.h"

ENG_COMPONENT(ManagerCoins, eng::Behaviour);

using eng::Log;
using eng::Prefs;

namespace {
const bool g_reset = eng::StaticReset::Register([] {
    ManagerCoins::coins = 0;
    ManagerCoins::TextCoins = {};
});
}

void ManagerCoins::Describe(eng::TypeBuilder<ManagerCoins>& t) {
    // The operations are static so that any screen can spend without a link; buttons and the
    // probe reach them through the wallet.
    t.Method("AddMoney", &ManagerCoins::AddMoney)
        .Method("AddCoins", &ManagerCoins::BoundAddCoins)
        .Method("SubstactCoins", &ManagerCoins::BoundSubstactCoins)
        .Method("UpdateCoinsText", &ManagerCoins::BoundUpdateCoinsText);
}

std::string ManagerCoins::CoinsLabel(int amount) { return "$ " + std::to_string(amount); }

void ManagerCoins::Awake() {
    eng::Screen::SetSleepTimeout(eng::SleepTimeout::NeverSleep);
    eng::ui::Text* label = nullptr;
    // An object without a text label leaves null here, and UpdateCoinsText then skips the drawing
    // while the balance still changes.
    if (auto* go = eng::GameObject::Find("TextCoins")) label = go->GetComponent<eng::ui::Text>();
    if (!label) Log::Warning("ManagerCoins: no object \"TextCoins\" with a text label; the balance is not shown");
    TextCoins = eng::Handle<eng::ui::Text>(label);
}

void ManagerCoins::Start() {
    // The grant comes before the balance is read, so coins it saves are included. The device class
    // is logged only when the grant reports true.
    if (saved::GrantFirstRunCoins()) LogDeviceClass(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
    coins = Prefs::GetInt(saved::kCoins);
    if (coins < 0)
        Log::WarningF("ManagerCoins: saved \"coins\" is {}, below 0; shown and kept as it is until coins are added",
                      coins);
    UpdateCoinsText();
}

void ManagerCoins::AddMoney() { AddCoins(kAddMoneyCoins); }

void ManagerCoins::AddCoins(int valor) {
    // Starts from the saved value, not from coins, so it also works before Start has filled coins:
    // 300 saved and 50 added gives 350.
    int sum = Prefs::GetInt(saved::kCoins) + valor;
    Prefs::SetInt(saved::kCoins, sum);
    coins = sum;
    UpdateCoinsText();
}

void ManagerCoins::UpdateCoinsText() {
    if (auto* label = TextCoins.get()) label->text = CoinsLabel(coins);
}

void ManagerCoins::SubstactCoins(int valor) {
    int rest = Prefs::GetInt(saved::kCoins) - valor;
    Prefs::SetInt(saved::kCoins, rest);
    coins = rest;
    UpdateCoinsText();
    sdk::Analytics::LogEvent("spend_virtual_currency", {{"item_name", "Customization"},
                                                        {"value", valor},
                                                        {"virtual_currency_name", "money"}});
}

void ManagerCoins::LogDeviceClass(int width, int height, float dpi) {
    int longer = std::max(width, height), shorter = std::min(width, height);
    // Written as !(dpi > 0) so that a NaN is caught too; with the pixel check it keeps the
    // divisions below from a zero divisor.
    if (!(dpi > 0) || shorter <= 0) {
        Log::WarningF("ManagerCoins: the screen reports {}x{} pixels at {} dpi; no size can be worked out, "
                      "logged as a phone",
                      width, height, dpi);
        Log::Info("Getting device inches: 0");
        sdk::Analytics::LogEvent("Phone");
        return;
    }
    float w = static_cast<float>(width) / dpi, h = static_cast<float>(height) / dpi;
    float diagonal = std::sqrt(w * w + h * h);
    Log::InfoF("Getting device inches: {}", diagonal);
    // Integer division, so ratio < 2 means the longer side is less than twice the shorter.
    // 2560x1600 at 320 dpi is 8 by 5 inches, diagonal about 9.4, ratio 1; 2400x1080 gives 2 and
    // counts as a phone at any size.
    int ratio = longer / shorter;
    sdk::Analytics::LogEvent(diagonal > kTabletInches && ratio < 2 ? "Tablet" : "Phone");
}
