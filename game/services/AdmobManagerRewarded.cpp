#include "game/services/AdmobManagerRewarded.h"

ENG_COMPONENT(AdmobManagerRewarded, eng::Behaviour);
