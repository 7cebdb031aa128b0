#pragma once
// The ten levels of the challenge ladder: which mission each level is and the world scene it is
// ridden in. The ladder step and the menu's ladder entry both write a level's row.
#include <array>

namespace ladder {

struct Level {
    int timeTrial;  ///< "TimeTrialInt"
    int parkour;    ///< "ParkourInt"
    int radar;      ///< "RadarInt"
    int zoneMap;    ///< world scene of the level (3 the city, 5 off-road)
};

inline constexpr int FirstLevel = 1;
inline constexpr int LastLevel = 10;
inline constexpr int GiftLevel = 6;  ///< entered only once the level-5 gift bike was taken
inline constexpr int CityScene = 3;
inline constexpr int OffRoadScene = 5;

inline constexpr std::array<Level, 10> kLevels{{
    {1, 0, 0, CityScene},    {0, 0, 1, CityScene},    {0, 1, 0, OffRoadScene}, {2, 0, 0, CityScene},
    {0, 0, 2, CityScene},    {0, 2, 0, OffRoadScene}, {3, 0, 0, CityScene},    {0, 0, 3, CityScene},
    {0, 3, 0, OffRoadScene}, {4, 0, 0, OffRoadScene},
}};

/// The row of level 1..10; callers check the range.
inline const Level& Of(int level) { return kLevels[level - FirstLevel]; }

/// Writes the level's three selector keys and its world scene (saved keys, not flushed).
void WriteLevel(int level);

}  // namespace ladder

namespace ladder {
/// A ladder level chosen in the menu: with "Modo_Desafio" 1..10 and no mission key set, writes that
/// level's row so the riding scene starts its mission. True when it wrote; safe to call again.
bool StartChosenLevel();
}  // namespace ladder
