/*
 * Plays the consent flow from scripted answers: an update stores a status in the preferences, that
 * status decides whether a form is shown, and the form's answer can raise it to obtained.
 * Counters, the under-age tag and the presenter sit in a static state that a static reset empties.
 * An update has to deliver its answer before the form is asked for, because the form reads the
 * stored status at the moment of the call.
 */
#include "sdk/Consent.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"
#include "sdk/MainThread.h"
#include "engine/prefs/Prefs.h"

namespace sdk {
namespace {
struct State {
    int updates = 0;
    int forms = 0;
    bool underAge = false;
    ConsentForm::Presenter presenter;
};
State& S() {
    static State s;
    // Registered once, on the first use of the state; the stored status is not part of what this
    // clears, since it lives in the preferences.
    static bool reset = eng::StaticReset::Register([] { s = State{}; });
    (void)reset;
    return s;
}

std::optional<ConsentStatus> ParseStatus(const std::string& t) {
    if (t == "unknown") return ConsentStatus::Unknown;
    if (t == "notRequired") return ConsentStatus::NotRequired;
    if (t == "required") return ConsentStatus::Required;
    if (t == "obtained") return ConsentStatus::Obtained;
    return std::nullopt;
}

void SetStatus(ConsentStatus s) {
    eng::Prefs::SetInt(ConsentInformation::kStatusKey, static_cast<int>(s));
    eng::Prefs::Save();
}

void Deliver(ConsentCallback cb, std::optional<FormError> error) {
    // Posting even an answer that is already known keeps the callback from running inside the
    // caller's own call.
    if (cb) MainThread::Post([cb, error] { cb(error); });
}
}  // namespace

const char* ToString(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

ConsentStatus ConsentInformation::Status() {
    int v = eng::Prefs::GetInt(kStatusKey, 0);
    // A stored number outside the enum, such as 7, reads as Unknown instead of being cast to a
    // value that has no name.
    return v >= 0 && v <= 3 ? static_cast<ConsentStatus>(v) : ConsentStatus::Unknown;
}

bool ConsentInformation::CanRequestAds() {
    // The fact wins even over an obtained status, and a text other than "true" counts as false.
    if (auto f = FaultScript::Fact("consent.canRequestAds")) return *f == "true";
    auto s = Status();
    return s == ConsentStatus::NotRequired || s == ConsentStatus::Obtained;
}

void ConsentInformation::Reset() { eng::Prefs::DeleteKey(kStatusKey); }
int ConsentInformation::Updates() { return S().updates; }
bool ConsentInformation::LastUnderAgeTag() { return S().underAge; }

void ConsentInformation::Update(const ConsentRequestParameters& parameters, ConsentCallback onUpdated) {
    // Counted when asked, so an update that fails or gets no answer counts too.
    ++S().updates;
    S().underAge = parameters.tagForUnderAgeOfConsent;
    FaultScript::Run("consent.update", [onUpdated](bool ok, const CallScript& cs) {
        if (!ok) {
            if (onUpdated) onUpdated(FormError{1, cs.error});
            return;
        }
        // Stays in place when the fact is missing or its text is not a known status.
        auto reported = ConsentStatus::NotRequired;
        if (auto f = FaultScript::Fact("consent.status")) {
            if (auto p = ParseStatus(*f)) reported = *p;
            else eng::Log::Warning("Consent: unknown scripted status " + *f);
        }
        // Consent once given stays given while the form would only ask again.
        if (!(Status() == ConsentStatus::Obtained && reported == ConsentStatus::Required)) SetStatus(reported);
        if (onUpdated) onUpdated(std::nullopt);
    });
}

void ConsentForm::LoadAndShowConsentFormIfRequired(ConsentCallback onDismissed) {
    // Unknown ends here too, without an error, so with nothing stored yet no form is shown.
    if (ConsentInformation::Status() != ConsentStatus::Required) {
        Deliver(onDismissed, std::nullopt);
        return;
    }
    FaultScript::Run("consent.form", [onDismissed](bool ok, const CallScript& cs) {
        if (!ok) {
            if (onDismissed) onDismissed(FormError{2, cs.error});
            return;
        }
        ++S().forms;
        // Presenter and script both finish through this. A dismissal leaves the status at
        // Required, so the next call shows the form again.
        auto answer = [onDismissed](bool consented) {
            if (consented) SetStatus(ConsentStatus::Obtained);
            Deliver(onDismissed, std::nullopt);
        };
        if (S().presenter) {
            S().presenter(answer);
            return;
        }
        auto scripted = FaultScript::Fact("consent.answer");
        answer(!scripted || *scripted == "obtained");
    });
}

void ConsentForm::ShowPrivacyOptionsForm(ConsentCallback onDismissed) {
    // Neither reads nor changes the stored status; a success is only counted and reported.
    FaultScript::Run("consent.privacyForm", [onDismissed](bool ok, const CallScript& cs) {
        if (!ok) {
            if (onDismissed) onDismissed(FormError{3, cs.error});
            return;
        }
        ++S().forms;
        if (onDismissed) onDismissed(std::nullopt);
    });
}

void ConsentForm::SetPresenter(Presenter presenter) { S().presenter = std::move(presenter); }
int ConsentForm::FormsShown() { return S().forms; }

}  // namespace sdk
