#pragma once
// The player's progress through the data-driven challenges: the best stars of each challenge
// (saved, never lowered) and, per challenge type, the level list that decides which levels are
// open, which one is current and which one comes next.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentFields.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "game/challenges/ChallengeData.h"

class ChallengeProgressManager : public eng::Behaviour {
public:
    static constexpr int MaxStars = 3;
    static constexpr const char* kStarsPrefix = "challenge_stars_";

    /// The registered manager, or none.
    static eng::Handle<ChallengeProgressManager> Instance;

    bool useProgressionMode = false;  ///< spots stand for their type's current level; the finish panel offers the next
    /// One level list per type; empty slots are skipped.
    std::vector<eng::AssetRef<ChallengeProgressionData>> progressions;

    static void Describe(eng::TypeBuilder<ChallengeProgressManager>& t);
    /// Registers as Instance, or removes its own object when another manager is registered.
    void Awake() override;

    bool UseProgressionMode() const { return useProgressionMode; }
    static std::string GetStarsKey(const std::string& challengeId) { return kStarsPrefix + challengeId; }
    /// 0..3; 0 for none or an empty id.
    int GetStars(const ChallengeData* challenge) const;
    /// Keeps the best of the saved and `earnedStars` (limited to 0..3) and writes it at once; nothing for
    /// none or an empty id.
    void SaveStars(const ChallengeData* challenge, int earnedStars);
    ChallengeProgressionData* GetProgressionForType(ChallengeType type) const;
    /// Position in the list (by identity), or -1.
    static int GetChallengeIndex(const ChallengeProgressionData* progression, const ChallengeData* challenge);
    bool IsUnlocked(const ChallengeData* challenge) const;
    /// The first listed level without a star; the last when all have stars; none without a list.
    std::shared_ptr<ChallengeData> GetCurrentChallengeInProgression(const ChallengeProgressionData* progression) const;
    /// What a spot of `localChallenge` launches.
    std::shared_ptr<ChallengeData> GetEffectiveChallenge(std::shared_ptr<ChallengeData> localChallenge) const;
    std::shared_ptr<ChallengeData> GetNextChallenge(const ChallengeData* currentChallenge) const;
    bool HasNextChallenge(const ChallengeData* currentChallenge) const { return GetNextChallenge(currentChallenge) != nullptr; }
    bool HasAnyUnlockedChallenge(ChallengeType type) const;

private:
    ChallengeProgressionData* ProgressionOf(const ChallengeData* challenge) const;
};
