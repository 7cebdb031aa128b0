#pragma once
// The pictures the screenshot tool takes and the world tests check: fly-over views of the map and its
// zones, and moments of a ride behind the bike. Positions in metres (x east, z north), yaw from north,
// pitch down from level, in degrees.
#include <string>

#include "engine/core/math/Vector3.h"

namespace shots {

struct View {
    const char* file;
    eng::Vector3 at;
    float yaw, pitch;
};

// The map spans about x -2100..2040 and z -1820..1720: straight down from 3.45 km sees all of it,
// north up. The street shot stands on the avenue x = 170 looking north up the grid.
inline const View kMapAbove{"map_above.png", {-30, 3450, -50}, 0, 89.9f};
inline const View kCityNoon{"city_noon.png", {176, 5.6f, -330}, 0, 3};
inline const View kPort{"port.png", {1560, 8, 455}, 100, 3};
inline const View kIndustry{"industry.png", {-1100, 10, -1750}, -35, 4};
inline const View kOffRoad{"offroad.png", {-600, 40, 350}, -45, 8};
inline const View kViews[] = {kMapAbove, kCityNoon, kPort, kIndustry, kOffRoad};

/// Frames of a ride (30 a second): standing, then full throttle straight ahead.
constexpr int kSettleFrames = 30;
constexpr int kRideFrames = 100;

}  // namespace shots
