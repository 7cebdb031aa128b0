#pragma once
// The rewarded-video manager on "Rewarded". For now only the flags other screens poll; loading,
// showing and the reward come with the ads work.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class AdmobManagerRewarded : public eng::Behaviour {
public:
    int VideoCompleto = 0;    ///< 1 once a video was watched to its reward
    int VideoIncompleto = 0;  ///< 1 when a video was closed early
    int VideoCargado = 0;     ///< 1 while a video is loaded
    /// Stands in for "a video is held and the ads SDK says it can be shown" until loading lands.
    bool videoReady = false;

    /// A rewarded video is loaded and may be shown now.
    bool IsVideoReady() const { return videoReady; }

    /// The loaded rewarded ad, asked whether it can show now.
    struct RewardedAd {
        bool ready = false;
        bool CanShowAd() const { return ready; }
    };
    std::shared_ptr<RewardedAd> rewardedAd;
    int videosShown = 0;  ///< videos asked for so far

    /// Shows the loaded video when it can show, clearing the two result flags.
    void ShowRewardBasedVideo() {
        if (!rewardedAd || !rewardedAd->CanShowAd()) return;
        VideoCompleto = VideoIncompleto = 0;
        ++videosShown;
    }
    /// Clears the flags and loads a new video (after paying).
    void ReiniciarTodo() { VideoCompleto = VideoIncompleto = VideoCargado = 0; }

    static void Describe(eng::TypeBuilder<AdmobManagerRewarded>& t) {
        t.Field("VideoCompleto", &AdmobManagerRewarded::VideoCompleto)
            .Field("VideoIncompleto", &AdmobManagerRewarded::VideoIncompleto)
            .Field("VideoCargado", &AdmobManagerRewarded::VideoCargado)
            .Field("videoReady", &AdmobManagerRewarded::videoReady);
        t.Method("ReiniciarTodo", &AdmobManagerRewarded::ReiniciarTodo);
    }
};
