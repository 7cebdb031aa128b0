/*
 * Connects components to their owning object and behaviours to the frame loop and routine
 * scheduler. Name, tag and transform are read from or set on the owner, while enabling goes
 * through Runtime and timed calls go through Routines, so little state is kept here beyond the
 * enabled flags.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace eng {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Needs an owning object; unlike transform(), there is no null fallback.
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }
void Component::SetName(std::string n) {
    if (gameObject_) gameObject_->SetName(std::move(n));
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Refreshed before Runtime is told, so callbacks it triggers see the new state. On an inactive
    // object only the flags change.
    RefreshActive();
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (on) Runtime::ActivateBehaviour(this);
    else Runtime::DeactivateBehaviour(this);
}

void Behaviour::RefreshActive() {
    // A behaviour without an object counts as inactive.
    activeAndEnabled_ = enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested();
}

RoutineHandle Behaviour::StartRoutine(Routine r) { return Routines::Start(this, std::move(r)); }
void Behaviour::StopRoutine(RoutineHandle h) { Routines::Stop(h); }
void Behaviour::StopAllRoutines() { Routines::StopAll(this); }
void Behaviour::Invoke(const std::string& m, float delay) { Routines::Invoke(this, m, delay, 0); }
void Behaviour::InvokeRepeating(const std::string& m, float delay, float rate) {
    // Written as a negation so NaN is refused too; a rate of 0 is what Invoke passes for a single
    // call.
    if (!(rate > 0)) {
        Log::WarningF("InvokeRepeating: repeat rate {} for {} must be positive", rate, m);
        return;
    }
    Routines::Invoke(this, m, delay, rate);
}
void Behaviour::CancelInvoke() { Routines::CancelInvoke(this, nullptr); }
void Behaviour::CancelInvoke(const std::string& m) { Routines::CancelInvoke(this, &m); }
bool Behaviour::IsInvoking(const std::string& m) const { return Routines::IsInvoking(this, &m); }
bool Behaviour::IsInvoking() const { return Routines::IsInvoking(this, nullptr); }

ENG_COMPONENT(Transform, Component);

}  // namespace eng
