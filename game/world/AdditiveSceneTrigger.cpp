#include "game/world/AdditiveSceneTrigger.h"

ENG_COMPONENT(AdditiveSceneTrigger, eng::Behaviour);

void AdditiveSceneTrigger::Describe(eng::TypeBuilder<AdditiveSceneTrigger>& t) {
    t.Field("visibleScenes", &AdditiveSceneTrigger::visibleScenes);
}
