#pragma once
// The data-driven challenges' analytics events, each with its fixed, ordered parameters. Nothing
// is sent without data (the pick-up challenge has none).
#include <string>

class ChallengeData;

class ChallengeAnalytics {
public:
    /// "challenge_start" when the player gets control; `source` is the launch source.
    static void LogChallengeStart(const ChallengeData* data, const std::string& source);
};
