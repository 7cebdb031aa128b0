#include "game/challenges/ChallengeAnalytics.h"

#include <vector>

#include "game/challenges/ChallengeData.h"
#include "sdk/Analytics.h"

namespace {
std::string Safe(const std::string& s) { return s.empty() ? "unknown" : s; }

/// "challenge_id", "challenge_type", "challenge_number".
std::vector<sdk::AnalyticsParameter> Common(const ChallengeData& d) {
    const ChallengeTypeSettings* type = d.typeSettings.get();
    return {{"challenge_id", Safe(d.challengeId)},
            {"challenge_type", type ? ChallengeTypeName(type->challengeType) : "unknown"},
            {"challenge_number", static_cast<int64_t>(d.challengeNumber)}};
}
}  // namespace

void ChallengeAnalytics::LogChallengeStart(const ChallengeData* data, const std::string& source) {
    if (!data) return;
    auto p = Common(*data);
    p.push_back({"source", Safe(source)});
    sdk::Analytics::LogEvent("challenge_start", std::move(p));
}
