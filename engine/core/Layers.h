/*
 * Maps layer indices 0 to 31 to names and holds sets of layers as bits of an int, bit n standing
 * for layer n.
 */
#pragma once
// Named layers (32) and layer masks.
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kIgnoreRaycast = 2;
    /// -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
    static int GetMask(std::initializer_list<std::string_view> names);
};

struct LayerMask {
    int value = ~0;
    static LayerMask Everything() { return {~0}; }
    static LayerMask Nothing() { return {0}; }
    // The range test comes first because shifting by a negative count or by 32 is undefined.
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
};

}  // namespace eng
