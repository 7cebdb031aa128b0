#pragma once
// The car-controller package's settings asset. Only the values the rest of the game reads are
// declared; a missing asset gives the defaults below with a warning.
#include <memory>
#include <string>

#include "engine/content/Asset.h"
#include "engine/input/KeyCode.h"

class Kadrel_Settings : public eng::Asset {
public:
    enum class Units { KMH = 0, MPH = 1 };
    enum class MobileController { TouchScreen = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

    static constexpr const char* kResourcePath = "Kadrel Assets/Kadrel_Settings";

    eng::KeyCode changeCameraKB = eng::KeyCode::C;  ///< cycles the camera rig's mode
    std::string KadrelLayer = "KadrelVehicle";       ///< the package's own layer; the rig's occlusion test ignores it
    Units units = Units::KMH;
    MobileController mobileController = MobileController::TouchScreen;

    static void Describe(eng::AssetBuilder<Kadrel_Settings>& b);

    /// Loaded once from kResourcePath and kept; never null.
    static Kadrel_Settings* Instance();
};

template <> struct eng::EnumNames<Kadrel_Settings::Units> { static constexpr std::array names{"KMH", "MPH"}; };
template <> struct eng::EnumNames<Kadrel_Settings::MobileController> {
    static constexpr std::array names{"TouchScreen", "Gyro", "SteeringWheel", "Joystick"};
};
