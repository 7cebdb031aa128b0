/*
 * Binds TerminarPrueba by name, so the engine can call it.
 */
#include "game/missions/Tutorial.h"

ENG_COMPONENT(Tutorial, eng::Behaviour);

void Tutorial::Describe(eng::TypeBuilder<Tutorial>& t) { t.Method("TerminarPrueba", &Tutorial::TerminarPrueba); }

void Tutorial::TerminarPrueba() {}
