#pragma once
// The rider's end of every bike template: the first-person camera anchor ("FPV_Anchor" with its
// "FPV_Look"), the dash readouts and the front fork that follows the front wheel's spring.
#include <string>

#include "tools/contentgen/Emit.h"

namespace contentgen::cockpit {

/// Where a bike's cockpit parts go, in the leaning body's axes (metres).
struct Frame {
    double half = 0.7;       ///< half the wheelbase
    double barHeight = 0.52; ///< handlebar height above the body's origin
    V3 eye{0, 1.1, 0.4};     ///< the rider's eyes, just in front of the visor
};

/// "FPV_Anchor" at the rider's eyes, looking a little down the road over the dash.
OJson Anchor(const Frame& f);
/// "Dash" with the speed and gear readouts, facing the rider.
OJson Dash(const Frame& f);
/// "FrontFork" at the front axle: upper tubes, and the lower legs that slide with the spring.
/// `wheelColliderId` is the id of the front wheel collider's object in the template.
OJson Fork(const Frame& f, int wheelColliderId);

}  // namespace contentgen::cockpit
