/*
 * Copies a ladder level's row into the four saved selector keys, and starts the saved level only
 * when no mission is selected yet.
 */
#include "game/missions/MissionLadder.h"

#include "engine/prefs/Prefs.h"
#include "game/garage/SavedKeys.h"

namespace ladder {

void WriteLevel(int level) {
    const Level& row = Of(level);
    eng::Prefs::SetInt(saved::kTimeTrialInt, row.timeTrial);
    eng::Prefs::SetInt(saved::kParkourInt, row.parkour);
    eng::Prefs::SetInt(saved::kRadarInt, row.radar);
    eng::Prefs::SetInt(saved::kZoneMap, row.zoneMap);
}

}  // namespace ladder

namespace ladder {

bool StartChosenLevel() {
    using eng::Prefs;
    int level = Prefs::GetInt(saved::kModoDesafio);
    if (level < FirstLevel || level > LastLevel) return false;
    // One nonzero selector is enough to refuse, so a mission already selected is not overwritten;
    // false means nothing was written.
    if (Prefs::GetInt(saved::kTimeTrialInt) != 0 || Prefs::GetInt(saved::kParkourInt) != 0 ||
        Prefs::GetInt(saved::kRadarInt) != 0)
        return false;
    WriteLevel(level);
    return true;
}

}  // namespace ladder
