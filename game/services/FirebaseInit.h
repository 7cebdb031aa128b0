#pragma once
// Starts the online services in a fixed order with fixed gaps: the app-services dependency check,
// remote configuration, attribution, the ad-revenue bridge, then the ads. Lives on an object kept
// across scene loads, because the chain outlasts the boot scene.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/AdmobManagerBanner.h"
#include "sdk/AppServices.h"

class FirebaseInit : public eng::Behaviour {
public:
    /// Result of the last check; unspecified unavailability until one completes.
    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;
    eng::Handle<AdmobManagerBanner> admob;  ///< ends the chain
    bool isFirebaseInitializing = false;    ///< true during the 1-second guard after a start
    // The revenue bridge's credentials: platform settings, never serialised or logged.
    std::string mtgAppId;
    std::string mtgAppKey;

    static void Describe(eng::TypeBuilder<FirebaseInit>& t);
    void Awake() override;
    void OnDisable() override;

    /// Starts the chain unless a start happened less than 1 s (scaled) ago.
    void IniciarFirebase();
    /// Obtains the default app instance of the app services (creates it on first use).
    virtual void InitializeFirebase();

private:
    eng::Routine GuardRoutine();
    eng::Routine SdkRoutine();
    void OnDependencies(sdk::DependencyStatus status);
};
