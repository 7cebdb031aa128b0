#pragma once
// Attribution stand-in (Singular): initialisation with its configured settings.
namespace sdk {

class Attribution {
public:
    /// Scripted by "attribution.init"; failures are logged by the stand-in itself.
    static void Initialize();
    static int Initializations();
    static bool Initialized();
};

}  // namespace sdk
