#pragma once
// Consent stand-in (the ads SDK's user-messaging module). The status is kept on the device. The
// update's outcome is scripted by "consent.update", with the status it reports from the fact
// "consent.status" ("unknown", "notRequired", "required", "obtained"; not required when unset).
// A required form is scripted by "consent.form"; its answer comes from the desktop presenter when
// one is set, else from the fact "consent.answer" ("obtained" or "dismissed"; obtained when unset).
#include <functional>
#include <optional>
#include <string>

namespace sdk {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

const char* ToString(ConsentStatus s);

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int code = 0;
    std::string message;
};

using ConsentCallback = std::function<void(std::optional<FormError> error)>;

class ConsentInformation {
public:
    static void Update(const ConsentRequestParameters& parameters, ConsentCallback onUpdated);
    static ConsentStatus Status();
    /// The fact "consent.canRequestAds" ("true"/"false") overrides; otherwise not required or obtained.
    static bool CanRequestAds();
    /// Forgets the stored status.
    static void Reset();
    static int Updates();
    static bool LastUnderAgeTag();

    static constexpr const char* kStatusKey = "sdk.consent.status";
};

class ConsentForm {
public:
    /// Shows the form when the status is required; the callback runs once it is dismissed, or at
    /// once when no form is needed.
    static void LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed);
    /// The privacy options form (scripted by "consent.privacyForm").
    static void ShowPrivacyOptionsForm(ConsentCallback onDismissed);
    /// The desktop modal dialog: shows the form and later calls `answer(consented)`.
    using Presenter = std::function<void(std::function<void(bool consented)> answer)>;
    static void SetPresenter(Presenter presenter);
    static int FormsShown();
};

}  // namespace sdk
