#include "game/garage/RefundManager.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/ManagerCoins.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(RefundManager, eng::Behaviour);

using eng::Prefs;

void RefundManager::Describe(eng::TypeBuilder<RefundManager>& t) {
    t.Field("bonusPerCar", &RefundManager::bonusPerCar)
        .Field("refundedKey", &RefundManager::refundedKey)
        .Field("popupPanel", &RefundManager::popupPanel);
    t.Method("TryGrantLegacyRefund", &RefundManager::TryGrantLegacyRefund).Method("ClosePopup", &RefundManager::ClosePopup);
}

void RefundManager::Start() { TryGrantLegacyRefund(); }

void RefundManager::TryGrantLegacyRefund() {
    // 1. Once per install.
    if (Prefs::GetInt(refundedKey) == 1) return;

    // 2. What the old catalogue owned (index 0, the free bike, is not paid back).
    std::array<bool, 20> owned{};
    int sum = 0, count = 0;
    for (int k = 1; k <= 19; ++k) {
        if (Prefs::GetInt(saved::UnlockCar(k)) != 1) continue;
        owned[static_cast<size_t>(k)] = true;
        sum += priceByIndex[static_cast<size_t>(k)] + bonusPerCar;
        ++count;
    }

    // 3. Pay it.
    if (count > 0 && sum >= 1) {
        Prefs::SetInt(saved::kCoins, Prefs::GetInt(saved::kCoins) + sum);
        eng::Log::InfoF("RefundManager: {} old bikes refunded with {} coins", count, sum);
        if (auto* panel = popupPanel.get()) panel->SetActive(true);
        // The wallet may have shown the balance already this frame: let it show the refund too.
        ManagerCoins::AddCoins(0);
    }

    // 4. The old regular bikes are gone; 0, 14 and 15 keep their flags.
    for (int k = 1; k <= 13; ++k) Prefs::SetInt(saved::UnlockCar(k), 0);

    // 5. The old special bikes move by the marks of step 2, so one moved onto an old special
    //    index cleared a pair earlier is not lost.
    for (auto [from, to] : LegacyToNewSpecialCars) {
        if (owned[static_cast<size_t>(from)] && Prefs::GetInt(saved::UnlockCar(to)) == 0)
            Prefs::SetInt(saved::UnlockCar(to), 1);
        Prefs::SetInt(saved::UnlockCar(from), 0);
    }

    // 6. Done; the choice returns to bike 0 with its class and sound set, so that the missions and
    //    the engine sound do not keep reading the old bike's.
    Prefs::SetInt(refundedKey, 1);
    Prefs::SetInt(saved::kCarSelected, 0);
    Prefs::SetString(saved::kClassCar, kBike0Class);
    Prefs::SetInt(saved::kSoundBikeType, kBike0SoundType);
    Prefs::Save();
}

void RefundManager::ClosePopup() {
    if (auto* panel = popupPanel.get()) panel->SetActive(false);
}

std::string RefundManager::GetPopupText(const std::string& code, const std::string& fallback) const {
    (void)code;
    return fallback;
}
