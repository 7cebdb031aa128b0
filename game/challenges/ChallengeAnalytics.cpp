/*
 * Builds parameter lists for challenge events and hands them to the analytics SDK. Most calls go
 * through Send, which puts the parameters from Common in front of the event's own. The coin event
 * assembles its list itself because its order differs. No state is kept between calls.
 */
#include "game/challenges/ChallengeAnalytics.h"

#include <vector>

#include "game/challenges/ChallengeData.h"
#include "sdk/Analytics.h"

namespace {
using Params = std::vector<sdk::AnalyticsParameter>;

// Applied to the texts that come from data or callers, so that a missing id or source still shows
// up as a value of its own.
std::string Safe(const std::string& s) { return s.empty() ? "unknown" : s; }

/// "challenge_id", "challenge_type", "challenge_number".
Params Common(const ChallengeData& d) {
    // The settings are a separate object that may be absent; the type is then reported as
    // "unknown" and the event still goes out.
    const ChallengeTypeSettings* type = d.typeSettings.get();
    return {{"challenge_id", Safe(d.challengeId)},
            {"challenge_type", type ? ChallengeTypeName(type->challengeType) : "unknown"},
            {"challenge_number", static_cast<int64_t>(d.challengeNumber)}};
}

// Takes extra by value so that its entries can be moved into the list. Their order is kept after
// the three common ones.
void Send(const char* name, const ChallengeData* data, Params extra = {}) {
    if (!data) return;
    Params p = Common(*data);
    for (auto& e : extra) p.push_back(std::move(e));
    sdk::Analytics::LogEvent(name, std::move(p));
}
}  // namespace

void ChallengeAnalytics::LogChallengeStart(const ChallengeData* data, const std::string& source) {
    Send("challenge_start", data, {{"source", Safe(source)}});
}

void ChallengeAnalytics::LogChallengeFinish(const ChallengeData* data, const std::string& result, int stars, int reward,
                                            int finalPosition) {
    Send("challenge_finish", data,
         {{"result", Safe(result)},
          {"stars", static_cast<int64_t>(stars)},
          {"reward", static_cast<int64_t>(reward)},
          {"final_position", static_cast<int64_t>(finalPosition)}});
}

void ChallengeAnalytics::LogChallengeRetry(const ChallengeData* data) { Send("challenge_retry", data); }

void ChallengeAnalytics::LogChallengeNext(const ChallengeData* current, const ChallengeData* next) {
    // The event belongs to the challenge being left, so the common parameters describe that one
    // and the next challenge only appears in the extras.
    Send("challenge_next", current,
         {{"next_challenge_id", next ? Safe(next->challengeId) : "none"},
          {"next_challenge_number", static_cast<int64_t>(next ? next->challengeNumber : -1)}});
}

void ChallengeAnalytics::LogChallengeExit(const ChallengeData* data) { Send("challenge_exit", data); }

void ChallengeAnalytics::LogSpinnerAttempt(const ChallengeData* data) { Send("challenge_spinner_attempt", data); }

void ChallengeAnalytics::LogSpinnerResult(const ChallengeData* data, bool adAvailable, bool completed, float multiplier,
                                          int bonusReward) {
    // Flags travel as the integers 1 and 0, and the multiplier is widened to double to fit the
    // parameter type.
    Send("challenge_spinner_result", data,
         {{"ad_available", static_cast<int64_t>(adAvailable ? 1 : 0)},
          {"completed", static_cast<int64_t>(completed ? 1 : 0)},
          {"multiplier", static_cast<double>(multiplier)},
          {"bonus_reward", static_cast<int64_t>(bonusReward)}});
}

void ChallengeAnalytics::LogEarnChallengeCoins(const ChallengeData* data, int amount, const std::string& reason) {
    if (!data || amount <= 0) return;
    // Send would put the common parameters first, so the list is built by hand. An amount of 250
    // gives value 250, the currency name, the three common entries and the reason: six in all.
    Params p{{"value", static_cast<int64_t>(amount)}, {"virtual_currency_name", "money"}};
    for (auto& c : Common(*data)) p.push_back(std::move(c));
    p.push_back({"reward_reason", Safe(reason)});
    sdk::Analytics::LogEvent("earn_virtual_currency", std::move(p));
}
