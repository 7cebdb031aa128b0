#pragma once
// A coin icon of the finish panel that flies along a curve to the coin counter; the panel pools them.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"
#include "engine/ui/Canvas.h"
#include "kits/tween/Tween.h"

class FlyingCoinUI : public eng::Behaviour {
public:
    eng::Handle<eng::ui::CanvasGroup> canvasGroup;  ///< own canvas group when empty

    static void Describe(eng::TypeBuilder<FlyingCoinUI>& t);
    void Awake() override;
    /// Flies from start to end (world positions) after `delay`, over `duration` real seconds, through a
    /// point above the middle; `onComplete` gets the coin when it lands. A new flight replaces a running one.
    void Play(eng::Vector3 startWorldPos, eng::Vector3 endWorldPos, float delay, float duration,
              std::function<void(FlyingCoinUI*)> onComplete);
    void Stop();

private:
    eng::tween::TweenPtr flight_;
};
