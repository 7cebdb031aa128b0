/*
 * Runs the ads consent flow. After the saved privacy flag becomes 1 it requests the consent
 * information, shows the form if one is required and marks consent as resolved. A failure marks it
 * resolved too, then retries with a backoff while ads may not be requested.
 */
#include "game/services/AdmobUMP.h"

#include "engine/core/Log.h"
#include "game/services/AdsConsent.h"
#include "game/services/FirebaseInit.h"
#include "game/services/SceneLoadGate.h"
#include "sdk/Device.h"
#include "sdk/MainThread.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(AdmobUMP, eng::Behaviour);

void AdmobUMP::Describe(eng::TypeBuilder<AdmobUMP>& t) {
    t.Field("Firebase", &AdmobUMP::Firebase).Field("ATT", &AdmobUMP::ATT);
    t.Method("RequestConsentInfo", &AdmobUMP::RequestConsentInfo);
}

void AdmobUMP::Start() { StartRoutine(StartFlow()); }

eng::Routine AdmobUMP::StartFlow() {
    sdk::MainThread::Start();
    co_await eng::WaitUntil{[] { return eng::Prefs::GetInt(saved::kPrivacy) == 1; }};
    RequestConsentInfo();
}

void AdmobUMP::RequestConsentInfo() {
    sdk::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    // The module may answer after this component is gone; the handle then reads as none.
    eng::Handle<AdmobUMP> self(this);
    sdk::ConsentInformation::Update(parameters, [self](std::optional<sdk::FormError> error) {
        if (auto* ump = self.get()) ump->OnConsentInfoUpdated(error);
    });
}

void AdmobUMP::OnConsentInfoUpdated(std::optional<sdk::FormError> error) {
    eng::Handle<AdmobUMP> self(this);
    if (error) {
        eng::Log::Error("AdmobUMP: " + error->message);
        // FailureStep starts a routine, so it is handed to the main thread.
        sdk::MainThread::Post([self] {
            if (auto* ump = self.get()) ump->FailureStep();
        });
        return;
    }
    sdk::ConsentForm::LoadAndShowConsentFormIfRequired([self](std::optional<sdk::FormError> formError) {
        sdk::MainThread::Post([self, formError] {
            if (formError) {
                eng::Log::Error("AdmobUMP: " + formError->message);
                if (auto* ump = self.get()) ump->FailureStep();
                return;
            }
            // Needs no live component: a finished form counts even if this object is gone.
            AdsConsent::MarkResolved();
        });
    });
}

void AdmobUMP::FailureStep() {
    // Marked before the checks below, so code waiting for an answer is not held up by a failed
    // request or its retries.
    AdsConsent::MarkResolved();
    if (sdk::ConsentInformation::CanRequestAds()) return;
    // A stopped object cannot run the retry; it asks again when the flow restarts.
    if (!gameObject()->activeInHierarchy() || !enabled()) return;
    StartRoutine(RetryRoutine());
}

eng::Routine AdmobUMP::RetryRoutine() {
    co_await eng::WaitForSecondsRealtime{consentRetryBackoff.NextDelay()};
    // Being offline delays this attempt without using up further backoff steps; the request
    // follows once the network is back and no scene is loading.
    co_await eng::WaitUntil{[] { return sdk::Device::InternetReachability() != sdk::Reachability::NotReachable; }};
    co_await SceneLoadGate::WaitUntilIdle();
    RequestConsentInfo();
}
