// Animator controllers: checked, then driven by an animator through its parameters and states.
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshEngine();
    std::string why;
    // Text that does not parse, or that the controller refuses, skips straight to the reset.
    if (auto doc = eng::ParseJson(fuzz::Text(data, size), why)) {
        if (auto c = eng::RuntimeAnimatorController::FromJson(*doc, "anim/Fuzz.json")) {
            auto* anim = eng::GameObject::Create("Rider")->AddComponent<eng::Animator>();
            anim->SetRuntimeAnimatorController(c);
            // Every parameter goes through all four setters whatever its declared type, so
            // mismatched types are exercised too.
            for (const auto& p : c->parameters) {
                anim->SetFloat(p.name, 1e6f);
                anim->SetInteger(p.name, -7);
                anim->SetBool(p.name, true);
                anim->SetTrigger(p.name);
            }
            for (const auto& layer : c->layers)
                for (const auto& s : layer.states) {
                    // The fade takes 0.1 s but one tick is 1/30 s, so each crossfade interrupts
                    // the one before it.
                    anim->CrossFadeInFixedTime(s.name, 0.1f);
                    eng::Runtime::Tick(1.0f / 30);
                }
            // 2.5 s in coarse steps, long enough for the last fade to end and for transitions to
            // follow.
            for (int i = 0; i < 10; ++i) eng::Runtime::Tick(0.25f);
        }
    }
    // Reached on each path, so one input leaves no objects behind for the next.
    eng::StaticReset::ResetAll();
    return 0;
}
