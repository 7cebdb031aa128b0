/*
 * Gives each object a slot in a shared table for its lifetime, along with the slot's current
 * generation. The constructor acquires the slot and the destructor releases it. Released slots are
 * reused, last freed first, before the table grows.
 */
#include "engine/core/Object.h"

#include "engine/core/StaticReset.h"

namespace eng {
namespace {
int g_nextInstanceId = 1;
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> f;
    return f;
}
}  // namespace

std::vector<HandleTable::Slot>& HandleTable::Slots() {
    static std::vector<Slot> s(1);  // slot 0 is never handed out
    return s;
}

uint32_t HandleTable::Acquire(Object* obj, uint32_t& generation) {
    auto& t = Slots();
    uint32_t slot;
    if (!FreeSlots().empty()) {
        slot = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        slot = static_cast<uint32_t>(t.size());
        t.push_back({});
    }
    t[slot].ptr = obj;
    generation = t[slot].generation;
    return slot;
}

void HandleTable::Release(uint32_t slot) {
    auto& t = Slots();
    if (slot == 0 || slot >= t.size()) return;
    t[slot].ptr = nullptr;
    // Makes earlier slot and generation pairs stale: slot 5 at generation 7 becomes 8 for its next
    // object.
    ++t[slot].generation;
    // Keeps 0 out of use when the counter wraps.
    if (t[slot].generation == 0) t[slot].generation = 1;
    FreeSlots().push_back(slot);
}

Object::Object() : instanceId_(g_nextInstanceId++) { slot_ = HandleTable::Acquire(this, generation_); }

Object::~Object() { HandleTable::Release(slot_); }

}  // namespace eng
