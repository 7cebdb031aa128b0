#include "game/services/AdmobManagerInterstitial.h"

#include "engine/core/StaticReset.h"
#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"

ENG_COMPONENT(AdmobManagerInterstitial, eng::Behaviour);

namespace {
const bool g_reset = eng::StaticReset::Register([] { AdmobManagerInterstitial::typeGame = 4; });
}

void AdmobManagerInterstitial::Describe(eng::TypeBuilder<AdmobManagerInterstitial>& t) {
    t.Field("Privacy", &AdmobManagerInterstitial::Privacy).Field("timerLimit", &AdmobManagerInterstitial::timerLimit);
    t.Method("TypeGame", &AdmobManagerInterstitial::TypeGame);
    t.Method("PrivacyChange", &AdmobManagerInterstitial::PrivacyChange);
}

void AdmobManagerInterstitial::Start() { Privacy = eng::Prefs::GetInt(saved::kPrivacy); }
