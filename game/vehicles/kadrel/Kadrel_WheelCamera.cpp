/*
 * Registers the wheel camera mount, a marker with no behaviour of its own.
 */
#include "game/vehicles/kadrel/Kadrel_WheelCamera.h"

ENG_COMPONENT(Kadrel_WheelCamera, eng::Behaviour);
