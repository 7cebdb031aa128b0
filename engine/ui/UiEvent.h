#pragma once
// Events of UI widgets: persistent listeners bound in content files (target component, method,
// argument) and run-time listeners added from code. RemoveAllListeners drops only the latter.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/TypeRegistry.h"
#include "engine/content/ContentFields.h"
#include "engine/core/math/Vector2.h"

namespace eng::ui {

/// One scene-bound listener. With no argument, a method taking the event's value gets it.
using PersistentCall = MethodBinding;

namespace detail {
CallArg ToCallArg(bool v);
CallArg ToCallArg(int v);
CallArg ToCallArg(float v);
CallArg ToCallArg(const std::string& v);
inline CallArg ToCallArg(const Vector2&) { return {}; }
}  // namespace detail

template <typename... A>
class UiEvent {
public:
    using Listener = std::function<void(A...)>;
    std::vector<PersistentCall> persistentCalls;

    /// Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(A... args) {
        CallArg value;
        if constexpr (sizeof...(A) == 1) value = detail::ToCallArg(args...);
        auto calls = persistentCalls;
        for (const auto& c : calls) c.Invoke(value);
        auto snapshot = listeners_;
        for (auto& l : snapshot) l.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace eng::ui

namespace eng {

/// An event is written as the list of its persistent calls.
template <typename... A>
struct FieldCodec<ui::UiEvent<A...>> {
    static std::string Kind() { return "event"; }
    static Json Save(const ui::UiEvent<A...>& e, SaveContext& ctx) {
        return FieldCodec<std::vector<ui::PersistentCall>>::Save(e.persistentCalls, ctx);
    }
    static bool Load(ui::UiEvent<A...>& e, const Json& j, LoadContext& ctx) {
        return FieldCodec<std::vector<ui::PersistentCall>>::Load(e.persistentCalls, j, ctx);
    }
};

}  // namespace eng
