// The stand-in registers under the bike's type name: the rig finds a bike by that name.
#include "RigFixture.h"

static eng::ComponentRegistrar<StandInBike, eng::Behaviour> g_standIn("BikeControl");
