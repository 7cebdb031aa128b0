/*
 * Keeps one shared table of 32 layer names, built on first use and returned to the built-in names
 * by a registered reset. Lookups and masks read it live, so a rename affects later calls.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"

namespace eng {
namespace {
std::array<std::string, Layers::kCount> Defaults() {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
}
std::array<std::string, Layers::kCount>& Names() {
    static auto n = Defaults();
    // Being static, it registers the reset on the first call only.
    static bool reset = StaticReset::Register([] { n = Defaults(); });
    (void)reset;
    return n;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots such as 3 hold empty strings, so an empty query would otherwise match one.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer >= kCount) return none;
    return Names()[layer];
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) {
        Log::WarningF("Layers: layer {} is out of range 0..31", layer);
        return;
    }
    Names()[layer] = std::move(name);
}

int Layers::GetMask(std::initializer_list<std::string_view> names) {
    int m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Unknown names add no bit; "Water" and "UI" give 16 | 32 = 48.
        if (l >= 0) m |= 1 << l;
    }
    return m;
}

}  // namespace eng
