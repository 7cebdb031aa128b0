/*
 * Provides the engine component definitions for two small mission behaviours.
 */
#include "game/missions/DetectCollision.h"
#include "game/missions/DirectionCheckpoint.h"

ENG_COMPONENT(DetectCollision, eng::Behaviour);
ENG_COMPONENT(DirectionCheckpoint, eng::Behaviour);
