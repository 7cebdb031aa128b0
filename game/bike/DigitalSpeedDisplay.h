#pragma once
// The dash digits of a bike: the speed (in the player's unit) or the gear, written into the dash
// renderer's property block for the segment-display shader, only when the number changes. By
// default the dash shows only in the first-person view.
#include <array>
#include <climits>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

class BikeControl;

enum class DisplayMode { Speed = 0, Gear = 1 };
template <> struct eng::EnumNames<DisplayMode> { static constexpr std::array names{"Speed", "Gear"}; };

class DigitalSpeedDisplay : public eng::Behaviour {
public:
    static constexpr float KmhToMph = 0.621371f;
    /// The value the shader draws as dashes.
    static constexpr int DashValue = -1;
    /// The shader the dash material needs.
    static constexpr const char* kShaderName = "Custom/SegmentDisplay";

    DisplayMode mode = DisplayMode::Speed;
    eng::Handle<BikeControl> bike;       ///< the first one among the parents when unset
    bool onlyInFirstPerson = true;       ///< hidden in the chase view
    bool usePlayerUnits = true;          ///< follow the saved "intUnits" (0 km/h, 1 mph)
    bool overrideColors = false;
    eng::Color bgColor{0.557f, 0.627f, 0.667f, 1};
    eng::Color segColor{0.16f, 0.18f, 0.22f, 1};
    eng::Handle<eng::Renderer> _renderer;
    eng::MaterialPropertyBlock _block;
    bool _useMph = false;
    int _lastShown = INT_MIN;            ///< the minimum forces the next write

    static void Describe(eng::TypeBuilder<DigitalSpeedDisplay>& t);

    void SetColorOverride(const eng::Color& background, const eng::Color& segments);
    /// Reads the saved unit again and forces the next write.
    void RefreshUnits();
    eng::Color BgColor() const { return bgColor; }
    eng::Color SegColor() const { return segColor; }
    bool OverridesColors() const { return overrideColors; }
    /// The number shown for the bike's state now.
    int ValueNow() const;

    /// Finds the renderer and the bike, reads the unit and applies the colours.
    void Awake() override;
    /// Follows the view switch while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void OnViewChanged(bool firstPerson);
    void ApplyColors();
    eng::Subscription viewChanged_;
};
