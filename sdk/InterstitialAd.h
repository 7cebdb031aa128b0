#pragma once
// Interstitial stand-in (the mobile ads SDK's full-screen ad). A load is scripted by
// "interstitial.load" (success fills; failure answers an error; the fact "interstitial.fill" set to
// "null" answers neither an ad nor an error); a show by "interstitial.show" (failure: the
// failed-to-show event instead of opening). A shown ad closes by itself after the fact
// "interstitial.seconds" of unscaled time (5 when unset), or earlier through `Close` (the
// desktop overlay's close button). Events come through the main thread, like the real SDK's
// handlers once re-posted.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sdk {

struct AdError {
    int code = 0;
    std::string message;
};

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    /// The completion gets an ad or an error; with the "null" fill, neither.
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error)>;
    static void Load(const std::string& adUnitId, LoadCallback done);

    /// Loaded, not shown yet and not destroyed.
    bool CanShowAd() const { return !shown_ && !destroyed_; }
    void Show();
    /// Ends a showing ad now (the overlay's close button); nothing otherwise.
    void Close();
    void Destroy() { destroyed_ = true; }
    bool destroyed() const { return destroyed_; }
    bool showing() const { return showing_; }
    const std::string& adUnitId() const { return adUnitId_; }

    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(AdError)> OnAdFullScreenContentFailed;

    /// On the desktop: draws the ad while it shows; gets the ad and its length in seconds.
    using Presenter = std::function<void(std::shared_ptr<InterstitialAd> ad, float seconds)>;
    static void SetPresenter(Presenter p);
    /// Counts for tests and the probe.
    static int Loads();
    static int Shows();
    /// Seconds an ad stays on screen before it closes by itself.
    static float ShowSeconds();

private:
    std::string adUnitId_;
    bool shown_ = false, showing_ = false, destroyed_ = false;
};

}  // namespace sdk
