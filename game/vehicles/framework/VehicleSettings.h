#pragma once
// The vehicle framework's settings assets, read through the static accessor `B`. The root asset
// "Settings" is required game data: when it is missing there is no fallback, only one error.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/ContentFields.h"
#include "game/bike/NestedFields.h"

/// A layer number that converts to int wherever a layer is wanted.
struct Layer {
    int value = 0;
    operator int() const { return value; }
};
template <> struct eng::FieldCodec<Layer> {
    static std::string Kind() { return "layer"; }
    static Json Save(const Layer& l, SaveContext& c) { return FieldCodec<int>::Save(l.value, c); }
    static bool Load(Layer& l, const Json& j, LoadContext& c) {
        if (!FieldCodec<int>::Load(l.value, j, c)) return false;
        if (l.value < 0 || l.value > 31) {
            c.Error(fmt::format("layer {} is outside 0..31", l.value));
            l.value = 0;
            return false;
        }
        return true;
    }
};

enum class MeasurementSystem { KM = 0, Mile = 1 };
template <> struct eng::EnumNames<MeasurementSystem> { static constexpr std::array names{"KM", "Mile"}; };

struct GameSettings {
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;  ///< speed unit of the displays
    Layer LayerForAiDetection;  ///< layer of every vehicle's "Collider for AI detection" trigger
    /// Vehicle templates the framework's scene controller may spawn; empty at construction.
    std::vector<eng::AssetRef<eng::Template>> AvailableVehicles;
    /// The platform reports a mobile device (never on the desktop or headless).
    bool IsMobilePlatform() const;
};
template <> struct NestedFields<GameSettings> {
    static constexpr const char* kName = "GameSettings";
    template <typename F> static void Each(GameSettings& s, F f) {
        f("EnumMeasurementSystem", s.EnumMeasurementSystem);
        f("LayerForAiDetection", s.LayerForAiDetection);
        f("AvailableVehicles", s.AvailableVehicles);
    }
};

struct ResourcesSettings {
    eng::AssetRef<eng::Template> PlayerControllerTemplate;
    eng::AssetRef<eng::Template> PlayerControllerTemplate_ForMobile;
    eng::AssetRef<eng::Template> MainCameraTemplate;
    /// Built when a scene has no ground detection of its own.
    eng::AssetRef<eng::Template> DefaultGroundDetection;
};
template <> struct NestedFields<ResourcesSettings> {
    static constexpr const char* kName = "ResourcesSettings";
    template <typename F> static void Each(ResourcesSettings& s, F f) {
        f("PlayerControllerTemplate", s.PlayerControllerTemplate);
        f("PlayerControllerTemplate_ForMobile", s.PlayerControllerTemplate_ForMobile);
        f("MainCameraTemplate", s.MainCameraTemplate);
        f("DefaultGroundDetection", s.DefaultGroundDetection);
    }
};

/// The root asset at packaged-resource path "Settings".
class VehicleSettings : public eng::Asset {
public:
    static constexpr const char* kResourcePath = "Settings";
    ::GameSettings GameSettings;
    ::ResourcesSettings ResourcesSettings;
    static void Describe(eng::AssetBuilder<VehicleSettings>& b);
};

/// Three layer masks nothing reads; kept so that the asset loads as authored.
class LayerSettings : public eng::Asset {
public:
    int ResetCarTrigger = 0;
    int RoadMask = 0;
    int VehicleMask = 0;
    static void Describe(eng::AssetBuilder<LayerSettings>& b);
};

/// Static access to the framework's settings.
class B {
public:
    /// Loads "Settings" on first use (and again while it is missing); null when the asset is
    /// missing, with one error line per failed attempt.
    static VehicleSettings* Settings();
    /// The game settings; without the asset a default set (after the error above), so that callers
    /// that cannot stop do not crash.
    static const ::GameSettings& GameSettings();
    static const ::ResourcesSettings& ResourcesSettings();
};
