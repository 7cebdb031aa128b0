/*
 * Makes the test-only BodyDriver behaviour known to the engine's component system.
 */
#include "RigFixture.h"

ENG_COMPONENT(BodyDriver, eng::Behaviour);
