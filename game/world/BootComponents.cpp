/*
 * Holds the run-time steps of small, independent scene components and empties the keep-alive
 * handles on a static reset. Timers add up scaled frame time in Update. The camera fit is computed
 * once in Start, so later screen size changes are not followed.
 */
#include "game/world/BootComponents.h"

#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"

ENG_COMPONENT(DontDestroyOnLoad1, eng::Behaviour);
ENG_COMPONENT(DontDestroyOnLoad2, eng::Behaviour);
ENG_COMPONENT(DontDestroyOnLoad3, eng::Behaviour);
ENG_COMPONENT(DontDestroyOnLoad4, eng::Behaviour);
ENG_COMPONENT(changeAspectRatio, eng::Behaviour);
ENG_COMPONENT(FakeLoading, eng::Behaviour);
ENG_COMPONENT(InitialMoment, eng::Behaviour);
ENG_COMPONENT(FirebaseTimer, eng::Behaviour);
ENG_COMPONENT(AppReview, eng::Behaviour);
ENG_COMPONENT(FirebaseNotification, eng::Behaviour);

namespace {
const bool g_reset = eng::StaticReset::Register([] { KeepAliveRegistry::ResetStaticState(); });
}

// With its handle empty, the next instance of a kind to wake becomes the kept one.
void KeepAliveRegistry::ResetStaticState() {
    KeepAlive<1>::playerInstance = {};
    KeepAlive<2>::playerInstance = {};
    KeepAlive<3>::playerInstance = {};
    KeepAlive<4>::playerInstance = {};
}

void changeAspectRatio::Start() {
    auto* camera = gameObject()->GetComponent<eng::Camera>();
    if (!camera || eng::Screen::height() <= 0) return;
    // Screen aspect over 16:9: 4:3 gives 0.75, so height 0.75 from y 0.125; 32:9 gives 2, so width
    // 0.5 from x 0.25.
    float r = (static_cast<float>(eng::Screen::width()) / static_cast<float>(eng::Screen::height())) / 1.7777778f;
    if (r < 1) camera->rect = eng::Rect(0, (1 - r) / 2, 1, r);
    else camera->rect = eng::Rect((1 - 1 / r) / 2, 0, 1 / r, 1);
}

void FakeLoading::Update() {
    timer += eng::Time::deltaTime();
    if (timer > 1.5f) eng::Destroy(gameObject());
}

void InitialMoment::Update() {
    timer += eng::Time::deltaTime();
    // Repeats each frame until removal, which happens even with no animator set.
    if (timer > wait)
        if (auto* a = anim.get()) a->SetEnabled(true);
    if (timer > wait + 0.5f) eng::Destroy(gameObject());
}

void FirebaseTimer::Start() {
    if (eng::SceneManager::GetActiveScene().buildIndex() == 1) eng::Log::Info("FirebaseTimer: escena del menú");
}
