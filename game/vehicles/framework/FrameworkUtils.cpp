#include "game/vehicles/framework/FrameworkUtils.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace MathExtentions {
float Clamp(float v) { return eng::Mathf::Clamp01(v); }
float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
float Abs(float v) { return std::fabs(v); }
float AbsClamp(float v) { return std::fmin(std::fabs(v), 1.0f); }
int ToInt(float v) { return eng::Mathf::RoundToInt(v); }
int Repeat(int v, int min, int max) {
    const long long span = static_cast<long long>(max) - min + 1;
    if (span <= 0) return v;  // an empty range would never end; the value stays
    long long x = v;
    // One step of the repeated shift, done by division so that a far value takes no time.
    if (x < min) x += ((min - x + span - 1) / span) * span;
    if (x > max) x -= ((x - max + span - 1) / span) * span;
    return static_cast<int>(x);
}
}  // namespace MathExtentions

namespace VectorExtentions {
eng::Vector3 ZeroHeight(const eng::Vector3& v) { return {v.x, 0, v.z}; }
}

namespace MaskExtentions {
bool LayerInMask(int mask, int layer) {
    int bit = ((layer % 32) + 32) % 32;
    return (static_cast<unsigned>(mask) >> bit) & 1u;
}
}  // namespace MaskExtentions

namespace OtherExtentions {
void SetActive(eng::Component* c, bool on) {
    if (c && c->gameObject()) c->gameObject()->SetActive(on);
}
}  // namespace OtherExtentions

namespace TransformExtensions {
void SetAnchoredY(eng::ui::RectTransform* rect, float y) {
    if (rect) rect->anchoredPosition.y = y;
}
bool CheckParent(const eng::Transform* t, const eng::Transform* p) {
    if (!t || !p) return false;
    for (const eng::Transform* a = t->parent(); a; a = a->parent())
        if (a == p) return true;
    return false;
}
}  // namespace TransformExtensions
