/*
 * Loads the tuning values in steps, each started by the main-thread continuation of the one
 * before: fetch settings, values stored on the device, network fetch. ReadValues runs after the
 * stored step and again after a successful fetch; it takes over only remote values that pass the
 * checks, so the others keep what they had. IsReady is set between the two reads. A generation
 * number held by the continuations stops a chain begun before ResetStaticState. The ad provider is
 * copied from the latest value at its first use and then stays fixed for the session.
 */
#include "game/services/RemoteConfigService.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "sdk/Analytics.h"

namespace {

// Continuations of a start-up begun before a reset must not write into the fresh state.
int g_generation = 0;

const bool g_reset = eng::StaticReset::Register([] { RemoteConfigService::ResetStaticState(); });

// A fixed ASCII set, independent of the locale that std::isspace would consult.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view t) {
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    return t;
}

bool AllDigits(std::string_view t) {
    // An empty text is refused here, which also rejects a lone sign or an exponent without digits.
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

void LogMalformed(const std::string& key, const std::string& text) {
    eng::Log::Warning("Remote Config: valor mal formado para " + key + ": \"" + text + "\"; se ignora");
}

void LogOutOfRange(const std::string& key, float v, float kept) {
    eng::Log::Warning(fmt::format("Remote Config: {} = {} fuera de rango; se mantiene {}", key, v, kept));
}

}  // namespace

bool RemoteConfigService::ParseInt64(const std::string& text, int64_t& value) {
    value = 0;
    std::string_view t = Trim(text);
    bool negative = false;
    // from_chars accepts no leading plus, so the sign is taken off and only a minus is put back. A
    // second sign, as in "+-5", then fails the digit check.
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (!AllDigits(t)) return false;
    // Parse with the sign so that the most negative value fits.
    std::string s = (negative ? "-" : "") + std::string(t);
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // 9223372036854775808 is all digits but one too large for the type; from_chars reports that,
    // and value stays 0.
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    value = v;
    return true;
}

