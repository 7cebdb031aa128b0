#pragma once
// Rewarded-video stand-in (the mobile ads SDK's rewarded ad). A load is scripted by "rewarded.load"
// (the fact "rewarded.fill" = "null" answers neither an ad nor an error), a show by "rewarded.show"
// (failure: the failed-to-show event). A shown video plays for the fact "rewarded.seconds" of
// unscaled time (5 when unset), pays its reward at the end and then closes; with the fact
// "rewarded.closeEarly" = "true" it closes half-way without a reward. Where the reward callback
// runs is the fact "rewarded.rewardThread": "main" (posted, the default), "sdk" (on a thread of its
// own, as the real SDK may) or "inline" (inside `Show`, before it returns, at once).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/InterstitialAd.h"

namespace sdk {

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error)>;
    static void Load(const std::string& adUnitId, LoadCallback done);

    bool CanShowAd() const { return !shown_ && !destroyed_; }
    /// Plays the video; `onReward` may run on another thread (see above).
    void Show(std::function<void(Reward)> onReward);
    /// Ends a playing video now, before its reward when that has not come yet.
    void Close();
    void Destroy() { destroyed_ = true; }
    bool destroyed() const { return destroyed_; }
    bool showing() const { return showing_; }
    const std::string& adUnitId() const { return adUnitId_; }

    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(AdError)> OnAdFullScreenContentFailed;
    std::function<void(AdValue)> OnAdPaid;

    /// On the desktop: draws the video while it plays; gets the ad and its length in seconds.
    using Presenter = std::function<void(std::shared_ptr<RewardedAd> ad, float seconds)>;
    static void SetPresenter(Presenter p);
    static int Loads();
    static int Shows();
    /// Joins any reward thread still running (tests, exit).
    static void JoinThreads();

private:
    void Pay();
    std::string adUnitId_;
    bool shown_ = false, showing_ = false, destroyed_ = false, paid_ = false;
    std::function<void(Reward)> onReward_;
};

}  // namespace sdk
