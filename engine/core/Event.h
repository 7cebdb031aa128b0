#pragma once
// Static multicast events. Raising works on a snapshot, so handlers may subscribe or
// unsubscribe during a raise; raising with no handlers does nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/StaticReset.h"

namespace eng {

struct Subscription {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

template <typename... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() {
        // Static events are cleared between test cases like every other static.
        StaticReset::Register([alive = std::weak_ptr<Data>(alive_)] {
            if (auto a = alive.lock()) a->handlers.clear();
        });
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Subscription Subscribe(Fn fn) {
        if (!fn) return {};
        int id = alive_->next++;
        alive_->handlers.push_back({id, std::make_shared<Fn>(std::move(fn))});
        return {id};
    }
    Subscription operator+=(Fn fn) { return Subscribe(std::move(fn)); }
    void Unsubscribe(Subscription s) {
        auto& h = alive_->handlers;
        h.erase(std::remove_if(h.begin(), h.end(), [&](auto& e) { return e.id == s.id; }), h.end());
    }
    void operator-=(Subscription s) { Unsubscribe(s); }
    void Clear() { alive_->handlers.clear(); }
    size_t Count() const { return alive_->handlers.size(); }

    /// Null-safe raise over a snapshot; a handler removed during the raise is not called after.
    void Invoke(Args... args) const {
        if (alive_->handlers.empty()) return;
        auto snapshot = alive_->handlers;
        for (auto& e : snapshot) {
            if (!Contains(e.id)) continue;
            (*e.fn)(args...);
        }
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    struct Entry { int id; std::shared_ptr<Fn> fn; };
    struct Data { std::vector<Entry> handlers; int next = 1; };
    bool Contains(int id) const {
        for (auto& e : alive_->handlers)
            if (e.id == id) return true;
        return false;
    }
    std::shared_ptr<Data> alive_ = std::make_shared<Data>();
};

}  // namespace eng
