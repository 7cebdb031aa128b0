#pragma once
// The rider on the player bike.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class BikeAnimation : public eng::Behaviour {
public:
    /// Ends a crash: with the bike's crash flag set, zeroes the body's velocity, puts the bike
    /// upright on its heading and clears the flag.
    void ResetBike();
};
