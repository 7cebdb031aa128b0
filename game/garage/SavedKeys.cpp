#include "game/garage/SavedKeys.h"

#include <fmt/format.h>

#include "engine/prefs/Prefs.h"

namespace saved {

std::string UnlockCar(int n) { return fmt::format("unlockCar{}", n); }
std::string Character(int i) { return fmt::format("character_{}", i); }
std::string CharacterAds(int i) { return fmt::format("character_{}_ads", i); }
std::string MotoColor(int n) { return fmt::format("moto{}_Color", n); }
std::string MotoColorWheel(int n) { return fmt::format("moto{}_ColorWheel", n); }
std::string MotoVinyl(int n) { return fmt::format("moto{}_Vinyl", n); }
std::string MotoColorNeon(int n) { return fmt::format("moto{}_ColorNeon", n); }
std::string DesafioCompletado(int n) { return fmt::format("Desafio_{}_Completado", n); }
std::string Entrada(std::string_view zone) { return fmt::format("Entrada_{}", zone); }
std::string Presentacion(std::string_view zone) { return fmt::format("Presentacion_{}", zone); }
std::string ModelNos(std::string_view model) { return fmt::format("{}NOS", model); }

bool GrantFirstRunCoins() {
    using eng::Prefs;
    if (Prefs::GetInt(kFirstCoins) != 0) return false;
    Prefs::SetInt(kCoins, kFirstRunCoins);
    Prefs::SetInt(kFirstCoins, 1);
    Prefs::SetInt(kDistanciasSuperadas, 1);
    Prefs::SetInt(kMultiplica, 1);
    Prefs::SetInt(kMultiplicaM, 1);
    // Without this the migration would clear bikes won in the first rides (the ladder's bike 7,
    // the goal bikes 16 and 17) and the bike choice the first time the menu opens.
    Prefs::SetInt(kLegacyBikesRefunded, 1);
    return true;
}

}  // namespace saved
