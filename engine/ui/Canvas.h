#pragma once
// Overlay canvases, their scaler and canvas groups.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector2.h"

namespace eng::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  ///< only overlay is drawn and hit
    int sortingOrder = 0;                                    ///< higher draws on top and is hit first
    bool overrideSorting = false;                            ///< a nested canvas with its own order

    static void Describe(TypeBuilder<Canvas>& t);
    void OnEnable() override;

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    /// Canvas units to screen pixels, from a CanvasScaler on the root canvas (1 without one).
    float scaleFactor() const;
    /// Order used for drawing and raycasts (own when root or overriding, else the parent canvas's).
    int effectiveSortingOrder() const;

    /// Live root canvases, lowest sorting order first (ties: creation order).
    static std::vector<Canvas*> SortedRoots();
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Behaviour {
public:
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0;   ///< 0 matches width, 1 height, between blends logarithmically
    float scaleFactor = 1;          ///< for ConstantPixelSize

    static void Describe(TypeBuilder<CanvasScaler>& t);
    /// Canvas units to pixels for the current UiScreen size.
    float ComputeScale() const;
};

class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(TypeBuilder<CanvasGroup>& t);

    /// Product of the alphas of the groups on the object and above it.
    static float EffectiveAlpha(const GameObject* go);
    static bool EffectiveInteractable(const GameObject* go);
    static bool EffectiveBlocksRaycasts(const GameObject* go);
};

}  // namespace eng::ui
