/*
 * Registers the hold button as a component; its behaviour is inline.
 */
#include "game/bike/TouchHoldButton.h"

ENG_COMPONENT(TouchHoldButton, eng::Behaviour);
