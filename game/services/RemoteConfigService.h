#pragma once
// Tuning values and experiment variants from remote configuration, each with a built-in default so
// that every reader works before, during and without a fetch.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "game/services/ExperimentVariants.h"
#include "game/services/SessionExperiment.h"
#include "sdk/Future.h"
#include "sdk/RemoteConfig.h"

class RemoteConfigService {
public:
    static inline bool initializationStarted = false;
    /// The values stored on the device were read (set before the network fetch ends).
    static inline bool IsReady = false;
    static inline float BannerRefreshSeconds = 10;
    static inline float InterstitialFallCooldownSeconds = 60;

    static inline ::InGameAdsProvider latestInGameAdsProvider = ::InGameAdsProvider::Adverty;
    static inline std::optional<::InGameAdsProvider> sessionInGameAdsProvider;
    static inline SessionExperiment<::RiderTricksVariant> riderTricksExperiment{
        "rider_tricks_xp", ::RiderTricksVariant::Control, ::RiderTricksVariant::Tricks};
    static inline SessionExperiment<::CameraVariant> cameraExperiment{
        "camera_xp", ::CameraVariant::Classic, ::CameraVariant::Dynamic};

    /// Once per process: starts InitializeAsync on the default instance without waiting.
    static void Initialize();
    /// Settings, stored values, ready, fetch and activate; completes when the fetch step is over.
    static sdk::Future<bool> InitializeAsync(sdk::RemoteConfig& remoteConfig);
    static void ReadValues(sdk::RemoteConfig& remoteConfig);
    static bool TryGetRemoteLong(sdk::RemoteConfig& remoteConfig, const std::string& key, int64_t& value);
    static bool TryGetRemoteFloat(sdk::RemoteConfig& remoteConfig, const std::string& key, float& value);
    /// A routine wait: ends once ready or after `timeoutSeconds` of unscaled time.
    static eng::WaitUntil WaitUntilReady(float timeoutSeconds);

    /// The session's provider, fixed at the first read.
    static ::InGameAdsProvider InGameAdsProvider();
    static ::RiderTricksVariant RiderTricksVariant() { return riderTricksExperiment.Value(); }
    static ::CameraVariant CameraVariant() { return cameraExperiment.Value(); }

    static void ResetStaticState();

    // Strict invariant-culture parsers (white space around, a sign; nothing else).
    static bool ParseInt64(const std::string& text, int64_t& value);
    static bool ParseFloat(const std::string& text, float& value);
};
