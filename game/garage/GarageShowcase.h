#pragma once
// The garage's display stand: shows one model of a list at a time, keeps the templates of the
// shown index and its two neighbours, preloads the neighbours so that the next step is instant,
// forgets the rest and, once browsing has paused for 2 s, releases what is no longer referenced.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "game/world/ResourcesRef.h"

class GarageShowcase : public eng::Behaviour {
public:
    /// Unscaled seconds of quiet after the last change before forgotten templates are released.
    static constexpr double ReleaseDelay = 2.0;

    std::vector<ResourcesRef> models;  ///< model template of each index
    int shownIndex = -1;               ///< index on the stand; -1 before the first show
    bool releasePending = false;       ///< templates were forgotten and a release is due
    double lastChangeTime = 0;         ///< unscaled time of the last change of the shown model

    static void Describe(eng::TypeBuilder<GarageShowcase>& t);

    /// Puts model `index` on the stand and returns it; none (logged) when there is no such model,
    /// and then the previous model stays.
    eng::GameObject* Show(int index);
    /// The template of `index`, loaded at once when it is not in memory; none outside the list.
    std::shared_ptr<eng::Template> TemplateFor(int index);
    /// Starts a background load of `index` unless it is outside the list, loaded or loading.
    void Preload(int index);
    /// Drops every loaded or loading index 2 or more away from `index`.
    void ForgetFarFrom(int index);

    /// The instance on the stand, or none.
    eng::GameObject* shown() const { return shown_.get(); }
    bool IsLoaded(int index) const { return loaded_.count(index) != 0; }
    bool IsLoading(int index) const { return loading_.count(index) != 0; }
    size_t loadedCount() const { return loaded_.size(); }
    size_t loadingCount() const { return loading_.size(); }

    void Update() override;

private:
    void BoundShow(int index) { Show(index); }

    std::map<int, std::shared_ptr<eng::Template>> loaded_;
    std::map<int, std::shared_ptr<eng::ResourceRequest>> loading_;
    std::vector<int> far_;
    eng::Handle<eng::GameObject> shown_;
    std::string missing_;  // why the last TemplateFor found no file
    static constexpr int kNoFailure = -1000000;
    int failedIndex_ = kNoFailure;  // the index of the last failed show, reported already
};
