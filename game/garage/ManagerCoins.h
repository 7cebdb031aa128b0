#pragma once
// The coin wallet of the menu scene: shows the balance as "$ N" on the HUD label "TextCoins",
// keeps a process-wide display copy of the saved "coins", makes the first-run grant and is the
// way the customisation screens spend coins. Affordability is tested against the saved balance,
// never against the copy.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"

class ManagerCoins : public eng::Behaviour {
public:
    /// Display copy of the saved balance, refreshed at the wallet's start and by its own operations.
    static inline int coins = 0;
    /// The HUD coin label of the scene that created a wallet last; none once that scene is gone.
    static inline eng::Handle<eng::ui::Text> TextCoins;

    /// Coins one press of the add-money button gives.
    static constexpr int kAddMoneyCoins = 5000;
    /// A screen larger than this diagonal, in inches, and less than twice as long as wide is a tablet.
    static constexpr float kTabletInches = 6.5f;

    static void Describe(eng::TypeBuilder<ManagerCoins>& t);
    /// At creation: the screen never sleeps; finds "TextCoins".
    void Awake() override;
    /// At first frame: the first-run grant with the device-class event, then the balance on the label.
    void Start() override;

    /// Screen-button handler: adds 5000 coins.
    void AddMoney();
    /// Adds `valor` (may be negative) to the saved balance and the copy, and refreshes the label.
    static void AddCoins(int valor);
    /// Sets the label to "$ " + coins.
    static void UpdateCoinsText();
    /// Spends `valor` without checking the balance covers it (callers do), refreshes the label and
    /// logs "spend_virtual_currency".
    static void SubstactCoins(int valor);

    /// Logs "Getting device inches: <diagonal>" and the analytics event "Tablet" or "Phone" for a
    /// screen of width x height pixels at `dpi`. A screen without a size or density logs "Phone"
    /// with a warning instead of dividing by zero.
    static void LogDeviceClass(int width, int height, float dpi);
    /// "$ " followed by the amount in decimal.
    static std::string CoinsLabel(int amount);

private:
    void BoundAddCoins(int valor) { AddCoins(valor); }
    void BoundSubstactCoins(int valor) { SubstactCoins(valor); }
    void BoundUpdateCoinsText() { UpdateCoinsText(); }
};
