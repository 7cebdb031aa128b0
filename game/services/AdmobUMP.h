#pragma once
// The consent flow: waits for the accepted privacy notice, asks the consent module for the
// current information, lets it show its form when required, and retries with a long backoff while
// ads may not be requested.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/services/RetryBackoff.h"
#include "sdk/Consent.h"

class FirebaseInit;

class AdmobUMP : public eng::Behaviour {
public:
    RetryBackoff consentRetryBackoff{10, 300, 0.2f};  ///< never reset during a run
    eng::Handle<FirebaseInit> Firebase;               ///< scene link; the flow does not use it
    eng::Handle<eng::GameObject> ATT;                 ///< tracking-permission screen of another platform; unused

    static void Describe(eng::TypeBuilder<AdmobUMP>& t);
    void Start() override;

    /// One consent-information request.
    void RequestConsentInfo();

private:
    eng::Routine StartFlow();
    eng::Routine RetryRoutine();
    void OnConsentInfoUpdated(std::optional<sdk::FormError> error);
    void FailureStep();
};
