/*
 * Registers the start spot as a component with the engine.
 */
#include "game/challenges/ChallengeSpot.h"

ENG_COMPONENT(ChallengeSpot, eng::Behaviour);
