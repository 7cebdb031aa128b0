#pragma once
// Base of everything a handle can point at: objects in scenes and their components.
#include <string>

#include "engine/core/Handle.h"

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string n) { name_ = std::move(n); }
    /// Unique per object for the whole run.
    int GetInstanceID() const { return instanceId_; }
    /// True from Destroy until the end of the frame, when the object goes away.
    bool destroyRequested() const { return destroyRequested_; }

    uint32_t handleSlot() const { return slot_; }
    uint32_t handleGeneration() const { return generation_; }

protected:
    std::string name_;
    bool destroyRequested_ = false;
    friend class Runtime;

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    int instanceId_ = 0;
};

template <typename T>
Handle<T>::Handle(const T* obj) {
    if (obj) {
        slot_ = static_cast<const Object*>(obj)->handleSlot();
        generation_ = static_cast<const Object*>(obj)->handleGeneration();
    }
}

/// True when the object is absent or already gone.
template <typename T>
bool IsNull(const Handle<T>& h) { return !h; }

}  // namespace eng
