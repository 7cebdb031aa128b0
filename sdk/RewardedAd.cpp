/*
 * Plays a rewarded video without a real ad network: Load hands out an ad object, Show starts it,
 * and timers on the main-thread queue end it through Pay and Close. FaultScript decides whether
 * each call succeeds, how long the video lasts and where the reward callback runs. The queued
 * callbacks hold a shared pointer to the ad, so it outlives a caller that drops it while the video
 * plays.
 */
#include "sdk/RewardedAd.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/StaticReset.h"
#include "sdk/FaultScript.h"
#include "sdk/MainThread.h"

namespace sdk {
namespace {
struct State {
    RewardedAd::Presenter presenter;
    int loads = 0, shows = 0;
};
State& S() {
    static State s;
    return s;
}
// Guards only the thread list; the counters and the presenter in State are used without it.
std::mutex g_threadsMutex;
std::vector<std::thread>& Threads() {
    static std::vector<std::thread> t;
    return t;
}
// Joins before clearing, so a reward callback still running on its own thread ends before the
// state is replaced.
const bool g_reset = eng::StaticReset::Register([] {
    RewardedAd::JoinThreads();
    S() = {};
});

// Text that does not start with a number, or a negative one, falls back to 5: "2.5" gives 2.5,
// "abc" and "-1" give 5.
float Seconds() {
    if (auto f = FaultScript::Fact("rewarded.seconds")) {
        char* end = nullptr;
        float v = std::strtof(f->c_str(), &end);
        if (end != f->c_str() && v >= 0) return v;
    }
    return 5;
}
}  // namespace

void RewardedAd::SetPresenter(Presenter p) { S().presenter = std::move(p); }
int RewardedAd::Loads() { return S().loads; }
int RewardedAd::Shows() { return S().shows; }

void RewardedAd::JoinThreads() {
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(g_threadsMutex);
        // The list is emptied under the lock but joined outside it, so a reward callback that
        // needs the lock cannot block the join.
        done.swap(Threads());
    }
    for (auto& t : done)
        if (t.joinable()) t.join();
}

void RewardedAd::Load(const std::string& adUnitId, LoadCallback done) {
    ++S().loads;
    FaultScript::Run("rewarded.load", [adUnitId, done](bool ok, const CallScript& cs) {
        if (!ok) return done(nullptr, AdError{3, cs.error});
        if (FaultScript::Fact("rewarded.fill") == std::optional<std::string>("null")) return done(nullptr, std::nullopt);
        auto ad = std::make_shared<RewardedAd>();
        ad->adUnitId_ = adUnitId;
        done(ad, std::nullopt);
    });
}

void RewardedAd::Pay() {
    // One reward per ad: paid_ is set before the callback runs, so a second call returns here.
    if (paid_ || !onReward_) return;
    paid_ = true;
    auto fn = onReward_;
    std::string where = FaultScript::Fact("rewarded.rewardThread").value_or("main");
    if (where == "sdk") {
        std::lock_guard<std::mutex> lock(g_threadsMutex);
        Threads().emplace_back([fn] { fn(Reward{}); });
    } else {
        fn(Reward{});  // "main": already on the main thread; "inline" never reaches here
    }
}

void RewardedAd::Show(std::function<void(Reward)> onReward) {
    // Needs an ad owned by a shared_ptr, as Load creates it; otherwise this throws
    // std::bad_weak_ptr.
    auto self = shared_from_this();
    if (!CanShowAd()) {
        MainThread::Post([self] {
            if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed({1, "The ad has already been shown or destroyed."});
        });
        return;
    }
    // Set before the outcome is known, so a failed show also uses up the ad.
    shown_ = true;
    onReward_ = std::move(onReward);
    if (FaultScript::Get("rewarded.show").outcome == Outcome::Success &&
        FaultScript::Fact("rewarded.rewardThread") == std::optional<std::string>("inline")) {
        // Some SDK versions pay before Show returns.
        paid_ = true;
        showing_ = true;
        ++S().shows;
        onReward_(Reward{});
        MainThread::PostAfter(Seconds(), [self] { self->Close(); });
        return;
    }
    FaultScript::Run("rewarded.show", [self](bool ok, const CallScript& cs) {
        if (!ok) {
            if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed({2, cs.error});
            return;
        }
        ++S().shows;
        self->showing_ = true;
        if (auto paid = ScriptedPaidValue(); paid && self->OnAdPaid) self->OnAdPaid(*paid);
        float seconds = Seconds();
        if (S().presenter) S().presenter(self, seconds);
        bool early = FaultScript::Fact("rewarded.closeEarly") == std::optional<std::string>("true");
        if (early) {
            // With 5 seconds the video closes at 2.5, and Pay is not called on this path.
            MainThread::PostAfter(seconds / 2, [self] { self->Close(); });
            return;
        }
        MainThread::PostAfter(seconds, [self] {
            if (!self->showing_) return;  // closed early by the player
            self->Pay();
            self->Close();
        });
    });
}

void RewardedAd::Close() {
    // Makes a repeated Close harmless: the closed event is posted once per showing.
    if (!showing_) return;
    showing_ = false;
    auto self = shared_from_this();
    MainThread::Post([self] {
        if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
    });
}

}  // namespace sdk
