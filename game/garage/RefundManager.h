#pragma once
// The one-time save migration from the older bike catalogue: pays back every old bike the player
// owned (its price plus a bonus), clears the old ownership flags, carries the old special bikes
// over to their new places and shows a popup when coins were paid. Runs once per install.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class RefundManager : public eng::Behaviour {
public:
    /// Coins paid on top of the price of each owned old bike.
    int bonusPerCar = 2000;
    /// The saved flag that marks the migration done.
    std::string refundedKey = "legacyBikesRefunded";
    /// Shown when a refund was paid; optional.
    eng::Handle<eng::GameObject> popupPanel;

    /// Price of each bike of the older catalogue by its old index 0..19.
    static constexpr std::array<int, 20> priceByIndex{0,     4000,  5000,  7000,  6500,  8500,  7500,
                                                      10000, 11000, 15000, 14000, 17000, 25000, 30000,
                                                      35000, 40000, 0,     0,     0,     0};
    /// Old index -> new index of the special bikes, visited in this order.
    static inline const std::vector<std::pair<int, int>> LegacyToNewSpecialCars{{16, 14}, {17, 15}, {18, 16}, {19, 17}};
    /// What the bike choice returns to with "CarSelected" 0: bike 0's class code and engine-sound set.
    static constexpr const char* kBike0Class = "D";
    static constexpr int kBike0SoundType = 0;

    static void Describe(eng::TypeBuilder<RefundManager>& t);
    /// At first frame: TryGrantLegacyRefund.
    void Start() override;

    /// The migration; does nothing once the flag named by refundedKey is 1.
    void TryGrantLegacyRefund();
    /// Close button of the popup.
    void ClosePopup();
    /// Hook for the popup's texts: returns `fallback` (the popup's texts are scene content).
    std::string GetPopupText(const std::string& code, const std::string& fallback) const;
};
