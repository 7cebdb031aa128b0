/*
 * Swaps the model on the stand and manages which templates stay in memory around it. Show takes a
 * template from TemplateFor, replaces the instance, drops distant indices and preloads the
 * neighbours. Background loads move from loading_ to loaded_ when they complete. Update later asks
 * for the memory release, once nothing is loading and browsing has been quiet for the delay.
 */
#include "game/garage/GarageShowcase.h"

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/world/MemoryJanitor.h"

ENG_COMPONENT(GarageShowcase, eng::Behaviour);

void GarageShowcase::Describe(eng::TypeBuilder<GarageShowcase>& t) {
    t.Field("models", &GarageShowcase::models)
        .Field("shownIndex", &GarageShowcase::shownIndex)
        .Field("releasePending", &GarageShowcase::releasePending)
        .Method("Show", &GarageShowcase::BoundShow);
}

eng::GameObject* GarageShowcase::Show(int index) {
    // The index alone is not enough: if the instance is gone, the same index has to be built
    // again.
    if (index == shownIndex && shown_) return shown_.get();
    auto templ = TemplateFor(index);
    if (!templ) {
        // Several screens ask for the same model in one step; say it once.
        if (index == failedIndex_) return nullptr;
        failedIndex_ = index;
        if (missing_.empty()) eng::Log::ErrorF("[GarageShowcase] {}: no hay modelo {}", gameObject()->name(), index);
        else eng::Log::ErrorF("[GarageShowcase] {}: no hay modelo {} ({})", gameObject()->name(), index, missing_);
        return nullptr;
    }
    // A success clears the memory of the failure, so a later failure of the same index is logged
    // again.
    failedIndex_ = kNoFailure;
    // The old model goes only after the new template was found, which is why a failed show keeps
    // it on the stand.
    if (auto* old = shown_.get()) {
        old->SetActive(false);
        eng::Destroy(old);
    }
    auto* instance = eng::Instantiate(*templ, transform());
    shown_ = eng::Handle<eng::GameObject>(instance);
    shownIndex = index;
    lastChangeTime = eng::Time::unscaledTime();
    // Stepping from 5 to 6 drops 4, keeps 5 and 6 and starts loading 7. Jumping from 5 to 9 drops
    // 4, 5 and 6, then loads 8 and 10.
    ForgetFarFrom(index);
    Preload(index - 1);
    Preload(index + 1);
    return instance;
}

std::shared_ptr<eng::Template> GarageShowcase::TemplateFor(int index) {
    missing_.clear();
    if (index < 0 || index >= static_cast<int>(models.size())) return nullptr;
    if (auto it = loaded_.find(index); it != loaded_.end()) return it->second;
    // The preload is too late for this step: load now and let its completion find nothing to fill.
    loading_.erase(index);
    // A missing file is the showcase's to report, in one line with the model's index.
    std::string why;
    if (!models[index].IsSet() || !eng::Resources::Resolve(models[index].path, why)) {
        missing_ = models[index].IsSet() ? models[index].path + ": " + (why == "nothing" ? "no such file" : why) : "sin asignar";
        return nullptr;
    }
    auto templ = models[index].Load<eng::Template>();
    // A failed load is not cached, so the next request tries again.
    if (templ) loaded_[index] = templ;
    return templ;
}

void GarageShowcase::Preload(int index) {
    if (index < 0 || index >= static_cast<int>(models.size())) return;
    if (loaded_.count(index) || loading_.count(index)) return;
    std::string why;
    if (!models[index].IsSet() || !eng::Resources::Resolve(models[index].path, why)) return;  // Show reports it
    auto request = models[index].LoadAsync<eng::Template>();
    if (!request) return;
    // Recorded before the callback is attached, because the callback accepts only a request it
    // finds here.
    loading_[index] = request;
    eng::Handle<GarageShowcase> self(this);
    // The callback holds the request weakly, so a request storing its own callback does not keep
    // itself alive.
    std::weak_ptr<eng::ResourceRequest> weak = request;
    request->OnCompleted([self, index, weak](eng::AsyncOperation&) {
        auto* me = self.get();
        auto done = weak.lock();
        if (!me || !done) return;
        auto it = me->loading_.find(index);
        // Identity, not index: a dropped or newer request for the same index wins.
        if (it == me->loading_.end() || it->second != done) return;
        // Erased even when no template came out of it; otherwise Update would wait for this index
        // and Preload would refuse to retry it.
        me->loading_.erase(it);
        if (auto templ = done->Get<eng::Template>()) me->loaded_[index] = templ;
    });
}

void GarageShowcase::ForgetFarFrom(int index) {
    // The indices are collected first because erasing from a map while a range loop walks it would
    // invalidate the loop's iterator.
    far_.clear();
    for (auto& [i, _] : loaded_)
        if (std::abs(i - index) >= 2) far_.push_back(i);
    for (auto& [i, _] : loading_)
        if (std::abs(i - index) >= 2) far_.push_back(i);
    for (int i : far_) {
        loaded_.erase(i);
        loading_.erase(i);
    }
    if (!far_.empty()) releasePending = true;
}

void GarageShowcase::Update() {
    // Waiting for the running loads keeps the release from falling in the middle of a preload.
    if (!releasePending || !loading_.empty()) return;
    if (eng::Time::unscaledTime() - lastChangeTime < ReleaseDelay) return;
    releasePending = false;
    MemoryJanitor::UnloadNow("garaje (" + gameObject()->name() + ")");
}
