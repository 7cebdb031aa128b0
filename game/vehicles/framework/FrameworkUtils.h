#pragma once
// Small helpers every part of the vehicle framework shares: per-vehicle events with a null-safe
// raise, the scene singleton base, and extension helpers for numbers, vectors, masks and transforms.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/math/Vector3.h"

namespace eng {
class Transform;
namespace ui {
class RectTransform;
}
}  // namespace eng

/// An event owned by one object (a vehicle's collision event, a part's death event). Raising works on
/// a snapshot, so handlers may subscribe or unsubscribe while it runs.
template <typename... Args>
class Action {
public:
    using Fn = std::function<void(Args...)>;
    int Subscribe(Fn fn) {
        if (!fn) return 0;
        handlers_.push_back({++next_, std::make_shared<Fn>(std::move(fn))});
        return next_;
    }
    int operator+=(Fn fn) { return Subscribe(std::move(fn)); }
    void Unsubscribe(int id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    bool empty() const { return handlers_.empty(); }
    size_t count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }
    void Invoke(Args... args) const {
        if (handlers_.empty()) return;
        auto snapshot = handlers_;
        for (auto& e : snapshot)
            if (Contains(e.id)) (*e.fn)(args...);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Fn> fn;
    };
    bool Contains(int id) const {
        for (auto& e : handlers_)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> handlers_;
    int next_ = 0;
};

/// The null-safe raise every framework event goes through.
namespace ActionExtentions {
template <typename... Args, typename... P>
void SafeInvoke(const Action<Args...>& a, P&&... p) {
    if (!a.empty()) a.Invoke(std::forward<P>(p)...);
}
}  // namespace ActionExtentions

namespace MathExtentions {
/// v clamped to 0..1.
float Clamp(float v);
float Clamp(float v, float min, float max);
float Abs(float v);
/// The smaller of |v| and 1.
float AbsClamp(float v);
/// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int ToInt(float v);
/// v wrapped into min..max (both included) by steps of (max - min + 1).
int Repeat(int v, int min, int max);
}  // namespace MathExtentions

namespace VectorExtentions {
eng::Vector3 ZeroHeight(const eng::Vector3& v);
}

namespace MaskExtentions {
/// The mask's bit number `layer` (taken modulo 32) is set.
bool LayerInMask(int mask, int layer);
inline bool LayerInMask(eng::LayerMask mask, int layer) { return LayerInMask(mask.value, layer); }
}  // namespace MaskExtentions

namespace OtherExtentions {
/// Switches the component's whole object on or off.
void SetActive(eng::Component* c, bool on);
}

namespace TransformExtensions {
/// Sets a UI rectangle's anchored y, keeping x.
void SetAnchoredY(eng::ui::RectTransform* rect, float y);
/// True when p is t's parent or a further ancestor.
bool CheckParent(const eng::Transform* t, const eng::Transform* p);
}  // namespace TransformExtensions

/// Base of the framework's scene singletons. A second instance created while the first lives
/// removes its own component and does nothing more.
template <typename T>
class Singleton : public eng::Behaviour {
public:
    /// Keep the object across scene loads.
    bool dontDestroyOnLoad = false;
    /// The live instance, or null (an instance whose object is gone counts as absent).
    static T* Instance() { return instance_.get(); }

    void Awake() override {
        if (T* live = instance_.get(); live && live != static_cast<T*>(this)) {
            if (T* own = gameObject()->template GetComponent<T>()) eng::Destroy(own);
            duplicate_ = true;
            return;
        }
        instance_ = eng::Handle<T>(static_cast<T*>(this));
        if (dontDestroyOnLoad) eng::DontDestroyOnLoad(gameObject());
        AwakeSingleton();
    }

protected:
    /// Runs once on the instance that won, after it became `Instance`.
    virtual void AwakeSingleton() {}
    bool duplicate_ = false;

private:
    static inline eng::Handle<T> instance_;
};
