/*
 * Loads and shows scripted full-screen ads, each good for a single show attempt. A load builds the
 * ad in its answer; a show then opens it, hands it to the presenter and starts a timer that closes
 * it. The timer and an early close both go through Close, and the showing flag lets just the first
 * one through.
 */
#include "sdk/InterstitialAd.h"

#include <cstdlib>

#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"
#include "sdk/MainThread.h"

namespace sdk {
namespace {
struct State {
    InterstitialAd::Presenter presenter;
    int loads = 0, shows = 0;
};
State& S() {
    static State s;
    return s;
}
// Registered at program start instead of on first use of the state.
const bool g_reset = eng::StaticReset::Register([] { S() = {}; });
}  // namespace

void InterstitialAd::SetPresenter(Presenter p) { S().presenter = std::move(p); }
int InterstitialAd::Loads() { return S().loads; }
int InterstitialAd::Shows() { return S().shows; }

float InterstitialAd::ShowSeconds() {
    if (auto f = FaultScript::Fact("interstitial.seconds")) {
        char* end = nullptr;
        float v = std::strtof(f->c_str(), &end);
        // Text without a leading number, or a negative one, falls through to 5, while "3s" reads
        // as 3.
        if (end != f->c_str() && v >= 0) return v;
    }
    return 5;
}

void InterstitialAd::Load(const std::string& adUnitId, LoadCallback done) {
    ++S().loads;
    FaultScript::Run("interstitial.load", [adUnitId, done](bool ok, const CallScript& cs) {
        if (!ok) return done(nullptr, AdError{3, cs.error});
        // A missing fact compares unequal to the text, so an ad is filled by default.
        if (FaultScript::Fact("interstitial.fill") == std::optional<std::string>("null")) return done(nullptr, std::nullopt);
        auto ad = std::make_shared<InterstitialAd>();
        ad->adUnitId_ = adUnitId;
        done(ad, std::nullopt);
    });
}

void InterstitialAd::Show() {
    if (!CanShowAd()) {
        auto self = shared_from_this();
        MainThread::Post([self] {
            if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed({1, "The ad has already been shown or destroyed."});
        });
        return;
    }
    // Set before the outcome is known, so an ad whose show fails cannot be shown again.
    shown_ = true;
    // The captured pointer keeps the ad alive until its last event, even if the caller lets go.
    // The ad must already be owned by a shared_ptr.
    auto self = shared_from_this();
    FaultScript::Run("interstitial.show", [self](bool ok, const CallScript& cs) {
        if (!ok) {
            if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed({2, cs.error});
            return;
        }
        ++S().shows;
        self->showing_ = true;
        if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
        float seconds = ShowSeconds();
        if (S().presenter) S().presenter(self, seconds);
        MainThread::PostAfter(seconds, [self] { self->Close(); });
    });
}

void InterstitialAd::Close() {
    // After an early close the timer still fires and stops here, so the closed event is sent once.
    if (!showing_) return;
    showing_ = false;
    auto self = shared_from_this();
    MainThread::Post([self] {
        if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
    });
}

}  // namespace sdk