// The form is checked by hand first, because from_chars alone would also take "inf" and "nan". For
// " +1.5e2 " the trim leaves "+1.5e2", the scan stops at the "e" with i = 3 and 2 digits, the
// exponent "2" passes, and "1.5e2" gives 150. "5." and ".5" pass too, while "." and "1e" do not.
bool RemoteConfigService::ParseFloat(const std::string& text, float& value) {
    value = 0;
    std::string_view t = Trim(text);
    std::string_view body = t;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    // Mantissa: digits with at most one decimal point and at least one digit; then an optional exponent.
    size_t i = 0, digits = 0;
    bool point = false;
    for (; i < body.size(); ++i) {
        char c = body[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    if (i < body.size()) {
        if (body[i] != 'e' && body[i] != 'E') return false;
        std::string_view exp = body.substr(i + 1);
        if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) exp.remove_prefix(1);
        if (!AllDigits(exp)) return false;
    }
    std::string s(t.front() == '+' ? t.substr(1) : t);
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number beyond the float range, such as 1e99, is refused, so callers do not get an
    // infinity.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// A value from a source other than Remote gives false silently, a malformed one gives false with a
// warning. In both cases value is 0, so callers must test the result before using it.
bool RemoteConfigService::TryGetRemoteLong(sdk::RemoteConfig& remoteConfig, const std::string& key, int64_t& value) {
    value = 0;
    auto v = remoteConfig.GetValue(key);
    if (v.source != sdk::ValueSource::Remote) return false;
    if (ParseInt64(v.text, value)) return true;
    LogMalformed(key, v.text);
    return false;
}

bool RemoteConfigService::TryGetRemoteFloat(sdk::RemoteConfig& remoteConfig, const std::string& key, float& value) {
    value = 0;
    auto v = remoteConfig.GetValue(key);
    if (v.source != sdk::ValueSource::Remote) return false;
    if (ParseFloat(v.text, value)) return true;
    LogMalformed(key, v.text);
    return false;
}

void RemoteConfigService::ReadValues(sdk::RemoteConfig& remoteConfig) {
    int64_t raw = 0;
    if (TryGetRemoteLong(remoteConfig, "ingameads_remote_xp_v4", raw)) {
        // A number that matches no member leaves the latest choice as it was and is logged.
        if (auto m = DefinedMember<::InGameAdsProvider>(raw))
            latestInGameAdsProvider = *m;
        else
            eng::Log::Warning("Remote Config: ingameads_remote_xp_v4 = " + std::to_string(raw) +
                              " no es un proveedor conocido; se mantiene " + LowerName(latestInGameAdsProvider));
    }
    // The experiments read through this function, so their values pass the same source and format
    // checks as the provider's.
    FirebaseRemoteConfigReader reader = [&remoteConfig](const std::string& key, int64_t& v) {
        return TryGetRemoteLong(remoteConfig, key, v);
    };
    riderTricksExperiment.Read(reader);
    cameraExperiment.Read(reader);

    float f = 0;
    if (TryGetRemoteFloat(remoteConfig, "banner_refresh_rate_zuq", f)) {
        // Only a positive interval replaces the current one; 0 is logged and the earlier value
        // stays.
        if (f > 0) BannerRefreshSeconds = f;
        else LogOutOfRange("banner_refresh_rate_zuq", f, BannerRefreshSeconds);
    }
    if (TryGetRemoteFloat(remoteConfig, "limit_fall", f)) {
        // Both bounds are exclusive: 29.5 and 90.5 pass, 29 and 91 do not.
        if (f > 29 && f < 91) InterstitialFallCooldownSeconds = f;
        else LogOutOfRange("limit_fall", f, InterstitialFallCooldownSeconds);
    }
}

void RemoteConfigService::Initialize() {
    if (initializationStarted) return;
    // Set before the work begins and kept even if a step fails, so later calls do nothing until
    // ResetStaticState clears it.
    initializationStarted = true;
    InitializeAsync(sdk::RemoteConfig::DefaultInstance());
}

// The lambdas are defined in reverse order, since each captures the step that follows it:
// fetchStep, then storedStep, then the settings call that sets them going. rc is captured by
// reference and must outlive the whole chain.
sdk::Future<bool> RemoteConfigService::InitializeAsync(sdk::RemoteConfig& rc) {
    sdk::Future<bool> done;
    const int gen = g_generation;
    auto alive = [gen] { return gen == g_generation; };

    auto fetchStep = [&rc, done, alive]() mutable {
        rc.FetchAndActivateAsync().ContinueWithOnMainThread([&rc, done, alive](const sdk::Future<bool>& t) mutable {
            if (!alive()) return;
            try {
                if (t.IsFaulted()) {
                    eng::Log::Warning("Remote Config: la descarga ha fallado. " + t.Error().message);
                } else {
                    ReadValues(rc);
                    eng::Log::Info("Remote Config: descarga terminada, valores nuevos: " +
                                   std::string(t.Result() ? "True" : "False") + "; asignado: " +
                                   riderTricksExperiment.ToString() + ", " + cameraExperiment.ToString());
                }
            } catch (const std::exception& e) {
                eng::Log::Warning(std::string("Remote Config: la descarga ha fallado. ") + e.what());
            }
            // The result says that the step is over, not that it succeeded: a failed download also
            // completes with true.
            done.SetResult(true);
        });
    };

    auto storedStep = [&rc, alive, fetchStep]() mutable {
        rc.EnsureInitializedAsync().ContinueWithOnMainThread([&rc, alive, fetchStep](const sdk::Future<bool>& t) mutable {
            if (!alive()) return;
            // A fault is only logged; the stored values are read anyway and the fetch still
            // follows.
            if (t.IsFaulted()) {
                auto err = t.Error();
                if (err.argumentOutOfRange)
                    eng::Log::Info("Remote Config: EnsureInitializedAsync no ha podido convertir sus fechas; se leen "
                                   "los valores guardados. " + err.message);
                else
                    eng::Log::Warning("Remote Config: no se han podido cargar los valores guardados. " + err.message);
            }
            try {
                ReadValues(rc);
                eng::Log::Info("Remote Config: valores guardados: " + riderTricksExperiment.ToString() + ", " +
                               cameraExperiment.ToString());
            } catch (const std::exception& e) {
                eng::Log::Warning(std::string("Remote Config: no se han podido leer los valores guardados. ") + e.what());
            }
            // Set even if the read above threw, so waiting routines go on with the values at hand;
            // set before the fetch so that they do not depend on the network.
            IsReady = true;
            fetchStep();
        });
    };

    sdk::ConfigSettings settings;
    settings.fetchTimeoutMs = 0;
    // 86400000 ms / 3600000 ms per hour = at least 24 hours between fetches.
    settings.minimumFetchIntervalMs = 86400000;
    rc.SetConfigSettingsAsync(settings).ContinueWithOnMainThread([alive, storedStep](const sdk::Future<bool>& t) mutable {
        if (!alive()) return;
        if (t.IsFaulted())
            eng::Log::Warning("Remote Config: no se ha podido fijar el intervalo entre descargas. " + t.Error().message);
        storedStep();
    });
    return done;
}

eng::WaitUntil RemoteConfigService::WaitUntilReady(float timeoutSeconds) {
    double deadline = eng::Time::unscaledTime() + timeoutSeconds;
    return eng::WaitUntil{[deadline, timeoutSeconds, told = false]() mutable {
        if (IsReady) return true;
        if (eng::Time::unscaledTime() < deadline) return false;
        // A fetch that never answers would otherwise leave no trace at all.
        if (!told) eng::Log::WarningF("[RemoteConfig] no answer after {:.1f} s; the game goes on with the defaults", timeoutSeconds);
        // Limits the warning to one per wait, should the condition be checked again after the
        // deadline.
        told = true;
        return true;
    }};
}

::InGameAdsProvider RemoteConfigService::InGameAdsProvider() {
    // Without this copy the fetch could switch the provider in the middle of a session. The user
    // property is set in the same step, so it matches the provider the game uses.
    if (!sessionInGameAdsProvider) {
        sessionInGameAdsProvider = latestInGameAdsProvider;
        sdk::Analytics::SetUserProperty("ingame_ads_provider", LowerName(*sessionInGameAdsProvider));
    }
    return *sessionInGameAdsProvider;
}

void RemoteConfigService::ResetStaticState() {
    // Continuations still pending hold the old number, so they return without touching the state
    // restored below.
    ++g_generation;
    initializationStarted = false;
    IsReady = false;
    sessionInGameAdsProvider.reset();
    latestInGameAdsProvider = ::InGameAdsProvider::Adverty;
    riderTricksExperiment.Reset();
    cameraExperiment.Reset();
    // These repeat the initial values in the class; change both places together.
    BannerRefreshSeconds = 10;
    InterstitialFallCooldownSeconds = 60;
}
