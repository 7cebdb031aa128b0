#pragma once
// A challenge's start spot in the world.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class ChallengeSpot : public eng::Behaviour {
public:
    /// Makes the spot ready to launch again once its challenge ended.
    void ResetSpot() {}
};
