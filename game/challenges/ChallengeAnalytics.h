#pragma once
// The data-driven challenges' analytics events, each with its fixed, ordered parameters: the
// challenge's id, type and number first (third to fifth in the coin event). Nothing is sent
// without data (the pick-up challenge has none); an empty text is sent as "unknown".
#include <string>

class ChallengeData;

class ChallengeAnalytics {
public:
    /// "challenge_start" when the player gets control; `source` is the launch source.
    static void LogChallengeStart(const ChallengeData* data, const std::string& source);
    /// "challenge_finish": `result` "win" or "fail".
    static void LogChallengeFinish(const ChallengeData* data, const std::string& result, int stars, int reward,
                                   int finalPosition);
    static void LogChallengeRetry(const ChallengeData* data);
    /// "challenge_next": the next challenge's id and number ("none" and -1 without one).
    static void LogChallengeNext(const ChallengeData* currentData, const ChallengeData* nextData);
    static void LogChallengeExit(const ChallengeData* data);
    static void LogSpinnerAttempt(const ChallengeData* data);
    static void LogSpinnerResult(const ChallengeData* data, bool adAvailable, bool completed, float multiplier,
                                 int bonusReward);
    /// "earn_virtual_currency" with "value" and "virtual_currency_name" first; nothing for 0 or less.
    static void LogEarnChallengeCoins(const ChallengeData* data, int amount, const std::string& reason);
};
