#pragma once
// The riders: five models built from primitives on a named bone hierarchy (with ragdoll bodies,
// colliders and joints), their avatars, the racing suits' textures, the setup asset the rider
// reads, the rider animator controller, and the "Player" rider object of each bike.
#include <functional>
#include <string>

#include "tools/contentgen/Emit.h"
#include "tools/contentgen/Generator.h"

namespace contentgen::riders {

inline constexpr const char* kSetupPath = "settings/RiderSetupAsset";
inline constexpr const char* kController = "anim/Rider.json";
inline constexpr const char* kTrickSetPath = "settings/RiderTrickSet";

/// Writes the models, avatars, textures, setup asset and controller.
void AddFiles(ContentFiles& out, const std::function<int(const std::string&)>& layer);

/// What the bike's body offers the rider, in the body's axes.
struct Seat {
    V3 origin;                    ///< where the model's origin sits (on the seat)
    V3 leftGrip, rightGrip;       ///< on the handlebar, in the handlebar's axes
    V3 leftPeg, rightPeg;
};
/// Where the rider sits on a bike of this kind (half the wheelbase in metres; the bar's height and
/// place as the bike template puts its handlebar).
Seat SeatFor(const std::string& kind, double half, const V3& handlebar);

/// The grips, children of the handlebar, with these ids.
OJson Grip(const std::string& name, const V3& at, int id);
/// The "Player" object on the body: the animator, BikeAnimation and pose targets. Ids: `self` for
/// the object; grips, pegs and the bike's own objects by id.
struct PlayerRefs {
    int self, bikeRoot, main, leftGrip, rightGrip, leftPeg, rightPeg, firstTarget;
};
OJson PlayerObject(const Seat& seat, const PlayerRefs& ids);
/// The trick director for the bike's root, pointing at the rider object.
OJson Director(int bikeRoot, int rider);
/// The pegs and the nine pose targets, children of the body.
OJson Peg(const std::string& name, const V3& at, int id);
std::vector<OJson> PoseTargets(const Seat& seat, int firstId);

}  // namespace contentgen::riders
