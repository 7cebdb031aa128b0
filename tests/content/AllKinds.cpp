/*
 * Registers the component and the asset type with the engine.
 */
#include "tests/content/AllKinds.h"

ENG_COMPONENT(AllKinds, eng::Behaviour);
ENG_ASSET(TrackSettings);
