/*
 * The first IniciarAdmob call sets the start-up request flag, and later calls return without
 * effect.
 */
#include "game/services/AdmobManagerBanner.h"

ENG_COMPONENT(AdmobManagerBanner, eng::Behaviour);

void AdmobManagerBanner::Describe(eng::TypeBuilder<AdmobManagerBanner>& t) {
    t.Method("IniciarAdmob", &AdmobManagerBanner::IniciarAdmob);
}

void AdmobManagerBanner::IniciarAdmob() {
    if (startupRequested) return;
    startupRequested = true;
}
