/*
 * Stores the player's best star count for a challenge in the preferences and derives the rest from
 * it. Open, current and next levels are worked out again on each call from the saved stars and the
 * ordered lists, so a save needs no further update here. Callers reach the manager through the
 * static Instance, which Awake claims. A challenge leads to its list through the type in its
 * typeSettings, and its place in that list is found by pointer identity.
 */
#include "game/challenges/ChallengeProgressManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/StaticReset.h"
#include "engine/prefs/Prefs.h"

ENG_COMPONENT(ChallengeProgressManager, eng::Behaviour);

eng::Handle<ChallengeProgressManager> ChallengeProgressManager::Instance;
// Registers a callback that empties the static handle, so a manager from before a reset does not
// stay registered.
static bool instanceReset = eng::StaticReset::Register([] { ChallengeProgressManager::Instance.reset(); });

void ChallengeProgressManager::Describe(eng::TypeBuilder<ChallengeProgressManager>& t) {
    t.Field("useProgressionMode", &ChallengeProgressManager::useProgressionMode)
        .Field("progressions", &ChallengeProgressManager::progressions);
}

void ChallengeProgressManager::Awake() {
    if (ChallengeProgressManager* other = Instance.get(); other && other != this) {
        // The whole game object goes, not just this component, and Instance keeps pointing to the
        // first manager.
        eng::Destroy(gameObject());
        return;
    }
    Instance = this;
}

int ChallengeProgressManager::GetStars(const ChallengeData* c) const {
    if (!c || c->challengeId.empty()) return 0;
    return eng::Prefs::GetInt(GetStarsKey(c->challengeId), 0);
}

void ChallengeProgressManager::SaveStars(const ChallengeData* c, int earnedStars) {
    if (!c || c->challengeId.empty()) return;
    // With 2 stars saved, earning 5 is cut to 3 and stores 3, while earning 1 stores 2 again. The
    // outer max lifts a negative result to 0.
    const int best = std::max(0, std::max(GetStars(c), std::min(earnedStars, MaxStars)));
    // The id is part of the key only; the store binds keys as values.
    eng::Prefs::SetInt(GetStarsKey(c->challengeId), best);
    eng::Prefs::Save();
}

ChallengeProgressionData* ChallengeProgressManager::GetProgressionForType(ChallengeType type) const {
    // When two lists have the same type, the first one wins.
    for (const auto& p : progressions)
        if (p && p->challengeType == type) return p.get();
    return nullptr;
}

ChallengeProgressionData* ChallengeProgressManager::ProgressionOf(const ChallengeData* c) const {
    if (!c || !c->typeSettings) return nullptr;
    return GetProgressionForType(c->typeSettings->challengeType);
}

int ChallengeProgressManager::GetChallengeIndex(const ChallengeProgressionData* p, const ChallengeData* c) {
    if (!p || !c) return -1;
    for (size_t i = 0; i < p->orderedChallenges.size(); ++i)
        if (p->orderedChallenges[i].get() == c) return static_cast<int>(i);
    return -1;
}

bool ChallengeProgressManager::IsUnlocked(const ChallengeData* c) const {
    if (!c || !c->typeSettings) return false;
    const ChallengeProgressionData* p = ProgressionOf(c);
    // A type without a list, or with an empty one, has no locks at all. A challenge that is absent
    // from its type's filled list stays locked.
    if (!p || p->orderedChallenges.empty()) return true;
    const int index = GetChallengeIndex(p, c);
    if (index < 0) return false;
    // A level opens on the stars of the nearest level before it; empty slots do not count as levels.
    for (int i = index - 1; i >= 0; --i)
        if (const ChallengeData* before = p->orderedChallenges[i].get()) return GetStars(before) >= 1;
    // No level stands before this one. In a list of an empty slot, A and B, A is open here, while
    // B needs a star on A.
    return true;
}

std::shared_ptr<ChallengeData> ChallengeProgressManager::GetCurrentChallengeInProgression(
    const ChallengeProgressionData* p) const {
    if (!p || p->orderedChallenges.empty()) return nullptr;
    for (const auto& entry : p->orderedChallenges)
        if (entry && GetStars(entry.get()) == 0) return entry.asset;
    return p->orderedChallenges.back().asset;
}

std::shared_ptr<ChallengeData> ChallengeProgressManager::GetEffectiveChallenge(std::shared_ptr<ChallengeData> local) const {
    if (!local) return nullptr;
    if (!useProgressionMode || !local->typeSettings) return local;
    const ChallengeProgressionData* p = ProgressionOf(local.get());
    if (!p) return local;
    auto current = GetCurrentChallengeInProgression(p);
    // The current level can be null when the list ends in an empty slot, so the spot then keeps
    // its own challenge.
    return current ? current : local;
}

std::shared_ptr<ChallengeData> ChallengeProgressManager::GetNextChallenge(const ChallengeData* c) const {
    // ProgressionOf gives null for a null challenge or one without typeSettings, so the check
    // below covers those cases too.
    const ChallengeProgressionData* p = ProgressionOf(c);
    if (!p || p->orderedChallenges.empty()) return nullptr;
    const int index = GetChallengeIndex(p, c);
    if (index < 0 || index + 1 >= static_cast<int>(p->orderedChallenges.size())) return nullptr;
    return p->orderedChallenges[index + 1].asset;
}

bool ChallengeProgressManager::HasAnyUnlockedChallenge(ChallengeType type) const {
    const ChallengeProgressionData* p = GetProgressionForType(type);
    if (!p) return false;
    for (const auto& entry : p->orderedChallenges)
        if (entry && IsUnlocked(entry.get())) return true;
    return false;
}
