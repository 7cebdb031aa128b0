#pragma once
// Things the UI draws and the event system hits: images and text labels.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Color.h"

namespace eng::ui {

class RectTransform;
class Canvas;

class Graphic : public Behaviour {
public:
    Color color = Color::white;
    bool raycastTarget = true;

    static void Describe(TypeBuilder<Graphic>& t);
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    /// Colour alpha times the canvas groups' alpha.
    float EffectiveAlpha() const;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
public:
    std::string sprite;   ///< resource path, empty for a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    static void Describe(TypeBuilder<Image>& t);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;

    static void Describe(TypeBuilder<Text>& t);
    /// Width of the text on one line at fontSize: ImGui's font when one is loaded, else a fixed
    /// 0.5 em per character so headless layout is stable.
    virtual float preferredWidth() const;
    float preferredHeight() const { return fontSize; }
    /// What is drawn (tags removed for rich text).
    virtual std::string displayText() const { return text; }

    static float MeasureRun(const std::string& s, float size);
};

/// A label with inline tags: <sprite name=X>, plus <b>, <i>, <u>, <color=..>, <size=..> which
/// are stripped from what is measured and drawn. The raw text is kept as set.
class RichText : public Text {
public:
    struct Segment {
        std::string text;    ///< a run of plain text, or empty for a sprite
        std::string sprite;  ///< sprite name for an inline sprite
    };
    static void Describe(TypeBuilder<RichText>& t);
    std::vector<Segment> Parse() const;
    float preferredWidth() const override;
    std::string displayText() const override;
    /// Names of the inline sprites in order.
    std::vector<std::string> spriteNames() const;
};

/// Clips what this object's children draw to its own rectangle (a glow sweeping across a button
/// stays inside it). Drawing only: pointer hits are not clipped.
class RectMask2D : public Behaviour {
public:
    static void Describe(TypeBuilder<RectMask2D>& t) {}
    /// The enabled mask nearest above `g` (its own object excluded), or null.
    static RectMask2D* Above(const Graphic* g);
};

}  // namespace eng::ui
