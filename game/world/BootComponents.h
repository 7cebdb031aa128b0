#pragma once
// Small components of the boot and other scenes: keep-alive singletons, the 16:9 camera fit and
// short timed overlays.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

/// One class per kept object: the first instance is kept across scene loads, later ones remove
/// themselves (the boot scene is loaded again when the game returns to it).
template <int N>
class KeepAlive : public eng::Behaviour {
public:
    static inline eng::Handle<KeepAlive> playerInstance;
    void Awake() override {
        eng::DontDestroyOnLoad(gameObject());
        if (playerInstance.get() && playerInstance.get() != this) {
            eng::Destroy(gameObject());
            return;
        }
        playerInstance = eng::Handle<KeepAlive>(this);
    }
};
class DontDestroyOnLoad1 : public KeepAlive<1> {};
class DontDestroyOnLoad2 : public KeepAlive<2> {};
class DontDestroyOnLoad3 : public KeepAlive<3> {};
class DontDestroyOnLoad4 : public KeepAlive<4> {};

struct KeepAliveRegistry {
    static void ResetStaticState();
};

/// Fits its camera to 16:9 with bars above and below or left and right.
class changeAspectRatio : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<changeAspectRatio>& t) {}
    void Start() override;
};

/// Removes its object once 1.5 s of scaled time have passed.
class FakeLoading : public eng::Behaviour {
public:
    float timer = 0;
    static void Describe(eng::TypeBuilder<FakeLoading>& t) { t.Field("timer", &FakeLoading::timer); }
    void Update() override;
};

/// Switches its animator on after `wait` seconds and removes its object half a second later.
class InitialMoment : public eng::Behaviour {
public:
    float wait = 3.5f;
    float timer = 0;
    eng::Handle<eng::Animator> anim;
    static void Describe(eng::TypeBuilder<InitialMoment>& t) {
        t.Field("wait", &InitialMoment::wait).Field("timer", &InitialMoment::timer).Field("anim", &InitialMoment::anim);
    }
    void Update() override;
};

/// A debug line when the menu scene starts.
class FirebaseTimer : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<FirebaseTimer>& t) {}
    void Start() override;
};

class AppReview : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<AppReview>& t) {}
};
class FirebaseNotification : public eng::Behaviour {
public:
    static void Describe(eng::TypeBuilder<FirebaseNotification>& t) {}
};
