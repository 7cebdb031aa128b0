/*
 * Runs the start-up of the online services as an asynchronous check followed by timed steps.
 * IniciarFirebase starts GuardRoutine, which requests the check; its answer reaches OnDependencies
 * on the main thread. A passed check sets up the app services and remote configuration, while
 * SdkRoutine follows in either case. Awake must have read the bridge's credentials before the
 * chain gets to them.
 */
#include "game/services/FirebaseInit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/Attribution.h"
#include "sdk/RevenueBridge.h"
#include "sdk/ServiceSettings.h"

ENG_COMPONENT(FirebaseInit, eng::Behaviour);

void FirebaseInit::Describe(eng::TypeBuilder<FirebaseInit>& t) {
    t.Field("dependencyStatus", &FirebaseInit::dependencyStatus).Field("admob", &FirebaseInit::admob).Field("isFirebaseInitializing", &FirebaseInit::isFirebaseInitializing);
    t.Method("IniciarFirebase", &FirebaseInit::IniciarFirebase);
}

void FirebaseInit::Awake() {
    mtgAppId = sdk::ServiceSettings::Get("mtgAppId");
    mtgAppKey = sdk::ServiceSettings::Get("mtgAppKey");
}

void FirebaseInit::OnDisable() {
    // The guard routine stops with the object; without this a later start would be refused forever.
    isFirebaseInitializing = false;
}

void FirebaseInit::IniciarFirebase() {
    if (isFirebaseInitializing) return;
    StartRoutine(GuardRoutine());
}

void FirebaseInit::InitializeFirebase() { sdk::AppServices::DefaultInstance(); }

eng::Routine FirebaseInit::GuardRoutine() {
    isFirebaseInitializing = true;
    // The answer may come after this object is destroyed; the handle then gives null and the chain
    // ends there.
    eng::Handle<FirebaseInit> self(this);
    sdk::AppServices::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        [self](const sdk::Future<sdk::DependencyStatus>& t) {
            if (auto* fi = self.get()) fi->OnDependencies(t.Result());
        });
    // The guard lasts 1 s however long the check takes; it does not wait for the answer.
    co_await eng::WaitForSeconds{1};
    isFirebaseInitializing = false;
}

void FirebaseInit::OnDependencies(sdk::DependencyStatus status) {
    dependencyStatus = status;
    if (status == sdk::DependencyStatus::Available) {
        InitializeFirebase();
        RemoteConfigService::Initialize();
    } else {
        eng::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + sdk::ToString(status));
    }
    // The answer can arrive while the object is disabled. Remote configuration has then been
    // started already if the check passed, and only the timed steps are skipped.
    if (!gameObject()->activeInHierarchy() || !enabled()) {
        eng::Log::Warning("FirebaseInit: inactive, the online services are not started");
        return;
    }
    StartRoutine(SdkRoutine());
}

eng::Routine FirebaseInit::SdkRoutine() {
    // Counted from the answer, attribution starts after about 1 s, the bridge after 2 s and the
    // ads after 4 s.
    co_await eng::WaitForSeconds{1};
    eng::Log::Info("Iniciando Singular");
    sdk::Attribution::Initialize();
    co_await eng::WaitForSeconds{1};
    sdk::RevenueBridge::Initialize(mtgAppId, mtgAppKey);
    co_await eng::WaitForSeconds{2};
    eng::Log::Info("Iniciando Admob");
    if (auto* banner = admob.get()) banner->IniciarAdmob();
    else eng::Log::Error("FirebaseInit: no banner manager linked; the ads are not started");
}
