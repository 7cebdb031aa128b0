/*
 * Registers the component; its data and field list are in the header.
 */
#include "game/vehicles/kadrel/Kadrel_CinematicCamera.h"

ENG_COMPONENT(Kadrel_CinematicCamera, eng::Behaviour);
