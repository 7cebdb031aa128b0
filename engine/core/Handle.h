#pragma once
// Weak, generation-checked references to engine objects. A handle never dangles: once its
// target is destroyed (at the end of the frame) it reads as none.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace eng {

class Object;

/// The slot table behind every handle.
class HandleTable {
public:
    struct Slot {
        Object* ptr = nullptr;   ///< live object or null
        uint32_t generation = 1; ///< bumped when the slot is freed
    };
    static uint32_t Acquire(Object* obj, uint32_t& generation);
    static void Release(uint32_t slot);
    static Object* Get(uint32_t slot, uint32_t generation) {
        auto& t = Slots();
        if (slot >= t.size()) return nullptr;
        const Slot& s = t[slot];
        return s.generation == generation ? s.ptr : nullptr;
    }
    static std::vector<Slot>& Slots();
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* obj);  // defined in Object.h
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : slot_(other.slot()), generation_(other.generation()) {}

    /// The target, or null once it has been destroyed.
    T* get() const { return static_cast<T*>(HandleTable::Get(slot_, generation_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { slot_ = 0; generation_ = 0; }

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never matches a live slot
};

}  // namespace eng
